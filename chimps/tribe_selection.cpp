// The selection tribes: a player's shared selection forms one tribe, which his move orders walk
// (tribe_moves.cpp). Formations, stances and waypoints are not built yet; these words are the
// record's own, so a later tribe tick reads what they left.
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"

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
