#pragma once
// The structure table, the timed map markers and the placement undo. Not built yet: start-up,
// the frame loop and the game tick call these, which do nothing on the empty table; the rows are
// the stored bytes of the saved state, and the costs, removal and undo services the chores call
// do nothing.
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
    // The stored bytes of a row, laid out as the Structure record; null outside the table.
    uint8_t* stored_row(int32_t row);

    int32_t find_adjacent_structure(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
        return 0;
    }
    void refund_structure_cost(int32_t, int32_t, int32_t) {}
    void mark_structure_removed(int32_t) {}
    void pay_structure_cost(int32_t, int32_t) {}

    // Steps of the game tick.
    void register_signposts() {}
    void reapply_gate_pathing() {}
    void charge_dig_costs() {}
    void tick() {}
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
