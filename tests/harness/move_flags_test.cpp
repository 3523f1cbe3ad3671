// The move flags a game keeps tile by tile as structures go up must be the flags a rebuild of
// the whole map gives: a loaded map, the editor and the game all start from the rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "tools/harness/harness.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

std::string differing_tiles(const std::vector<uint8_t>& kept) {
    std::string out;
    int32_t shown = 0;
    for (int32_t t = 0; t < kTileCount; ++t) {
        if (kept[size_t(t)] == world_map.move_flags_layer[size_t(t)] || ++shown > 12) continue;
        const int32_t y = map_rows.tile_row[size_t(t)];
        char line[96];
        std::snprintf(line, sizeof line, " (%d,%d) kept %02x rebuilt %02x;",
                      t - map_rows.tile_index(0, y), y, kept[size_t(t)],
                      world_map.move_flags_layer[size_t(t)]);
        out += line;
    }
    return out;
}

TEST(MoveFlags, ARebuildAfterPlacingStructuresGivesTheFlagsKeptTileByTile) {
    // Keeps, a goods yard beside a keep's own yard, houses, workshops and yards, next to each
    // other and to the keeps' campgrounds and doors; two goods yards on sloping ground,
    // where a yard's raised cross stands above some of its neighbours and below others.
    std::vector<harness::ScriptLine> script;
    std::string error;
    ASSERT_TRUE(
        harness::parse_script("0 1 PLACE_STRUCTURE 117 282 60 0 0 1\n"
                              "0 2 PLACE_STRUCTURE 277 282 61 0 0 2\n"
                              "1 1 PLACE_STRUCTURE 127 292 54 0 0 3\n"
                              "1 1 PLACE_STRUCTURE 107 271 51 0 0 4\n"
                              "1 1 PLACE_STRUCTURE 130 288 50 0 0 5\n"
                              "1 2 PLACE_STRUCTURE 267 292 54 0 0 6\n"
                              "1 2 PLACE_STRUCTURE 285 289 52 0 0 7\n"
                              "1 2 PLACE_STRUCTURE 267 274 51 0 0 8\n"
                              "1 2 PLACE_STRUCTURE 287 274 57 0 0 9\n"
                              "1 3 PLACE_STRUCTURE 120 120 54 0 0 10\n"
                              "1 4 PLACE_STRUCTURE 280 120 55 0 0 11\n"
                              "2 3 PLACE_STRUCTURE 193 100 52 0 0 12\n"
                              "2 4 PLACE_STRUCTURE 151 100 52 0 0 13\n"
                              "5 2 DEMOLISH_TILE 68803 50\n"
                              "5 1 EDITOR_RAISE_LOWER 126 292 3 6\n",
                              script, error))
        << error;
    ASSERT_TRUE(harness::start_game("Riverlands"));
    // After the placements, then after a house is pulled down and the ground raised against
    // another.
    for (const int32_t until : {4, 8}) {
        while (game_session.turn < until)
            harness::run_turn(script);
        for (const auto& [x, y] : {std::pair{193, 100}, std::pair{151, 100}})
            ASSERT_NE(world_map.structure_layer[size_t(map_rows.tile_index(x, y))], 0)
                << x << ", " << y;
        const std::vector<uint8_t> kept(world_map.move_flags_layer.begin(),
                                        world_map.move_flags_layer.end());
        // Rebuilt as the game rebuilds them: the gates' and keep doors' passages put back.
        map_search.refresh_all_tile_moves();
        structure_table.passability_dirty = 1;
        structure_table.reapply_gate_pathing();
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), world_map.move_flags_layer.begin()))
            << "turn " << until << ":" << differing_tiles(kept);
        std::copy(kept.begin(), kept.end(), world_map.move_flags_layer.begin());
    }
    destroy_global_objects();
}

// A route that meets a one-way step rebuilds the flags of the whole map at once; the keeps keep
// their doors through it (a game loaded afterwards opens every door, and must play on alike).
TEST(MoveFlags, AOneWayBreakKeepsTheKeepDoors) {
    std::vector<harness::ScriptLine> script;
    std::string error;
    ASSERT_TRUE(
        harness::parse_script("0 1 PLACE_STRUCTURE 117 282 60 0 0 1\n"
                              "0 2 PLACE_STRUCTURE 277 282 61 0 0 2\n",
                              script, error))
        << error;
    ASSERT_TRUE(harness::start_game("Riverlands"));
    while (game_session.turn < 4)
        harness::run_turn(script);
    const std::vector<uint8_t> kept(world_map.move_flags_layer.begin(),
                                    world_map.move_flags_layer.end());
    // Stuck on open ground far from both keeps, whose steps are two-way already.
    map_search.break_one_way_step(map_rows.tile_index(200, 60), 60);
    EXPECT_EQ(map_search.one_way_breaks, 1);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), world_map.move_flags_layer.begin()))
        << differing_tiles(kept);
    destroy_global_objects();
}

}  // namespace
