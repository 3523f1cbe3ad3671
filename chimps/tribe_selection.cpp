// The selection tribes: a player's shared selection forms one tribe, and his move orders walk
// its members. The rest of the tribe code (formations, stances, waypoints, the tribe tick) is
// not built yet; these words are the record's own, so a later tribe tick reads what they left.
#include <algorithm>
#include <cstring>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"

namespace {
constexpr size_t kReservation = 2, kPlayer = 4, kState = 24, kLeader = 50, kMemberCount = 52,
                 kFormedCount = 54, kMembers = 56, kRun = 1346;
constexpr int16_t kInUse = 2, kEmpty = 3;

void set_member(uint8_t* r, int32_t chimp, bool on) {
    const size_t at = kMembers + size_t(chimp / 16) * 2;
    uint16_t w = stored_word<uint16_t>(r, at);
    const uint16_t bit = uint16_t(1u << (chimp % 16));
    w = on ? uint16_t(w | bit) : uint16_t(w & ~bit);
    set_stored_word(r, at, w);
}
bool is_member(const uint8_t* r, int32_t chimp) {
    return stored_word<uint16_t>(r, kMembers + size_t(chimp / 16) * 2) >> (chimp % 16) & 1;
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
    const uint8_t* r = row > 0 ? stored_row(row) : nullptr;
    return r ? stored_word<int32_t>(r, kPlayer) : 0;
}

int32_t TribeTable::reserve_tribe_row(int32_t player) {
    for (int32_t row = 1; row < kTribeRows; ++row) {
        uint8_t* r = stored_row(row);
        if (stored_word<int16_t>(r, kState) != 0 || stored_word<int16_t>(r, kReservation) != 0)
            continue;
        set_stored_word<int16_t>(r, kReservation, 1);
        set_stored_word<int32_t>(r, kPlayer, player);
        return row;
    }
    return 0;
}

void TribeTable::release_reserved_row(int32_t row, int32_t player) {
    uint8_t* r = row > 0 ? stored_row(row) : nullptr;
    if (!r || stored_word<int16_t>(r, kState) != 0 || stored_word<int16_t>(r, kReservation) == 0 ||
        stored_word<int32_t>(r, kPlayer) != player)
        return;
    set_stored_word<int16_t>(r, kReservation, 0);
    set_stored_word<int32_t>(r, kPlayer, 0);
}

void TribeTable::form_selection_tribe(int32_t player, int32_t row) {
    uint8_t* r = row > 0 ? stored_row(row) : nullptr;
    // The shared chimps leave their old tribes first.
    for (int32_t c = 1; c < kChimpRows; ++c)
        if (chimp_table[c].shared_selection == player && chimp_table[c].tribe > 0 &&
            chimp_table[c].tribe != row)
            remove_chimp_from_tribe(c);
    if (!r) return;
    std::memset(r, 0, 1672);
    set_stored_word<int32_t>(r, kPlayer, player);
    set_stored_word<int16_t>(r, kState, kInUse);
    int16_t count = 0;
    for (int32_t c = 1; c < kChimpRows; ++c) {
        if (chimp_table[c].shared_selection != player) continue;
        set_member(r, c, true);
        chimp_table[c].tribe = int16_t(row);
        if (count++ == 0) set_stored_word<int16_t>(r, kLeader, int16_t(c));
    }
    set_stored_word<int16_t>(r, kMemberCount, count);
    set_stored_word<int16_t>(r, kFormedCount, count);
}

void TribeTable::remove_chimp_from_tribe(int32_t chimp) {
    if (!ChimpTable::valid_row(chimp)) return;
    const int32_t row = chimp_table[chimp].tribe;
    chimp_table[chimp].tribe = 0;
    uint8_t* r = row > 0 ? stored_row(row) : nullptr;
    if (!r || !is_member(r, chimp)) return;
    set_member(r, chimp, false);
    const int16_t left = int16_t(stored_word<int16_t>(r, kMemberCount) - 1);
    set_stored_word<int16_t>(r, kMemberCount, left);
    if (stored_word<int16_t>(r, kLeader) == chimp)
        set_stored_word<int16_t>(r, kLeader, int16_t(-1));
    if (left <= 0) set_stored_word<int16_t>(r, kState, kEmpty);
}

void TribeTable::set_run_flag(int32_t row, bool run) {
    if (uint8_t* r = row > 0 ? stored_row(row) : nullptr)
        set_stored_word<int16_t>(r, kRun, run ? 1 : 0);
}

void TribeTable::move_tribe_to(int32_t row, int32_t x, int32_t y, int32_t, int32_t, int32_t) {
    const uint8_t* r = row > 0 ? stored_row(row) : nullptr;
    if (!r || stored_word<int16_t>(r, kState) != kInUse) return;
    // The members spread round the point in a square spiral, nearest places first, so that a
    // group does not queue for one tile.
    int32_t n = 0;
    for (int32_t c = 1; c < kChimpRows; ++c) {
        if (!is_member(r, c) || chimp_table[c].status != CHIMP_STATUS_ALIVE || chimp_table[c].dying)
            continue;
        int32_t dx = 0, dy = 0;
        spiral_place(n, dx, dy);
        ++n;
        chimp_table[c].ai_status = AI_STATUS_WALK;
        if (!chimp_table.chimp_move_to(c, x + dx, y + dy, 0)) chimp_table.chimp_move_to(c, x, y, 0);
    }
}
