// The apply steps of the selection chores. They run at each chore's due turn on every machine, so
// they read and write only game state; what the local interface makes of a new selection tribe
// (its current tribe, the spoken answer) it is told through selection_tribe_changed.
#include <algorithm>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"

void (*selection_tribe_changed)(int32_t, int32_t, int32_t) = [](int32_t, int32_t, int32_t) {};

namespace {
bool valid_player(int32_t player) {
    return player >= 1 && player <= 8;
}
int32_t& selection_count(int32_t player) {
    return chimp_table.shared_selection_counts[size_t(player - 1)];
}
}  // namespace

void ChimpTable::clear_shared_selection(int32_t player, int32_t chimp, int32_t group) {
    if (!valid_player(player)) return;
    if (chimp == -1) return tribe_table.detach_selection_group(player, group);
    if (chimp == -2) return tribe_table.detach_selection_except_group(player, group);
    if (chimp == 0) {
        // The chimps stay in their tribes: only the marks go.
        selection_count(player) = 0;
        for (Chimp& c : rows)
            if (c.player == player) c.shared_selection = 0;
        return;
    }
    if (!valid_row(chimp)) return;
    Chimp& c = rows[size_t(chimp)];
    if (c.tribe > 0) tribe_table.remove_chimp_from_tribe(chimp);
    if (c.shared_selection != 0) {
        c.shared_selection = 0;
        --selection_count(player);
    }
}

void ChimpTable::share_selection_as_tribe(int32_t player, int32_t tribe) {
    if (!valid_player(player)) return;
    int32_t& count = selection_count(player);
    count = 0;
    for (Chimp& c : rows)
        if (c.shared_selection == player) c.shared_selection = 0;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = rows[size_t(row)];
        if (c.status != CHIMP_STATUS_ALIVE || c.player != player) continue;
        if (!(chore_chimp_set[size_t(row / 8)] >> (row % 8) & 1)) continue;
        c.shared_selection = int16_t(player);
        ++count;
    }
    // The row kept on the issuer's machine may have been taken meanwhile; the tribe formed
    // elsewhere is the one later chores of this player name.
    const int32_t formed = tribe_table.form_selection_tribe(player, tribe);
    selection_tribe_changed(player, formed, 0);
    interface_requests.full_redraw = 1;
}

void ChimpTable::add_chimp_to_shared_selection(int32_t player, int32_t chimp, int32_t tribe) {
    if (!valid_player(player) || !valid_row(chimp)) return;
    Chimp& c = rows[size_t(chimp)];
    tribe_table.remove_chimp_from_tribe(chimp);
    // The adding machine's map input did not flag the chimp before sending.
    if (player == net_session.local_slot) c.selected = 1;
    c.shared_selection = int16_t(player);
    ++selection_count(player);
    tribe_table.add_chimp_to_selection_tribe(player, chimp, tribe);
    selection_tribe_changed(player, tribe, chimp);
    interface_requests.full_redraw = 1;
}

void ChimpTable::share_tribe_selection(int32_t player, int32_t tribe) {
    if (!valid_player(player) || !tribe_table.in_use(tribe)) return;
    for (int32_t n = 0;; ++n) {
        const int32_t m = tribe_table.tribe_member_at(tribe, n);
        if (m == 0) break;
        rows[size_t(m)].shared_selection = int16_t(player);
        ++selection_count(player);
    }
}

void apply_tribe_move_order(int32_t tribe, int32_t x, int32_t y, int32_t chain, int32_t mode) {
    tribe_table.set_run_flag(tribe, (mode & 0x80) != 0);
    tribe_table.move_tribe_to(tribe, x, y, chain, 1, mode & ~0x80);
}

void ChimpTable::clear_all_shared_selections() {
    for (Chimp& c : rows)
        c.shared_selection = 0;
    shared_selection_counts.fill(0);
}
