// The queue pickers over the queue of a flood on a painted map.
#include <gtest/gtest.h>

#include "chimps/tribe_table.h"
#include "tests/world/world_fixture.h"

namespace {

using QueuePickersTest = WorldTest;

// A plain flood of 300 tiles from (200, 200) over open ground with a low wall to the east,
// which the flood walks onto.
MapPainter flooded() {
    MapPainter map;
    map.fill(203, 198, 203, 202, '#');
    // The heights are lowered before the update, since a wall of the usual height cannot be
    // climbed from the ground.
    for (int32_t y = 198; y <= 202; ++y)
        map.set_height(203, y, 16);
    map.update_passability();
    // The goal of -1, -1 matches no tile, so the flood runs on to its 300 tiles. Its queue and
    // step counts stay behind for the pickers to read.
    map_search.search_path_to_tile(200, 200, -1, -1, 300, 0);
    return map;
}

TEST_F(QueuePickersTest, GridPickersTakeTheFirstFittingTileFromTheCursor) {
    MapPainter map = flooded();
    tribe_table.pick_cursor = 1;
    const int32_t tile = map_search.next_grid_tile(3, 200, 200);
    const int32_t x = tribe_table.pick_x, y = tribe_table.pick_y;
    EXPECT_EQ(tile, map.tile(x, y));
    // Grid distance is the sum of both axis distances, here a multiple of 3.
    EXPECT_EQ((std::abs(x - 200) + std::abs(y - 200)) % 3, 0);
    EXPECT_GE(tribe_table.pick_cursor, 1);

    // The pickers share this cursor and move it on, so it is set back before each one.
    tribe_table.pick_cursor = 0;
    EXPECT_EQ(map_search.next_grid_tile_on_walls(1, 203, 200, 10), map.tile(203, 200))
        << "the wall's own row first";
    tribe_table.pick_cursor = 0;
    // With d = -12 the walk may go -12 + 12 = 0 steps.
    EXPECT_EQ(map_search.next_grid_tile_on_walls(1, 203, 200, -12), 0)
        << "a wall tile beyond d + 12 steps ends the walk";
    tribe_table.pick_cursor = 0;
    const int32_t ground = map_search.next_grid_tile_on_ground(2, 200, 200);
    EXPECT_FALSE(world_map.logic_layer[size_t(ground)] & LOGIC_WALL);
}

TEST_F(QueuePickersTest, ACursorPastTheSearchGivesTheStart) {
    MapPainter map = flooded();
    tribe_table.pick_cursor = map_search.queue_write + 5;
    EXPECT_EQ(map_search.next_grid_tile(1, 200, 200), map.tile(200, 200));
    EXPECT_EQ(tribe_table.pick_cursor, 0);
    // Counts start at 1 on the start tile, which would fit with (1 - 1) % 2 = 0, so the cursor
    // skips it. The next fit is count 3, two steps out.
    tribe_table.pick_cursor = 1;
    const int32_t spaced = map_search.next_spaced_tile(2);
    EXPECT_EQ((world_map.step_distance_layer[size_t(spaced)] - 1) % 2, 0);
    EXPECT_EQ(world_map.step_distance_layer[size_t(spaced)], 3) << "the nearest such tile";
}

}  // namespace
