// The circling seagulls: each bird is steered round a circle whose centre wobbles round a second
// circle and wanders slowly over the map; now and then a bird dives into the water.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kFlyHeight = 250;
constexpr int32_t FX_GULL = 201;
constexpr int32_t FX_GULL_RISES = 214;

// Hands out the current value and then advances the table, so calls in a row read successive
// entries.
int32_t draw_secondary() {
    const int32_t s = random_table.secondary_value;
    random_table.next_secondary();
    return s;
}

int32_t wrap360(int32_t a) {
    // The second step lifts negative remainders: -20 becomes 340, and 370 becomes 10.
    return ((a % 360) + 360) % 360;
}

// A point at `radius` round (x, y) at the angle, measured from the south as the birds fly.
void on_circle(int32_t x, int32_t y, int32_t angle, int32_t radius, int32_t& px, int32_t& py) {
    // Angle 0 gives (x, y - radius) and angle 90 gives (x - radius, y).
    px = x + truncate_or(sin_degrees(angle - 180) * double(radius), 0);
    py = y + truncate_or(cos_degrees(angle - 180) * double(radius), 0);
}

bool is_water_tile(int32_t x, int32_t y) {
    // A tile is 8 units wide. The play area is tested first, so the layer is read only for tiles
    // inside it.
    const int32_t tx = x >> 3, ty = y >> 3;
    return map_rows.is_tile_in_play_area(tx, ty) &&
           (world_map.logic_layer[size_t(map_rows.tile_index(tx, ty))] & LOGIC_SEA);
}

void turn_round(CirclingRecord& c) {
    // One leg of the circle is 20 degrees, so a lap takes 18 legs. What follows the range test
    // runs only when the angle passes 0 or 360, once a lap.
    c.angle = int16_t(c.angle + c.turn * 20);
    if (c.angle >= 0 && c.angle < 360) return;
    c.angle = int16_t(wrap360(c.angle));
    random_table.next_primary();
    if (random_table.primary_value % 5 == 1)
        fx_manager.play_fx_at(FX_GULL, c.centre_x >> 3, c.centre_y >> 3);
    // The phase runs from -20 to 19, one step a lap: the radius grows for 20 laps, holds for one
    // at phase 0 and shrinks for 19. The clamp stops the gain of one per cycle from adding up
    // beyond 80.
    if (c.radius_phase < 0) ++c.radius;
    if (c.radius_phase > 0) --c.radius;
    c.radius = int16_t(std::clamp<int32_t>(c.radius, 24, 80));
    if (++c.radius_phase >= 20) c.radius_phase = -20;
}

void set_wander_line(CirclingRecord& c) {
    // A temporary Fly lets the centre use the same line code as the birds; only the line's state
    // is copied back into the record.
    Fly line{};
    line.x = c.centre_x, line.y = c.centre_y;
    fly_table.set_line(line, c.wander_x, c.wander_y);
    c.wander_inc_straight = line.line_inc_straight;
    c.wander_inc_diagonal = line.line_inc_diagonal;
    c.wander_error = line.line_error;
    c.wander_mode = int16_t(line.line_mode);
    c.wander_step_x = line.step_x, c.wander_step_y = line.step_y;
    c.wander_steps = int16_t(std::max<int32_t>(line.line_dx, line.line_dy));
}

void wander(CirclingRecord& c) {
    const bool arrived =
        std::abs(c.centre_x - c.wander_x) <= 2 && std::abs(c.centre_y - c.wander_y) <= 2;
    if (arrived || c.wander_steps <= 0) {
        // The timer counts only while the centre is at rest, so each stop lasts the 400 to 799
        // updates drawn below.
        if (--c.wander_timer > 0) return;
        const uint32_t s = uint32_t(draw_secondary());
        c.wander_timer = int16_t(s % 400 + 400);
        // A new destination far out over the sea the centre is over; over land with no sea
        // beside it the bird keeps circling where it is.
        map_search.find_far_sea_tile(int32_t((s >> 4) % 200 + 400), c.centre_x >> 3,
                                     c.centre_y >> 3);
        if (map_search.result_c_tile != 0) {
            // Tile 10 gives 84, the middle of its 8 units. When no tile is found the old
            // destination stays, and the line is simply set to it again.
            c.wander_x = int16_t(map_search.result_c_x * 8 + 4);
            c.wander_y = int16_t(map_search.result_c_y * 8 + 4);
        }
        set_wander_line(c);
        c.move_timer = 10;
        return;
    }
    // The centre takes one step every ten updates, so it drifts far more slowly than the bird
    // flies.
    if (--c.move_timer > 0) return;
    c.move_timer = 10;
    Fly line{};
    line.x = c.centre_x, line.y = c.centre_y;
    line.line_mode = uint16_t(c.wander_mode);
    line.step_x = c.wander_step_x, line.step_y = c.wander_step_y;
    line.line_inc_straight = c.wander_inc_straight, line.line_inc_diagonal = c.wander_inc_diagonal;
    line.line_error = c.wander_error;
    fly_table.line_step(line);
    // The error term must be carried over with the position, or each step would start the line's
    // rounding afresh.
    c.centre_x = line.x, c.centre_y = line.y, c.wander_error = line.line_error;
    --c.wander_steps;
}

}  // namespace

int32_t FlyTable::add_circling_fly(int32_t x, int32_t y) {
    int32_t rec = 0;
    // Record 0 is never given out, because a return of 0 means that no bird was added.
    for (int32_t r = 1; r < kCirclingRecords - 1 && !rec; ++r) {
        CirclingRecord& c = circling[size_t(r)];
        // The row number alone is not enough: the row may have been taken by another fly since,
        // and then its serial differs.
        if (c.state != 0 &&
            (c.fly <= 0 || c.fly >= kFlyRows || rows[size_t(c.fly)].serial != c.fly_serial)) {
            std::memset(&c, 0, sizeof c);  // stale: its bird is gone; reused next time
            continue;
        }
        if (c.state == 0) rec = r;
    }
    if (!rec) return 0;
    CirclingRecord& c = circling[size_t(rec)];
    const uint32_t s1 = uint32_t(draw_secondary()), s2 = uint32_t(draw_secondary());
    const uint32_t s3 = uint32_t(draw_secondary());
    c.state = 2;
    c.centre_x = c.orbit_x = c.wander_x = int16_t(x);
    c.centre_y = c.orbit_y = c.wander_y = int16_t(y);
    // Each draw serves two values, one from the whole number and one from its bits above the
    // lowest eight. The radius starts at 24 to 39 and the wobble radius at 60 to 99.
    c.angle = int16_t(s1 % 360);
    c.wobble_angle = int16_t((s1 >> 8) % 360);
    c.radius = int16_t(s2 % 16 + 24);
    c.wobble_radius = int16_t((s2 >> 8) % 40 + 60);
    c.turn = (s3 & 1) ? 1 : -1;
    c.wobble_turn = (s3 & 2) ? 1 : -1;
    c.radius_phase = -20;
    // The centre already stands on its destination, so it counts as arrived and waits 400 updates
    // before the first search.
    c.wander_timer = 400;
    c.move_timer = 5;
    c.dive_timer = 0;
    int32_t px, py;
    on_circle(x, y, c.angle, c.radius, px, py);
    const int32_t row = spawn_fly(rec, 0, 0, x, y, kFlyHeight, px, py, kFlyHeight, FLY_CIRCLING, 0);
    // The first leg has used the old angle. From here on the record holds the angle of the leg
    // still to be set.
    c.angle = int16_t(wrap360(c.angle + c.turn * 20));
    c.fly = int16_t(row);
    c.fly_serial = row ? rows[size_t(row)].serial : 0;
    c.random = int16_t(random_table.secondary_value);
    // With no free fly row the record is wiped, which leaves it free for the next call.
    if (!row) std::memset(&c, 0, sizeof c);
    return row ? rec : 0;
}

void FlyTable::update_circling_fly(int32_t record) {
    CirclingRecord& c = circling[size_t(record)];
    if (c.state != 2 || c.fly <= 0 || c.fly >= kFlyRows) return;
    Fly& f = rows[size_t(c.fly)];
    if (f.serial != c.fly_serial) return;
    // While a dive runs, both the steering and the wandering of the centre stand still.
    if (c.dive_timer > 0) {
        if (--c.dive_timer == 0) {
            // A course to the bird's own position ends the dive, so the arrival test can give it a
            // new leg back at kFlyHeight.
            set_course(c.fly, f.x, f.y, f.z, f.x, f.y, f.z);
            fx_manager.play_fx_at(FX_GULL_RISES, f.tile_x, f.tile_y);
        }
        return;
    }
    // Height is left out of the test; being within 3 units on both axes is enough to start the
    // next leg.
    if (std::abs(f.x - f.target_x) <= 3 && std::abs(f.y - f.target_y) <= 3) {
        const int32_t chance = (c.random ^ f.random ^ random_table.secondary_value) % 500;
        const int32_t old_angle = c.angle;
        int32_t nx, ny;
        on_circle(c.orbit_x, c.orbit_y, old_angle, c.radius, nx, ny);
        // A dive needs this one remainder and sea under both the bird and its end point. The angle
        // is not advanced, so the leg after the dive still uses it.
        if (chance == 123 && is_water_tile(f.x, f.y) && is_water_tile(nx, ny)) {
            c.dive_timer = 160;
            set_course(c.fly, f.x, f.y, f.z, nx, ny, 0);
            fx_manager.play_fx_at(FX_GULL, f.tile_x, f.tile_y);
        } else {
            turn_round(c);
            // The wobble turns one degree a leg against the bird's 20, so it goes round once in
            // about 20 laps.
            c.wobble_angle = int16_t(wrap360(c.wobble_angle + c.wobble_turn));
            int32_t ox, oy;
            on_circle(c.centre_x, c.centre_y, c.wobble_angle, c.wobble_radius, ox, oy);
            c.orbit_x = int16_t(ox), c.orbit_y = int16_t(oy);
            // The leg aims at the angle from before turn_round, which has already moved the record
            // on to the following leg.
            on_circle(ox, oy, old_angle, c.radius, nx, ny);
            set_course(c.fly, f.x, f.y, f.z, nx, ny, kFlyHeight);
        }
    }
    // This moves only the centre; the orbit point picks up the change when the next leg is set.
    wander(c);
}
