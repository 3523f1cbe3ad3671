#include <gtest/gtest.h>

#include "net/splinter_chores.h"
#include "platform/clock.h"
#include "tests/net/wire_fixture.h"

namespace {

int32_t resync_overlay = -1;

class SplinterTest : public WireTest {
protected:
    void SetUp() override {
        WireTest::SetUp();
        resync_overlay = -1;
        session_interface_hooks.set_resync_overlay = [](int32_t shown) { resync_overlay = shown; };
    }
    // Each slot's last report: checksum and turn.
    static void reports(std::array<std::pair<int32_t, int32_t>, 3> by_slot) {
        for (size_t s = 1; s <= 3; ++s) {
            net_session.reported_checksums[s] = by_slot[s - 1].first;
            net_session.reported_turns[s] = by_slot[s - 1].second;
        }
    }
    int32_t detections() const {
        int32_t n = 0;
        for (const auto& s : wire->sent)
            n += s.bytes[0] == CHORE_SPLINTER_DETECTED ? 1 : 0;
        return n;
    }
};

using Report = std::pair<int32_t, int32_t>;

}  // namespace

TEST_F(SplinterTest, TheHostDetectsMachinesThatDisagreeAboutATurn) {
    struct Case {
        const char* what;
        std::array<Report, 3> reports;
        int32_t dropped_slot;
        int32_t skip_count;
        bool detected;
    };
    const Case cases[] = {
        {"two at 400 differ, the third at 200",
         {Report{5, 400}, Report{6, 400}, Report{9, 200}},
         0,
         0,
         true},
        {"all agree", {Report{5, 400}, Report{5, 400}, Report{5, 400}}, 0, 0, false},
        {"only the other turn differs",
         {Report{5, 400}, Report{5, 400}, Report{9, 200}},
         0,
         0,
         false},
        {"a report at turn 9 holds it",
         {Report{5, 400}, Report{6, 400}, Report{9, 9}},
         0,
         0,
         false},
        {"a report of 0 holds it", {Report{5, 400}, Report{6, 400}, Report{0, 400}}, 0, 0, false},
        {"a dropped slot is not compared",
         {Report{5, 400}, Report{6, 400}, Report{5, 400}},
         2,
         0,
         false},
        {"a new host skips its first cycles",
         {Report{5, 400}, Report{6, 400}, Report{5, 400}},
         0,
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_session.init();
        join(kLocal);
        screen_manager.current_view = VIEW_GAME;
        screen_manager.turn = 1000;
        net_session.chore_latency = 35;
        reports(c.reports);
        if (c.dropped_slot) net_session.slot_dropped[size_t(c.dropped_slot)] = 1;
        net_session.checksum_skip_count = c.skip_count;
        net_session.totals_received.fill(1);
        net_session.check_splinter();
        net_session.check_splinter();  // once running, never twice
        EXPECT_EQ(detections(), c.detected ? 1 : 0);
        EXPECT_EQ(net_session.splinter_check_running, c.detected ? 1 : 0);
        if (!c.detected) continue;
        EXPECT_EQ(net_session.totals_received[2], 0);
        // Thirty turns later than an ordinary chore, 8 empty bytes.
        EXPECT_EQ(wire->sent.back().bytes,
                  chore_packet(CHORE_SPLINTER_DETECTED, 1065, Bytes(8, 0)));
    }
    // A non-host never compares.
    net_session.init();
    join(kPeer);
    reports({Report{5, 400}, Report{6, 400}, Report{9, 200}});
    net_session.check_splinter();
    EXPECT_EQ(detections(), 0);
}

// The detection freezes every machine at one turn; totals, flags and tables follow.
TEST_F(SplinterTest, TheRepairsFirstExchanges) {
    NetSession& n = net_session;
    join(kPeer);  // a non-host, the host is 22
    screen_manager.current_view = VIEW_GAME;
    arrive(kPeer, chore_packet(CHORE_SPLINTER_DETECTED, 1000, Bytes(8, 0)));
    n.run_due_chores();
    EXPECT_EQ(n.splinter_state, SPLINTER_STATE_CHECK);
    EXPECT_EQ(n.splinter_time, platform::clock_ms());
    EXPECT_EQ(resync_overlay, 1);

    // Totals: 12 words under the sender's slot.
    Bytes totals(48, 0);
    totals[4] = 7;
    arrive(kThird, chore_packet(CHORE_SPLINTER_TOTALS, 0, totals));
    EXPECT_EQ(n.category_totals[3][1], 7);
    EXPECT_EQ(n.totals_received[3], 1);

    // The host's flags: the tables that follow are those categories', exactly.
    Bytes flags(14, 0);
    flags[SPLINTER_PLA] = 1;
    flags[SPLINTER_GAM] = 5;
    arrive(kPeer, chore_packet(CHORE_SPLINTER_CATEGORIES, 0, flags));
    EXPECT_EQ(n.splinter_state, SPLINTER_STATE_COMPARE);
    EXPECT_EQ(n.splinter_flags[SPLINTER_GAM], 1);
    EXPECT_EQ(object_tables_size(n.splinter_flags), 36 + 80);

    // Our own tables go to everyone and are not applied here.
    object_checksums.row(SPLINTER_PLA, 1)[0] = 0x01020304;
    ASSERT_TRUE(n.issue_chore(CHORE_OBJECT_CHECKSUMS));
    const Bytes& sent = wire->sent.back().bytes;
    ASSERT_EQ(sent.size(), 4u + 116);
    EXPECT_EQ(Bytes(sent.begin() + 4, sent.begin() + 8), (Bytes{4, 3, 2, 1}));

    // Only the host keeps other machines' tables, and only when they match the flags.
    Bytes tables(116, 0);
    tables[0] = 9;
    for (const bool host : {false, true}) {
        SCOPED_TRACE(host);
        n.is_host = host ? 1 : 0;
        object_checksums.row(SPLINTER_PLA, 3)[0] = 0;
        arrive(kThird, chore_packet(CHORE_OBJECT_CHECKSUMS, 0, tables));
        EXPECT_EQ(object_checksums.row(SPLINTER_PLA, 3)[0], host ? 9 : 0);
        EXPECT_EQ(n.tables_received[3], host ? 1 : 0);
    }
    arrive(kThird, chore_packet(CHORE_OBJECT_CHECKSUMS, 0, Bytes(112, 0)));
    EXPECT_EQ(refused(PacketRefusal::bad_length), 1);

    // An acknowledgement on the host; the end lets every machine go on.
    arrive(kThird, chore_packet(CHORE_RESYNC_ACK, 0, {}));
    EXPECT_EQ(n.tables_received[3], 2);
    n.is_host = 0;
    n.splinter_check_running = 1;
    arrive(kPeer, chore_packet(CHORE_RESYNC_END, 0, {}));
    EXPECT_EQ(n.splinter_state, SPLINTER_STATE_IDLE);
    EXPECT_EQ(n.splinter_check_running, 0);
    EXPECT_EQ(resync_overlay, 0);
}

// A joiner cannot freeze the game, end a repair or overwrite records; nor can a machine
// without a slot report totals.
TEST_F(SplinterTest, RepairChoresFromAJoinerChangeNothing) {
    join(kThird);
    for (const int32_t type :
         {CHORE_SPLINTER_DETECTED, CHORE_SPLINTER_CATEGORIES, CHORE_RESYNC_BEGIN, CHORE_RESYNC_STEP,
          CHORE_RESYNC_DONE, CHORE_RESYNC_END, CHORE_RESYNC_CHIMP, CHORE_RESYNC_LOGIC_LAYER,
          CHORE_RESYNC_MOAT, CHORE_RESYNC_ZONE, CHORE_RESYNC_AI_PLAN, CHORE_RESYNC_AI_GRID}) {
        SCOPED_TRACE(type);
        const int32_t before = refused(PacketRefusal::not_from_host);
        net_session.splinter_state = SPLINTER_STATE_RESYNC;
        arrive(kPeer, chore_packet(type, 1000, Bytes(8, 1)));
        EXPECT_EQ(refused(PacketRefusal::not_from_host), before + 1);
        EXPECT_EQ(net_session.splinter_state, SPLINTER_STATE_RESYNC);
        EXPECT_EQ(net_session.count_pending_chores(), 0);
    }
    net_session.slot_player_ids[2] = kNoPlayerId;  // still a peer, but holds no slot
    arrive(kPeer, chore_packet(CHORE_SPLINTER_TOTALS, 0, Bytes(48, 1)));
    EXPECT_EQ(net_session.last_refusal, ChoreRefusal::no_slot);
    for (const auto& row : net_session.category_totals)
        for (const int32_t total : row)
            EXPECT_EQ(total, 0);
}
