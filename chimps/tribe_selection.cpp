// The selection tribes: a player's shared selection forms one tribe, which his move orders walk
// (tribe_moves.cpp). Formations, stances and waypoints are not built yet; these words are the
// record's own, so a later tribe tick reads what they left.
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "ui/screen_manager.h"

namespace {
constexpr int32_t kReserveStripe = 8;
constexpr int32_t kReserveTurns = 400;

// The reservation word is 16 bits, so a turn is compared as the difference in that width.
bool reservation_holds(const Tribe& t, bool network, int32_t turn) {
    if (t.reservation == 0) return false;
    return !network || int16_t(t.reservation - int16_t(turn)) >= 0;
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
    const int32_t turn = screen_manager.turn;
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
    // The shared chimps leave their old tribes first.
    for (int32_t c = 1; c < kChimpRows; ++c)
        if (chimp_table[c].shared_selection == player && chimp_table[c].tribe > 0 &&
            chimp_table[c].tribe != row)
            remove_chimp_from_tribe(c);
    row = init_tribe_row(player, row);
    Tribe* t = in_use(row);
    if (!t) return 0;
    for (int32_t c = 1; c < kChimpRows; ++c)
        if (chimp_table[c].shared_selection == player) add_chimp_to_tribe(c, row);
    t->formed_count = t->member_count;
    return row;
}

void TribeTable::set_run_flag(int32_t row, bool run) {
    if (Tribe* t = row > 0 ? row_at(row) : nullptr) t->run = run ? 1 : 0;
}
