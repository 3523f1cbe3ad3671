#include "chimps/tribe_table.h"

#include <algorithm>
#include <cstring>

#include "chimps/chimp_saved_state.h"
#include "chimps/chimp_table.h"

TribeTable tribe_table;
void (*tribe_stance_changed)() = [] {};

namespace {
constexpr int32_t kTribeBytes = 1672;
constexpr int32_t kChimpRowCount = 10000;

// Offsets within the stored record.
constexpr size_t kTribeSerial = 12, kTribeState = 24, kTribeLeader = 50, kTribeMemberCount = 52,
                 kTribeMembers = 56;
constexpr size_t kTribeAttackers = 1318, kTribeFireCountdown = 1338, kTribeAlarm = 1484,
                 kTribeCountdown = 1506, kTribeAttackerCursor = 1508, kTribeAttackerSerials = 1580;
constexpr size_t kTribeRouteMode = 1370, kTribeStance = 1548, kTribeTargetChimp = 1556,
                 kTribeTargetSerial = 1560;
constexpr int32_t kAttackerRing = 10;
constexpr int16_t kAttackCountdown = 100, kFireCountdown = 500;
constexpr int16_t kTribeInUse = 2;
}  // namespace

uint8_t* TribeTable::stored_row(int32_t row) {
    if (row < 0 || row >= kTribeRows) return nullptr;
    return chimp_saved_state.tribe_rows.data() + size_t(row) * kTribeBytes;
}

void TribeTable::clear() {
    std::fill(chimp_saved_state.tribe_rows.begin() + kTribeBytes,
              chimp_saved_state.tribe_rows.end(), uint8_t{0});
    pick_x = pick_y = pick_cursor = 0;
}

int32_t TribeTable::tribe_member_at(int32_t row, int32_t n) {
    const uint8_t* tribe = stored_row(row);
    if (!tribe || stored_word<int16_t>(tribe, kTribeState) != kTribeInUse || n < 0) return 0;
    // Member bit k of word j is chimp row 16j + k.
    for (int32_t chimp = 0; chimp < kChimpRowCount; ++chimp) {
        const auto word = stored_word<uint16_t>(tribe, kTribeMembers + size_t(chimp / 16) * 2);
        if ((word >> (chimp % 16) & 1) && n-- == 0) return chimp;
    }
    return 0;
}

bool TribeTable::tribe_all_assassins(int32_t row) {
    const uint8_t* tribe = stored_row(row);
    if (!tribe || stored_word<int16_t>(tribe, kTribeState) != kTribeInUse) return false;
    bool any = false;
    for (int32_t word = 0; word < kChimpRowCount / 16; ++word) {
        const auto bits = stored_word<uint16_t>(tribe, kTribeMembers + size_t(word) * 2);
        for (int32_t k = 0; bits >> k; ++k) {
            const int32_t chimp = word * 16 + k;
            if (!(bits >> k & 1) || chimp_table.status(chimp) != CHIMP_STATUS_ALIVE) continue;
            if (chimp_table.type(chimp) != CHIMP_ASSASSIN) return false;
            any = true;
        }
    }
    return any;
}

void TribeTable::add_chimp_to_tribe(int32_t chimp, int32_t row) {
    uint8_t* tribe = stored_row(row);
    if (!tribe || row == 0 || !ChimpTable::valid_row(chimp) ||
        stored_word<int16_t>(tribe, kTribeState) != kTribeInUse) {
        return;
    }
    const size_t word = kTribeMembers + size_t(chimp / 16) * 2;
    const auto bits = stored_word<uint16_t>(tribe, word);
    const int16_t count = int16_t(stored_word<int16_t>(tribe, kTribeMemberCount) + 1);
    set_stored_word<uint16_t>(tribe, word, uint16_t(bits | 1u << (chimp % 16)));
    set_stored_word<int16_t>(tribe, kTribeMemberCount, count);
    if (stored_word<int16_t>(tribe, kTribeLeader) == 0)
        set_stored_word<int16_t>(tribe, kTribeLeader, int16_t(chimp));
    Chimp& c = chimp_table[chimp];
    c.tribe_leader = stored_word<int16_t>(tribe, kTribeLeader);
    c.tribe = int16_t(row);
    c.tribe_serial = stored_word<int32_t>(tribe, kTribeSerial);
    c.tribe_ordinal = count;
}

int32_t TribeTable::tribe_leader(int32_t row) {
    const uint8_t* tribe = stored_row(row);
    if (!tribe || stored_word<int16_t>(tribe, kTribeState) != kTribeInUse) return 0;
    const int32_t leader = stored_word<int16_t>(tribe, kTribeLeader);
    return leader > 0 ? leader : 0;
}

namespace {
uint8_t* tribe_in_use(int32_t row) {
    uint8_t* tribe = tribe_table.stored_row(row);
    return row > 0 && tribe && stored_word<int16_t>(tribe, kTribeState) == kTribeInUse ? tribe
                                                                                       : nullptr;
}
}  // namespace

void TribeTable::raise_alarm(int32_t row) {
    set_stored_word<int16_t>(tribe_in_use(row), kTribeAlarm, 1);
}

void TribeTable::record_attacker(int32_t row, int32_t chimp, int32_t serial) {
    uint8_t* tribe = tribe_in_use(row);
    if (!tribe) return;
    set_stored_word<int16_t>(tribe, kTribeCountdown, kAttackCountdown);
    // A damaged cursor starts the ring again rather than writing outside it.
    int32_t cursor = stored_word<int16_t>(tribe, kTribeAttackerCursor) + 1;
    if (cursor < 0 || cursor >= kAttackerRing) cursor = 0;
    set_stored_word<int16_t>(tribe, kTribeAttackerCursor, int16_t(cursor));
    set_stored_word<int16_t>(tribe, kTribeAttackers + size_t(cursor) * 2, int16_t(chimp));
    set_stored_word<int32_t>(tribe, kTribeAttackerSerials + size_t(cursor) * 4, serial);
}

void TribeTable::start_fire_countdown(int32_t row) {
    set_stored_word<int16_t>(tribe_in_use(row), kTribeFireCountdown, kFireCountdown);
}

int32_t TribeTable::serial(int32_t row) {
    return stored_word<int32_t>(tribe_in_use(row), kTribeSerial);
}

void TribeTable::set_tribe_stance(int32_t row, int32_t stance) {
    uint8_t* tribe = tribe_in_use(row);
    if (!tribe) return;
    set_stored_word<int16_t>(tribe, kTribeStance, int16_t(stance));
    tribe_stance_changed();
}

int32_t TribeTable::stance(int32_t row) {
    return stored_word<int16_t>(tribe_in_use(row), kTribeStance);
}

int32_t TribeTable::member_count(int32_t row) {
    return stored_word<int16_t>(tribe_in_use(row), kTribeMemberCount);
}

int32_t TribeTable::route_mode(int32_t row) {
    return stored_word<int16_t>(tribe_in_use(row), kTribeRouteMode);
}

int32_t TribeTable::target_chimp(int32_t row) {
    return stored_word<int16_t>(tribe_in_use(row), kTribeTargetChimp);
}

int32_t TribeTable::target_serial(int32_t row) {
    return stored_word<int32_t>(tribe_in_use(row), kTribeTargetSerial);
}
