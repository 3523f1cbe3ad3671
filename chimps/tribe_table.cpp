/*
 * Hands out, fills and frees the rows of the tribe table, and keeps each tribe's member bits,
 * count and leader in step with the words its chimps hold about it. A row starts in use, turns
 * empty when its last member leaves, and is free for allocation again once prune_tribes or
 * free_tribe wipes it. Removal runs detach, then an election if the leader left, then a refresh of
 * the scan start from which member walks begin. Row numbers are reused, so a new tribe takes a
 * fresh serial and holders of a row can check the pair.
 */
#include "chimps/tribe_table.h"

#include <algorithm>
#include <cstring>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "platform/os.h"
#include "rules/rules_saved_state.h"
#include "world/map_rows.h"

TribeTable tribe_table;
// Called without a null test, so a replacement must be a real function.
void (*tribe_stance_changed)() = [] {};

namespace {
constexpr int16_t kAttackCountdown = 100, kFireCountdown = 500;
constexpr int32_t kStripe = 8;  // one stripe of rows per player slot

// Stricter than still_present: a created or waiting chimp keeps its membership but cannot be
// elected leader.
bool live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && !c.dying;
}

// Created, alive or waiting: a chimp that still takes part in the game.
bool still_present(const Chimp& c) {
    return c.status == CHIMP_STATUS_CREATED || c.status == CHIMP_STATUS_ALIVE ||
           c.status == CHIMP_STATUS_WAITING;
}

void start_tribe(Tribe& t, int32_t player) {
    t = Tribe{};
    t.player = player;
    t.state = TRIBE_STATE_IN_USE;
    // Serial 0 stands for no tribe, so a counter at 0 is stepped first: that tribe gets 1 and the
    // counter is left at 2.
    if (players_saved_state.serial_counter == 0) ++players_saved_state.serial_counter;
    t.serial = players_saved_state.serial_counter++;
}
}  // namespace

void TribeTable::construct() {
    // In place: the rows are too large for a temporary.
    platform::zero_memory(this, sizeof *this);
}

void TribeTable::clear() {
    platform::zero_memory(&rows[1], sizeof(Tribe) * (kTribeRows - 1));
    pick_x = pick_y = pick_cursor = 0;
    tribes_in_use = 0;
    highest_row = 1;
    tribe_cursor = 1;
    // Nonzero means a TakenRowsMemo is active; with every row free again its search must restart
    // at row 1.
    if (taken_below != 0) taken_below = 1;
}

// Takes the lowest free row; an empty row not yet pruned is passed over. Under a TakenRowsMemo the
// search resumes after the last row given: after row 5, taken_below is 6 and rows 1 to 5 are not
// looked at again.
int32_t TribeTable::alloc_tribe(int32_t player, bool make_current) {
    for (int32_t row = std::max(taken_below, 1); row < kTribeRows; ++row) {
        Tribe& t = rows[size_t(row)];
        if (t.state != TRIBE_STATE_FREE) continue;
        start_tribe(t, player);
        if (make_current && player == net_session.local_slot) current_tribe = row;
        if (taken_below != 0) taken_below = row + 1;
        return row;
    }
    // Later calls under the memo then fail without a search, until free_tribe lowers the mark.
    if (taken_below != 0) taken_below = kTribeRows;
    return 0;
}

TribeTable::TakenRowsMemo::TakenRowsMemo() {
    tribe_table.taken_below = 1;
}

// Zero turns the memo off whatever it held before, so two memos must not overlap.
TribeTable::TakenRowsMemo::~TakenRowsMemo() {
    tribe_table.taken_below = 0;
}

int32_t TribeTable::alloc_tribe_from_top(int32_t player) {
    for (int32_t row = kTribeRows - player; row >= 1; row -= kStripe) {
        // Player 1 tries 1249, 1241, 1233 and so on. Player 0 starts at 1250, just past the table,
        // so the range test skips to 1242.
        if (row >= kTribeRows || rows[size_t(row)].state != TRIBE_STATE_FREE) continue;
        start_tribe(rows[size_t(row)], player);
        return row;
    }
    return 0;
}

int32_t TribeTable::init_tribe_row(int32_t player, int32_t row) {
    // Another tribe may have taken the row since the issuer reserved it; it is not wiped.
    if (row <= 0 || row >= kTribeRows || rows[size_t(row)].state != TRIBE_STATE_FREE)
        return alloc_tribe_from_top(player);
    start_tribe(rows[size_t(row)], player);
    return row;
}

// Wipes only the tribe's record. Chimps still naming the row are not touched, so members should be
// taken out first.
void TribeTable::free_tribe(int32_t row) {
    Tribe* t = row > 0 ? row_at(row) : nullptr;
    if (!t) return;
    *t = Tribe{};
    // Keeps every row below the mark taken: freeing row 3 with the mark at 6 lowers it to 3. With
    // the memo off the mark is 0 and stays so.
    if (taken_below > row) taken_below = row;
}

bool TribeTable::tribe_has_serial(int32_t row, int32_t serial) {
    const Tribe* t = row_at(row);
    return t && serial != 0 && t->serial == serial;
}

int32_t TribeTable::tribe_member_at(int32_t row, int32_t n) {
    const Tribe* t = row_at(row);
    if (!t || t->state != TRIBE_STATE_IN_USE || n < 0) return 0;
    int32_t found = 0;
    t->for_each_member([&](int32_t chimp) {
        // Counts down over the members, so n = 2 picks the third; a nonzero find ends the walk.
        if (n-- == 0) found = chimp;
        return found == 0;
    });
    return found;
}

// Does not take the chimp out of an earlier tribe, whose member bit would stay set until a prune.
// The chimp must not already be a member, since the count rises regardless.
void TribeTable::add_chimp_to_tribe(int32_t chimp, int32_t row) {
    Tribe* t = row_at(row);
    if (!t || row == 0 || !ChimpTable::valid_row(chimp) || t->state != TRIBE_STATE_IN_USE) return;
    t->set_member(chimp, true);
    ++t->member_count;
    // A leader word of -1, left by a detach, is not filled here; it waits for elect_tribe_leader.
    if (t->leader == 0) t->leader = int16_t(chimp);
    Chimp& c = chimp_table[chimp];
    c.tribe_leader = t->leader;
    c.tribe = int16_t(row);
    c.tribe_serial = t->serial;
    // The place at joining, starting from 1; later departures do not renumber the others.
    c.tribe_ordinal = t->member_count;
    refresh_tribe_scan_start(row);
}

void TribeTable::detach_chimp_from_tribe(int32_t chimp, int32_t row) {
    Tribe* t = row > 0 ? row_at(row) : nullptr;
    if (!t || !ChimpTable::valid_row(chimp)) return;
    Chimp& c = chimp_table[chimp];
    // A chimp that has since joined another tribe keeps its new words and only loses its bit here.
    const bool names_row = c.tribe == row;
    if (names_row) c.tribe_leader = c.tribe = c.tribe_ordinal = 0;
    // Only a member counts: a chimp that merely names the row leaves the count as it is.
    if (!t->has_member(chimp)) return;
    t->set_member(chimp, false);
    t->member_count = int16_t(std::max(0, t->member_count - 1));
    if (t->member_count == 0) t->state = TRIBE_STATE_EMPTY;
    if (t->leader == chimp) t->leader = -1;
}

void TribeTable::remove_chimp_from_tribe(int32_t chimp, int32_t row) {
    Tribe* t = row > 0 ? row_at(row) : nullptr;
    if (!t) return;
    // Read before the detach, which overwrites the leader word with -1.
    const bool led = t->leader == chimp && chimp != 0;
    detach_chimp_from_tribe(chimp, row);
    if (led) elect_tribe_leader(row);
    refresh_tribe_scan_start(row);
}

void TribeTable::remove_chimp_from_tribe(int32_t chimp) {
    if (ChimpTable::valid_row(chimp)) remove_chimp_from_tribe(chimp, chimp_table[chimp].tribe);
}

int32_t TribeTable::remove_first_tribe_member(int32_t row) {
    const int32_t first = tribe_member_at(row, 0);
    if (first != 0) remove_chimp_from_tribe(first, row);
    return first;
}

// Member walks start at this word, so it must never lie past the lowest member. With chimp 35
// lowest it is 2 (35 / 16); adding chimp 20 needs 1, or walks would miss it. With no members the
// stored value stays and kTribeMemberWords is returned.
int32_t TribeTable::refresh_tribe_scan_start(int32_t row) {
    Tribe* t = row_at(row);
    if (!t) return kTribeMemberWords;
    for (int32_t w = 0; w < kTribeMemberWords; ++w)
        if (t->members[size_t(w)] != 0) return t->scan_start = int16_t(w);
    return kTribeMemberWords;
}

// The first live member in the walk leads. With none the word becomes 0, which lets the next chimp
// added take the lead.
void TribeTable::elect_tribe_leader(int32_t row) {
    Tribe* t = row > 0 ? row_at(row) : nullptr;
    if (!t) return;
    int32_t leader = 0;
    t->for_each_member([&](int32_t m) {
        if (live(chimp_table[m])) leader = m;
        return leader == 0;
    });
    t->leader = int16_t(leader);
    t->for_each_member([&](int32_t m) {
        if (live(chimp_table[m])) chimp_table[m].tribe_leader = int16_t(leader);
        return true;
    });
}

void TribeTable::cull_tribe_members(int32_t row, int32_t n) {
    const Tribe* t = row > 0 ? row_at(row) : nullptr;
    if (!t || t->state == TRIBE_STATE_FREE || n < 1 || t->member_count < n) return;
    int32_t position = 0;
    t->for_each_member([&](int32_t m) {
        Chimp& c = chimp_table[m];
        // The position advances for dead members too: with n = 3 the first two are spared whatever
        // their status. Bits and count stay until prune_tribes drops the marked chimps.
        if (++position >= n && still_present(c)) c.status = CHIMP_STATUS_REMOVE;
        return true;
    });
}

void TribeTable::move_tribes_to_player(int32_t from, int32_t to) {
    for (int32_t row = 1; row < kTribeRows; ++row) {
        Tribe& t = rows[size_t(row)];
        if (t.state == TRIBE_STATE_IN_USE && t.player == from) t.player = to;
    }
}

void TribeTable::swap_tribe_players(int32_t a, int32_t b) {
    for (int32_t row = 1; row < kTribeRows; ++row) {
        Tribe& t = rows[size_t(row)];
        if (t.state != TRIBE_STATE_IN_USE) continue;
        // One pass with an else, so a row just given to b is not handed back to a.
        if (t.player == a)
            t.player = b;
        else if (t.player == b)
            t.player = a;
    }
}

void TribeTable::prune_tribes() {
    tribes_in_use = 0;
    highest_row = 1;
    // The records are far apart and most are free: the state of the one a few rows on is asked
    // for while this one is looked at.
    constexpr int32_t kAhead = 8;
    for (tribe_cursor = 1; tribe_cursor < kTribeRows; ++tribe_cursor) {
        const int32_t row = tribe_cursor;
        Tribe& t = rows[size_t(row)];
        if (row + kAhead < kTribeRows) __builtin_prefetch(&rows[size_t(row + kAhead)].state);
        if (t.state == TRIBE_STATE_FREE) continue;
        // A reservation is the issuing machine's alone, so an empty row is freed whatever it
        // holds there: every machine frees the same rows.
        if (t.state == TRIBE_STATE_EMPTY || t.member_count <= 0) {
            free_tribe(row);
            continue;
        }
        bool kept = false;
        TribeMemberWalk walk{row};
        // Removing the member just returned is harmless to the walk, which keeps its own word and
        // the bits still ahead.
        for (int32_t m = next_tribe_member(walk); m != 0; m = next_tribe_member(walk)) {
            const Chimp& c = chimp_table[m];
            // The last test drops a chimp that has joined another tribe while its bit remained
            // here.
            if (still_present(c) && !c.dying && c.tribe == row)
                kept = true;
            else
                remove_chimp_from_tribe(m, row);
        }
        // All members were removed in the walk, so the row is freed now instead of at the next
        // prune.
        if (!kept) {
            free_tribe(row);
            continue;
        }
        ++tribes_in_use;
        highest_row = row;
    }
    tribe_cursor = 1;
}

int32_t TribeTable::tribe_leader(int32_t row) {
    const Tribe* t = row_at(row);
    if (!t || t->state != TRIBE_STATE_IN_USE) return 0;
    // Hides the -1 of a departed leader, so callers see a chimp row or 0.
    return t->leader > 0 ? t->leader : 0;
}

void TribeTable::raise_alarm(int32_t row) {
    if (Tribe* t = in_use(row)) t->alarm = 1;
}

// The cursor rests on the newest entry: it steps first, wraps to 0 past the end, and the oldest
// attacker is overwritten. Each call restarts the countdown at 100.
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

void TribeTable::set_tribe_stance(int32_t row, int32_t stance) {
    Tribe* t = in_use(row);
    if (!t) return;
    t->stance = int16_t(stance);
    // Runs after the store, so the listener reads the new stance; it is told even when the value
    // is unchanged.
    tribe_stance_changed();
}

// The 0 given for a row not in use is also the stand stance, so it cannot show whether the tribe
// exists.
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

int32_t chase_destination_tile(const Chimp& target) {
    return map_rows.is_tile_in_play_area(target.destination_x, target.destination_y)
               ? map_rows.tile_index(target.destination_x, target.destination_y)
               : 0;
}
