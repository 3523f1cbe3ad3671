// The local player's flags over the map: gathering points while a panel that sets them is open,
// and the waypoints of his tribes' routes.
#include <vector>

#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "tests/ui/ui_fixture.h"
#include "ui/gathering_markers.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"
#include "ui/tribe_order_markers.h"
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

// The order overlay's waypoint flags: the local player's walking tribes only, from the second
// waypoint for a route walked once, and never a word of the game changed.
TEST_F(GatheringMarkersTest, WaypointsOfTheLocalPlayersRoutesCarryFlags) {
    net_session.local_slot = 1;
    const auto route = [](int32_t row, int32_t player, int16_t mode, int16_t length) {
        Tribe& t = tribe_table.rows[size_t(row)];
        t.state = TRIBE_STATE_IN_USE;
        t.player = int16_t(player);
        t.route_mode = mode;
        t.route_length = length;
        for (int16_t i = 0; i < kTribeWaypoints; ++i)
            t.waypoints[size_t(i)] = {int16_t(200 + i), int16_t(200 + row)};
    };
    route(3, 1, 1, 3);   // a patrol: every waypoint
    route(4, 1, -1, 2);  // walked once: not the first
    route(5, 2, 1, 3);   // another player's
    route(6, 1, 0, 3);   // no route
    route(7, 1, 1, 2);
    tribe_table.rows[7].waypoints[1] = {5, 5};  // off the map, from a save
    auto tile = [](int32_t x, int32_t y) { return map_rows.tile_index(x, y); };
    const uint32_t before = net_session.game_state_checksum();
    map_view.clear_tile_overlays();
    draw_local_tribe_order_markers();
    EXPECT_EQ(flagged_tiles(), (std::vector<int32_t>{tile(200, 203), tile(201, 203), tile(202, 203),
                                                     tile(201, 204), tile(200, 207)}));
    for (int32_t i = 1; i < map_view.overlay_count; ++i) {
        EXPECT_GE(map_view.overlays[size_t(i)].frame, 97);
        EXPECT_LE(map_view.overlays[size_t(i)].frame, 106);
    }
    EXPECT_EQ(net_session.game_state_checksum(), before);
}

}  // namespace
