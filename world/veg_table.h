#pragma once
// The vegetation table. Not built yet: nothing grows and the pulse pattern stands still.
struct VegTable {
    void step_pulse_pattern() {}
    void update_veg() {}
};

extern VegTable veg_table;
