// Walks toward targets: arrival beside a wall or structure, the side a siege tower docks on, and
// freeing a chimp that stands behind others.
#include <gtest/gtest.h>

#include "tests/chimps/chimp_fixture.h"
#include "world/world_map.h"

namespace {

using ChimpTargetsTest = ChimpTest;

TEST_F(ChimpTargetsTest, ArrivalBesideTheTargetTile) {
    struct Case {
        const char* what;
        int32_t dx, dy;
        char target;
        int32_t result;
    };
    for (const Case& k :
         {Case{"a wall square on", 1, 0, '#', 1}, Case{"a wall across a corner", 1, 1, '#', 0},
          Case{"a moat corner", 1, 1, 'm', 1}, Case{"open ground", 0, 1, '.', -1},
          Case{"a wall two out", 2, 0, '#', 0}}) {
        SCOPED_TRACE(k.what);
        map().fill(kX - 3, kY - 3, kX + 3, kY + 3, '.');
        map().fill(kX + k.dx, kY + k.dy, kX + k.dx, kY + k.dy, k.target);
        const int32_t row = place(CHIMP_SPEARMAN, kX, kY);
        Chimp& c = chimp_table[row];
        c.target_tile = map_rows.tile_index(kX + k.dx, kY + k.dy);
        c.destination_x = int16_t(kX + 9);
        EXPECT_EQ(chimp_table.check_chimp_tile_gate(row), k.result);
        if (k.result == 1) {
            EXPECT_EQ(c.destination_x, kX);  // it stops where it stands
            EXPECT_EQ(c.route_length, 0);
        }
        // Only large chimps test the two rings around them.
        EXPECT_EQ(chimp_table.check_chimp_at_target_tile(row), 0);
        c.large = 1;
        const int32_t large_result = k.target == '#' ? 1 : -1;
        EXPECT_EQ(chimp_table.check_chimp_at_target_tile(row), large_result);
        chimp_table.remove_chimp(row);
    }
}

TEST_F(ChimpTargetsTest, ATowerDocksOnTheNearestClearSideOfTheWall) {
    // A short wall running east to west; ground all round it is one region.
    map().fill(kX - 3, kY, kX + 3, kY, '#');
    map().update_passability();
    const int32_t target = map_rows.tile_index(kX, kY);
    const int32_t north = map_rows.tile_index(kX, kY - 2);
    const int32_t south = map_rows.tile_index(kX, kY + 2);
    const int32_t tower = place(CHIMP_SIEGE_TOWER, kX, kY - 8);
    EXPECT_EQ(chimp_table.find_side_tile_near_target(tower, target), north);
    chimp_table.put_chimp_on_tile(tower, kX, kY + 9, 8);
    EXPECT_EQ(chimp_table.find_side_tile_near_target(tower, target), south);
    // A tree in the block before the wall spoil that side.
    map().fill(kX + 1, kY + 3, kX + 1, kY + 3, 'T');
    EXPECT_EQ(chimp_table.find_side_tile_near_target(tower, target), north);
    // The wall must run across the approach: its end tile has no side.
    EXPECT_EQ(chimp_table.find_side_tile_near_target(tower, map_rows.tile_index(kX + 3, kY)), 0);
}

TEST_F(ChimpTargetsTest, AChimpBehindOthersWalksOffToAFreeTile) {
    const int32_t first = place(CHIMP_PEASANT, kX, kY);
    const int32_t second = place(CHIMP_PEASANT, kX, kY);
    EXPECT_EQ(chimp_table.unstick_chimp(first), 0);  // the head of the list stays
    EXPECT_EQ(chimp_table.unstick_chimp(second), 1);
    const Chimp& c = chimp_table[second];
    EXPECT_EQ(c.ai_status, AI_STATUS_WALK);
    EXPECT_TRUE(c.destination_x != kX || c.destination_y != kY);
    walk_until_idle(second);
    EXPECT_NE(chimp_table[second].tile_index, chimp_table[first].tile_index);
}

}  // namespace
