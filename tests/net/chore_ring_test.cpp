#include <gtest/gtest.h>

#include <vector>

#include <memory>

#include "rules/game_session.h"
#include "tests/net/chore_fixture.h"
#include "tests/support/scripted_peers.h"

namespace {

// The tax levels applied, with the slot each was applied for.
std::vector<std::vector<int32_t>> taxes_applied() {
    std::vector<std::vector<int32_t>> levels;
    for (const ServiceCall& c : calls_named("set_player_tax_level"))
        levels.push_back(c.args);
    return levels;
}

void store_tax(int32_t sender, int32_t due_turn, uint8_t level) {
    const uint8_t payload[1] = {level};
    net_session.store_received_chore(CHORE_SET_TAX, sender, due_turn, payload);
}

class ChoreRingTest : public ChoreTest {
protected:
    void SetUp() override {
        ChoreTest::SetUp();
        wire = std::make_unique<ScriptedPeers>(
            std::initializer_list<ScriptedPeer>{{kLocalId, 1}, {kPeerId, 2}}, kLocalId, kLocalId);
    }
    void TearDown() override {
        wire.reset();
        ChoreTest::TearDown();
    }
    std::vector<std::vector<uint8_t>> sent_packets() const { return wire->packets(); }
    std::unique_ptr<ScriptedPeers> wire;
};

TEST_F(ChoreRingTest, SinglePlayerChoreIsDueThisTurnAndRunsAtTheNextTickBeforeTheGameTick) {
    join_single_player();
    set_args({4});
    ASSERT_TRUE(net_session.issue_chore(CHORE_SET_TAX));
    EXPECT_EQ(net_session.chore_ring[0].due_turn, 10);
    EXPECT_TRUE(sent_packets().empty());  // single player sends nothing

    // The frame loop runs the due chores first in each logic tick, then the game tick.
    net_session.run_due_chores();
    EXPECT_EQ(taxes_applied(), (std::vector<std::vector<int32_t>>{{1, 4}}));
    EXPECT_EQ(net_session.chore_ring[0].status, CHORE_STATUS_DONE);
    net_session.run_due_chores();
    EXPECT_EQ(taxes_applied().size(), 1u);
}

TEST_F(ChoreRingTest, DueTurnIsTheLaterOfTurnAndFloorPlusLatency) {
    two_player_network_game();
    struct Case {
        int32_t turn, floor, latency, due;
    };
    for (const Case c : {Case{100, 90, 35, 135}, Case{100, 120, 35, 155}, Case{0, 0, 0, 0}}) {
        game_session.turn = c.turn;
        net_session.turn_floor = c.floor;
        net_session.chore_latency = c.latency;
        set_args({1});
        ASSERT_TRUE(net_session.issue_chore(CHORE_SET_TAX));
        const Chore& issued = net_session.chore_ring[size_t(net_session.next_chore_index - 1)];
        EXPECT_EQ(issued.due_turn, c.due);
        // The packet carries the type, the due turn in three bytes and the payload.
        EXPECT_EQ(sent_packets().back(),
                  (std::vector<uint8_t>{CHORE_SET_TAX, uint8_t(c.due), uint8_t(c.due >> 8), 0, 1}));
    }
    // Even due at turn 0, a scheduled chore waits in the ring and runs.
    game_session.turn = 0;
    net_session.run_due_chores();
    EXPECT_EQ(taxes_applied().size(), 1u);
}

// Fields travel in the handler's order, each the low bytes of its word, little-endian.
TEST_F(ChoreRingTest, PacketLayoutOfAGameCommand) {
    two_player_network_game();
    game_session.turn = 0x012345;
    set_args({3, 9, 0x01020304, 77, -1});
    ASSERT_TRUE(net_session.issue_chore(CHORE_ORDER_TRIBE));
    EXPECT_EQ(sent_packets().back(),
              (std::vector<uint8_t>{CHORE_ORDER_TRIBE, 0x45, 0x23, 0x01, 3, 0, 9, 4, 3, 2, 1, 77, 0,
                                    0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ChoreRingTest, DueChoresRunBySlotThenInIssueOrder) {
    two_player_network_game();
    store_tax(kPeerId, 10, 1);
    store_tax(kLocalId, 10, 2);
    store_tax(kPeerId, 10, 3);
    store_tax(kLocalId, 11, 4);  // not yet due
    net_session.run_due_chores();
    EXPECT_EQ(taxes_applied(), (std::vector<std::vector<int32_t>>{{1, 2}, {2, 1}, {2, 3}}));
}

TEST_F(ChoreRingTest, IssueOrderWithinASlotSurvivesTheRingWrapping) {
    two_player_network_game();
    for (int i = 0; i < 195; ++i)
        store_tax(kLocalId, 5, 0);
    net_session.run_due_chores();
    net_session.run_due_chores();
    service_calls.clear();
    for (uint8_t level = 0; level < 10; ++level)
        store_tax(kPeerId, 10, level);
    EXPECT_EQ(net_session.chore_ring[0].payload[0], 5);  // the ring has wrapped
    net_session.run_due_chores();
    std::vector<std::vector<int32_t>> expected;
    for (int32_t level = 0; level < 10; ++level)
        expected.push_back({2, level});
    EXPECT_EQ(taxes_applied(), expected);
}

TEST_F(ChoreRingTest, AtMostAHundredChoresATickTheRestNextTick) {
    two_player_network_game();
    for (int i = 0; i < 101; ++i)
        store_tax(kPeerId, 10, uint8_t(i % 12));
    net_session.run_due_chores();
    EXPECT_EQ(taxes_applied().size(), 100u);
    EXPECT_EQ(net_session.count_pending_chores(), 1);
    net_session.run_due_chores();
    ASSERT_EQ(taxes_applied().size(), 101u);
    EXPECT_EQ(taxes_applied().back(), (std::vector<int32_t>{2, 100 % 12}));
}

// A chore that arrives after its turn would run at another turn on each machine it reaches late:
// it is refused instead, and the one due now still runs.
TEST_F(ChoreRingTest, ALateChoreIsRefusedInANetworkGame) {
    two_player_network_game();
    game_session.turn = 20;
    store_tax(kPeerId, 15, 6);
    store_tax(kPeerId, 20, 7);
    EXPECT_EQ(net_session.count_pending_chores(), 2);
    net_session.run_due_chores();
    EXPECT_EQ(taxes_applied(), (std::vector<std::vector<int32_t>>{{2, 7}}));
    EXPECT_EQ(refusals(ChoreRefusal::late), 1);
    EXPECT_EQ(net_session.count_pending_chores(), 0);
}

TEST_F(ChoreRingTest, ImmediateChoreFromAnotherMachineLeavesNoTraceInTheRing) {
    two_player_network_game();
    const int32_t next = net_session.next_chore_index;
    const uint8_t report[10] = {5, 0, 0x44, 0x33, 0x22, 0x11, 200, 0, 0, 0};
    net_session.store_received_chore(CHORE_CHECKSUM_REPORT, kPeerId, 0, report);
    EXPECT_EQ(net_session.reported_checksums[2], 0x11223344);
    EXPECT_EQ(net_session.reported_turns[2], 200);
    EXPECT_EQ(net_session.min_lead[2], 5);
    EXPECT_EQ(net_session.next_chore_index, next);
    EXPECT_EQ(net_session.count_pending_chores(), 0);
}

// A machine whose player has left may still have chores in flight: every machine skips them the
// same way and runs the chores behind them.
TEST_F(ChoreRingTest, ChoreOfAnIssuerWithoutSlotIsSkippedAndTheRestRun) {
    two_player_network_game();
    store_tax(kLocalId, 10, 1);
    store_tax(33, 10, 2);
    store_tax(kPeerId, 10, 3);
    net_session.run_due_chores();
    EXPECT_EQ(taxes_applied(), (std::vector<std::vector<int32_t>>{{1, 1}, {2, 3}}));
    EXPECT_EQ(refusals(ChoreRefusal::no_slot), 1);
    EXPECT_EQ(net_session.count_pending_chores(), 0);
}

// A full ring never overwrites a chore in flight: this machine refuses to issue before anything is
// sent, and chores from other machines always find room.
TEST_F(ChoreRingTest, FullRingRefusesToIssueAndArrivalsStillFindRoom) {
    two_player_network_game();
    net_session.chore_latency = 5;
    for (int i = 0; i < kChoreRingSize; ++i) {
        set_args({i % 12});
        ASSERT_TRUE(net_session.issue_chore(CHORE_SET_TAX)) << i;
    }
    set_args({3});
    EXPECT_FALSE(net_session.issue_chore(CHORE_SET_TAX));
    EXPECT_EQ(sent_packets().size(), size_t(kChoreRingSize));
    EXPECT_EQ(refusals(ChoreRefusal::ring_full), 1);
    EXPECT_EQ(net_session.last_refused_type, CHORE_SET_TAX);

    for (int i = 0; i < 50; ++i)
        store_tax(kPeerId, 15, 7);
    EXPECT_EQ(net_session.count_pending_chores(), kChoreRingSize + 50);
    game_session.turn = 15;
    for (int tick = 0; tick < 3; ++tick)
        net_session.run_due_chores();
    const auto applied = taxes_applied();
    ASSERT_EQ(applied.size(), size_t(kChoreRingSize + 50));
    EXPECT_EQ(applied[199], (std::vector<int32_t>{1, 199 % 12}));
    EXPECT_EQ(applied.back(), (std::vector<int32_t>{2, 7}));
    EXPECT_TRUE(net_session.chore_overflow.empty());
    set_args({3});
    EXPECT_TRUE(net_session.issue_chore(CHORE_SET_TAX));
}

TEST_F(ChoreRingTest, WireLengthAgainstThePayloadSize) {
    two_player_network_game();
    // One byte more than the tax chore holds: refused whole.
    const uint8_t too_long[2] = {3, 0};
    net_session.store_received_chore(CHORE_SET_TAX, kPeerId, 10, too_long);
    EXPECT_EQ(refusals(ChoreRefusal::long_payload), 1);
    EXPECT_EQ(net_session.count_pending_chores(), 0);
    // Nothing at all: the level reads as 0.
    net_session.store_received_chore(CHORE_SET_TAX, kPeerId, 10, {});
    // Types that name no chore are neither issued nor handled.
    for (int32_t type : {-1, 0, 1, 30, 111, int32_t(CHORE_TYPE_COUNT)})
        EXPECT_FALSE(net_session.issue_chore(type));
    EXPECT_TRUE(sent_packets().empty());
    for (int32_t type : {0, 1, 8, 108, int32_t(CHORE_TYPE_COUNT), 125, 255})
        net_session.store_received_chore(type, kPeerId, 10, {});
    EXPECT_EQ(refusals(ChoreRefusal::unknown_type), 7);
    net_session.run_due_chores();
    EXPECT_EQ(taxes_applied(), (std::vector<std::vector<int32_t>>{{2, 0}}));
}

// A field list that runs past its buffer neither writes nor reads past it: the bytes it would have
// read are zero.
TEST_F(ChoreRingTest, PayloadCopiesStopAtTheBufferEnd) {
    NetSession& n = net_session;
    struct Case {
        bool ring;
        int32_t size;
    };
    for (const Case c : {Case{true, kChorePayloadBytes}, Case{false, kImmediateBufferBytes}}) {
        n.current_chore = 7;
        n.payload_overrun = 0;
        n.payload_cursor = c.size - 2;
        int32_t word = 0x11223344;
        n.copy_chore_bytes(&word, 4, c.ring, false);
        EXPECT_EQ(n.payload_overrun, 1);
        n.payload_cursor = c.size - 2;
        n.copy_chore_bytes(&word, 4, c.ring, true);
        EXPECT_EQ(word, 0);
        n.payload_overrun = 0;
        n.payload_cursor = c.size - 4;
        word = 0x55667788;
        n.copy_chore_bytes(&word, 4, c.ring, false);
        EXPECT_EQ(n.payload_overrun, 0);
    }
    EXPECT_EQ(n.chore_ring[7].payload.back(), 0x55);
    EXPECT_EQ(n.chore_ring[8].payload[0], 0);
}

TEST_F(ChoreRingTest, ResetEmptiesTheRing) {
    two_player_network_game();
    store_tax(kPeerId, 10, 1);
    for (int i = 0; i < kChoreRingSize; ++i)
        store_tax(kPeerId, 30, 1);
    net_session.reset_chore_ring();
    EXPECT_EQ(net_session.count_pending_chores(), 0);
    EXPECT_EQ(net_session.next_chore_index, 0);
    EXPECT_EQ(net_session.min_lead[1], 1000);
}

}  // namespace
