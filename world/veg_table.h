#pragma once
// The vegetation table. Not built yet: nothing grows and the pulse pattern stands still.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "world/world_saved_state.h"

constexpr int32_t kVegRows = 2000;

struct VegTable {
    // The type (1..19) of a stored big veg row, read at the record's offset until the table is
    // built; 0 for rows outside the table.
    int32_t veg_type(int32_t row) const {
        constexpr size_t kRowBytes = 156, kType = 70;
        int16_t type = 0;
        if (row > 0 && row < kVegRows) {
            std::memcpy(&type, world_saved_state.veg_rows.data() + size_t(row) * kRowBytes + kType,
                        sizeof type);
        }
        return type;
    }
    void step_pulse_pattern() {}
    void update_veg() {}
};

extern VegTable veg_table;
