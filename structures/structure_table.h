#pragma once
// The structure table, the timed map markers and the placement undo. Not built yet: start-up, the
// frame loop, the world map and the game tick call these, which answer as for an empty table (no
// structure on any row); the chores read the rows' stored bytes, and the costs, removal and undo
// services they call do nothing.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t kStructureRows = 2000;
constexpr int32_t kStructureTypeCount = 110;

struct StructureTable {
    // Set from the placement chore before a placement; some structure types read it.
    int32_t placement_value;
    int32_t row_limit;

    void refresh_all_structure_tiles() {}
    void load_cost_table() {}
    // The stored bytes of a row, laid out as the Structure record; null outside the table.
    uint8_t* stored_row(int32_t row);

    int32_t find_adjacent_structure(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
        return 0;
    }
    void refund_structure_cost(int32_t, int32_t, int32_t) {}
    void mark_structure_removed(int32_t) {}
    void pay_structure_cost(int32_t, int32_t) {}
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

    // Steps of the game tick.
    void register_signposts() {}
    void reapply_gate_pathing() {}
    void charge_dig_costs() {}
    void tick() {}
    int32_t passability_dirty;  // the gate and doorway passages are punched in again
};

struct TimedMarkers {
    void draw_markers() {}
    void expire() {}
};

struct PlacementUndo {
    void record_fly(int32_t) {}
    void record_chimp(int32_t) {}
    void undo_wall_cells(int32_t, int32_t, int32_t, int32_t) {}
    void undo_pitch_ditch(int32_t, int32_t, int32_t) {}
    void tick() {}
    // The saved cells of the last wall or ditch placement, and where an arriving undo puts them.
    std::array<uint8_t, 1200> cells;
    std::array<uint8_t, 1200> apply_cells;
};

extern StructureTable structure_table;
extern TimedMarkers timed_markers;
extern PlacementUndo placement_undo;
// Set before each removal by a demolish chore: the next removal leaves no wreck.
extern int32_t structure_no_wreck;
