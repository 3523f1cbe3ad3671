// Splinter detection: the host compares the machines' reported checksums, and the chores that
// freeze every machine, exchange the category totals and flags, and carry the object tables.
#include "net/splinter_chores.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "engine/core/random_table.h"
#include "net/chore_fields.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Every machine freezes this much later than an ordinary chore would run, so the detection
// reaches them all in time.
constexpr int32_t kDetectionExtraTurns = 30;
constexpr int32_t kDetectionPayload = 8;
constexpr int32_t kFirstComparedTurn = 10;
constexpr int32_t kTotalsBytes = 48;

// The host's counters that no record carries, in the done chore's order. Without them a repaired
// machine would hand out other serials, draw other random values or run its periodic updates at
// other turns, and part again at once.
struct ResyncCounters {
    int32_t serial_counter;
    // The secondary value and the seed's low half, as they lie in the random table.
    std::array<uint8_t, 4> random_words;
    int32_t secondary_cursor;
    // The ambient emitters' counter and quiet countdowns, kept by the world map.
    int32_t emitter_counter;
    int32_t emitter_quiet_1;
    int32_t emitter_quiet_2;
    int32_t moat_site_count;
    VegWind wind;  // the pulse that flags, smoke and the wind's sound follow
    int32_t turn;
    // The counter the periodic table updates take their phase from: the turn itself here.
    int32_t tick_counter;
};
static_assert(sizeof(ResyncCounters) == 64);
static_assert(offsetof(ResyncCounters, random_words) == 4);
static_assert(offsetof(ResyncCounters, emitter_counter) == 12);
static_assert(offsetof(ResyncCounters, moat_site_count) == 24);
static_assert(offsetof(ResyncCounters, wind) == 28);
static_assert(offsetof(ResyncCounters, turn) == 56);
static_assert(offsetof(ResyncCounters, tick_counter) == 60);
constexpr size_t kRandomWordsAt = offsetof(RandomTable, secondary_value);
static_assert(offsetof(RandomTable, seed) == kRandomWordsAt + 2);
constexpr int32_t kResyncDoneBytes = sizeof(ResyncCounters);

// The object tables travel in this order: the zones last.
constexpr std::array<int32_t, SPLINTER_CATEGORY_COUNT> kTableOrder = {
    SPLINTER_CHI,  SPLINTER_STR,     SPLINTER_VEG,     SPLINTER_TRI,  SPLINTER_PLA,
    SPLINTER_GAM,  SPLINTER_LAY,     SPLINTER_FLY,     SPLINTER_MOAT, SPLINTER_TELE,
    SPLINTER_PIDI, SPLINTER_AI_PLAN, SPLINTER_AI_GRID, SPLINTER_ZONE,
};

bool applied_here_too() {
    NetSession& n = net_session;
    if (n.chore_mode == CHORE_MODE_PACK) n.chore_mode = CHORE_MODE_APPLY;
    return false;
}

int32_t issuer_or_refuse() {
    const int32_t slot = net_session.issuer_slot;
    if (slot >= 1 && slot < kSlotCount) return slot;
    net_session.refuse_chore(ChoreRefusal::no_slot);
    return 0;
}

bool takes_part(int32_t slot) {
    const NetSession& n = net_session;
    return n.slot_has_human(slot) && !n.slot_dropped[size_t(slot)];
}

}  // namespace

int32_t object_tables_size(const std::array<uint8_t, SPLINTER_CATEGORY_COUNT>& flags) {
    int32_t size = 0;
    for (int32_t c = 0; c < SPLINTER_CATEGORY_COUNT; ++c)
        if (flags[size_t(c)]) size += 4 * splinter_categories[size_t(c)].object_count;
    return size;
}

void NetSession::check_splinter() {
    if (checksum_skip_count > 0) return;
    int32_t reference = 0;
    for (int32_t s = 1; s < kSlotCount && reference == 0; ++s)
        if (takes_part(s)) reference = s;
    if (reference == 0 || !is_host || splinter_check_running) return;
    bool differs = false;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (!takes_part(s)) continue;
        // A machine without a report yet, or with one from the first turns, holds the check.
        if (reported_checksums[size_t(s)] == 0 || reported_turns[size_t(s)] < kFirstComparedTurn)
            return;
        differs |= reported_turns[size_t(s)] == reported_turns[size_t(reference)] &&
                   reported_checksums[size_t(s)] != reported_checksums[size_t(reference)];
    }
    if (!differs) return;
    chore_args.fill(0);
    issue_chore(CHORE_SPLINTER_DETECTED);
    splinter_check_running = 1;
    tables_received.fill(0);
    totals_received.fill(0);
}

void chore_splinter_detected() {
    NetSession& n = net_session;
    if (n.chore_mode == CHORE_MODE_PACK)
        n.chore_record(n.current_chore).due_turn += kDetectionExtraTurns;
    if (!transfer_chore_fields({}, kDetectionPayload)) return;
    n.splinter_state = SPLINTER_STATE_CHECK;
    n.compute_state_checksums(1);
    n.splinter_time = n.resync_shown_time = n.save_wait_time = platform::clock_ms();
    n.save_wait_started = 0;
    n.resync_progress = 0;
    if (session_interface_hooks.set_resync_overlay) session_interface_hooks.set_resync_overlay(1);
}

void chore_splinter_totals() {
    NetSession& n = net_session;
    start_immediate_chore(kTotalsBytes);
    const size_t own = size_t(std::clamp(n.local_slot, 0, kSlotCount - 1));
    std::array<int32_t, 12> totals = n.category_totals[own];
    immediate_field(totals.data(), kTotalsBytes);
    if (n.chore_mode != CHORE_MODE_APPLY) return void(applied_here_too());
    const int32_t slot = issuer_or_refuse();
    if (!slot) return;
    n.category_totals[size_t(slot)] = totals;
    n.totals_received[size_t(slot)] = 1;
}

void chore_splinter_categories() {
    NetSession& n = net_session;
    start_immediate_chore(SPLINTER_CATEGORY_COUNT);
    std::array<uint8_t, SPLINTER_CATEGORY_COUNT> flags = n.splinter_flags;
    immediate_field(flags.data(), SPLINTER_CATEGORY_COUNT);
    if (n.chore_mode != CHORE_MODE_APPLY) return void(applied_here_too());
    for (size_t c = 0; c < flags.size(); ++c)
        n.splinter_flags[c] = flags[c] != 0 ? 1 : 0;
    n.splinter_state = SPLINTER_STATE_COMPARE;
}

void chore_object_checksums() {
    NetSession& n = net_session;
    // Its size follows the flags every machine took from the host's categories chore.
    start_immediate_chore(object_tables_size(n.splinter_flags));
    if (n.chore_mode == CHORE_MODE_SIZE) return;
    const bool apply = n.chore_mode == CHORE_MODE_APPLY;
    // Only the host compares tables; the others keep theirs and only reset the progress bar.
    const int32_t slot = apply ? n.issuer_slot : n.local_slot;
    const bool keep = !apply || n.is_host;
    if (apply && keep && (slot < 1 || slot >= kSlotCount))
        return n.refuse_chore(ChoreRefusal::no_slot);
    for (const int32_t c : kTableOrder) {
        if (!n.splinter_flags[size_t(c)]) continue;
        const int32_t bytes = 4 * splinter_categories[size_t(c)].object_count;
        if (!keep) {
            n.payload_cursor += bytes;
            continue;
        }
        immediate_field(object_checksums.row(c, slot), bytes);
    }
    if (!apply) return;
    if (n.is_host) {
        n.tables_received[size_t(slot)] = 1;
        n.save_wait_started = 1;
        n.save_wait_time = platform::clock_ms();
    }
    n.resync_progress = n.resync_total = 0;
}

void chore_resync_begin() {
    NetSession& n = net_session;
    start_immediate_chore(12);
    int32_t progress = n.resync_progress, total = n.resync_total, one = 1;
    immediate_field(&progress, 4);
    immediate_field(&total, 4);
    immediate_field(&one, 4);
    if (n.chore_mode != CHORE_MODE_APPLY) return void(applied_here_too());
    if (n.is_host) return;
    n.resync_progress = progress;
    n.resync_total = total;
}

void chore_resync_ack() {
    NetSession& n = net_session;
    start_immediate_chore(0);
    if (n.chore_mode != CHORE_MODE_APPLY) return void(applied_here_too());
    if (!n.is_host) return;
    const int32_t slot = issuer_or_refuse();
    if (!slot) return;
    n.tables_received[size_t(slot)] = 2;
    n.save_wait_started = 1;
    n.save_wait_time = platform::clock_ms();
}

void chore_resync_end() {
    NetSession& n = net_session;
    start_immediate_chore(0);
    if (n.chore_mode != CHORE_MODE_APPLY) return void(applied_here_too());
    n.splinter_state = SPLINTER_STATE_IDLE;
    n.splinter_check_running = 0;
    if (session_interface_hooks.set_resync_overlay) session_interface_hooks.set_resync_overlay(0);
}

void chore_resync_step() {
    NetSession& n = net_session;
    start_immediate_chore(8);
    if (n.chore_mode == CHORE_MODE_PACK) {
        // Every machine still playing must answer this step before the next one goes out.
        for (int32_t s = 1; s < kSlotCount; ++s)
            n.step_acks[size_t(s)] = takes_part(s) ? 0 : 1;
        if (n.local_slot >= 1 && n.local_slot < kSlotCount) n.step_acks[size_t(n.local_slot)] = 1;
        n.save_wait_time = platform::clock_ms();
        n.save_wait_started = 0;
    }
    int32_t progress = n.resync_progress, total = n.resync_total;
    immediate_field(&progress, 4);
    immediate_field(&total, 4);
    if (n.chore_mode != CHORE_MODE_APPLY) return void(applied_here_too());
    n.chore_args.fill(0);
    n.issue_chore(CHORE_RESYNC_STEP_ACK);
    if (n.is_host) return;
    n.resync_progress = progress;
    n.resync_total = total;
}

void chore_resync_step_ack() {
    NetSession& n = net_session;
    start_immediate_chore(0);
    if (n.chore_mode != CHORE_MODE_APPLY) return void(applied_here_too());
    const int32_t slot = issuer_or_refuse();
    if (!slot) return;
    n.step_acks[size_t(slot)] = 1;
    if (!n.is_host) return;
    n.save_wait_started = 1;
    n.save_wait_time = platform::clock_ms();
}

namespace {

ResyncCounters local_counters() {
    ResyncCounters c{};
    c.serial_counter = players_saved_state.serial_counter;
    std::memcpy(c.random_words.data(),
                reinterpret_cast<const uint8_t*>(&random_table) + kRandomWordsAt,
                c.random_words.size());
    c.secondary_cursor = random_table.secondary_cursor;
    c.emitter_counter = world_map.emitter_counter;
    c.emitter_quiet_1 = world_map.emitter_quiet_1;
    c.emitter_quiet_2 = world_map.emitter_quiet_2;
    c.moat_site_count = world_map.moat_site_count;
    c.wind = veg_table.wind;
    c.turn = c.tick_counter = game_session.turn;
    return c;
}

void take_counters(const ResyncCounters& c) {
    players_saved_state.serial_counter = c.serial_counter;
    std::memcpy(reinterpret_cast<uint8_t*>(&random_table) + kRandomWordsAt, c.random_words.data(),
                c.random_words.size());
    // A cursor outside the table restarts its walk at the next draw, as after a load.
    random_table.secondary_cursor = c.secondary_cursor;
    world_map.emitter_counter = c.emitter_counter;
    world_map.emitter_quiet_1 = c.emitter_quiet_1;
    world_map.emitter_quiet_2 = c.emitter_quiet_2;
    // Bounded as a loaded file's count is: the building costs read it.
    world_map.moat_site_count = std::clamp(c.moat_site_count, 0, kMoatSiteRows - 1);
    veg_table.wind = c.wind;
    // One counter serves both: the host's turn, which its tick counter follows.
    game_session.turn = c.turn;
}

// What is derived from the repaired records and layers is built again from them, alike on every
// machine, and every table is walked whole until its own recount narrows it.
void rebuild_after_repair() {
    WorldMap& w = world_map;
    w.request_world_refresh();
    w.collect_emitter_tiles();
    w.visit_stamp_layer.fill(0);
    map_search.stamp = 1;
    map_search.passability_dirty = 1;  // the regions are labelled again
    sector_map.refresh_all();
    w.minimap_refresh_request = 1;
    fly_table.high_water = kFlyRows;
    structure_table.row_limit = kStructureRows;
    veg_table.high_water = kVegRows;
    chimp_table.row_limit = kChimpRows;
    w.moat_site_limit = kMoatSiteRows;
    w.pitch_ditch_limit = kPitchDitchRows;
    players.assign_workers();
    // The region pairs known to connect and the gates' passages are looked at afresh.
    map_search.pair_cache_valid = 0;
    structure_table.passability_dirty = 1;
    // Two header words no record carries, which the next ticks read before they set them: the
    // next flying object's search starts from the first row, and the living trees are counted
    // from the repaired rows; the host does the same, so every machine holds the same words.
    fly_table.free_hint = kReservedFlyRows;
    veg_table.live_count = veg_table.count_live_veg();
}

}  // namespace

void chore_resync_done() {
    NetSession& n = net_session;
    start_immediate_chore(kResyncDoneBytes);
    ResyncCounters counters = local_counters();
    immediate_field(&counters, kResyncDoneBytes);
    if (n.chore_mode != CHORE_MODE_APPLY) return void(applied_here_too());
    take_counters(counters);
    rebuild_after_repair();
    n.splinter_state = SPLINTER_STATE_RESYNC_RECEIVED;
    if (n.is_host) {
        n.save_wait_time = platform::clock_ms();
        n.save_wait_started = 0;
    }
    // The repair held the game still: the autosave's period starts again from now, everywhere,
    // so that whoever hosts next saves a full period after it.
    n.autosave_timer = platform::clock_ms();
    n.compute_state_checksums(1);
    // No report of the half-repaired game may start another check before the next cycle.
    n.checksum_skip_count = 1;
    for (int32_t s = 0; s < kSlotCount; ++s)
        n.reported_turns[size_t(s)] = s;
}
