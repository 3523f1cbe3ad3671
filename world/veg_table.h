#pragma once
// The vegetation table. Not built yet: nothing grows, the pulse pattern stands still and removal
// leaves the rows to the table.
#include <cstdint>

struct VegTable {
    void step_pulse_pattern() {}
    void update_veg() {}
    void remove_veg(int32_t) {}
    void remove_small_veg(int32_t) {}
};

extern VegTable veg_table;
