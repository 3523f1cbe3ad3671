// The order overlay's waypoint flags: the local player's walking tribes only, from the second
// waypoint for a route walked once, and never a word of the game changed.
#include <vector>

#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "net/state_checksums.h"
#include "tests/ui/ui_fixture.h"
#include "ui/map_view.h"
#include "ui/tribe_order_markers.h"
#include "world/map_rows.h"

namespace {

class TribeOrderMarkersTest : public UiTest {};

std::vector<int32_t> flagged_tiles() {
    std::vector<int32_t> tiles;
    for (int32_t i = 1; i < map_view.overlay_count && i < kTileOverlays; ++i)
        tiles.push_back(map_view.overlays[size_t(i)].tile);
    return tiles;
}

TEST_F(TribeOrderMarkersTest, WaypointsOfTheLocalPlayersRoutesCarryFlags) {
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
    EXPECT_EQ(flagged_tiles(), (std::vector<int32_t>{tile(200, 203), tile(201, 203),
                                                     tile(202, 203), tile(201, 204),
                                                     tile(200, 207)}));
    for (int32_t i = 1; i < map_view.overlay_count; ++i) {
        EXPECT_GE(map_view.overlays[size_t(i)].frame, 97);
        EXPECT_LE(map_view.overlays[size_t(i)].frame, 106);
    }
    EXPECT_EQ(net_session.game_state_checksum(), before);
}

}  // namespace
