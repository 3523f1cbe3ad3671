// The selection tribes: a player's shared selection forms one tribe, and his move orders walk
// its members. The rest of the tribe code (formations, stances, waypoints, the tribe tick) is
// not built yet; these words are the record's own, so a later tribe tick reads what they left.
#include <algorithm>
#include <cstring>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"

namespace {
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
    for (int32_t row = 1; row < kTribeRows; ++row) {
        Tribe& t = rows[size_t(row)];
        if (t.state != TRIBE_STATE_FREE || t.reservation != 0) continue;
        t.reservation = 1;
        t.player = player;
        return row;
    }
    return 0;
}

void TribeTable::release_reserved_row(int32_t row, int32_t player) {
    Tribe* t = row > 0 ? row_at(row) : nullptr;
    if (!t || t->state != TRIBE_STATE_FREE || t->reservation == 0 || t->player != player) return;
    t->reservation = 0;
    t->player = 0;
}

void TribeTable::form_selection_tribe(int32_t player, int32_t row) {
    Tribe* t = row > 0 ? row_at(row) : nullptr;
    // The shared chimps leave their old tribes first.
    for (int32_t c = 1; c < kChimpRows; ++c)
        if (chimp_table[c].shared_selection == player && chimp_table[c].tribe > 0 &&
            chimp_table[c].tribe != row)
            remove_chimp_from_tribe(c);
    if (!t) return;
    *t = Tribe{};
    t->player = player;
    t->state = TRIBE_STATE_IN_USE;
    int16_t count = 0;
    for (int32_t c = 1; c < kChimpRows; ++c) {
        if (chimp_table[c].shared_selection != player) continue;
        t->set_member(c, true);
        chimp_table[c].tribe = int16_t(row);
        if (count++ == 0) t->leader = int16_t(c);
    }
    t->member_count = count;
    t->formed_count = count;
}

void TribeTable::remove_chimp_from_tribe(int32_t chimp) {
    if (!ChimpTable::valid_row(chimp)) return;
    const int32_t row = chimp_table[chimp].tribe;
    chimp_table[chimp].tribe = 0;
    Tribe* t = row > 0 ? row_at(row) : nullptr;
    if (!t || !t->has_member(chimp)) return;
    t->set_member(chimp, false);
    --t->member_count;
    if (t->leader == chimp) t->leader = -1;
    if (t->member_count <= 0) t->state = TRIBE_STATE_EMPTY;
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
