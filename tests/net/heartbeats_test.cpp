#include <gtest/gtest.h>

#include "engine/core/stopwatch.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "tests/net/wire_fixture.h"
#include "ui/screen_manager.h"

namespace {

using HeartbeatTest = WireTest;

// The chore types this machine sent, in order.
std::vector<int32_t> sent_types(const ScriptedPeers& wire) {
    std::vector<int32_t> types;
    for (const auto& s : wire.sent)
        types.push_back(s.bytes[0]);
    return types;
}

}  // namespace

// A heartbeat's lag raises the latency, but no more than five turns a beat and, whatever byte
// arrives, never past 45 + 10.
TEST_F(HeartbeatTest, AHeartbeatsLagRaisesTheLatencyFiveABeatTowardFiftyFive) {
    for (const int8_t lag : {int8_t(45), int8_t(127)}) {
        SCOPED_TRACE(int32_t(lag));
        net_session.chore_latency = 35;
        for (const int32_t expected : {40, 45, 50, 55, 55}) {
            arrive(kPeer, heartbeat_packet(1000, lag));
            EXPECT_EQ(net_session.chore_latency, expected);
        }
    }
    // A negative lag is no lag at all.
    net_session.chore_latency = 35;
    arrive(kPeer, heartbeat_packet(1000, -100));
    EXPECT_EQ(net_session.chore_latency, 35);
}

TEST_F(HeartbeatTest, TheGapToAMachineRaisesOurLag) {
    NetSession& n = net_session;
    n.ping_records[2].average_half_delay = 4;
    arrive(kPeer, heartbeat_packet(960, 0));
    EXPECT_EQ(n.heartbeat_turns[2], 964);  // the turn it has reached by now
    struct Step {
        int32_t their_turn, lag;
    };
    n.lag = 0;
    // The gap of 36 turns is reached five at a time; the lag never passes 45.
    for (const Step s :
         {Step{960, 5}, Step{960, 10}, Step{996, 10}, Step{900, 15}, Step{900, 20}, Step{900, 25},
          Step{900, 30}, Step{900, 35}, Step{900, 40}, Step{900, 45}, Step{900, 45}}) {
        n.chore_latency = 60;
        arrive(kPeer, heartbeat_packet(s.their_turn, 0));
        EXPECT_EQ(n.lag, s.lag) << s.their_turn;
    }
    // Our own lag lifts the latency as theirs does.
    n.chore_latency = 40;
    arrive(kPeer, heartbeat_packet(900, 0));
    EXPECT_EQ(n.chore_latency, 45);
}

// Every seventh heartbeat lowers the latency by one, never below what the line needs.
TEST_F(HeartbeatTest, EverySeventhHeartbeatLowersTheLatencyToTheLinesFloor) {
    struct Case {
        int32_t line_class, latency, after;
    };
    for (const Case c : {
             Case{0, 30, 29},
             Case{1, 20, 20},
             Case{0, 15, 20},
             Case{2, 22, 25},
             Case{2, 30, 29},
             Case{5, 20, 32},
             Case{5, 40, 39},
             Case{30, 40, 50},
             Case{30, 60, 59},
         }) {
        SCOPED_TRACE(c.line_class);
        NetSession& n = net_session;
        n.heartbeat_count = 0;
        n.lag = 3;
        n.ping_records[3].average_half_delay = c.line_class;
        n.chore_latency = c.latency;
        for (int i = 0; i < 6; ++i)
            n.send_heartbeat(0);
        EXPECT_EQ(n.chore_latency, c.latency);
        n.send_heartbeat(0);
        EXPECT_EQ(n.chore_latency, c.after);
        EXPECT_EQ(n.lag, 2);
        EXPECT_EQ(n.heartbeat_count, 0);
    }
    // The heartbeat itself: our turn and lag (lowered after it went) to everyone, not guaranteed.
    const auto& last = wire->sent.back();
    EXPECT_EQ(last.bytes, heartbeat_packet(1000, 3));
    EXPECT_EQ(last.target, 0);
    EXPECT_EQ(last.delivery, platform::Delivery::plain);
    EXPECT_EQ(net_session.heartbeat_turns[1], 1000);
}

TEST_F(HeartbeatTest, PongsMeasureTheLineAndTheFirstFillsEverySample) {
    NetSession& n = net_session;
    n.send_ping();
    ASSERT_EQ(wire->sent.back().bytes, (Bytes{PACKET_PING, 1}));
    EXPECT_EQ(wire->sent.back().delivery, platform::Delivery::guaranteed);
    EXPECT_EQ(wire->received_by(kPeer), (std::vector<Bytes>{{PACKET_PING, 1}}));
    game_session.turn = 1010;
    arrive(kPeer, {PACKET_PONG, 1});
    EXPECT_EQ(n.ping_records[2].half_turn_delay, 5);
    EXPECT_EQ(n.ping_samples[2], (std::array<int32_t, 5>{5, 5, 5, 5, 5}));
    EXPECT_EQ(n.average_half_turn_delay(2), 5);
    EXPECT_EQ(n.ping_records[2].pong_seen, 1);

    // Later answers take one sample each, at the write position all slots share.
    struct Step {
        int32_t turn_after_ping, average;
    };
    for (const Step s : {Step{20, 6}, Step{20, 7}, Step{0, 6}}) {
        game_session.turn = 2000;
        n.send_ping();
        game_session.turn = 2000 + s.turn_after_ping;
        arrive(kPeer, {PACKET_PONG, uint8_t(n.ping_sequence)});
        EXPECT_EQ(n.average_half_turn_delay(2), s.average);
    }
    // An answer to an older ping only tells that the machine is alive.
    advance_ms(500);
    arrive(kThird, {PACKET_PONG, 0});
    EXPECT_EQ(n.ping_records[3].last_answer_time, platform::clock_ms());
    EXPECT_EQ(n.ping_records[3].pong_seen, 0);
    EXPECT_EQ(n.line_class(), 6);
}

TEST_F(HeartbeatTest, HeartbeatsFiveTimesASecondAndPingsEveryTwoSeconds) {
    NetSession& n = net_session;
    n.last_ping_time = n.last_heartbeat_time = platform::clock_ms();
    struct Step {
        uint32_t advance;
        std::vector<int32_t> sent;
    };
    for (const Step& s : {Step{179, {}}, Step{1, {PACKET_HEARTBEAT}}, Step{179, {}},
                          Step{1441, {PACKET_HEARTBEAT}}, Step{1, {PACKET_PING}}}) {
        wire->sent.clear();
        advance_ms(s.advance);
        n.heartbeat_tick();
        EXPECT_EQ(sent_types(*wire), s.sent) << s.advance;
    }
    // The throttled tick from a long search runs at most once in 10 ms.
    wire->sent.clear();
    advance_ms(180);
    n.last_receive_time = platform::clock_ms() - 5;
    n.heartbeat_tick_throttled();
    EXPECT_TRUE(wire->sent.empty());
    advance_ms(6);
    n.heartbeat_tick_throttled();
    EXPECT_EQ(sent_types(*wire), (std::vector<int32_t>{PACKET_HEARTBEAT}));
    EXPECT_EQ(n.last_receive_time, platform::clock_ms());
}

// A machine that stops answering: the host announces it after 15 s, every machine drops it after
// 60 s, and nothing of it while a repair or a save holds the game still.
TEST_F(HeartbeatTest, TheStallWatch) {
    NetSession& n = net_session;
    const auto answered = [&] {
        for (int32_t s : {2, 3}) {
            n.ping_records[size_t(s)].pong_seen = 1;
            n.ping_records[size_t(s)].last_answer_time = platform::clock_ms();
        }
    };
    const auto chores_sent = [&] {
        std::vector<int32_t> types;
        for (int32_t t : sent_types(*wire))
            if (t != PACKET_HEARTBEAT && t != PACKET_PING) types.push_back(t);
        return types;
    };
    answered();
    advance_ms(15000);
    n.watch_stalls();
    EXPECT_TRUE(chores_sent().empty());
    advance_ms(1000);
    n.ping_records[3].last_answer_time = platform::clock_ms();  // slot 3 still answers
    n.watch_stalls();
    n.watch_stalls();
    EXPECT_EQ(chores_sent(), std::vector<int32_t>{CHORE_PLAYER_STALLED});
    EXPECT_EQ(n.stalled_slot, 2);
    EXPECT_EQ(stall_overlays_shown, 1);
    for (const auto& sent : wire->sent) {
        if (sent.bytes[0] == CHORE_PLAYER_STALLED) {
            EXPECT_EQ(sent.bytes, (Bytes{CHORE_PLAYER_STALLED, 0, 0, 0, 2, 0}));
        }
    }

    advance_ms(45000);
    n.ping_records[3].last_answer_time = platform::clock_ms();
    n.watch_stalls();
    n.watch_stalls();
    EXPECT_EQ(chores_sent(), (std::vector<int32_t>{CHORE_PLAYER_STALLED, CHORE_PLAYER_QUIT}));
    for (const auto& sent : wire->sent)
        if (sent.bytes[0] == CHORE_PLAYER_QUIT) {
            EXPECT_EQ(Bytes(sent.bytes.begin() + 4, sent.bytes.end()), (Bytes{2, 0, 62, 0}));
        }
    EXPECT_EQ(n.quit_notice, 62);
    EXPECT_EQ(n.slot_dropped[2], 1);

    // A machine that is not host never announces; it drops on its own.
    for (const int32_t host : {kThird}) {
        net_session.init();
        join(host);
        screen_manager.current_view = VIEW_GAME;
        answered();
        advance_ms(16000);
        n.watch_stalls();
        EXPECT_EQ(n.stalled_slot, 0);
        EXPECT_TRUE(chores_sent().empty());
    }

    // A repair or a save freeze: the silence is forgotten and nothing goes out.
    for (const bool repair : {true, false}) {
        net_session.init();
        join(kLocal);
        screen_manager.current_view = VIEW_GAME;
        answered();
        advance_ms(61000);
        n.splinter_state = repair ? SPLINTER_STATE_COMPARE : SPLINTER_STATE_IDLE;
        n.save_freeze = repair ? 0 : 1;
        n.watch_stalls();
        EXPECT_TRUE(wire->sent.empty());
        EXPECT_EQ(n.ping_records[2].last_answer_time, 0u);
    }
    // Outside a network game only the latency goes.
    n.net_mode = NET_MODE_SINGLE;
    n.chore_latency = 35;
    n.watch_stalls();
    EXPECT_EQ(n.chore_latency, 0);
}

// The host decides each stall whatever is drawn: a player whose messages come again is back (67),
// an emptied slot is gone (65); two seconds later every machine forgets the slot, so that the
// next stall of the same game is noticed and decided too.
TEST_F(HeartbeatTest, TheHostDecidesEveryStallAndForgetsItTwoSecondsLater) {
    NetSession& n = net_session;
    const auto answer = [&](int32_t s) {
        n.ping_records[size_t(s)].pong_seen = 1;
        n.ping_records[size_t(s)].last_answer_time = platform::clock_ms();
    };
    const auto decisions = [&] {
        std::vector<int32_t> reasons;
        for (const auto& sent : wire->sent)
            if (sent.bytes[0] == CHORE_STALL_COUNT) reasons.push_back(sent.bytes[4]);
        return reasons;
    };
    for (int32_t stall = 1; stall <= 2; ++stall) {
        SCOPED_TRACE(stall);
        answer(2), answer(3);
        advance_ms(16000);
        answer(3);
        n.watch_stalls();
        ASSERT_EQ(n.stalled_slot, 2);
        n.watch_stalls();
        EXPECT_EQ(n.stall_state, 0);  // still silent: no decision yet
        answer(2);
        n.watch_stalls();
        EXPECT_EQ(n.stall_state, STALL_REASON_BACK);
        EXPECT_EQ(decisions().size(), size_t(stall));
        advance_ms(2000);
        n.watch_stalls();
        EXPECT_EQ(n.stalled_slot, 2);
        advance_ms(1);
        n.watch_stalls();
        EXPECT_EQ(n.stalled_slot, 0);
        EXPECT_EQ(n.stall_state, 0);
    }
    EXPECT_EQ(decisions(), (std::vector<int32_t>{STALL_REASON_BACK, STALL_REASON_BACK}));
    // A slot that empties while stalled is decided as gone.
    n.stalled_slot = 3;
    n.slot_player_ids[3] = kNoPlayerId;
    n.step_stall_decision(platform::clock_ms());
    EXPECT_EQ(decisions().back(), STALL_REASON_LEFT);
    // The host's drop button drops the player with its own reason.
    n.stall_state = 0;
    n.stalled_slot = 2;
    n.decide_stall(STALL_REASON_DROPPED);
    EXPECT_EQ(decisions().back(), STALL_REASON_DROPPED);
    EXPECT_EQ(n.slot_dropped[2], 1);
    // Elsewhere only the host's word counts.
    net_session.init();
    join(kPeer);
    n.stalled_slot = 3;
    n.slot_player_ids[3] = kNoPlayerId;
    n.step_stall_decision(platform::clock_ms());
    EXPECT_EQ(n.stall_state, 0);
}

// The stall chores decide the overlay's words; only the non-hosts take the host's decision.
TEST_F(HeartbeatTest, StallCountIsTakenOnTheOtherMachines) {
    net_session.stall_state = 66;
    ASSERT_TRUE(net_session.issue_chore(CHORE_STALL_COUNT));
    EXPECT_EQ(wire->sent.back().bytes, (Bytes{CHORE_STALL_COUNT, 0, 0, 0, 66, 0}));
    net_session.init();
    join(kPeer);
    advance_ms(77);
    arrive(kPeer, {CHORE_STALL_COUNT, 0, 0, 0, 67, 0});
    EXPECT_EQ(net_session.stall_state, 67);
    EXPECT_EQ(net_session.stall_state_time, platform::clock_ms());
}

// A waiting leave lets the others run on: 111 turns ahead they keep the session's speed.
TEST_F(HeartbeatTest, AWaitingLeaveRaisesTheFarAheadSpeedUntilItIsDue) {
    NetSession& n = net_session;
    arrive(kPeer, chore_packet(CHORE_PLAYER_QUIT, 1030, {3, 0, 61, 0}));
    EXPECT_EQ(n.far_ahead_speed, 41);
    game_session.game_running = 1;
    n.chore_latency = 35;
    n.heartbeat_turns = {-1, 1111, 1000, 1111, -1, -1, -1, -1, -1};
    frame_stopwatch.elapsed_ms = 25;
    EXPECT_EQ(n.ticks_to_run(1, 0), 1);
    EXPECT_EQ(n.tick_accumulator, 0);
    game_session.turn = 1030;
    n.run_due_chores();
    EXPECT_EQ(n.far_ahead_speed, 1);
    // A leave whose issuer left too is skipped, and waits no longer either.
    arrive(kPeer, chore_packet(CHORE_PLAYER_QUIT, 1040, {3, 0, 61, 0}));
    n.slot_player_ids[2] = kNoPlayerId;
    game_session.turn = 1040;
    n.run_due_chores();
    EXPECT_EQ(n.far_ahead_speed, 1);
}
