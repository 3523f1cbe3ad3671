#include "chimps/tribe_table.h"

#include <algorithm>
#include <cstring>

#include "chimps/chimp_table.h"

TribeTable tribe_table;

namespace {
constexpr int16_t kAttackCountdown = 100, kFireCountdown = 500;
}  // namespace

void TribeTable::construct() {
    // In place: the rows are too large for a temporary.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

void TribeTable::clear() {
    std::memset(static_cast<void*>(&rows[1]), 0, sizeof(Tribe) * (kTribeRows - 1));
    pick_x = pick_y = pick_cursor = 0;
}

int32_t TribeTable::tribe_member_at(int32_t row, int32_t n) {
    const Tribe* t = row_at(row);
    if (!t || t->state != TRIBE_STATE_IN_USE || n < 0) return 0;
    for (int32_t chimp = 0; chimp < kChimpRows; ++chimp)
        if (t->has_member(chimp) && n-- == 0) return chimp;
    return 0;
}

bool TribeTable::tribe_all_assassins(int32_t row) {
    const Tribe* t = row_at(row);
    if (!t || t->state != TRIBE_STATE_IN_USE) return false;
    bool any = false;
    for (int32_t chimp = 0; chimp < kChimpRows; ++chimp) {
        if (!t->has_member(chimp) || chimp_table.status(chimp) != CHIMP_STATUS_ALIVE) continue;
        if (chimp_table.type(chimp) != CHIMP_ASSASSIN) return false;
        any = true;
    }
    return any;
}

void TribeTable::add_chimp_to_tribe(int32_t chimp, int32_t row) {
    Tribe* t = row_at(row);
    if (!t || row == 0 || !ChimpTable::valid_row(chimp) || t->state != TRIBE_STATE_IN_USE) return;
    t->set_member(chimp, true);
    ++t->member_count;
    if (t->leader == 0) t->leader = int16_t(chimp);
    Chimp& c = chimp_table[chimp];
    c.tribe_leader = t->leader;
    c.tribe = int16_t(row);
    c.tribe_serial = t->serial;
    c.tribe_ordinal = t->member_count;
}

int32_t TribeTable::tribe_leader(int32_t row) {
    const Tribe* t = row_at(row);
    if (!t || t->state != TRIBE_STATE_IN_USE) return 0;
    return t->leader > 0 ? t->leader : 0;
}

void TribeTable::raise_alarm(int32_t row) {
    if (Tribe* t = in_use(row)) t->alarm = 1;
}

void TribeTable::record_attacker(int32_t row, int32_t chimp, int32_t serial) {
    Tribe* t = in_use(row);
    if (!t) return;
    t->countdown = kAttackCountdown;
    // A damaged cursor starts the ring again rather than writing outside it.
    int32_t cursor = t->attacker_cursor + 1;
    if (cursor < 0 || cursor >= kTribeAttackerRing) cursor = 0;
    t->attacker_cursor = int16_t(cursor);
    t->attackers[size_t(cursor)] = int16_t(chimp);
    t->attacker_serials[size_t(cursor)] = serial;
}

void TribeTable::start_fire_countdown(int32_t row) {
    if (Tribe* t = in_use(row)) t->fire_countdown = kFireCountdown;
}

int32_t TribeTable::serial(int32_t row) {
    const Tribe* t = in_use(row);
    return t ? t->serial : 0;
}

int32_t TribeTable::stance(int32_t row) {
    const Tribe* t = in_use(row);
    return t ? t->stance : 0;
}

int32_t TribeTable::member_count(int32_t row) {
    const Tribe* t = in_use(row);
    return t ? t->member_count : 0;
}

int32_t TribeTable::route_mode(int32_t row) {
    const Tribe* t = in_use(row);
    return t ? t->route_mode : 0;
}

int32_t TribeTable::target_chimp(int32_t row) {
    const Tribe* t = in_use(row);
    return t ? t->target_chimp : 0;
}

int32_t TribeTable::target_serial(int32_t row) {
    const Tribe* t = in_use(row);
    return t ? t->target_serial : 0;
}
