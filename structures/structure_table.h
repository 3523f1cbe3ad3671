#pragma once
// The structure table and the timed map markers. Not built yet: start-up and the frame loop call
// these, which do nothing on the empty table.
struct StructureTable {
    void refresh_all_structure_tiles() {}
    void load_cost_table() {}
};

struct TimedMarkers {
    void draw_markers() {}
};

extern StructureTable structure_table;
extern TimedMarkers timed_markers;
