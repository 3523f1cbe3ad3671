/*
 * Finds which parts of the game state differ between the machines of a network game and repairs
 * them over many ticks. run_desync_step picks the work from splinter_state: the host goes from
 * category totals to per-object checksums, then to sending the differing records, then to a last
 * acknowledgement, while a non-host answers and moves its own state on. Messages go out as chores
 * through issue. The progress of each stage is kept in net_session, so a function can return in
 * mid-stage and carry on at the next call. The flags set by compare_totals decide what
 * compare_tables counts and what resync_step sends.
 */
#include "rules/desync_check.h"

#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "net/state_checksums.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kDropSilentMs = 45000;
constexpr uint32_t kEndGameMs = 60000;
constexpr int32_t kTimedOutNotice = 63;
constexpr int32_t kReportedTotals = 12;
constexpr int32_t kCategoryFlags = 14;

// A slot holding a human's session id takes part in the check.
bool slot_occupied(int32_t slot) {
    return net_session.slot_player_ids[size_t(slot)] != kNoPlayerId;
}

// The arguments travel in the session's shared chore_args, so they are written before issue_chore,
// which is handed only the type. The unused words are zeroed so that none keeps a value from an
// earlier chore.
void issue(int32_t type, int32_t arg0 = 0, int32_t arg1 = 0) {
    net_session.chore_args = {arg0, arg1, 0, 0, 0, 0};
    net_session.issue_chore(type);
}

// Slots count from 1, which leaves 0 free to mean that none is occupied.
int32_t first_occupied_slot() {
    for (int32_t s = 1; s <= 8; ++s) {
        if (slot_occupied(s)) return s;
    }
    return 0;
}

void compare_totals() {
    NetSession& ns = net_session;
    if (wait_for_slots(ns.totals_received, 1, kEndGameMs) != SlotWait::done) return;
    ns.splinter_state = SPLINTER_STATE_COMPARE;
    // The wait time goes back to splinter_time and the started mark is cleared, so the wait for
    // the checksum tables begins under the no-answer rule of wait_for_slots.
    ns.save_wait_time = ns.resync_shown_time = ns.splinter_time;
    ns.save_wait_started = 0;
    const int32_t first = first_occupied_slot();
    for (int32_t c = 0; c < kCategoryFlags; ++c) {
        // Reports carry twelve totals: the computer lords' plans and grid have none to compare,
        // so they are always compared object by object.
        if (c >= kReportedTotals || first == 0) {
            ns.splinter_flags[size_t(c)] = c >= kReportedTotals;
            continue;
        }
        // Comparing with the first occupied slot is enough, since slots that all equal it also
        // equal each other. Totals of 7, 7 and 9 flag the category.
        const int32_t reference = ns.category_totals[size_t(first)][size_t(c)];
        bool differs = false;
        for (int32_t s = 1; s <= 8; ++s) {
            differs |= slot_occupied(s) && ns.category_totals[size_t(s)][size_t(c)] != reference;
        }
        ns.splinter_flags[size_t(c)] = differs;
    }
    issue(CHORE_SPLINTER_CATEGORIES);
}

// The resync chore of every category that is compared object by object; the layers have one per
// kind of layer.
struct ResyncChore {
    int32_t category;
    int32_t chore;
};
constexpr std::array<ResyncChore, 13> kObjectResyncChores = {{
    {SPLINTER_CHI, CHORE_RESYNC_CHIMP},
    {SPLINTER_STR, CHORE_RESYNC_STRUCTURE},
    {SPLINTER_VEG, CHORE_RESYNC_VEG},
    {SPLINTER_TRI, CHORE_RESYNC_TRIBE},
    {SPLINTER_PLA, CHORE_RESYNC_PLAYER},
    {SPLINTER_GAM, CHORE_RESYNC_GAME_ELEMENT},
    {SPLINTER_FLY, CHORE_RESYNC_FLY},
    {SPLINTER_MOAT, CHORE_RESYNC_MOAT},
    {SPLINTER_TELE, CHORE_RESYNC_TELEPORT},
    {SPLINTER_PIDI, CHORE_RESYNC_PITCH_DITCH},
    {SPLINTER_ZONE, CHORE_RESYNC_ZONE},
    {SPLINTER_AI_PLAN, CHORE_RESYNC_AI_PLAN},
    {SPLINTER_AI_GRID, CHORE_RESYNC_AI_GRID},
}};
// A layer chunk's checksum sits at layer * 128 + chunk, so chunk 5 of layer 2 is entry 261. The
// stride may not be smaller than the largest chunk count, the 128 of layer 0, or neighbouring
// layers would share entries.
constexpr int32_t kLayerEntryStride = 128;
constexpr int32_t kLayerCount = 30;

int32_t layer_chunks(int32_t layer) {
    return layer == 0 ? 128 : layer <= 9 ? 64 : 32;
}
int32_t layer_chore(int32_t layer) {
    return layer == 0   ? CHORE_RESYNC_LOGIC_LAYER
           : layer <= 9 ? CHORE_RESYNC_WORD_LAYER
                        : CHORE_RESYNC_BYTE_LAYER;
}

// Whether the local checksum of an object differs from any occupied slot's copy.
bool object_differs(int32_t category, int32_t object) {
    const int32_t local = object_checksums.row(category, net_session.local_slot)[object];
    for (int32_t s = 1; s <= 8; ++s) {
        if (slot_occupied(s) && object_checksums.row(category, s)[object] != local) return true;
    }
    return false;
}

// The bytes the resync of every differing object of the flagged categories will send.
int32_t resync_bytes() {
    NetSession& ns = net_session;
    int32_t total = 0;
    if (ns.local_slot < 1 || ns.local_slot > 8) return total;
    for (const ResyncChore& r : kObjectResyncChores) {
        if (!ns.splinter_flags[size_t(r.category)]) continue;
        const int32_t size = ns.packed_chore_size(r.chore);
        for (int32_t i = 0; i < splinter_categories[size_t(r.category)].object_count; ++i) {
            if (object_differs(r.category, i)) total += size;
        }
    }
    if (!ns.splinter_flags[SPLINTER_LAY]) return total;
    for (int32_t layer = 0; layer < kLayerCount; ++layer) {
        const int32_t size = ns.packed_chore_size(layer_chore(layer));
        for (int32_t c = 0; c < layer_chunks(layer); ++c) {
            if (object_differs(SPLINTER_LAY, layer * kLayerEntryStride + c)) total += size;
        }
    }
    return total;
}

// A slow line gets smaller resync steps.
int32_t resync_budget() {
    int32_t line_class = 0;
    for (int32_t s = 1; s <= 8; ++s) {
        if (slot_occupied(s))
            line_class = std::max(line_class, net_session.average_half_turn_delay(s));
    }
    // The worst delay among the occupied slots decides for everyone: averages of 1, 2 and 3 give
    // 10000.
    return line_class <= 2 ? 40000 : 10000;
}

// The resync's category steps in sending order; the layers come after the zones, in three steps
// by the width of their cells.
struct ResyncStep {
    int32_t category;
    int32_t chore;
    int32_t first_layer, last_layer;  // the layer steps' layers; -1 for the object steps
};
constexpr int32_t kObjectStep = -1;
constexpr std::array<ResyncStep, 16> kResyncSteps = {{
    {SPLINTER_CHI, CHORE_RESYNC_CHIMP, kObjectStep, kObjectStep},
    {SPLINTER_STR, CHORE_RESYNC_STRUCTURE, kObjectStep, kObjectStep},
    {SPLINTER_VEG, CHORE_RESYNC_VEG, kObjectStep, kObjectStep},
    {SPLINTER_TRI, CHORE_RESYNC_TRIBE, kObjectStep, kObjectStep},
    {SPLINTER_PLA, CHORE_RESYNC_PLAYER, kObjectStep, kObjectStep},
    {SPLINTER_GAM, CHORE_RESYNC_GAME_ELEMENT, kObjectStep, kObjectStep},
    {SPLINTER_FLY, CHORE_RESYNC_FLY, kObjectStep, kObjectStep},
    {SPLINTER_MOAT, CHORE_RESYNC_MOAT, kObjectStep, kObjectStep},
    {SPLINTER_TELE, CHORE_RESYNC_TELEPORT, kObjectStep, kObjectStep},
    {SPLINTER_PIDI, CHORE_RESYNC_PITCH_DITCH, kObjectStep, kObjectStep},
    {SPLINTER_ZONE, CHORE_RESYNC_ZONE, kObjectStep, kObjectStep},
    {SPLINTER_LAY, CHORE_RESYNC_LOGIC_LAYER, 0, 0},
    {SPLINTER_LAY, CHORE_RESYNC_WORD_LAYER, 1, 9},
    {SPLINTER_LAY, CHORE_RESYNC_BYTE_LAYER, 10, 29},
    {SPLINTER_AI_PLAN, CHORE_RESYNC_AI_PLAN, kObjectStep, kObjectStep},
    {SPLINTER_AI_GRID, CHORE_RESYNC_AI_GRID, kObjectStep, kObjectStep},
}};

// Each machine has acknowledged the last step, or the wait for it is over.
bool step_acknowledged() {
    NetSession& ns = net_session;
    // Occupancy is not asked here, so the entries of empty slots must be non-zero too before the
    // next step may go out.
    bool missing = false;
    for (int32_t s = 1; s <= 8; ++s)
        missing |= ns.step_acks[size_t(s)] == 0;
    if (!missing) return true;
    if (!ns.save_wait_started || platform::clock_ms() - ns.save_wait_time <= kDropSilentMs)
        return false;
    for (int32_t s = 1; s <= 8; ++s) {
        if (ns.step_acks[size_t(s)] != 0) continue;
        issue(CHORE_DROP_PLAYER, s, kTimedOutNotice);
        // Marked as acknowledged so that the drop is issued once and the repair goes on without
        // this slot.
        ns.step_acks[size_t(s)] = 1;
    }
    return true;
}

// One step of the repair: the host's records of differing objects from where the last step
// ended, until the step has sent more than its budget.
void resync_step() {
    NetSession& ns = net_session;
    if (!step_acknowledged()) return;
    int32_t sent = 0;
    for (; ns.resync_category < int32_t(kResyncSteps.size()); ++ns.resync_category) {
        const ResyncStep& step = kResyncSteps[size_t(ns.resync_category)];
        if (!ns.splinter_flags[size_t(step.category)]) {
            ns.resync_object = ns.resync_chunk = 0;
            continue;
        }
        const bool layers = step.first_layer != kObjectStep;
        // A fresh step finds resync_object at 0 and is lifted to its first layer, so the word
        // layers start at max(0, 1) = 1. A step resumed at layer 12 stays at 12.
        const int32_t first =
            layers ? std::max(ns.resync_object, step.first_layer) : ns.resync_object;
        const int32_t last =
            layers ? step.last_layer : splinter_categories[size_t(step.category)].object_count - 1;
        for (int32_t object = first; object <= last; ++object) {
            const int32_t chunks = layers ? layer_chunks(object) : 1;
            // Only the object the last call stopped at resumes at the stored chunk; the ones after
            // it start at 0.
            for (int32_t chunk = object == first ? ns.resync_chunk : 0; chunk < chunks; ++chunk) {
                const int32_t entry = layers ? object * kLayerEntryStride + chunk : object;
                if (!object_differs(step.category, entry)) continue;
                issue(step.chore, object, chunk);
                sent += ns.last_packet_size;
                ns.resync_progress += ns.last_packet_size;
                // The budget is tested after sending, so a step can pass it by part of one packet:
                // with 10000 allowed and packets of 3000, it ends after the fourth, at 12000.
                if (sent <= ns.resync_budget) continue;
                // The stored place is the next one to look at, so nothing is sent twice. It may
                // lie just past the end of a layer or category; the loops then find nothing there
                // and move on.
                ns.resync_object = layers ? object : object + 1;
                ns.resync_chunk = layers ? chunk + 1 : 0;
                issue(CHORE_RESYNC_STEP);
                return;
            }
        }
        ns.resync_object = ns.resync_chunk = 0;
    }
    // Reached once the walk has passed the last entry of kResyncSteps, even if this call sent no
    // record.
    issue(CHORE_RESYNC_DONE);
    ns.splinter_state = SPLINTER_STATE_RESYNC_RECEIVED;
}

void compare_tables() {
    NetSession& ns = net_session;
    if (wait_for_slots(ns.tables_received, 1, kEndGameMs) != SlotWait::done) return;
    ns.resync_category = ns.resync_object = ns.resync_chunk = 0;
    ns.resync_progress = 0;
    ns.resync_total = resync_bytes();
    ns.resync_budget = resync_budget();
    // No step has been sent yet, so every slot counts as having acknowledged; otherwise the first
    // resync_step would wait for answers to nothing.
    ns.step_acks.fill(1);
    ns.splinter_state = SPLINTER_STATE_RESYNC;
    issue(CHORE_RESYNC_BEGIN);
}

void await_acknowledgements() {
    // Both the answers and the drop path end the check.
    if (wait_for_slots(net_session.tables_received, 2, kEndGameMs) == SlotWait::done)
        issue(CHORE_RESYNC_END);
}

// Each case moves the state before issuing, so an answer goes out once: the new state falls to the
// default case until something else moves it on.
void answer_as_non_host() {
    NetSession& ns = net_session;
    switch (ns.splinter_state) {
        case SPLINTER_STATE_CHECK:
            ns.splinter_state = SPLINTER_STATE_TOTALS_SENT;
            issue(CHORE_SPLINTER_TOTALS);
            break;
        case SPLINTER_STATE_COMPARE:
            ns.splinter_state = SPLINTER_STATE_RESYNC;
            issue(CHORE_OBJECT_CHECKSUMS);
            break;
        case SPLINTER_STATE_RESYNC_RECEIVED:
            ns.splinter_state = SPLINTER_STATE_RESYNC_ACKED;
            issue(CHORE_RESYNC_ACK);
            break;
        default:
            break;
    }
}

}  // namespace

SlotWait wait_for_slots(std::array<int32_t, 9>& flags, int32_t answered, uint32_t end_after_ms) {
    NetSession& ns = net_session;
    const int32_t local = ns.local_slot;
    // The waiting machine counts itself as answered. The range test keeps a local slot outside 1
    // to 8 from marking an entry.
    if (local >= 1 && local <= 8) flags[size_t(local)] = answered;
    bool missing = false;
    for (int32_t s = 1; s <= 8; ++s)
        missing |= slot_occupied(s) && flags[size_t(s)] != answered;
    if (!missing) return SlotWait::done;
    const uint32_t waited = platform::clock_ms() - ns.save_wait_time;
    // save_wait_started chooses the limit. Once it is set, 45000 ms still waits and 45001 ms drops
    // the silent slots; until then only end_after_ms applies.
    if (ns.save_wait_started) {
        if (waited <= kDropSilentMs) return SlotWait::waiting;
        for (int32_t s = 1; s <= 8; ++s) {
            if (!slot_occupied(s) || flags[size_t(s)] == answered) continue;
            issue(CHORE_DROP_PLAYER, s, kTimedOutNotice);
            // Filling in the answer keeps the next call from dropping the same slot again if its
            // player id is still there.
            flags[size_t(s)] = answered;
        }
        return SlotWait::done;
    }
    if (waited > end_after_ms) {
        issue(CHORE_END_GAME, 0);
        return SlotWait::ended;
    }
    return SlotWait::waiting;
}

void run_desync_step() {
    const int32_t state = net_session.splinter_state;
    if (!net_session.is_host) {
        answer_as_non_host();
    } else if (state == SPLINTER_STATE_CHECK) {
        compare_totals();
    } else if (state == SPLINTER_STATE_COMPARE) {
        compare_tables();
    } else if (state == SPLINTER_STATE_RESYNC) {
        resync_step();
    } else if (state >= SPLINTER_STATE_RESYNC_RECEIVED) {
        await_acknowledgements();
    }
}

void issue_vote_answer(int32_t answer) {
    issue(CHORE_VOTE_END_ANSWER, answer);
}

void inject_test_divergence() {
    ChimpTable& c = chimp_table;
    // Row 0 is passed over, and so are rows of type 0. If no chimp is found, nothing changes.
    for (int32_t row = 1; row < c.scan_end(); ++row) {
        Chimp& chimp = c.rows[size_t(row)];
        if (chimp.type == 0) continue;
        chimp.created_tick += 1;
        return;
    }
}
