#include <gtest/gtest.h>

#include <algorithm>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "engine/files/compressor.h"
#include "net/splinter_chores.h"
#include "platform/clock.h"
#include "rules/desync_check.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "tests/net/wire_fixture.h"
#include "ui/screen_manager.h"
#include "world/fly_table.h"
#include "world/veg_table.h"
#include "world/world_map.h"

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
        game_session.turn = 1000;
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

namespace {

// Fresh checksums of this machine, and the same tables from the other two.
void checksums_agree() {
    net_session.compute_state_checksums(1);
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c) {
        const int32_t count = splinter_categories[size_t(c)].object_count;
        for (const int32_t s : {2, 3})
            std::copy_n(object_checksums.row(c, 1), count, object_checksums.row(c, s));
    }
}

// The host's repair in state 2 with every machine's tables in: objects flagged as differing on
// slot 2 are the ones it must send.
void differ_on_slot_2(int32_t category, std::initializer_list<int32_t> objects) {
    net_session.splinter_flags[size_t(category)] = 1;
    for (const int32_t o : objects)
        object_checksums.row(category, 2)[o] = object_checksums.row(category, 1)[o] + 1;
}

void start_repair(int32_t budget) {
    NetSession& n = net_session;
    n.splinter_state = SPLINTER_STATE_RESYNC;
    n.resync_category = n.resync_object = n.resync_chunk = 0;
    n.resync_budget = budget;
    n.step_acks.fill(1);
}

// A packet's payload, unpacked when it travelled packed.
Bytes payload_of(const platform::MemoryNetwork::Sent& s) {
    if (s.bytes[0] != PACKET_PACKED) return Bytes(s.bytes.begin() + 4, s.bytes.end());
    Bytes payload(static_cast<size_t>(kLargestChorePayload), 0);
    payload.resize(size_t(std::max(unpack_rle(std::span(s.bytes).subspan(5), payload), 0)));
    return payload;
}

// Record chores sent, as (type, number) pairs.
std::vector<std::pair<int32_t, int32_t>> records_sent(const ScriptedPeers& wire) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& s : wire.sent) {
        const bool packed = s.bytes[0] == PACKET_PACKED;
        const int32_t type = packed ? s.bytes[1] : s.bytes[0];
        if (type == PACKET_HEARTBEAT || type == PACKET_PING || type == CHORE_RESYNC_STEP_ACK)
            continue;
        // A record's number is its payload's first word; the steps and the end carry none.
        int32_t number = -1;
        const Bytes payload = payload_of(s);
        if (type != CHORE_RESYNC_STEP && type != CHORE_RESYNC_DONE && payload.size() >= 4)
            std::memcpy(&number, payload.data(), 4);
        out.emplace_back(type, number);
    }
    return out;
}

}  // namespace

TEST_F(SplinterTest, ThreeDifferingChimpsAreThreeRecordsThenTheEnd) {
    checksums_agree();
    differ_on_slot_2(SPLINTER_CHI, {4, 90, 9999});
    start_repair(40000);
    run_desync_step();
    const std::vector<std::pair<int32_t, int32_t>> expected = {{CHORE_RESYNC_CHIMP, 4},
                                                               {CHORE_RESYNC_CHIMP, 90},
                                                               {CHORE_RESYNC_CHIMP, 9999},
                                                               {CHORE_RESYNC_DONE, -1}};
    EXPECT_EQ(records_sent(*wire), expected);
    EXPECT_EQ(net_session.splinter_state, SPLINTER_STATE_RESYNC_RECEIVED);
    EXPECT_EQ(net_session.checksum_skip_count, 1);
    for (int32_t s = 0; s < kSlotCount; ++s)
        EXPECT_EQ(net_session.reported_turns[size_t(s)], s);
}

// A step ends after the record that passes the budget and the next resumes behind it, once every
// machine has answered.
TEST_F(SplinterTest, StepsStopAtTheBudgetAndResumeWhereTheyStopped) {
    NetSession& n = net_session;
    // Player records of noise, which packing cannot shrink: about 14,850 bytes each.
    uint32_t seed = 7;
    for (auto& record : players.records) {
        auto* bytes = reinterpret_cast<uint8_t*>(&record);
        for (size_t i = 0; i < sizeof record; ++i)
            bytes[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    }
    checksums_agree();
    differ_on_slot_2(SPLINTER_PLA, {0, 1, 2, 3, 4});
    differ_on_slot_2(SPLINTER_LAY, {0 * 128 + 3, 0 * 128 + 4, 0 * 128 + 5});
    start_repair(40000);
    run_desync_step();
    using Sent = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(records_sent(*wire), (Sent{{CHORE_RESYNC_PLAYER, 0},
                                         {CHORE_RESYNC_PLAYER, 1},
                                         {CHORE_RESYNC_PLAYER, 2},
                                         {CHORE_RESYNC_STEP, -1}}));
    EXPECT_EQ(n.resync_category, 4);
    EXPECT_EQ(n.resync_object, 3);
    EXPECT_EQ(n.step_acks[2], 0);
    EXPECT_EQ(n.step_acks[1], 1);  // the host answered its own step
    // Until the others answer, nothing more goes out.
    wire->sent.clear();
    run_desync_step();
    EXPECT_TRUE(records_sent(*wire).empty());
    arrive(kPeer, chore_packet(CHORE_RESYNC_STEP_ACK, 0, {}));
    arrive(kThird, chore_packet(CHORE_RESYNC_STEP_ACK, 0, {}));
    // The rest: players 3 and 4, then the logic layer's chunks at a smaller budget.
    n.resync_budget = 30000;
    run_desync_step();
    EXPECT_EQ(records_sent(*wire), (Sent{{CHORE_RESYNC_PLAYER, 3},
                                         {CHORE_RESYNC_PLAYER, 4},
                                         {CHORE_RESYNC_LOGIC_LAYER, 0},
                                         {CHORE_RESYNC_STEP, -1}}));
    EXPECT_EQ(n.resync_category, 11);
    EXPECT_EQ(n.resync_object, 0);
    EXPECT_EQ(n.resync_chunk, 4);
    n.step_acks.fill(1);
    wire->sent.clear();
    run_desync_step();
    EXPECT_EQ(records_sent(*wire), (Sent{{CHORE_RESYNC_LOGIC_LAYER, 0},
                                         {CHORE_RESYNC_LOGIC_LAYER, 0},
                                         {CHORE_RESYNC_DONE, -1}}));
    EXPECT_GT(n.resync_progress, 5 * 14836);
}

// The host's records put a damaged machine back: after them its checksums are the host's, and its
// own selection and reservations stay its own.
TEST_F(SplinterTest, RecordsRepairEveryCategory) {
    NetSession& n = net_session;
    struct Damage {
        int32_t category, object, byte;  // a byte the category's checksum sums
    };
    const Damage damage[] = {
        {SPLINTER_CHI, 7, 300},           {SPLINTER_STR, 3, 300},
        {SPLINTER_VEG, 4, 100},           {SPLINTER_TRI, 5, 300},
        {SPLINTER_PLA, 2, 300},           {SPLINTER_GAM, 1, 300},
        {SPLINTER_GAM, 19, 300},          {SPLINTER_FLY, 30, 100},
        {SPLINTER_MOAT, 1, 300},          {SPLINTER_TELE, 2, 300},
        {SPLINTER_PIDI, 3, 300},          {SPLINTER_AI_PLAN, 1, 300},
        {SPLINTER_AI_GRID, 6, 300},       {SPLINTER_LAY, 0 * 128 + 3, 300},
        {SPLINTER_LAY, 4 * 128 + 2, 300}, {SPLINTER_LAY, 12 * 128 + 5, 300},
    };
    const auto object_bytes = [](const Damage& d) -> uint8_t* {
        if (d.category == SPLINTER_LAY) return layer_chunk_bytes(d.object / 128, d.object % 128);
        return splinter_categories[size_t(d.category)].object_bytes(d.object);
    };
    // Selected and reserved here as on the host: their words travel as 0 and each machine keeps
    // its own.
    chimp_table.rows[7].selected = 3;
    tribe_table.rows[5].reservation = 4;
    checksums_agree();
    for (const Damage& d : damage)
        differ_on_slot_2(d.category, {d.object});
    std::array<std::vector<int32_t>, SPLINTER_CATEGORY_COUNT> host_sums;
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c)
        host_sums[size_t(c)].assign(
            object_checksums.row(c, 1),
            object_checksums.row(c, 1) + splinter_categories[size_t(c)].object_count);
    start_repair(1 << 30);
    run_desync_step();
    const std::vector<platform::MemoryNetwork::Sent> records = wire->sent;
    for (const auto& r : records) {
        const int32_t type = r.bytes[0] == PACKET_PACKED ? r.bytes[1] : r.bytes[0];
        const Bytes payload = payload_of(r);
        if (type == CHORE_RESYNC_CHIMP) {
            EXPECT_EQ(payload[4 + 180], 0);
        }
        if (type == CHORE_RESYNC_TRIBE) {
            EXPECT_EQ(payload[4 + 2], 0);
        }
    }

    // This machine, now a non-host, is damaged in every one of those objects.
    join(kPeer);
    screen_manager.current_view = VIEW_GAME;
    n.splinter_state = SPLINTER_STATE_RESYNC;
    for (const Damage& d : damage)
        object_bytes(d)[d.byte] ^= 0x5A;
    for (const auto& r : records)
        arrive(kPeer, r.bytes);
    EXPECT_EQ(n.splinter_state, SPLINTER_STATE_RESYNC_RECEIVED);
    n.checksum_skip_count = 0;
    n.compute_state_checksums(1);
    const int32_t local = n.local_slot;
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(std::equal(host_sums[size_t(c)].begin(), host_sums[size_t(c)].end(),
                               object_checksums.row(c, local)));
    }
    EXPECT_EQ(chimp_table.rows[7].selected, 3);
    EXPECT_EQ(tribe_table.rows[5].reservation, 4);
    // A record numbering nothing in its table changes nothing.
    Bytes far(1172, 0);
    far[0] = 0x10, far[1] = 0x27;  // chimp 10,000
    arrive(kPeer, chore_packet(CHORE_RESYNC_CHIMP, 0, far));
    EXPECT_EQ(n.last_refusal, ChoreRefusal::bad_payload);
}

// A record can free a chimp row below the rows in use: the next chimp takes it, as on the host.
TEST_F(SplinterTest, AChimpRowFreedByARecordIsTheNextOneHandedOut) {
    for (int32_t row = 1; row <= 3; ++row)
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
    const auto create = [] { return chimp_table.create_chimp(1, 1, 800, 800, 0, CHIMP_PEASANT); };
    ASSERT_EQ(create(), 4);
    join(kPeer);
    net_session.splinter_state = SPLINTER_STATE_RESYNC;
    Bytes free_row(4 + sizeof(Chimp), 0);
    free_row[0] = 2;  // chimp 2, free on the host
    arrive(kPeer, chore_packet(CHORE_RESYNC_CHIMP, 0, free_row));
    ASSERT_EQ(chimp_table[2].status, CHIMP_STATUS_FREE);
    EXPECT_EQ(create(), 2);
    EXPECT_EQ(create(), 5);
}

// The measured line decides the step's budget: smaller steps above a half delay of two turns.
TEST_F(SplinterTest, ASlowLineGetsSmallerSteps) {
    for (const auto& [line_class, budget] : {std::pair{2, 40000}, std::pair{3, 10000}}) {
        net_session.splinter_state = SPLINTER_STATE_COMPARE;
        net_session.tables_received.fill(1);
        net_session.ping_records[3].average_half_delay = line_class;
        run_desync_step();
        EXPECT_EQ(net_session.splinter_state, SPLINTER_STATE_RESYNC);
        EXPECT_EQ(net_session.resync_budget, budget) << line_class;
    }
}

// The end of the records carries the host's counters that no record holds; every machine takes
// them, rebuilds what the repaired data derives and walks every table whole again.
TEST_F(SplinterTest, TheEndOfTheRecordsCarriesTheHostsCounters) {
    NetSession& n = net_session;
    WorldMap& w = world_map;
    auto set_counters = [&w](int32_t base) {
        players_saved_state.serial_counter = base + 1;
        random_table.secondary_value = uint16_t(base + 2);
        random_table.seed = 0x7FFF0000 | (base + 3);
        random_table.secondary_cursor = base + 4;
        w.emitter_counter = base + 5;
        w.emitter_quiet_1 = base + 6;
        w.emitter_quiet_2 = base + 7;
        w.moat_site_count = base + 8;
        veg_table.wind = {2, base + 9, 17, 1, 0, 1, 0};
        game_session.turn = base + 10;
    };
    set_counters(100);
    ASSERT_TRUE(n.issue_chore(CHORE_RESYNC_DONE));
    const Bytes done = wire->sent.back().bytes;
    ASSERT_EQ(done.size(), 4u + 64);
    auto word = [&done](size_t at) {
        int32_t v;
        std::memcpy(&v, done.data() + 4 + at, 4);
        return v;
    };
    EXPECT_EQ(word(0), 101);                // the serial counter
    EXPECT_EQ(word(4), 102 | (103 << 16));  // secondary value, low half of the seed
    EXPECT_EQ(word(8), 104);                // the secondary cursor
    EXPECT_EQ(word(12) + word(16) + word(20), 105 + 106 + 107);
    EXPECT_EQ(word(24), 108);  // moat tiles
    EXPECT_EQ(word(32), 109);  // the wind block's pattern
    EXPECT_EQ(word(56), 110);  // the turn, and the tick counter after it
    EXPECT_EQ(word(60), 110);

    // A machine that drifted takes all of them, and its seed keeps its own high half.
    join(kPeer);
    screen_manager.current_view = VIEW_GAME;
    set_counters(500);
    random_table.seed = 0x12340000;
    chimp_table.row_limit = 3;
    structure_table.row_limit = 4;
    veg_table.high_water = 5;
    fly_table.high_water = 30;
    w.moat_site_limit = w.pitch_ditch_limit = 2;
    w.visit_stamp_layer[77] = 9;
    w.minimap_refresh_request = 0;
    n.splinter_state = SPLINTER_STATE_RESYNC;
    arrive(kPeer, done);
    EXPECT_EQ(players_saved_state.serial_counter, 101);
    EXPECT_EQ(random_table.secondary_value, 102);
    EXPECT_EQ(random_table.seed, 0x12340000 | 103);
    EXPECT_EQ(random_table.secondary_cursor, 104);
    EXPECT_EQ(std::tuple(w.emitter_counter, w.emitter_quiet_1, w.emitter_quiet_2),
              std::tuple(105, 106, 107));
    EXPECT_EQ(w.moat_site_count, 108);
    EXPECT_EQ(veg_table.wind.pattern_index, 109);
    EXPECT_EQ(game_session.turn, 110);
    EXPECT_EQ(std::tuple(chimp_table.row_limit, structure_table.row_limit, veg_table.high_water,
                         fly_table.high_water, w.moat_site_limit, w.pitch_ditch_limit),
              std::tuple(10000, 2000, 2000, 6000, 16000, 4000));
    EXPECT_EQ(w.visit_stamp_layer[77], 0);
    EXPECT_EQ(w.minimap_refresh_request, 1);
    EXPECT_EQ(n.splinter_state, SPLINTER_STATE_RESYNC_RECEIVED);
    EXPECT_EQ(n.checksum_skip_count, 1);
}

// Two header words no record carries: the next flying object's search start and the count of
// living trees that the growth step reads before the vegetation tick counts again. The host and
// a repaired machine leave the repair with the same values, whatever each held before.
TEST_F(SplinterTest, TheRepairLeavesEveryMachineTheSameFlySearchStartAndTreeCount) {
    NetSession& n = net_session;
    screen_manager.current_view = VIEW_GAME;
    auto repaired_rows = [] {
        veg_table.clear_veg();
        const VegState states[] = {VEG_STATE_LIVE, VEG_STATE_NEW, VEG_STATE_TO_REMOVE,
                                   VEG_STATE_ANIMATED, VEG_STATE_LIVE};
        int32_t row = 1;
        for (VegState s : states)
            veg_table.rows[size_t(row++)].state = s;
    };
    repaired_rows();
    fly_table.free_hint = 900;
    veg_table.live_count = 40;
    ASSERT_TRUE(n.issue_chore(CHORE_RESYNC_DONE));
    const Bytes done = wire->sent.back().bytes;
    const auto host = std::pair(fly_table.free_hint, veg_table.live_count);
    EXPECT_EQ(host, std::pair(kReservedFlyRows, 3));

    join(kPeer);
    screen_manager.current_view = VIEW_GAME;
    repaired_rows();
    fly_table.free_hint = 4000;
    veg_table.live_count = 9;
    n.splinter_state = SPLINTER_STATE_RESYNC;
    arrive(kPeer, done);
    EXPECT_EQ(std::pair(fly_table.free_hint, veg_table.live_count), host);
}

TEST_F(SplinterTest, TheAutosavePeriodStartsAgainAfterARepair) {
    NetSession& n = net_session;
    screen_manager.current_view = VIEW_GAME;
    n.autosave_minutes = 5;
    n.autosave_timer = platform::clock_ms();
    const auto saves = [this] {
        int32_t count = 0;
        for (const auto& s : wire->sent)
            count += s.bytes[0] == CHORE_SAVE_GAME ? 1 : 0;
        return count;
    };
    platform::fake_clock_advance(4 * 60000);
    n.splinter_state = SPLINTER_STATE_RESYNC;
    ASSERT_TRUE(n.issue_chore(CHORE_RESYNC_DONE));
    EXPECT_EQ(n.splinter_state, SPLINTER_STATE_RESYNC_RECEIVED);
    n.splinter_state = SPLINTER_STATE_IDLE;  // the repair's end
    // Five minutes after the last autosave, but one after the repair: no save yet.
    platform::fake_clock_advance(60000 + 1);
    n.autosave_tick();
    EXPECT_EQ(saves(), 0);
    platform::fake_clock_advance(4 * 60000);
    n.autosave_tick();
    EXPECT_EQ(saves(), 1);
}
