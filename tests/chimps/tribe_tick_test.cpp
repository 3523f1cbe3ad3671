#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "tests/chimps/chimp_fixture.h"

namespace {

using TribeTickTest = ChimpTest;

std::set<std::pair<int32_t, int32_t>> places_of(int32_t tribe) {
    std::set<std::pair<int32_t, int32_t>> places;
    for (int32_t n = 0;; ++n) {
        const int32_t row = tribe_table.tribe_member_at(tribe, n);
        if (row == 0) return places;
        places.insert({chimp_table[row].tile_x, chimp_table[row].tile_y});
    }
}

// Troops spawned in a batch appear on one tile; a human player's batch settles for 50 ticks and
// then walks off once to the spot its origin picks in the nudge table, where its members spread
// out. A computer lord's batch waits for the lord's orders.
TEST_F(TribeTickTest, ASpawnedBatchOfAHumanWalksOffItsSpawnTileOnceAndSpreads) {
    net_session.slot_player_ids[1] = 101;
    net_session.computer_slots[2] = 1;
    const int32_t own = tribe_table.spawn_tribe(5, 3, kX, kY, 1, CHIMP_ARCHER, 0, 9, 0);
    const int32_t lord = tribe_table.spawn_tribe(6, 3, kX - 20, kY, 2, CHIMP_ARCHER, 0, 9, 0);
    ASSERT_GT(own, 0);
    ASSERT_GT(lord, 0);
    for (int32_t row : {own, lord})
        tribe_table.rows[size_t(row)].step = 0;  // a fresh batch's settling count
    tick();
    EXPECT_EQ(places_of(own).size(), 1u);

    for (int32_t i = 0; i < 50; ++i)
        tribe_table.update_tribes();
    EXPECT_EQ(chimp_table[tribe_table.tribe_leader(own)].ai_status, 0);
    tribe_table.update_tribes();
    const Chimp& leader = chimp_table[tribe_table.tribe_leader(own)];
    EXPECT_EQ(leader.ai_status, AI_STATUS_WALK);
    EXPECT_EQ(leader.destination_x, kX);  // origin 5: the entry (0, 8)
    EXPECT_EQ(leader.destination_y, kY + 8);

    tick(400);
    const auto spread = places_of(own);
    EXPECT_EQ(spread.size(), 9u);
    for (const auto& [x, y] : spread) {
        EXPECT_LE(std::abs(x - kX), 2);
        EXPECT_LE(std::abs(y - (kY + 8)), 2);
    }
    EXPECT_EQ(places_of(lord).size(), 1u);

    // Once only: the nudge is not repeated.
    const int32_t walks_before = leader.destination_y;
    for (int32_t i = 0; i < 60; ++i)
        tribe_table.update_tribes();
    EXPECT_EQ(leader.destination_y, walks_before);
}

}  // namespace
