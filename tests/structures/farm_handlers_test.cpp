#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/players.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace {

class DairyTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        farm = place(1, STRUCT_CATTLEFARM, 100, 100, 3);
        Structure& s = structure_table[farm];
        s.state = STRUCT_STATE_FINISHED;
        structure_table.row_limit = std::max(structure_table.row_limit, farm + 1);
        for (int32_t g = 0; g < 3; ++g)
            s.work_tiles[size_t(g)] = map_rows.tile_index(110 + g, 110);
    }
    Structure& f() { return structure_table[farm]; }
    void add_cow(int32_t slot) {
        const int32_t row = chimp_table.create_chimp(1, 0, 880, 880, 8, CHIMP_COW);
        ASSERT_NE(row, 0);
        f().worker[size_t(slot)] = int16_t(row);
        f().worker_serial[size_t(slot)] = chimp_table[row].serial;
    }
    // Ticks with `reporting` cows reporting before each tick, as the chimp tick does.
    void ticks(int32_t n, int32_t reporting) {
        for (int32_t i = 0; i < n; ++i) {
            f().worker_here[0] = int16_t(farmer);
            f().animals_seen = uint8_t(reporting);
            tick();
        }
    }
    int32_t state() { return f().cattle_bytes[0]; }
    int32_t farm = 0;
    int32_t farmer = 1;  // whether the farmer worked in the last chimp tick
};

// A cheese waiting at the farm stops the milking; once it is taken, the next cow is milked.
TEST_F(DairyTest, NoMilkingWhileACheeseWaits) {
    for (int32_t g = 1; g <= 3; ++g)
        add_cow(g);
    f().goods[GOODS_CHEESE] = 1;
    ticks(1000, 3);
    EXPECT_EQ(state(), 0);
    f().goods[GOODS_CHEESE] = 0;
    f().type_timer = 0;
    ticks(401, 3);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(f().cattle_bytes[1], 1);
    EXPECT_EQ(chimp_table[f().worker[1]].ai_status, AI_STATUS_CHANGE_TYPE);
}

// The farmer leaving resets the dairy at once, even halfway through the milking, and a cheese
// comes only from a whole round.
TEST_F(DairyTest, TheFarmerLeavingResetsTheDairy) {
    for (int32_t g = 1; g <= 3; ++g)
        add_cow(g);
    ticks(401 + 40 + 300, 3);
    ASSERT_EQ(state(), 4);
    farmer = 0;
    ticks(1, 3);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(f().type_timer, 0);
    EXPECT_EQ(f().layer_frame[1], 0);
    farmer = 1;
    ticks(401 + 40 + 1200, 3);
    EXPECT_EQ(f().goods[GOODS_CHEESE], 1);
}

// With three live cows of which not all reported, the dairy fetches a new cow after 400 ticks;
// she takes slot 1 and raises the owner's cows to throw. A full chimp table keeps the dairy
// waiting to create her.
TEST_F(DairyTest, ANewCowReplacesSlotOneAndWaitsForAFreeChimpRow) {
    for (int32_t g = 1; g <= 3; ++g)
        add_cow(g);
    const int32_t old_cow = f().worker[1];
    const int32_t shots = players[1].cow_shots;
    ticks(400, 2);
    EXPECT_EQ(state(), 0);
    ticks(1, 2);
    EXPECT_EQ(state(), 1);
    ticks(32, 2);
    ASSERT_EQ(state(), 2);
    std::vector<int32_t> filled;
    for (int32_t r = 1; r < kChimpRows; ++r)
        if (chimp_table[r].status == CHIMP_STATUS_FREE) {
            chimp_table[r].status = CHIMP_STATUS_ALIVE;
            filled.push_back(r);
        }
    ticks(600, 2);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(players[1].cow_shots, shots);
    for (const int32_t r : filled)
        chimp_table.set_status(r, CHIMP_STATUS_FREE);
    ticks(2, 2);
    EXPECT_EQ(state(), 0);
    EXPECT_NE(f().worker[1], old_cow);
    const Chimp& cow = chimp_table[f().worker[1]];
    EXPECT_EQ(cow.type, CHIMP_COW);
    EXPECT_EQ(cow.work_slot, 1);
    EXPECT_EQ(cow.pen_structure, farm);
    EXPECT_EQ(cow.tile_x, 110);
    EXPECT_EQ(players[1].cow_shots, shots + 1);
}

// The sails turn at every run of the mill while much time is left, then every second, fourth
// and eighth run, and stand still at 0.
TEST_F(StructureTest, MillSailsSlowInFourBands) {
    const int32_t mill = place(1, STRUCT_MILL, 100, 100, 4);
    Structure& m = structure_table[mill];
    m.state = STRUCT_STATE_FINISHED;
    structure_table.row_limit = std::max(structure_table.row_limit, mill + 1);
    m.type_timer = 60;
    struct Band {
        int32_t above, turns;
    } bands[] = {{50, 0}, {30, 0}, {20, 0}, {0, 0}};
    int32_t still = 0;
    for (int32_t i = 0; i < 200; ++i) {
        const int32_t before = m.layer_counter[3];
        m.worker_here[0] = 1;  // a miller at work
        tick();
        if (m.type_timer == 0) {
            still += m.layer_frame[3] == 1 ? 1 : 0;
            continue;
        }
        if (m.layer_counter[3] == before) continue;
        for (Band& b : bands)
            if (m.type_timer > b.above || b.above == 0) {
                ++b.turns;
                break;
            }
    }
    EXPECT_EQ(bands[0].turns, 9);   // 59..51
    EXPECT_EQ(bands[1].turns, 10);  // odd 49..31
    EXPECT_EQ(bands[2].turns, 2);   // 28, 24
    EXPECT_EQ(bands[3].turns, 2);   // 16, 8
    EXPECT_GT(still, 0);
    EXPECT_EQ(m.layer_frame[3], 1);
}

}  // namespace
