#pragma once
// The flying-object table: projectiles, fires, smoke, clouds, birds, flags and markers, each a
// `Fly` row chained into the tile it is over. Storage, rows and chains (fly_table.cpp), launches,
// flight and impacts (flight.cpp), fire (fire.cpp), per-type animation (fly_animation.cpp) and
// the circling seagulls (circling.cpp).
//
// The simulation decides damage by flights, so every machine must compute the same numbers: the
// float fields are IEEE singles, every intermediate is a double, trigonometry comes from
// engine/core/math_helper and every float is tested for NaN and range before it becomes an int.
#include <array>
#include <cstdint>

#include "world/fly_record.h"

// The distance of flies and vegetation: the larger of |dx| and |dy|.
inline int32_t tile_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y2 - y1 : y1 - y2;
    return dx > dy ? dx : dy;
}

// The row whose animation handler runs; kFlyRows outside the tick.
extern int32_t current_fly_row;

struct FlyTable {
    int32_t active_count;
    int32_t high_water;
    int32_t free_hint;
    int16_t clearance_result;
    int32_t fire_count;
    std::array<Fly, kFlyRows> rows;
    std::array<CirclingRecord, kCirclingRecords> circling;
    uint32_t created_time;

    bool is_fire(int32_t row) const { return type(row) == FLY_FIRE; }
    // The type of a row; 0 for none or a row outside the table.
    int32_t type(int32_t row) const {
        return row > 0 && row < kFlyRows ? rows[size_t(row)].type : 0;
    }

    // ---- Storage (fly_table.cpp) ----
    void construct(uint32_t now_ms);
    void clear_flies();
    void apply_type(int32_t row, int32_t type);
    void apply_puff_variant(int32_t row, int32_t type, int32_t variant);
    void apply_ghost_picture(int32_t row, int32_t type, int32_t gm1, int32_t frame);
    // A free row for a new fly of `type` (Part's row rules), or 0 when refused; for the trial
    // oil flight row 0.
    int32_t take_row(int32_t type);
    int32_t take_effect_row();
    void free_fly(int32_t row);
    void end_fly(int32_t row);
    void fade_fly(int32_t row);
    void restart_fly(int32_t row);
    void link_fly_to_tile(int32_t row);
    void unlink_fly_from_tile(int32_t row);
    int32_t find_fire_on_tile(int32_t tile) const;
    int32_t quench_fires_on_tile(int32_t tile);
    void burn_chimps_on_tile(int32_t tile, int32_t owner, int32_t attacker);
    void mark_fire_tiles();
    void mark_targeted_chimps();
    int32_t find_disease_for_healer(int32_t chimp);
    void cure_disease_near(int32_t chimp);
    void claim_disease_near_fly(int32_t row);
    void end_tile_bound_fly(int32_t tile);
    bool is_type14_fly_near(int32_t tile_x, int32_t tile_y, int32_t z) const;
    bool player_has_fly_of_type(int32_t player, int32_t type) const;
    void transfer_fly_owner(int32_t a, int32_t b);
    void swap_fly_owners(int32_t a, int32_t b);
    void remove_player_flies(int32_t a);
    void reset_current_row();
    void convert_after_load(int32_t file_version, int32_t current_version);

    // ---- Flight and impact (flight.cpp) ----
    int32_t spawn_fly(int32_t source, int32_t owner, int32_t tag, int32_t x, int32_t y, int32_t z,
                      int32_t target_x, int32_t target_y, int32_t target_z, int32_t type,
                      int32_t target);
    int32_t spawn_puff(int32_t x, int32_t y, int32_t z, int32_t type, int32_t variant);
    int32_t spawn_ghost(int32_t x, int32_t y, int32_t z, int32_t type, int32_t gm1, int32_t frame);
    void set_course(int32_t row, int32_t x, int32_t y, int32_t z, int32_t target_x,
                    int32_t target_y, int32_t target_z);
    static int32_t launch_angle_for_speed(int32_t type, int32_t speed, int32_t steps, int32_t rise);
    static int32_t launch_speed_for_angle(int32_t type, int32_t angle, int32_t steps, int32_t rise);
    static int32_t pitch_class(int32_t angle);
    int32_t trace_flight_path(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                              int32_t z1, int32_t count_only);
    int32_t check_line_of_flight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                                 int32_t z1);
    void launch(int32_t row);
    void update_flies();
    void step_flight(int32_t row);
    void set_height(int32_t row, int32_t height, int32_t angle, int32_t no_check);
    int32_t update_fly_tile(int32_t row);
    void set_fly_picture_direction(int32_t row);
    void bounce_fly(int32_t row);
    void shatter_stone(int32_t row);
    void set_line(Fly& f, int32_t target_x, int32_t target_y);
    void line_step(Fly& f);

    // ---- Circling seagulls (circling.cpp) ----
    int32_t add_circling_fly(int32_t x, int32_t y);
    void update_circling_fly(int32_t record);

    // ---- Fire (fire.cpp) ----
    int32_t start_fire(int32_t owner, int32_t x, int32_t y, int32_t z, int32_t strength);
    int32_t start_fire_by_player(int32_t owner, int32_t x, int32_t y, int32_t z, int32_t strength,
                                 int32_t pot_fire);
    int32_t start_fire_by_player_default(int32_t owner, int32_t x, int32_t y, int32_t z,
                                         int32_t strength) {
        return start_fire_by_player(owner, x, y, z, strength, 0);
    }
    void spread_fire(int32_t owner, int32_t x, int32_t y, int32_t z, int32_t strength,
                     int32_t pot_fire);
    void spread_fire_default(int32_t owner, int32_t x, int32_t y, int32_t z, int32_t strength) {
        spread_fire(owner, x, y, z, strength, 0);
    }
};

extern FlyTable fly_table;

// The animation handlers, indexed by `Fly::type` (fly_animation.cpp); they take their row from
// `current_fly_row`.
using FlyHandler = void (*)();
extern const std::array<FlyHandler, FLY_TYPE_COUNT> fly_type_handlers;
void run_fly_handler(int32_t row);

// The per-type values of a fly (fly_types.cpp).
struct FlyTypeRow {
    int16_t gm1;
    int16_t first_frame;
    int16_t delay;
    int16_t kind;
    int16_t speed_or_angle;
    float time_step;
    int16_t power;
    int16_t trail;
};
extern const std::array<FlyTypeRow, FLY_TYPE_COUNT> fly_type_table;
