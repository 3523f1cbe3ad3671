#pragma once
// The structure table, the placement undo and the timed map markers. Not built yet: start-up,
// the frame loop and the game tick call these, which do nothing on the empty table.
#include <cstdint>

constexpr int32_t kStructureRows = 2000;

struct StructureTable {
    int32_t row_limit;

    void refresh_all_structure_tiles() {}
    void load_cost_table() {}
    void register_signposts() {}
    void reapply_gate_pathing() {}
    void charge_dig_costs() {}
    void tick() {}
};

struct PlacementUndo {
    void tick() {}
};

struct TimedMarkers {
    void draw_markers() {}
    void expire() {}
};

extern StructureTable structure_table;
extern PlacementUndo placement_undo;
extern TimedMarkers timed_markers;
