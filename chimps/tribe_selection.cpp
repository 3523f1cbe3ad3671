// The selection tribes: a player's shared selection forms one tribe, and his move orders walk
// its members. The rest of the tribe code (formations, stances, waypoints, the tribe tick) is
// not built yet; these words are the record's own, so a later tribe tick reads what they left.
#include <algorithm>
#include <cstring>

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

// The n-th place of a square spiral round a point: the point, then ring after ring.
void spiral_place(int32_t n, int32_t& dx, int32_t& dy) {
    dx = dy = 0;
    for (int32_t ring = 1; n > 0; ++ring) {
        const int32_t side = 2 * ring;
        if (n > 4 * side) {
            n -= 4 * side;
            continue;
        }
        int32_t i = n - 1;
        dx = -ring, dy = -ring;
        if (i < side) return void(dx += i);
        i -= side, dx += side;
        if (i < side) return void(dy += i);
        i -= side, dy += side;
        if (i < side) return void(dx -= i);
        i -= side, dx -= side;
        dy -= i;
        return;
    }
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

void TribeTable::move_tribe_to(int32_t row, int32_t x, int32_t y, int32_t, int32_t, int32_t) {
    const Tribe* t = in_use(row);
    if (!t) return;
    // The members spread round the point in a square spiral, nearest places first, so that a
    // group does not queue for one tile.
    int32_t n = 0;
    for (int32_t c = 1; c < kChimpRows; ++c) {
        if (!t->has_member(c) || chimp_table[c].status != CHIMP_STATUS_ALIVE ||
            chimp_table[c].dying)
            continue;
        int32_t dx = 0, dy = 0;
        spiral_place(n, dx, dy);
        ++n;
        chimp_table[c].ai_status = AI_STATUS_WALK;
        if (!chimp_table.chimp_move_to(c, x + dx, y + dy, 0)) chimp_table.chimp_move_to(c, x, y, 0);
    }
}
