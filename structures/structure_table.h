#pragma once
// The structure table and the timed map markers. Not built yet: start-up, the frame loop and the
// world map call these, which answer as for an empty table (no structure on any row).
#include <cstdint>

struct StructureTable {
    void refresh_all_structure_tiles() {}
    void load_cost_table() {}
    void clear_rows() {}
    void refresh_all_footprint_marks() {}
    void upgrade_after_load(int32_t, int32_t) {}
    // Queries the world map makes of a row: its StructureType (0 none), whether it is live,
    // its top height, its height word, and its drawing marks.
    int32_t structure_type(int32_t) const { return 0; }
    bool is_live(int32_t) const { return false; }
    int32_t get_structure_top_height(int32_t) const { return 0; }
    int32_t height_word(int32_t) const { return 0; }
    int32_t owner(int32_t) const { return 0; }
    bool hides_tiles_behind(int32_t) const { return false; }
    bool casts_no_shadow(int32_t) const { return false; }
    int32_t reorientation_countdown;
};

struct TimedMarkers {
    void draw_markers() {}
};

extern StructureTable structure_table;
extern TimedMarkers timed_markers;
