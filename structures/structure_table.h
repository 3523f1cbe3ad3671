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
    // Gates and their links: the regions are labelled with every gate shut (mode 1) and the
    // gates' own state put back afterwards (mode 0).
    void set_all_gates(int32_t) {}
    int32_t serial(int32_t) const { return 0; }
    int32_t tile_x(int32_t) const { return 0; }
    int32_t tile_y(int32_t) const { return 0; }
    bool gate_shut(int32_t) const { return false; }
    int32_t gate_open_for(int32_t) const { return 0; }
    void set_region_link(int32_t, int32_t) {}
    // Footprint side, gate orientation (80: the passage runs west to east), keep facing and the
    // gate-state byte (2 = shut) of a row.
    int32_t footprint_side(int32_t) const { return 0; }
    int32_t gate_orientation(int32_t) const { return 0; }
    int32_t facing(int32_t) const { return 0; }
    int32_t gate_state(int32_t) const { return 0; }
    int32_t hit_points(int32_t) const { return 0; }
    // Walls and moats: the stone or wood a wall line costs (asked, or paid), the upkeep check of
    // a new moat site in the editor's test play, and the redraw of one structure's tiles.
    int32_t pay_wall_stone(int32_t, int32_t, int32_t, int32_t) { return 1; }
    bool can_afford_upkeep() const { return true; }
    void refresh_structure_tiles(int32_t) {}
    int32_t reorientation_countdown;
    int32_t passability_dirty;  // the gate and doorway passages are punched in again
};

struct TimedMarkers {
    void draw_markers() {}
};

extern StructureTable structure_table;
extern TimedMarkers timed_markers;
