#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "behaviours/behaviour_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/world_map.h"

namespace {

class PeasantTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        chimp_behaviour_table[CHIMP_PEASANT] = update_peasant;
        structure_table.construct();
        structure_table.load_cost_table();
        world_map.skip_site_check = 1;
        world_map.place_structure(1, kX - 12, kY - 12, 61, 7, 15);
        structure_table.tick();  // the keep and its campground finish
    }
    // The peasant flow brings one peasant to player 1's campground.
    static int32_t arrival() {
        PlayerRecord& r = players[1];
        r.popular = 10000;
        r.vclock = 3999;
        r.pop = 0;
        r.capacity = 30;
        players.update_peasant_flow();
        int32_t newest = 0;
        for (int32_t row = 1; row < kChimpRows; ++row)
            if (chimp_table[row].status != CHIMP_STATUS_FREE &&
                chimp_table[row].type == CHIMP_PEASANT)
                newest = row;
        chimp_table[newest].status = CHIMP_STATUS_ALIVE;
        return newest;
    }
    // Whole chimp ticks with the per-tick counts cleared first, as the game tick does.
    static void ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            players.reset_tick_counters();
            tick();
        }
    }
    static std::pair<int32_t, int32_t> place_tile(int32_t place) {
        const Structure& camp =
            structure_table[players[1].key_structures[kCampgroundSlot].structure];
        const int32_t tile = camp.work_tiles[size_t(place - 1)];
        const int32_t y = map_rows.tile_row[size_t(tile)];
        return {map_rows.tile_x_in_row(tile, y), y};
    }
    static std::pair<int32_t, int32_t> at(int32_t row) {
        return {chimp_table[row].tile_x, chimp_table[row].tile_y};
    }
};

// New peasants walk from where they appear by the keep door to the campground's standing places,
// one place each in row order, and are counted as idle and waiting there; when one leaves, the
// others close up.
TEST_F(PeasantTest, PeasantsTakeTheCampgroundPlacesInOrderAndCloseUpWhenOneLeaves) {
    ASSERT_TRUE(players.has_campground(1));
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 3; ++i)
        rows.push_back(arrival());
    ticks(700);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(at(rows[size_t(i)]), place_tile(i + 1)) << i;
        EXPECT_EQ(chimp_table[rows[size_t(i)]].facing, chimp_table[rows[size_t(i)]].place_facing);
    }
    EXPECT_EQ(players[1].peasants_waiting, 3);
    EXPECT_EQ(players[1].peasants_idle, 3);

    players.send_peasant_away(1);  // the first peasant in row order goes
    ticks(700);
    EXPECT_EQ(chimp_table[rows[0]].status, CHIMP_STATUS_FREE);
    EXPECT_EQ(at(rows[1]), place_tile(1));
    EXPECT_EQ(at(rows[2]), place_tile(2));
    EXPECT_EQ(players[1].peasants_waiting, 2);
}

// Without a campground of his own a peasant has nowhere to wait and is removed.
TEST_F(PeasantTest, APeasantWithoutACampgroundIsRemoved) {
    const int32_t row = place(CHIMP_PEASANT, kX + 20, kY + 20, 2);
    chimp_table[row].status = CHIMP_STATUS_ALIVE;
    ticks(2);
    EXPECT_EQ(chimp_table[row].status, CHIMP_STATUS_FREE);
}

}  // namespace
