#include <gtest/gtest.h>

#include <algorithm>

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "tests/structures/structure_fixture.h"

namespace {

class ServiceHandlersTest : public StructureTest {
protected:
    static int32_t building(int32_t type) {
        const int32_t row = place(1, type, 100, 100, 3);
        Structure& s = structure_table[row];
        s.state = STRUCT_STATE_FINISHED;
        s.access_x = 99;
        s.access_y = 102;
        structure_table.row_limit = std::max(structure_table.row_limit, row + 1);
        return row;
    }
    // A worker in the building's first slot, at the job step given.
    static void staff(int32_t row, int32_t step) {
        const int32_t worker = chimp_table.create_chimp(1, 1, 800, 800, 8, CHIMP_PEASANT);
        ASSERT_NE(worker, 0);
        chimp_table[worker].ai_status = int16_t(step);
        chimp_table[worker].work_structure = int16_t(row);
        structure_table[row].worker[0] = int16_t(worker);
        structure_table[row].worker_serial[0] = chimp_table[worker].serial;
    }
    static void run_ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            players.reset_tick_counters();
            tick();
        }
    }
};

// An inn without ale and without a bout is closed and counts for nothing but itself; with ale it
// serves one serving per `ale_rate` ticks and covers its owner while any is left.
TEST_F(ServiceHandlersTest, AnInnServesWhileItHasAleAndIsClosedWithout) {
    const int32_t inn = building(STRUCT_INN);
    staff(inn, 1);
    players[1].ale_rate = 3;
    run_ticks(1);
    const Structure& s = structure_table[inn];
    EXPECT_EQ(s.work_state, 0);
    EXPECT_EQ(s.layers_on, 0);
    EXPECT_EQ(players[1].ale_coverage, 0);
    EXPECT_EQ(players[1].inns, 1);

    structure_table[inn].counter = 2;
    run_ticks(3);
    EXPECT_EQ(s.counter, 1);
    EXPECT_EQ(s.layers_on, 1);
    EXPECT_EQ(players[1].ale_coverage, 1);
    run_ticks(3);
    EXPECT_EQ(s.counter, 0);
    EXPECT_EQ(players[1].ale_coverage, 0);  // the last serving is gone
}

// The drinkers leave in the tick in which the bout runs out, and not before.
TEST_F(ServiceHandlersTest, DrunkardsLeaveAsTheBoutEnds) {
    const int32_t inn = building(STRUCT_INN);
    staff(inn, 1);
    structure_table[inn].inn_word = 3;
    players[1].last_busy_inn = 0;
    run_ticks(2);
    EXPECT_EQ(structure_table[inn].inn_word, 1);
    EXPECT_EQ(players[1].last_busy_inn, 0);
    run_ticks(1);
    EXPECT_EQ(structure_table[inn].inn_word, 0);
    EXPECT_EQ(players[1].last_busy_inn, inn);
}

// The healer at home works through 48 frames, then 28 steps without a frame, then starts over.
TEST_F(ServiceHandlersTest, TheHealerShowsTwentyEightEmptyStepsBetweenRounds) {
    const int32_t healer = building(STRUCT_HEALER);
    staff(healer, 2);
    Structure& s = structure_table[healer];
    struct Case {
        int32_t step, frame, cycles;
    } cases[] = {{0, 17, 0}, {23, 40, 0}, {24, 32, 0}, {47, 15, 0},
                 {48, 0, 0}, {75, 0, 0},  {76, 17, 1}};
    for (const Case& c : cases) {
        s.work_cycles = 0;
        s.anim_step = int16_t(c.step);
        s.step_size = 0;  // hold the step still across the tick's timer
        s.step_interval = 1 << 20;
        run_ticks(1);
        EXPECT_EQ(s.anim_frame, c.frame) << c.step;
        EXPECT_EQ(s.work_cycles, c.cycles) << c.step;
    }
    chimp_table[s.worker[0]].ai_status = 1;  // gone out
    run_ticks(1);
    EXPECT_EQ(s.work_state, 0);
    EXPECT_EQ(s.anim_step, 0);
}

// The stall opens and fades in while the trader has done his business, and fades out once it
// closes after a round of its animation.
TEST_F(ServiceHandlersTest, TheTradingPostOpensAndFadesWithTheTrader) {
    const int32_t post = building(STRUCT_TRADEPOST);
    Structure& s = structure_table[post];
    int32_t& trader_state = players.game_state.trader_words[5];
    trader_state = 1;
    run_ticks(1);
    EXPECT_EQ(s.worker_inside, 0);
    trader_state = 2;
    run_ticks(1);
    EXPECT_EQ(s.worker_inside, 1);
    EXPECT_EQ(s.shade, 30);
    run_ticks(30);
    EXPECT_EQ(s.shade, 0);
    EXPECT_EQ(s.work_state, 1);
    run_ticks(1500);  // at least one round of the stall
    ASSERT_GT(s.work_cycles, 0);
    // Closing waits for the door to shut, then fades out over about 31 ticks.
    trader_state = 0;
    run_ticks(10);
    EXPECT_EQ(s.worker_inside, 0);
    EXPECT_EQ(s.work_state, 1);
    EXPECT_GT(s.shade, 1);
    run_ticks(40);
    EXPECT_EQ(s.shade, 32);
    EXPECT_EQ(s.work_state, 0);
}

// An engineer bringing pitch starts a making cycle that adds one to the cauldron; one come for a
// pot of oil starts a filling cycle that takes one and hands him the pot.
TEST_F(ServiceHandlersTest, TheSmelterGainsPitchPerMakingAndLosesOnePerFilling) {
    const int32_t smelter = building(STRUCT_OIL_SMELTER);
    Structure& s = structure_table[smelter];
    const auto run_to_idle = [&s] {
        for (int32_t i = 0; i < 5000 && s.work_phase != 1; ++i)
            run_ticks(1);
        return s.work_phase;
    };
    s.work_phase = 2;
    ASSERT_EQ(run_to_idle(), 1);
    EXPECT_EQ(s.goods[GOODS_PITCH], 1);
    s.work_phase = 2;
    ASSERT_EQ(run_to_idle(), 1);
    EXPECT_EQ(s.goods[GOODS_PITCH], 2);
    EXPECT_GE(s.layer_frame[0], 61 + 9);  // the fire of a cauldron with pitch

    const int32_t engineer = chimp_table.create_chimp(1, 1, 800, 800, 8, CHIMP_ENGINEER);
    ASSERT_NE(engineer, 0);
    chimp_table[engineer].ai_status = 9;
    chimp_table[engineer].load = 0;
    s.smelter_word = int16_t(engineer);
    s.work_phase = 6;
    ASSERT_EQ(run_to_idle(), 1);
    EXPECT_EQ(s.goods[GOODS_PITCH], 1);
    EXPECT_EQ(chimp_table[engineer].load, 1);
    run_ticks(50);
    EXPECT_EQ(s.goods[GOODS_PITCH], 1);  // idle, nothing more
}

}  // namespace
