#include "chimps/chimp_table.h"

#include <cstring>

#include "chimps/chimp_saved_state.h"

ChimpTable chimp_table;

namespace {
constexpr int32_t kChimpBytes = 1168;
constexpr int32_t kTribeBytes = 1672;

template <typename T>
T stored_word(const uint8_t* row, size_t offset) {
    T value = 0;
    if (row) std::memcpy(&value, row + offset, sizeof value);
    return value;
}

// Offsets within the stored records.
constexpr size_t kTribeState = 24, kTribeMembers = 56;
constexpr int16_t kTribeInUse = 2;
}  // namespace

uint8_t* ChimpTable::stored_row(int32_t row) {
    if (row < 0 || row >= kChimpRows) return nullptr;
    return chimp_saved_state.chimp_rows.data() + size_t(row) * kChimpBytes;
}

uint8_t* TribeTable::stored_row(int32_t row) {
    if (row < 0 || row >= kTribeRows) return nullptr;
    return chimp_saved_state.tribe_rows.data() + size_t(row) * kTribeBytes;
}

uint8_t* ChimpTable::stored_bytes(int32_t row) {
    return chimp_saved_state.chimp_rows.data() + size_t(row) * kChimpBytes;
}

int16_t ChimpTable::status(int32_t row) {
    return stored_word<int16_t>(stored_row(row), chimp_word::status);
}
int16_t ChimpTable::type(int32_t row) {
    return stored_word<int16_t>(stored_row(row), chimp_word::type);
}
int16_t ChimpTable::dying(int32_t row) {
    return stored_word<int16_t>(stored_row(row), chimp_word::dying);
}
int32_t ChimpTable::serial(int32_t row) {
    return stored_word<int32_t>(stored_row(row), chimp_word::serial);
}
void ChimpTable::set_status(int32_t row, int16_t status) {
    if (uint8_t* r = stored_row(row)) std::memcpy(r + chimp_word::status, &status, sizeof status);
}

int32_t TribeTable::tribe_member_at(int32_t row, int32_t n) {
    const uint8_t* tribe = stored_row(row);
    if (!tribe || stored_word<int16_t>(tribe, kTribeState) != kTribeInUse || n < 0) return 0;
    // Member bit k of word j is chimp row 16j + k.
    for (int32_t chimp = 0; chimp < kChimpRows; ++chimp) {
        const auto word = stored_word<uint16_t>(tribe, kTribeMembers + size_t(chimp / 16) * 2);
        if ((word >> (chimp % 16) & 1) && n-- == 0) return chimp;
    }
    return 0;
}

bool TribeTable::tribe_all_assassins(int32_t row) {
    const uint8_t* tribe = stored_row(row);
    if (!tribe || stored_word<int16_t>(tribe, kTribeState) != kTribeInUse) return false;
    bool any = false;
    for (int32_t word = 0; word < kChimpRows / 16; ++word) {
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
