#include "rules/desync_check.h"

#include <algorithm>
#include <array>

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

void issue(int32_t type, int32_t arg0 = 0, int32_t arg1 = 0) {
    net_session.chore_args = {arg0, arg1, 0, 0, 0, 0};
    net_session.issue_chore(type);
}

enum class Wait { done, waiting, ended };

// The wait every host step begins with. `flags` holds each slot's answer; `answered` the value
// that counts as an answer.
Wait wait_for_slots(std::array<int32_t, 9>& flags, int32_t answered) {
    NetSession& ns = net_session;
    const int32_t local = ns.local_slot;
    if (local >= 1 && local <= 8) flags[size_t(local)] = answered;
    bool missing = false;
    for (int32_t s = 1; s <= 8; ++s)
        missing |= slot_occupied(s) && flags[size_t(s)] != answered;
    if (!missing) return Wait::done;
    const uint32_t waited = platform::clock_ms() - ns.save_wait_time;
    if (ns.save_wait_started) {
        if (waited <= kDropSilentMs) return Wait::waiting;
        for (int32_t s = 1; s <= 8; ++s) {
            if (!slot_occupied(s) || flags[size_t(s)] == answered) continue;
            issue(CHORE_DROP_PLAYER, s, kTimedOutNotice);
            flags[size_t(s)] = answered;
        }
        return Wait::done;
    }
    if (waited > kEndGameMs) {
        issue(CHORE_END_GAME, 0);
        return Wait::ended;
    }
    return Wait::waiting;
}

int32_t first_occupied_slot() {
    for (int32_t s = 1; s <= 8; ++s) {
        if (slot_occupied(s)) return s;
    }
    return 0;
}

void compare_totals() {
    NetSession& ns = net_session;
    if (wait_for_slots(ns.totals_received, 1) != Wait::done) return;
    ns.splinter_state = SPLINTER_STATE_COMPARE;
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
    return line_class <= 2 ? 40000 : 10000;
}

void compare_tables() {
    NetSession& ns = net_session;
    if (wait_for_slots(ns.tables_received, 1) != Wait::done) return;
    ns.resync_category = ns.resync_object = ns.resync_chunk = 0;
    ns.resync_progress = 0;
    ns.resync_total = resync_bytes();
    ns.resync_budget = resync_budget();
    ns.step_acks.fill(1);
    ns.splinter_state = SPLINTER_STATE_RESYNC;
    issue(CHORE_RESYNC_BEGIN);
}

void await_acknowledgements() {
    // Both the answers and the drop path end the check.
    if (wait_for_slots(net_session.tables_received, 2) == Wait::done) issue(CHORE_RESYNC_END);
}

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

void run_desync_step() {
    const int32_t state = net_session.splinter_state;
    if (!net_session.is_host) {
        answer_as_non_host();
    } else if (state == SPLINTER_STATE_CHECK) {
        compare_totals();
    } else if (state == SPLINTER_STATE_COMPARE) {
        compare_tables();
    } else if (state == SPLINTER_STATE_RESYNC) {
        // The resync proper comes with multiplayer; until then the host sends nothing.
    } else if (state >= SPLINTER_STATE_RESYNC_RECEIVED) {
        await_acknowledgements();
    }
}

void issue_vote_answer(int32_t answer) {
    issue(CHORE_VOTE_END_ANSWER, answer);
}
