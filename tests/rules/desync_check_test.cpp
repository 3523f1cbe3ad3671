/*
 * Drives the staged check that finds and mends differences between machines in a network game,
 * seen from the machine in slot 1 with two scripted peers. A test puts the session into a stage,
 * sets which slots have answered, runs game ticks with the fake clock moved on, and compares the
 * new state and the chores sent. A hook on the memory network gathers those chores in one shared
 * list. The host compares answers, drops silent slots and opens the next stage, while a machine
 * that is not the host only answers.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "net/net_session.h"
#include "net/state_checksums.h"
#include "platform/clock.h"
#include "rules/game_tick.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scripted_peers.h"
#include "world/world_map.h"

namespace {

struct Issued {
    int32_t type;
    int32_t arg0;
    int32_t arg1;
    bool operator==(const Issued&) const = default;
};
std::vector<Issued> issued;

// Every chore this machine issues goes out as a packet; its argument words are still set then.
void record_chore(std::span<const uint8_t> packet) {
    // A packed packet has its marker in the first byte and the chore type in the second; any other
    // starts with the type.
    const int32_t type = packet[0] == PACKET_PACKED ? packet[1] : packet[0];
    issued.push_back({type, net_session.chore_args[0], net_session.chore_args[1]});
}

// A network game of three machines, slots 1..3, this one in slot 1.
class DesyncCheckTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        world_map.reset_world();
        issued.clear();
        wire = std::make_unique<ScriptedPeers>(
            std::initializer_list<ScriptedPeer>{{11, 1}, {12, 2}, {13, 3}}, 11, 11);
        wire->seat();
        // Set after the seating, so that packets sent while the peers take their seats are not
        // recorded. Only sends from id 11, this machine, count.
        wire->network.on_send = [](const platform::MemoryNetwork::Sent& s) {
            if (s.from == 11) record_chore(s.bytes);
        };
    }
    void TearDown() override {
        wire.reset();
        GameTest::TearDown();
    }
    std::unique_ptr<ScriptedPeers> wire;
    // The check begins now, as the detection chore would start it.
    static void begin_check(int32_t state) {
        net_session.splinter_state = state;
        // Both timers start together and no answer counts as seen yet, so the waiting limits run
        // from this moment.
        net_session.splinter_time = net_session.save_wait_time = platform::clock_ms();
        net_session.save_wait_started = 0;
    }
};

using Chores = std::vector<Issued>;

}  // namespace

TEST_F(DesyncCheckTest, ANonHostAnswersEachStageOnce) {
    net_session.is_host = 0;
    struct Case {
        int32_t state;
        int32_t state_after;
        Chores chores;
    };
    // The first three states each owe one answer and lead to a state that owes none; the last
    // three are those waiting states, entered directly.
    const Case cases[] = {
        {SPLINTER_STATE_CHECK, SPLINTER_STATE_TOTALS_SENT, {{CHORE_SPLINTER_TOTALS, 0, 0}}},
        {SPLINTER_STATE_COMPARE, SPLINTER_STATE_RESYNC, {{CHORE_OBJECT_CHECKSUMS, 0, 0}}},
        {SPLINTER_STATE_RESYNC_RECEIVED, SPLINTER_STATE_RESYNC_ACKED, {{CHORE_RESYNC_ACK, 0, 0}}},
        {SPLINTER_STATE_RESYNC, SPLINTER_STATE_RESYNC, {}},
        {SPLINTER_STATE_TOTALS_SENT, SPLINTER_STATE_TOTALS_SENT, {}},
        {SPLINTER_STATE_RESYNC_ACKED, SPLINTER_STATE_RESYNC_ACKED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        issued.clear();
        begin_check(c.state);
        run_game_tick();
        run_game_tick();  // the new state has nothing more to answer
        EXPECT_EQ(net_session.splinter_state, c.state_after);
        EXPECT_EQ(issued, c.chores);
    }
}

TEST_F(DesyncCheckTest, TheHostFlagsTheCategoriesWhoseTotalsDiffer) {
    begin_check(SPLINTER_STATE_CHECK);
    for (int32_t s = 1; s <= 3; ++s) {
        net_session.totals_received[size_t(s)] = 1;
        net_session.category_totals[size_t(s)].fill(700);
    }
    net_session.category_totals[3][4] = 5;   // players differ on the third machine
    net_session.category_totals[6][0] = 99;  // an empty slot's stale report does not count
    run_game_tick();
    // Category 4 is expected because slot 3 reports 5 against 700 elsewhere. Category 0 stays
    // clear, although slot 6 holds 99 there.
    std::array<uint8_t, 14> flags{};
    flags[4] = 1;
    flags[12] = flags[13] = 1;  // no totals travel for the lords' plans and grid
    EXPECT_EQ(net_session.splinter_flags, flags);
    EXPECT_EQ(net_session.splinter_state, SPLINTER_STATE_COMPARE);
    EXPECT_EQ(issued, (Chores{{CHORE_SPLINTER_CATEGORIES, 0, 0}}));
}

TEST_F(DesyncCheckTest, TheHostDropsSilentSlotsAfter45sAndEndsTheGameAfter60sOfSilence) {
    struct Case {
        const char* what;
        int32_t state;
        bool answer_seen;
        uint32_t wait_ms;
        Chores chores;
    };
    // Both limits are strict: 45000 ms and 60000 ms bring nothing, one millisecond more does.
    // After a drop the next stage's chore follows in the same tick.
    const Case cases[] = {
        {"totals, answers seen, 45 s", SPLINTER_STATE_CHECK, true, 45000, {}},
        {"totals, answers seen, past 45 s",
         SPLINTER_STATE_CHECK,
         true,
         45001,
         {{CHORE_DROP_PLAYER, 3, 63}, {CHORE_SPLINTER_CATEGORIES, 0, 0}}},
        {"totals, none seen, past 45 s", SPLINTER_STATE_CHECK, false, 59000, {}},
        {"totals, none seen, 60 s", SPLINTER_STATE_CHECK, false, 60000, {}},
        {"totals, none seen, past 60 s",
         SPLINTER_STATE_CHECK,
         false,
         60001,
         {{CHORE_END_GAME, 0, 0}}},
        {"tables, answers seen, past 45 s",
         SPLINTER_STATE_COMPARE,
         true,
         45001,
         {{CHORE_DROP_PLAYER, 3, 63}, {CHORE_RESYNC_BEGIN, 0, 0}}},
        {"acknowledgements, answers seen, past 45 s",
         SPLINTER_STATE_RESYNC_RECEIVED,
         true,
         45001,
         {{CHORE_DROP_PLAYER, 3, 63}, {CHORE_RESYNC_END, 0, 0}}},
        {"acknowledgements, none seen, past 60 s",
         SPLINTER_STATE_RESYNC_ACKED,
         false,
         60001,
         {{CHORE_END_GAME, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();  // a fresh game for each case
        begin_check(c.state);
        // This mark, and not the flags below, decides which limit applies: in the cases with none
        // seen, slot 2's flag is set all the same, yet the host waits out the longer limit and
        // ends the game.
        net_session.save_wait_started = c.answer_seen;
        // Slot 2 has answered; slot 3 stays silent.
        const int32_t answered = c.state == SPLINTER_STATE_CHECK     ? 1
                                 : c.state == SPLINTER_STATE_COMPARE ? 1
                                                                     : 2;
        // Totals have their own flags; tables and acknowledgements share one array, with 1 for a
        // table and 2 for an acknowledgement.
        auto& flags = c.state == SPLINTER_STATE_CHECK ? net_session.totals_received
                                                      : net_session.tables_received;
        flags[2] = answered;
        run_game_tick();
        advance_ms(c.wait_ms);
        run_game_tick();
        EXPECT_EQ(issued, c.chores);
        if (!c.chores.empty() && c.chores.front().type == CHORE_DROP_PLAYER) {
            // The dropped slot is marked as having answered, which lets the stage close without
            // it.
            EXPECT_EQ(flags[3], answered);
        }
    }
}

TEST_F(DesyncCheckTest, TheHostSizesTheResyncOfTheObjectsThatDifferInFlaggedCategories) {
    begin_check(SPLINTER_STATE_COMPARE);
    net_session.tables_received[2] = net_session.tables_received[3] = 1;
    net_session.splinter_flags[SPLINTER_PLA] = 1;
    net_session.splinter_flags[SPLINTER_LAY] = 1;
    object_checksums.row(SPLINTER_PLA, 1)[3] = 5;
    object_checksums.row(SPLINTER_PLA, 3)[3] = 6;  // one player record differs
    object_checksums.row(SPLINTER_PLA, 6)[4] = 9;  // an empty slot's table does not count
    // Each layer takes 128 entries of the row, so this is chunk 5 of layer 10.
    object_checksums.row(SPLINTER_LAY, 2)[10 * 128 + 5] = 1;   // a chunk of a byte layer
    object_checksums.row(SPLINTER_LAY, 2)[10 * 128 + 40] = 1;  // past the layer's 32 chunks
    object_checksums.row(SPLINTER_CHI, 2)[7] = 1;              // chimps are not flagged
    run_game_tick();
    // One player record and one layer chunk, each with 4 added: 14844 + 2524 = 17368. The record
    // counts once, however many machines disagree about it.
    EXPECT_EQ(net_session.resync_total, (4 + 14840) + (4 + 2520));
    EXPECT_EQ(net_session.resync_budget, 40000);
    EXPECT_EQ(net_session.resync_progress, 0);
    EXPECT_EQ(net_session.splinter_state, SPLINTER_STATE_RESYNC);
    EXPECT_EQ(issued, (Chores{{CHORE_RESYNC_BEGIN, 0, 0}}));
}

TEST_F(DesyncCheckTest, TheHostMovesOnOnceEveryOccupiedSlotHasAnswered) {
    begin_check(SPLINTER_STATE_RESYNC_RECEIVED);
    // Slot 3 has not acknowledged yet, so the first tick must not close the stage.
    net_session.tables_received[2] = 2;
    run_game_tick();
    EXPECT_TRUE(issued.empty());
    net_session.tables_received[3] = 2;
    run_game_tick();
    EXPECT_EQ(issued, (Chores{{CHORE_RESYNC_END, 0, 0}}));
    EXPECT_EQ(net_session.tables_received[1], 2);  // the host's own acknowledgement
}

TEST_F(DesyncCheckTest, AnUnansweredEndVoteIsAnsweredNoOnceAfter11s) {
    net_session.vote_state = 1;
    net_session.vote_time = platform::clock_ms();
    advance_ms(11000);
    run_game_tick();
    EXPECT_TRUE(issued.empty());
    // The limit is strict, so 11000 ms is still in time and 11001 is not. The second tick after it
    // shows that the answer, with 2 for no, is not sent again.
    advance_ms(1);
    run_game_tick();
    run_game_tick();
    EXPECT_EQ(issued, (Chores{{CHORE_VOTE_END_ANSWER, 2, 0}}));
}
