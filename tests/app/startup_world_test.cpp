#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "tests/support/game_fixture.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

class StartUpWorldTest : public GameTest {
protected:
    // The layers the world's moves and regions are kept in.
    struct Made {
        std::vector<uint8_t> moves;
        std::vector<int16_t> regions;
        bool operator==(const Made&) const = default;
    };
    static Made as_they_are() {
        const WorldMap& w = world_map;
        return {{w.move_flags_layer.begin(), w.move_flags_layer.end()},
                {w.region_layer.begin(), w.region_layer.end()}};
    }
};

// Start-up leaves the empty world with the moves and regions that making them again gives, whether
// the world was reset first (a plain start, after a smaller map was in memory) or not (a network
// game taken from the command line, over the stale layers of whatever was there).
TEST_F(StartUpWorldTest, TheEmptyWorldHasItsMovesAndRegionsMade) {
    for (const bool command_line_game : {false, true}) {
        world_map.reset_world();
        world_map.set_map_size(160);
        map_search.refresh_all_tile_moves();
        map_search.relabel_regions(1);
        world_map.move_flags_layer.fill(0);  // stale: nothing could walk anywhere
        world_map.region_layer.fill(0);
        net_session.command_line_start = command_line_game ? 1 : 0;
        startup_empty_world();
        const Made left = as_they_are();
        EXPECT_EQ(world_map.map_size, 400);
        EXPECT_GT(map_search.region_count, 1) << command_line_game;
        map_search.refresh_all_tile_moves();
        map_search.relabel_regions(1);
        EXPECT_TRUE(left == as_they_are()) << command_line_game;
    }
    net_session.command_line_start = 0;
}

// A second start-up in one process (the tests, the harness) finds the tables as a fresh process
// does: the rows a game filled read as zero bytes again, every one of them, wherever their pages
// begin and end.
TEST_F(StartUpWorldTest, ASecondStartUpFindsTheTablesAGameFilledEmptyAgain) {
    std::memset(static_cast<void*>(chimp_table.rows.data()), 0x5A, sizeof chimp_table.rows);
    std::memset(static_cast<void*>(tribe_table.rows.data()), 0x5A, sizeof tribe_table.rows);
    std::memset(static_cast<void*>(structure_table.rows.data()), 0x5A, sizeof structure_table.rows);
    world_map.damage_layer.fill(0x5A);
    world_map.danger_layer.fill(0x5A);
    construct_global_objects();
    startup_empty_world();
    const auto zero = [](const auto& rows) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(rows.data());
        return std::all_of(bytes, bytes + sizeof rows, [](uint8_t b) { return b == 0; });
    };
    EXPECT_TRUE(zero(chimp_table.rows));
    EXPECT_TRUE(zero(tribe_table.rows));
    EXPECT_TRUE(zero(structure_table.rows));
    EXPECT_TRUE(zero(world_map.chimp_head_layer));
    EXPECT_TRUE(zero(world_map.damage_layer));
    EXPECT_TRUE(zero(world_map.danger_layer));
}

}  // namespace
