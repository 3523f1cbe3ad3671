// The selection tribes: a player's shared selection forms one tribe, which his move orders walk
// (tribe_moves.cpp). A selection made of one whole tribe carries that tribe's stance, route and
// quarry over to the new one; a mixed selection carries only the stance most of it held.
#include <algorithm>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"

namespace {
constexpr int32_t kReserveStripe = 8;
constexpr int32_t kReserveTurns = 400;

// The reservation word is 16 bits, so a turn is compared as the difference in that width.
bool reservation_holds(const Tribe& t, bool network, int32_t turn) {
    if (t.reservation == 0) return false;
    return !network || int16_t(t.reservation - int16_t(turn)) >= 0;
}

bool selected_live(const Chimp& c, int32_t player) {
    return c.shared_selection == player && c.status == CHIMP_STATUS_ALIVE && c.dying == 0;
}

// The group value of the troop panel's type buttons is its counter slot; the chimp's own type
// is accepted too.
bool in_slot(const Chimp& c, int32_t slot) {
    return selection_slot_of_type(c.type) == slot || c.type == slot;
}

struct SelectionSummary {
    int32_t fastest = 100, slowest = 0, hp = 0;
};

// The pace bounds and the hit points of the player's live selected chimps; each is handed to
// visit on the way.
template <typename Visit>
SelectionSummary summarise_selection(int32_t player, Visit visit) {
    SelectionSummary s;
    for (int32_t c = 1; c < chimp_table.scan_end(); ++c) {
        const Chimp& ch = chimp_table[c];
        if (!selected_live(ch, player)) continue;
        visit(c);
        s.fastest = std::min<int32_t>(s.fastest, ch.base_move_delay);
        s.slowest = std::max<int32_t>(s.slowest, ch.base_move_delay);
        s.hp += ch.hp_percent;
    }
    return s;
}

}  // namespace

int32_t TribeTable::owner(int32_t row) {
    const Tribe* t = row > 0 ? row_at(row) : nullptr;
    return t ? t->player : 0;
}

int32_t TribeTable::reserve_tribe_row(int32_t player) {
    // In a network game each player keeps rows in his own stripe, for a while only; elsewhere
    // any row will do and the reservation lasts until the chore takes it.
    const bool network = net_session.in_network_game();
    const int32_t turn = game_session.turn;
    const int32_t step = network ? kReserveStripe : 1;
    for (int32_t row = network ? kTribeRows - player : kTribeRows - 1; row >= 1; row -= step) {
        if (row >= kTribeRows) continue;
        Tribe& t = rows[size_t(row)];
        if (t.state != TRIBE_STATE_FREE || reservation_holds(t, network, turn)) continue;
        t.reservation = network ? int16_t(turn + kReserveTurns) : int16_t(1);
        return row;
    }
    return 0;
}

void TribeTable::release_reserved_row(int32_t row, int32_t player) {
    Tribe* t = row > 0 ? row_at(row) : nullptr;
    if (!t || player != net_session.local_slot || t->state != TRIBE_STATE_FREE) return;
    t->reservation = 0;
}

int32_t TribeTable::form_selection_tribe(int32_t player, int32_t row) {
    compute_selection_stance(player);
    detach_selection_from_tribes(player);
    row = init_tribe_row(player, row);
    if (!in_use(row)) return 0;
    fill_tribe_from_selection(player, row);
    copy_scratch_orders_to_tribe(row);
    return row;
}

void TribeTable::fill_tribe_from_selection(int32_t player, int32_t row) {
    Tribe* t = in_use(row);
    if (!t) return;
    const SelectionSummary sum =
        summarise_selection(player, [&](int32_t c) { add_chimp_to_tribe(c, row); });
    t->formed_count = t->member_count;
    if (t->member_count == 0) return;
    const Chimp& leader = chimp_table[std::max<int32_t>(t->leader, 0)];
    t->formation_facing.fill(leader.facing);
    t->formation_slope = leader.climb_slow;
    t->pace_max = int16_t(sum.slowest);
    t->pace_min = t->pace = int16_t(sum.fastest);
    t->hp_average = int16_t(sum.hp / t->member_count);
    t->pack_started = 0;
    t->reserved_1364 = {};
    t->reserved_1372 = t->reserved_1376 = 0;
}

void TribeTable::add_chimp_to_selection_tribe(int32_t player, int32_t chimp, int32_t row) {
    Tribe* t = in_use(row);
    if (!t) return;
    add_chimp_to_tribe(chimp, row);
    // The pace is the whole selection's, not only the tribe's: members of other tribes that are
    // still selected hold the band back as well.
    const SelectionSummary sum = summarise_selection(player, [](int32_t) {});
    t->formed_count = t->member_count;
    if (t->member_count <= 0) return;
    t->pace_min = t->pace = int16_t(sum.fastest);
    t->pace_max = int16_t(sum.slowest);
    t->hp_average = int16_t(sum.hp / t->member_count);
}

void TribeTable::compute_selection_stance(int32_t player) {
    scratch_is_copy = 0;
    std::array<int32_t, 3> stances{};
    int32_t counted = 0, only_tribe = 0;
    bool one_tribe = true;
    for (int32_t c = 1; c < chimp_table.scan_end(); ++c) {
        const Chimp& ch = chimp_table[c];
        if (!selected_live(ch, player) || ch.tribe <= 0) continue;
        const Tribe* t = row_at(ch.tribe);
        if (!t) continue;
        if (t->stance >= 0 && t->stance <= 2) ++stances[size_t(t->stance)];
        if (counted++ == 0) only_tribe = ch.tribe;
        if (ch.tribe != only_tribe) one_tribe = false;
    }
    Tribe& scratch = rows[0];
    if (counted > 0 && one_tribe) {
        scratch = rows[size_t(only_tribe)];
        scratch_is_copy = 1;
        return;
    }
    if (counted == 0)
        scratch.stance = 0;
    else if (stances[2] >= stances[1] && stances[2] >= stances[0])
        scratch.stance = 2;
    else
        scratch.stance = stances[1] >= stances[0] ? 1 : 0;
}

void TribeTable::copy_scratch_orders_to_tribe(int32_t row) {
    Tribe* t = in_use(row);
    if (!t) return;
    const Tribe& s = rows[0];
    t->stance = s.stance;
    if (!scratch_is_copy) return;
    t->target_recheck = s.target_recheck;
    t->target_chimp = s.target_chimp;
    t->target_serial = s.target_serial;
    t->target_tile = s.target_tile;
    t->target_destination = s.target_destination;
    t->route_index = s.route_index;
    t->route_length = s.route_length;
    t->route_mode = s.route_mode;
    t->waypoints = s.waypoints;
}

void TribeTable::set_tribe_waypoint(int32_t row, int32_t x, int32_t y, int32_t n) {
    Tribe* t = in_use(row);
    if (!t || n < 0 || n >= kTribeWaypoints) return;
    t->waypoints[size_t(n)] = {int16_t(x), int16_t(y)};
    t->route_length = int16_t(n + 1);
}

void TribeTable::detach_selection_from_tribes(int32_t player) {
    for (int32_t c = 1; c < chimp_table.scan_end(); ++c) {
        const Chimp& ch = chimp_table[c];
        if (selected_live(ch, player) && ch.tribe > 0) detach_chimp_from_tribe(c, ch.tribe);
    }
    settle_detached_tribes();
}

void TribeTable::detach_selection_group(int32_t player, int32_t slot) {
    detach_selection_where(player, [&](const Chimp& c) { return in_slot(c, slot); });
}

void TribeTable::detach_selection_except_group(int32_t player, int32_t slot) {
    detach_selection_where(player, [&](const Chimp& c) { return !in_slot(c, slot); });
}

template <typename Pick>
void TribeTable::detach_selection_where(int32_t player, Pick pick) {
    if (player < 1 || player > 8) return;
    auto& count = chimp_table.shared_selection_counts[size_t(player - 1)];
    for (int32_t c = 1; c < chimp_table.scan_end(); ++c) {
        Chimp& ch = chimp_table[c];
        if (ch.player != player || ch.shared_selection != player || !pick(ch)) continue;
        if (ch.tribe > 0) detach_chimp_from_tribe(c, ch.tribe);
        ch.shared_selection = 0;
        --count;
    }
    settle_detached_tribes();
}

void TribeTable::settle_detached_tribes() {
    for (int32_t row = 1; row < kTribeRows; ++row) {
        Tribe& t = rows[size_t(row)];
        if (t.state != TRIBE_STATE_IN_USE) continue;
        if (t.leader == -1) elect_tribe_leader(row);
        refresh_tribe_scan_start(row);
    }
}

void TribeTable::set_run_flag(int32_t row, bool run) {
    if (Tribe* t = row > 0 ? row_at(row) : nullptr) t->run = run ? 1 : 0;
}
