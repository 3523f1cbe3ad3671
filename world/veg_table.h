#pragma once
// Vegetation: trees, shrubs and cacti (big veg) and the rocks on the ground (small veg), with the
// wind pulse that sways trees and flags. Trees grow through stages, seed, give wood, burn, fall to
// blight and are removed; apple trees belong to apple farms.
//
// The sway animation runs on the local clock: `Veg::frame`, `anim_step`, `last_step_time`,
// `falling` and `anim_frame` are view state, never read by the simulation and outside the state
// checksums.
#include <array>
#include <cstdint>

#include "world/veg_record.h"

struct VegTable {
    int32_t simple_draw;  // 1 while the map is drawn without veg animation
    int32_t growth_on;
    int32_t live_count;
    int32_t high_water;
    int32_t trees_on_fire;  // trees caught or burning this tick; at most 20 catch per tick
    std::array<Veg, kVegRows> rows;
    VegWind wind;
    std::array<SmallVeg, kSmallVegRows> small_rows;
    uint32_t created_time;

    void init_veg(uint32_t now_ms);
    void clear_veg();
    void clear_pulse_state();
    int32_t create_veg(int32_t tile_x, int32_t tile_y, int32_t type, int32_t value, int32_t variant,
                       int32_t value2, int32_t stage);
    // create_veg, then the tile marks a planted veg carries; the row or 0.
    int32_t plant_veg(int32_t tile_x, int32_t tile_y, int32_t type, int32_t stage);
    void remove_veg(int32_t row);
    int32_t create_small_veg(int32_t tile_x, int32_t tile_y, int32_t type, int32_t value,
                             int32_t value2);
    int32_t place_small_veg(int32_t tile_x, int32_t tile_y, int32_t type);
    void remove_small_veg(int32_t row);
    void set_growth_stage_values(int32_t row, int32_t stage);
    void set_growth_rate_by_count(int32_t count);
    // The trees the vegetation tick counts as living (`live_count`): every used row but those
    // going and the animated ones.
    int32_t count_live_veg() const;
    int32_t set_veg_on_fire(int32_t tile, int32_t player);
    bool is_tree_standing(int32_t row, int32_t serial) const;
    bool tree_has_loads(int32_t row, int32_t serial) const;
    int32_t cut_tree(int32_t row, int32_t blow, int32_t serial);
    void take_tree_load(int32_t row, int32_t serial);
    int32_t find_tree_for_woodcutter(int32_t chimp, int32_t tile_x, int32_t tile_y);
    int32_t attach_apple_tree(int32_t farm_row, int32_t tile_x, int32_t tile_y);
    // The nearest apple tree ready for picking within 30 tiles, or 0; `work_x`, `work_y` get
    // the tile two beside it on `side` (0 west, 1 south, 2 east, 3 north).
    int32_t find_apple_tree_spot(int32_t tile_x, int32_t tile_y, int32_t side, int32_t& work_x,
                                 int32_t& work_y);
    void blight_veg();
    void flag_young_veg_near(int32_t tile_x, int32_t tile_y);
    void scare_crows(int32_t chimp);
    static int32_t veg_type_from_editor_item(int32_t item);
    // The first picture (in the small veg file) of small veg type 1..16; 0 for other types.
    static int32_t small_veg_gfx(int32_t type);
    // The type (1..19) of a big veg row; 0 for rows outside the table.
    int32_t veg_type(int32_t row) const {
        return row > 0 && row < kVegRows ? rows[size_t(row)].type : 0;
    }
    static int32_t planting_brush_size(int32_t type, int32_t size);
    int32_t veg_size_class(int32_t row) const;
    void update_veg();
    void step_pulse_pattern();
    void after_load_fixups(int32_t file_version, int32_t current_version);
    void restamp_after_load(uint32_t now_ms);

    // Steps of the tick (veg_table.cpp).
    void update_growing_veg(int32_t row);
    int32_t find_seed_spot(int32_t row);
};

extern VegTable veg_table;

// True while the interface holds the world still (outside network games the trees then stop
// growing); set at start-up by the interface, false until then.
extern bool (*interface_holds_world)();

// The tick handlers of big veg by type and the initialisers of small veg (20 + type).
using VegHandler = void (*)(int32_t row);
extern const std::array<VegHandler, 40> veg_type_handlers;
