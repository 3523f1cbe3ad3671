#include "chimps/chimp_table.h"

#include "chimps/chimp_saved_state.h"

ChimpTable chimp_table;
TribeTable tribe_table;
int32_t tile_list_repair_countdown;

namespace {
constexpr int32_t kChimpBytes = 1168;
constexpr int32_t kTribeBytes = 1672;
}  // namespace

uint8_t* ChimpTable::stored_row(int32_t row) {
    if (row < 0 || row >= kChimpRows) return nullptr;
    return chimp_saved_state.chimp_rows.data() + size_t(row) * kChimpBytes;
}

uint8_t* TribeTable::stored_row(int32_t row) {
    if (row < 0 || row >= kTribeRows) return nullptr;
    return chimp_saved_state.tribe_rows.data() + size_t(row) * kTribeBytes;
}
