#include <gtest/gtest.h>

#include <vector>

#include "behaviours/behaviour_table.h"
#include "behaviours/worker_states.h"
#include "chimps/chimp_types.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/worker_fixture.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

using WorkerRoutineTest = WorkerTest;

// The tick forces a fall from whatever a chimp was doing, on the same tick and from the first
// frame; one already falling or dead is left alone, and the burning kinds never fall.
TEST_F(WorkerRoutineTest, ADyingChimpFallsFromAnyStateButTheDeadAndTheBurning) {
    struct Case {
        int16_t type;
        int16_t state;
        int16_t expected;
    };
    const Case cases[] = {
        {CHIMP_WOODCUTTER, 0, AI_STATUS_DYING},
        {CHIMP_WOODCUTTER, 2, AI_STATUS_DYING},
        {CHIMP_WOODCUTTER, 106, AI_STATUS_DYING},
        {CHIMP_WOODCUTTER, 121, AI_STATUS_DYING},
        {CHIMP_PITCHMAN, 1, AI_STATUS_DYING},
        {CHIMP_MINER2, 5, AI_STATUS_DYING},
        {CHIMP_WOODCUTTER, 110, 110},
        {CHIMP_WOODCUTTER, 112, 112},
        {CHIMP_WOODCUTTER, 117, 117},
        {CHIMP_BURNING_MAN, 3, 3},
        {CHIMP_ANIMAL_BURNING_BIG, 3, 3},
        {CHIMP_ANIMAL_BURNING_SMALL, 3, 3},
    };
    for (const Case& k : cases) {
        chimp_behaviour_table[size_t(CHIMP_BURNING_MAN)] = behaviour_stand;
        chimp_behaviour_table[size_t(CHIMP_ANIMAL_BURNING_BIG)] = behaviour_stand;
        chimp_behaviour_table[size_t(CHIMP_ANIMAL_BURNING_SMALL)] = behaviour_stand;
        const int32_t row = place(k.type, kX, kY);
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.ai_status = k.state;
        c.anim_frame_no = 40;
        c.state_counter = 5;
        c.dying = 1;
        tick();
        EXPECT_EQ(c.ai_status, k.expected) << k.type << " in " << k.state;
        if (k.expected == AI_STATUS_DYING) {
            EXPECT_EQ(c.anim_frame_no, 0) << k.type;
        }
        chimp_table.remove_chimp(row);
    }
}

// Whatever the counter held, a finished fall starts the corpse's count afresh: the row is marked
// for removal on the corpse's 33rd tick, and not before.
TEST_F(WorkerRoutineTest, ACorpseIsMarkedForRemovalOnItsThirtyThirdTick) {
    for (const int32_t type :
         {CHIMP_WOODCUTTER, CHIMP_PITCHMAN, CHIMP_MINER2, CHIMP_QUARRY_MASON}) {
        const int32_t row = place(type, kX, kY);
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.ai_status = AI_STATUS_DYING;
        c.anim_frame_no = 998;  // past every death table: the fall ends this tick
        c.state_counter = 500;
        tick();
        ASSERT_EQ(c.ai_status, AI_STATUS_DEAD) << type;
        EXPECT_EQ(c.state_counter, 0) << type;
        tick(32);
        EXPECT_EQ(c.status, CHIMP_STATUS_ALIVE) << type;
        EXPECT_EQ(c.shade, 32) << type;
        tick();
        EXPECT_EQ(c.status, CHIMP_STATUS_REMOVE) << type;
        tick();
        EXPECT_EQ(c.status, CHIMP_STATUS_FREE) << type;
    }
}

// A frame held for several ticks by the frame delay sounds only on the tick it is reached.
TEST_F(WorkerRoutineTest, AFrameTiedEventFiresOnceWhileTheFrameIsHeld) {
    const int32_t row = place(CHIMP_WOODCUTTER, kX, kY);
    Chimp& c = chimp_table[row];
    static constexpr std::array<int8_t, 5> kHeld = {1, 5, 6, 7, 0};
    int32_t fired = 0, ended_at = -1;
    c.frame_delay = 2;
    for (int32_t t = 0; t < 40 && ended_at < 0; ++t) {
        c.frame_advanced = (t % 3) == 0;  // a delay of 2: each frame shows for three ticks
        if (c.frame_advanced) ++c.anim_frame_no;
        if (!play_sequence(c, kHeld, 100, 200, 8)) ended_at = t;
        fired += frame_reached(c, 5);
    }
    EXPECT_EQ(fired, 1);
    EXPECT_GT(ended_at, 0);
    EXPECT_EQ(frame_at(kHeld, 5), 0);  // past the end reads as the end marker
    EXPECT_EQ(frame_at(kHeld, 1000), 0);
    EXPECT_EQ(frame_at(kHeld, -1), 0);
}

// After a cycle the rest check runs on the walk home: at rate 50 with an average of 400 he owes
// 200 ticks and sets off to rest; at rate 100 he never rests; and with no pleasant place to go,
// the rest ends on the next tick and he walks home without a second check.
TEST_F(WorkerRoutineTest, TheWalkHomeRestsOnlyWhenTheRateIsLowAndThereIsAPlaceToRest) {
    const int32_t hut = build(STRUCT_WOODCUTTERS_HUT, kX, kY);
    ASSERT_NE(hut, 0);
    struct Case {
        int16_t rate;
        int16_t expected_state;
        int16_t owed;
    };
    for (const Case k : {Case{50, AI_STATUS_RESTING, 200}, Case{100, 9, 0}}) {
        players[1].work_rate = k.rate;
        const int32_t row = worker_at(CHIMP_WOODCUTTER, hut, 9);
        Chimp& c = chimp_table[row];
        c.av = 400;
        c.rest_mode = 1;
        c.target = 0;
        tick();
        EXPECT_EQ(c.ai_status, k.expected_state) << k.rate;
        EXPECT_EQ(c.target, k.owed) << k.rate;
        if (k.expected_state == AI_STATUS_RESTING) {
            tick();  // the owner has no well, garden or statue: back to work at once
            EXPECT_EQ(c.ai_status, 9);
            EXPECT_EQ(c.rest_mode, 2);
            tick();
            EXPECT_EQ(c.ai_status, 9);
            EXPECT_EQ(c.rest_mode, 0);  // the walk home was ordered, no new check
        }
        chimp_table.remove_chimp(row);
    }
}

// A workplace switched off under a walking worker: he finishes his step between two tiles and
// waits there to be a peasant, seen whole.
TEST_F(WorkerRoutineTest, ASwitchedOffWorkplaceTurnsItsWorkerIntoAWaitingPeasantOnAWholeTile) {
    const int32_t hut = build(STRUCT_WOODCUTTERS_HUT, kX, kY);
    const int32_t row = worker_at(CHIMP_WOODCUTTER, hut, 9);
    Chimp& c = chimp_table[row];
    c.rest_mode = 0;
    chimp_table.chimp_move_to(row, kX + 12, kY + 12, 0);
    for (int32_t t = 0; t < 20 && c.sub_step == kAtTileCentre; ++t)
        tick();
    ASSERT_NE(c.sub_step, kAtTileCentre);
    structure_table[hut].switched_off = 1;
    c.shade = 9;
    for (int32_t t = 0; t < 40 && c.status != CHIMP_STATUS_WAITING; ++t) {
        tick();
        EXPECT_EQ(c.shade, 0);
    }
    EXPECT_EQ(c.status, CHIMP_STATUS_WAITING);
    EXPECT_EQ(c.sub_step, kAtTileCentre);
    EXPECT_EQ(c.new_type, CHIMP_PEASANT);
    EXPECT_EQ(c.shade, 0);
}

// A hut holding three logs sends its woodcutter inside to saw with no tree search; with two he
// goes for a third.
TEST_F(WorkerRoutineTest, ThreeLogsAtTheHutSendTheWoodcutterInsideWithoutASearch) {
    const int32_t hut = build(STRUCT_WOODCUTTERS_HUT, kX, kY);
    for (const int32_t logs : {3, 2}) {
        structure_table[hut].goods[1] = logs;
        const int32_t row = worker_at(CHIMP_WOODCUTTER, hut, 0);
        Chimp& c = chimp_table[row];
        c.anim_frame_no = 9;
        tick();
        if (logs == 3) {
            EXPECT_EQ(c.ai_status, 6);
            EXPECT_NE(c.inside_building, 0);
        } else {
            EXPECT_EQ(c.ai_status, 10);  // no tree on this map: idle at the hut
            EXPECT_EQ(c.inside_building, 0);
        }
        chimp_table.remove_chimp(row);
    }
}

// Wood leaves the hut as one trip of 12 units (18 in a network or skirmish game, whose bonus is
// half as much again), handed over one unit every five ticks into the yard.
TEST_F(WorkerRoutineTest, AWoodcutterDeliversTwelveUnitsAndEighteenInANetworkGame) {
    const int32_t hut = build(STRUCT_WOODCUTTERS_HUT, kX, kY);
    const int32_t yard = build(STRUCT_GOODS_YARD, kX + 10, kY);
    ASSERT_NE(yard, 0);
    end_game_statistics = {};
    // A woodcutter at the hut door with his wood, on the tick he finds the yard.
    const auto setting_off = [&] {
        const int32_t row = worker_at(CHIMP_WOODCUTTER, hut, 7);
        chimp_table[row].state_counter = 20;
        tick();
        return row;
    };
    for (const int32_t mode : {NET_MODE_SINGLE, NET_MODE_NETWORK, NET_MODE_SKIRMISH_SETUP}) {
        net_session.net_mode = mode;
        const int32_t before = players[1].goods[GOODS_WOOD];
        const int32_t cut_before = end_game_statistics.wood_cut[1];
        const int32_t row = setting_off();
        Chimp& c = chimp_table[row];
        ASSERT_EQ(c.ai_status, 8) << mode;
        const int32_t expected = mode == NET_MODE_SINGLE ? 12 : 18;
        EXPECT_EQ(c.load, expected);
        for (int32_t t = 0; t < 600 && c.ai_status == 8; ++t)
            tick();
        EXPECT_EQ(c.ai_status, 9) << mode;
        EXPECT_EQ(c.load, 0) << mode;
        EXPECT_EQ(players[1].goods[GOODS_WOOD] - before, expected) << mode;
        EXPECT_EQ(end_game_statistics.wood_cut[1] - cut_before, expected) << "counted as cut";
        chimp_table.remove_chimp(row);
    }
    net_session.net_mode = NET_MODE_SINGLE;
    // A yard pulled down and built again in its row refuses the load, and none of it counts.
    const int32_t before = players[1].goods[GOODS_WOOD];
    const int32_t cut_before = end_game_statistics.wood_cut[1];
    Chimp& c = chimp_table[setting_off()];
    ASSERT_EQ(c.ai_status, 8);
    ++c.target_serial;
    for (int32_t t = 0; t < 600 && c.ai_status == 8; ++t)
        tick();
    EXPECT_EQ(c.load, 0);
    EXPECT_EQ(players[1].goods[GOODS_WOOD], before);
    EXPECT_EQ(end_game_statistics.wood_cut[1], cut_before);
}

// With no goods yard the wood waits at the hut door and the search comes again every 21 ticks.
TEST_F(WorkerRoutineTest, WithNoYardTheWoodcutterAsksAgainEveryTwentyOneTicks) {
    const int32_t hut = build(STRUCT_WOODCUTTERS_HUT, kX, kY);
    const int32_t row = worker_at(CHIMP_WOODCUTTER, hut, 7);
    Chimp& c = chimp_table[row];
    std::vector<int32_t> searches;
    for (int32_t t = 1; t <= 70; ++t) {
        tick();
        if (c.state_counter == 0) searches.push_back(t);
        EXPECT_EQ(c.ai_status, 7);
    }
    EXPECT_EQ(searches, (std::vector<int32_t>{21, 42, 63}));
}

// The pitchman carries one unit a trip; a network game's bonus of a half makes the trips
// alternate one and two.
TEST_F(WorkerRoutineTest, APitchmanCarriesOneUnitATripAndInANetworkGameOneAndTwoInTurn) {
    const int32_t yard = build(STRUCT_GOODS_YARD, kX + 10, kY);
    const int32_t hut =
        build(STRUCT_WOODCUTTERS_HUT, kX, kY);  // any workplace will do for the trip
    for (const int32_t mode : {NET_MODE_SINGLE, NET_MODE_NETWORK}) {
        net_session.net_mode = mode;
        const int32_t row = worker_at(CHIMP_PITCHMAN, hut, 2);
        Chimp& c = chimp_table[row];
        std::vector<int32_t> loads;
        for (int32_t trip = 0; trip < 4; ++trip) {
            c.ai_status = 2;
            c.state_counter = 20;
            tick();
            ASSERT_EQ(c.ai_status, 3);
            loads.push_back(c.load);
            chimp_table.stop_chimp_path(row);
        }
        const std::vector<int32_t> expected = mode == NET_MODE_SINGLE
                                                  ? std::vector<int32_t>{1, 1, 1, 1}
                                                  : std::vector<int32_t>{1, 2, 1, 2};
        EXPECT_EQ(loads, expected) << mode;
        chimp_table.remove_chimp(row);
    }
    net_session.net_mode = NET_MODE_SINGLE;
    (void)yard;
}

}  // namespace
