// The local player's gathering flags go onto the map while a panel that sets them is open.
#include <vector>

#include "net/net_session.h"
#include "rules/players.h"
#include "tests/ui/ui_fixture.h"
#include "ui/gathering_markers.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"
#include "world/map_rows.h"

namespace {

class GatheringMarkersTest : public UiTest {};

// The tiles carrying a flag overlay, in overlay order.
std::vector<int32_t> flagged_tiles() {
    std::vector<int32_t> tiles;
    for (int32_t i = 1; i < map_view.overlay_count && i < kTileOverlays; ++i)
        tiles.push_back(map_view.overlays[size_t(i)].tile);
    return tiles;
}

TEST_F(GatheringMarkersTest, EachPanelShowsItsOwnPointsOfTheLocalPlayer) {
    net_session.local_slot = 2;
    PlayerRecord& r = players[2];
    r.group_points[0] = {200, 200};
    r.group_points[4] = {210, 205};
    r.group_points[5] = {0, 0};
    r.group_points[6] = {5, 5};  // off the map, from a save
    r.group_points2[3] = {190, 190};
    r.engineer_point = {180, 180};
    r.tunneller_point = {181, 181};
    r.monk_point = {182, 182};
    players[3].group_points[1] = {220, 220};  // someone else's
    auto tile = [](int32_t x, int32_t y) { return map_rows.tile_index(x, y); };
    struct Case {
        int32_t kind;
        std::vector<int32_t> tiles;
    };
    const Case cases[] = {
        {1, {tile(200, 200), tile(210, 205)}},
        {44, {tile(190, 190)}},
        {23, {tile(180, 180)}},
        {24, {tile(181, 181)}},
        {96, {tile(182, 182)}},
        {61, {}},
    };
    for (const Case& c : cases) {
        map_view.clear_tile_overlays();
        screen_manager.current_kind = c.kind;
        draw_gathering_point_markers();
        EXPECT_EQ(flagged_tiles(), c.tiles) << c.kind;
    }
}

}  // namespace
