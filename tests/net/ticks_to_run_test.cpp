#include <gtest/gtest.h>

#include <vector>

#include "app/win_main.h"
#include "engine/core/stopwatch.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/support/game_fixture.h"

class TicksToRunTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game_session.game_running = 1;
        game_session.game_speed = 40;
    }
    int32_t frame(uint32_t length_ms) {
        frame_stopwatch.elapsed_ms = length_ms;
        return net_session.ticks_to_run(net_session.local_slot, ms_per_logic_tick);
    }
    // A network game of two machines, the local one in slot 1.
    void network_game(int32_t own_turn, int32_t other_turn) {
        net_session.net_mode = NET_MODE_NETWORK;
        net_session.session_speed = 40;
        net_session.local_slot = 1;
        net_session.slot_player_ids[1] = 11;
        net_session.slot_player_ids[2] = 22;
        net_session.heartbeat_turns[1] = own_turn;
        net_session.heartbeat_turns[2] = other_turn;
    }
};

TEST_F(TicksToRunTest, NoTicksWhileNoGameRunsAndSpeedZeroMeansForty) {
    game_session.game_running = 0;
    game_session.game_speed = 0;
    EXPECT_EQ(frame(1000), 0);
    EXPECT_EQ(game_session.game_speed, 40);
    EXPECT_EQ(net_session.tick_accumulator, 0);
}

TEST_F(TicksToRunTest, FramesOfOneSlotRunOneTickEach) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame(25), 1);
    EXPECT_EQ(net_session.tick_accumulator, 0);
}

TEST_F(TicksToRunTest, ShortFramesAlternateBetweenOneAndNoTicks) {
    struct Step {
        int32_t ticks, accumulator;
    };
    for (const Step s :
         {Step{1, -15}, Step{0, -5}, Step{1, -20}, Step{0, -10}, Step{1, -25}, Step{0, -15}}) {
        EXPECT_EQ(frame(10), s.ticks);
        EXPECT_EQ(net_session.tick_accumulator, s.accumulator);
    }
}

TEST_F(TicksToRunTest, LongFramesCatchUpWithinLimits) {
    struct Case {
        uint32_t frame_ms;
        uint32_t tick_cost;
        int32_t ticks;
        int32_t accumulator_after;
    };
    for (const Case c : {
             Case{300, 1, 11, 0},  // 275 > 250: the backlog is dropped
             Case{60, 1, 2, 10},   // 35 = one slot and 10 over: 1 + 1
             Case{110, 1, 4, 10},  // 85: three slots over
             Case{90, 30, 2, 0},   // ticks dearer than their slot: capped at 2
             Case{90, 20, 3, 0},   // dearer than 7/10 of a slot: capped at 3
             Case{60, 30, 2, 10},  // under two slots over: the plain rule
             Case{50, 1, 1, 25},   // exactly one slot over is not above it
         }) {
        SCOPED_TRACE(c.frame_ms);
        net_session.tick_accumulator = 0;
        ms_per_logic_tick = c.tick_cost;
        EXPECT_EQ(frame(c.frame_ms), c.ticks);
        EXPECT_EQ(net_session.tick_accumulator, c.accumulator_after);
    }
}

TEST_F(TicksToRunTest, SpeedFactorChangesTheSlotAndSkipsTheCostCaps) {
    game_session.game_speed_factor = 2;  // 12 ms slots
    ms_per_logic_tick = 100;
    EXPECT_EQ(frame(12), 1);
    EXPECT_EQ(frame(40), 3);  // 28 over: 2 slots and 4, no cost cap at a changed speed
    EXPECT_EQ(net_session.tick_accumulator, 4);

    game_session.game_speed_factor = -2;  // 50 ms slots
    net_session.tick_accumulator = 0;
    EXPECT_EQ(frame(50), 1);
    EXPECT_EQ(frame(25), 1);
    EXPECT_EQ(net_session.tick_accumulator, -25);
}

TEST_F(TicksToRunTest, NetworkGameSlowsDownWhenAheadOfTheSlowestMachine) {
    struct Case {
        int32_t ahead;
        int32_t quit_speed;
        int32_t slot_ms;  // 1000 / the chosen speed
    };
    for (const Case c : {
             Case{3, 1, 25},      // close together: no slowing
             Case{6, 1, 25},      // 40 + (2 x -1) / 3 = 40
             Case{8, 1, 26},      // 38
             Case{50, 1, 66},     // 10, raised to 15
             Case{111, 1, 1000},  // beyond latency + 75: 1 tick per second
             Case{111, 41, 25},   // a pending quit: 41, no more than the session's 40
         }) {
        SCOPED_TRACE(c.ahead);
        network_game(1000 + c.ahead, 1000);
        net_session.chore_latency = 35;
        net_session.far_ahead_speed = c.quit_speed;
        net_session.tick_accumulator = 0;
        ms_per_logic_tick = 0;
        // A frame exactly one slot long runs one tick and leaves nothing over.
        EXPECT_EQ(frame(uint32_t(c.slot_ms)), 1);
        EXPECT_EQ(net_session.tick_accumulator, 0);
        EXPECT_EQ(net_session.relative_turns, c.ahead);
        EXPECT_EQ(net_session.slowest_turn, 1000);
        EXPECT_EQ(net_session.turn_floor, 1000 + c.ahead);
    }
}

TEST_F(TicksToRunTest, NetworkGameBehindKeepsItsSpeedAndIgnoresTheLocalFactor) {
    network_game(990, 1000);
    game_session.game_speed_factor = 3;
    EXPECT_EQ(frame(25), 1);
    EXPECT_EQ(net_session.tick_accumulator, 0);
    EXPECT_EQ(net_session.relative_turns, -10);
    EXPECT_EQ(game_session.game_speed_factor, 1);
}

TEST_F(TicksToRunTest, SlotsWithoutAHeartbeatCountAtTheCurrentTurn) {
    network_game(500, -1);
    game_session.turn = 480;
    frame(25);
    EXPECT_EQ(net_session.heartbeat_turns[2], 480);
    EXPECT_EQ(net_session.relative_turns, 20);
}
