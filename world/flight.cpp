// Launches, ballistic flight, the fly tick and what happens where a fly comes down.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/world_map.h"

namespace {

// These three belong together: the second is the square of the first (9.812 * 9.812) and the third
// is its half. The launch solvers use the first two and height_at() uses the third, so changing
// one alone makes shots come down away from the point they were solved for.
constexpr double kGravity = 9.812;
constexpr double kGravitySquared = 96.275344;
constexpr double kHalfGravity = 4.906;
constexpr int32_t kNoAngle = 1000;  // an angle that came out as no number
// Longest trace in steps, and also the result when the end was not reached within them.
constexpr int32_t kTraceLimit = 1000;
// Result of a trace whose start equals its end. It does not fit an int16_t, so launch() caps the
// length at 32767 before storing it.
constexpr int32_t kSameSpot = 100000;
constexpr int32_t kHighestFly = 10000;
constexpr uint32_t kOwnWallBits = LOGIC_WALL | LOGIC_CRENEL | LOGIC_MERLON;

constexpr int32_t FX_BIRD_SPLASH = 213;

int32_t kind_of(int32_t type) {
    return fly_type_table[size_t(type)].kind;
}

int32_t random_value() {
    return random_table.secondary_value;
}

int32_t floor8(int32_t v) {
    return v >> 3;  // arithmetic shift: a position left of the map stays off it
}

// Takes the raw spawn code, not the table type, because spawn_fly() asks before it has a row. A
// code listed here is refused when its start or target lies outside the play area; other codes may
// aim off the map.
bool is_projectile_code(int32_t code) {
    return (code >= 1 && code <= 4) || code == 7 || code == 20 || (code >= 23 && code <= 25) ||
           code == 27 || (code >= 32 && code <= 37) || (code >= 91 && code <= 94);
}

bool in_types(int32_t t, int32_t lo, int32_t hi) {
    return t >= lo && t <= hi;
}

void play_at(int32_t group, const Fly& f) {
    fx_manager.play_fx_at(group, f.tile_x, f.tile_y);
}

}  // namespace

// ---- Ballistics --------------------------------------------------------------------------------

int32_t FlyTable::pitch_class(int32_t a) {
    // The classes run from 0 (steep dive) through 4 (level) to 8 (steep climb), and the bounds are
    // not symmetric: -17 is class 2 while 17 is class 5. Above 90 the angle counts as level. The
    // arrow and bolt handlers multiply the class by 16 to find their block of pictures, so the
    // result must stay within 0..8.
    if (a <= -50) return 0;
    if (a <= -35) return 1;
    if (a <= -17) return 2;
    if (a <= -5) return 3;
    if (a <= 5) return 4;
    if (a <= 20) return 5;
    if (a <= 35) return 6;
    if (a <= 50) return 7;
    if (a <= 90) return 8;
    return 4;
}

// Solves the parabola through the target for the tangent of the angle, which has a flat and a
// steep root, and takes the flatter one. With speed 70, 100 steps and no rise, x is 400, k about
// 1.25 and root about 0.75, giving 27 and 63 degrees; 27 is returned.
int32_t FlyTable::launch_angle_for_speed(int32_t, int32_t speed, int32_t steps, int32_t rise) {
    // A step counts as 4 length units and two height units as one. step_flight() converts back
    // with the factors 0.25 and 2.0, so the scales must change in both places.
    const double x = 4.0 * double(steps), y = double(rise / 2), v = double(speed);
    if (x == 0.0) return 45;
    const double v2 = v * v, x2 = x * x;
    // The radicand is negative when the speed cannot reach the target. Both angles then become
    // kNoAngle, and the range test below turns them into 45 degrees.
    const double root =
        std::sqrt(v2 * v2 / (x2 * kGravitySquared) - 2.0 * v2 * y / (x2 * kGravity) - 1.0);
    const double k = v2 / (x * kGravity);
    const int32_t low = truncate_or(atan_degrees(k - root) + 0.4999, kNoAngle);
    const int32_t high = truncate_or(atan_degrees(k + root) + 0.4999, kNoAngle);
    int32_t answer = std::min(low, high);
    if (answer < -90) answer = std::max(low, high);
    if (answer < -90 || answer > 90) answer = 45;
    return answer;
}

// The inverse of launch_angle_for_speed: the angle is fixed and the speed is solved. Returns 0
// when no speed reaches the target at that angle, which launch() uses to try a steeper one.
int32_t FlyTable::launch_speed_for_angle(int32_t, int32_t angle, int32_t steps, int32_t rise) {
    // Both lengths are half of those in launch_angle_for_speed, which absorbs the 2 in v*v = g*x*x
    // / (2*c*c*(x*tan - y)). For 100 steps at 45 degrees with no rise, x is 200, below is 100 and
    // the speed comes out as 62.
    const double x = 2.0 * double(steps), y = double(rise / 4);
    const double c = cos_degrees(angle), s = sin_degrees(angle);
    if (c == 0.0) return 0;
    // Zero or negative when the aimed line does not pass above the target. Zero is caught before
    // the division; a negative value gives a NaN root, which truncate_or replaces with 0.
    const double below = c * c * (x * (s / c) - y);
    if (below == 0.0) return 0;
    return truncate_or(std::sqrt(kGravity * x * x / below), 0);
}

// ---- Flight-path trace -------------------------------------------------------------------------

namespace {

// Integer line walk that moves one unit along the longer axis per advance() and now and then one
// along the shorter. start() must come first. The end is reached after exactly max(dx, dy)
// advances: for dx 8 and dy 3 the error starts at -2 and y moves on steps 2, 4 and 7.
struct TraceWalk {
    int32_t x, y, major_len, dx, dy, sx, sy, error;
    bool x_major;
    void start(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        x = x0, y = y0;
        dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
        x_major = dx >= dy;
        major_len = std::max(dx, dy);
        const int32_t minor = std::min(dx, dy);
        error = 2 * minor - major_len;
    }
    void advance() {
        const int32_t minor = std::min(dx, dy);
        if (x_major)
            x += sx;
        else
            y += sy;
        if (error >= 0) {
            if (x_major)
                y += sy;
            else
                x += sx;
            error += 2 * minor - 2 * major_len;
        } else {
            error += 2 * minor;
        }
    }
};

}  // namespace

// Walks the ground line from start to end and returns the step count on arrival, 0 if something
// stands above the straight line between the two heights, kTraceLimit if the end is too far, or
// kSameSpot. With count_only set, the terrain along the way is not tested. The free distance at
// the start is left in clearance_result.
int32_t FlyTable::trace_flight_path(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                                    int32_t z1, int32_t count_only) {
    // Also keeps major_len from being zero in the division further down.
    if (x0 == x1 && y0 == y1) return kSameSpot;
    WorldMap& w = world_map;
    // A shot that drops by more than 54 may pass freely over its first 100 steps. Otherwise
    // testing begins at once.
    int32_t clearance = z1 + 54 < z0 ? 100 : 0;
    TraceWalk walk;
    walk.start(x0, y0, x1, y1);
    // Along a map axis the free distance is cut from 100 to 28; a value of 0 stays 0.
    if (walk.dx == 0 || walk.dy == 0) {
        clearance = std::min(clearance, 28);
    } else if (clearance == 100) {
        // Tiles just before the end that stand above the target shorten the free flight.
        const int32_t look = std::min(3, walk.major_len / 8);
        for (int32_t k = 1; k <= look; ++k) {
            const int32_t tx = floor8(walk.x_major ? x1 - walk.sx * 8 * k : x1);
            const int32_t ty = floor8(walk.x_major ? y1 : y1 - walk.sy * 8 * k);
            if (!map_rows.is_tile_in_play_area(tx, ty)) continue;
            if (w.tile_top_height(map_rows.tile_index(tx, ty)) > z1) clearance = 28;
        }
    }
    clearance_result = int16_t(clearance);
    const int32_t start_x = floor8(x0), start_y = floor8(y0);
    int32_t own_structure = 0;
    if (map_rows.is_tile_in_play_area(start_x, start_y)) {
        const int32_t t = map_rows.tile_index(start_x, start_y);
        // Raised after the clearance was chosen, so the extra 10 lifts the tested line but does
        // not affect the drop test above.
        if (w.logic_layer[size_t(t)] & LOGIC_STRUCTURE) z0 += 10;
        own_structure = w.structure_layer[size_t(t)];
    }
    // Holds until the first tested tile without a wall, crenel or merlon bit. Until then, crenels
    // and merlons of other structures do not block, so a shot along a wall top passes its
    // neighbours' battlements.
    bool on_own_wall = true;
    int32_t tests = 0, last_tile = -1, last_top = 0;
    for (int32_t step = 1; step <= kTraceLimit; ++step) {
        walk.advance();
        if (walk.x == x1 && walk.y == y1) return step;
        if (count_only || !(step & 1)) continue;
        // Tests happen on odd steps, so half the clearance in tests equals the clearance in steps:
        // 28 skips 14 tests, which covers steps 1 to 27. Tiles off the map use up tests too.
        if (++tests <= clearance / 2) continue;
        const int32_t tx = floor8(walk.x), ty = floor8(walk.y);
        if (!map_rows.is_tile_in_play_area(tx, ty)) continue;
        const int32_t t = map_rows.tile_index(tx, ty);
        const uint32_t logic = w.logic_layer[size_t(t)];
        if (on_own_wall && !(logic & kOwnWallBits)) {
            on_own_wall = false;
            clearance_result = int16_t(step);
        }
        const int32_t s = w.structure_layer[size_t(t)];
        // The structure the shot starts from does not block it. Small vegetation does, through the
        // condition below, even where no structure stands.
        const bool other_structure = s != 0 && s != own_structure &&
                                     (!on_own_wall || !(logic & (LOGIC_CRENEL | LOGIC_MERLON)));
        if (!(logic & LOGIC_SMALL_VEG) && !other_structure) continue;
        // Several tests fall on the same 8-unit tile, so its height is looked up once and kept.
        if (t != last_tile) last_tile = t, last_top = w.tile_top_height(t);
        const int32_t along = walk.x_major ? std::abs(walk.x - x0) : std::abs(walk.y - y0);
        // Height of the straight line at this point: from 100 down to 20 over 80 units, 40 units
        // along gives 60. A top of 60 still lets the shot through, 61 blocks it.
        const int32_t line_z = z0 + along * (z1 - z0) / walk.major_len;
        if (line_z < last_top) return 0;
    }
    return kTraceLimit;
}

int32_t FlyTable::check_line_of_flight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                                       int32_t z1) {
    // The free distance and the own-structure exemption belong to the starting end, so the two
    // directions can disagree. The line is refused when both are blocked. After the second call
    // clearance_result describes the reversed trace.
    if (int32_t r = trace_flight_path(x0, y0, z0, x1, y1, z1, 0)) return r;
    return trace_flight_path(x1, y1, z1, x0, y0, z0, 0);
}

// ---- Ground line -------------------------------------------------------------------------------

void FlyTable::set_line(Fly& f, int32_t target_x, int32_t target_y) {
    // Prepares the same integer walk as TraceWalk, but stored in the fly so that line_step() can
    // resume it on later ticks. Both treat equal distances as x-major, so the traced step count
    // matches the steps the fly needs to reach its target.
    f.line_end_x = int16_t(target_x);
    f.line_end_y = int16_t(target_y);
    const int32_t dx = std::abs(target_x - f.x), dy = std::abs(target_y - f.y);
    f.line_dx = uint16_t(dx);
    f.line_dy = int16_t(dy);
    f.step_x = int16_t(target_x >= f.x ? 1 : -1);
    f.step_y = int16_t(target_y >= f.y ? 1 : -1);
    // Mode 0 means there is nowhere to go; step_flight() treats it as having landed. Modes 1 and 2
    // move on a single axis and ignore the error term.
    if (dx == 0 && dy == 0)
        f.line_mode = 0;
    else if (dx == 0)
        f.line_mode = 1;
    else if (dy == 0)
        f.line_mode = 2;
    else
        f.line_mode = dy > dx ? 3 : 4;
    const int32_t major = std::max(dx, dy), minor = std::min(dx, dy);
    f.line_inc_straight = int16_t(2 * minor);
    f.line_inc_diagonal = int16_t(2 * minor - 2 * major);
    f.line_error = int16_t(2 * minor - major);
}

// Moves the fly by one step and does not check for the line's end: a fly past its target continues
// at the same slope until something else stops it.
void FlyTable::line_step(Fly& f) {
    switch (f.line_mode) {
        case 1:
            f.y = int16_t(f.y + f.step_y);
            return;
        case 2:
            f.x = int16_t(f.x + f.step_x);
            return;
        case 3:
        case 4: {
            const bool x_major = f.line_mode == 4;
            if (x_major)
                f.x = int16_t(f.x + f.step_x);
            else
                f.y = int16_t(f.y + f.step_y);
            if (f.line_error >= 0) {
                if (x_major)
                    f.y = int16_t(f.y + f.step_y);
                else
                    f.x = int16_t(f.x + f.step_x);
                f.line_error = int16_t(f.line_error + f.line_inc_diagonal);
            } else {
                f.line_error = int16_t(f.line_error + f.line_inc_straight);
            }
            return;
        }
        default:
            return;
    }
}

// ---- Launch ------------------------------------------------------------------------------------

namespace {

// Splits the speed into its two parts and rewinds the flight clock. It must follow the choice of
// angle and speed, and flight_time and steps_done must be reset together because step_flight()
// compares them.
void set_speeds(Fly& f) {
    f.flight_time = 0.0f;
    f.steps_done = 0;
    f.speed_h = float(double(f.speed) * cos_degrees(f.angle));
    f.speed_v = float(double(f.speed) * sin_degrees(f.angle));
    f.pitch = int16_t(FlyTable::pitch_class(f.angle));
}

}  // namespace

// Sets the ground line, then lets the kind from the type table decide what is given and what is
// solved. Position, target, rise, type and random must be filled in before. Kinds that return
// early never reach set_speeds().
void FlyTable::launch(int32_t row) {
    Fly& f = rows[size_t(row)];
    set_line(f, f.target_x, f.target_y);
    f.line_dz = int16_t(std::abs(f.z - f.target_z));
    const uint32_t rnd = uint32_t(f.random);
    const int32_t kind = kind_of(f.type);
    // Counts steps without testing obstacles; the step count becomes the horizontal distance for
    // the solvers.
    auto trace = [&] {
        const int32_t n = trace_flight_path(f.x, f.y, f.z, f.target_x, f.target_y, f.target_z, 1);
        f.path_length = f.planned_length = int16_t(std::min(n, 32767));
        f.clearance = clearance_result;
        return n;
    };
    switch (kind) {
        // Speed is given and the angle is solved.
        case 0:
            trace();
            f.angle = int16_t(launch_angle_for_speed(f.type, f.speed, f.path_length, f.rise));
            break;
        // Angle is given and the speed is solved.
        case 1:
            trace();
            f.speed = int16_t(launch_speed_for_angle(f.type, f.angle, f.path_length, f.rise));
            break;
        case 2:
            trace();
            // Shooting downward uses a nearly flat 3 degrees. If the angle in use yields no speed,
            // the shot is solved again at 15.
            if (f.z > f.target_z) f.angle = 3;
            f.speed = int16_t(launch_speed_for_angle(f.type, f.angle, f.path_length, f.rise));
            if (f.speed <= 0) {
                f.angle = 15;
                f.speed = int16_t(launch_speed_for_angle(f.type, f.angle, f.path_length, f.rise));
            }
            break;
        case 3:
            // Angle 8 to 23 and speed 21 to 28, drawn from separate uses of the same random value.
            f.angle = int16_t((rnd & 15) + 8);
            f.speed = int16_t((rnd & 7) + 21);
            break;
        case 4:
            // Size 16 to 35 for both angle and speed, with bits 7 and 15 choosing their signs.
            f.angle = int16_t(rnd % 20 + 16);
            if (rnd & 0x80) f.angle = int16_t(-f.angle);
            f.speed = int16_t((rnd >> 8) % 20 + 16);
            if (rnd & 0x8000) f.speed = int16_t(-f.speed);
            return;
        case 5:
            f.speed = 0;
            f.angle = int16_t(rnd & 7);
            f.flight_angle = int16_t((rnd >> 8) & 63);
            return;
        case 6:
            // Beyond 150 steps the speed is replaced before the angle is solved from it.
            if (trace() > 150) f.speed = 125;
            f.angle = int16_t(launch_angle_for_speed(f.type, f.speed, f.path_length, f.rise));
            break;
        case 8: {
            // The source picks the spread, for example 8 to 67 degrees at speed 35 to 42 for
            // source 0. A smaller time step plays the same arc more slowly, because position
            // depends on flight time alone.
            const int32_t jitter = int32_t(rnd & 7);
            if (f.source == 0) {
                f.angle = int16_t(rnd % 60 + 8), f.speed = int16_t(jitter + 35);
            } else if (f.source == 4) {
                f.angle = int16_t(rnd % 30 + 15), f.speed = int16_t(jitter + 15);
                f.time_step = f.time_step * 0.75f;
            } else if (f.source == 5) {
                f.angle = int16_t(rnd % 30 + 45), f.speed = int16_t(jitter + 35);
            } else {
                f.angle = int16_t(rnd % 35 + 20), f.speed = int16_t(jitter + 25);
                f.time_step = f.time_step * 0.75f;
            }
            break;
        }
        case 9:
            f.angle = 0;
            break;
        default:
            return;  // fire, tile-bound flies, smoke, splash, dust: no launch
    }
    // The type is still the one spawned with, since settled_type() is applied after launch, so
    // high arrows and high bolts do not match here. About one in ten shots at targets more than 54
    // higher gets the flag.
    if ((f.type == FLY_ARROW || f.type == FLY_BOLT) && f.target_z - f.z > 54 && rnd % 10 == 5)
        f.hit_flag = 1;
    set_speeds(f);
}

// Sends an existing row on a new flight from the given point. Type, random value and owner are
// kept; the rise must be stored before launch() because the solvers read it.
void FlyTable::set_course(int32_t row, int32_t x, int32_t y, int32_t z, int32_t target_x,
                          int32_t target_y, int32_t target_z) {
    Fly& f = rows[size_t(row)];
    f.x = int16_t(x), f.y = int16_t(y), f.z = int16_t(z);
    f.start_x = f.x, f.start_y = f.y, f.start_z = f.z;
    f.base_z = f.last_z = f.z;
    f.target_x = int16_t(target_x), f.target_y = int16_t(target_y), f.target_z = int16_t(target_z);
    f.rise = target_z - z;
    f.facing = math_helper.facing16(x, y, target_x, target_y);
    launch(row);
}

// ---- Spawning ----------------------------------------------------------------------------------

namespace {

// The table type a spawn code starts from, with its burning mark and sub kind.
struct SpawnCode {
    int32_t type;
    int32_t sub_kind;
    bool burning;
    bool arab_side;
};

SpawnCode decode_spawn(int32_t code) {
    switch (code) {
        case FLY_CODE_OIL_TRIAL:
            return {FLY_BOILING_OIL, 0, false, false};
        case FLY_FIRE_POT:
        case FLY_HIGH_FIRE_POT:
            return {code, 0, true, false};
        case FLY_ARAB_BALLISTA_BOLT:
            return {FLY_BALLISTA_BOLT, 0, true, true};
        case FLY_CODE_FIRE_ARROW:
            return {FLY_ARROW, 1, true, false};
        case FLY_CODE_FIRE_ARROW_2:
            return {FLY_ARROW, 2, true, false};
        case FLY_CODE_FIRE_HIGH_ARROW:
            return {FLY_HIGH_ARROW, 1, true, false};
        case FLY_CODE_FIRE_HIGH_ARROW_2:
            return {FLY_HIGH_ARROW, 2, true, false};
        default:
            return {code, 0, false, false};
    }
}

// An accepted code may pass through decode_spawn() unchanged and then index the type table, so
// anything outside these ranges has to be stopped here.
bool is_known_code(int32_t code) {
    return code == FLY_CODE_OIL_TRIAL || (code >= 1 && code < FLY_TYPE_COUNT) ||
           (code >= FLY_CODE_FIRE_ARROW && code <= FLY_CODE_FIRE_HIGH_ARROW_2);
}

// The high variants matter during launch, where they select their own table entry. Afterwards the
// fly carries the plain type, so kind lookups and the animation handler are those of the plain
// one.
int32_t settled_type(int32_t type) {
    switch (type) {
        case FLY_HIGH_ARROW:
            return FLY_ARROW;
        case FLY_HIGH_BOLT:
            return FLY_BOLT;
        case FLY_HIGH_SLING_STONE:
            return FLY_SLING_STONE;
        case FLY_HIGH_FIRE_POT:
            return FLY_FIRE_POT;
        default:
            return type;
    }
}

}  // namespace

// Creates a fly and returns its row, or 0 if the code is unknown, the projectile is off the map or
// no row is free. The order matters: clear the row, fill in position and type, choose the random
// value, launch, settle the type, then link it to its tile and give it a first picture.
int32_t FlyTable::spawn_fly(int32_t source, int32_t owner, int32_t tag, int32_t x, int32_t y,
                            int32_t z, int32_t target_x, int32_t target_y, int32_t target_z,
                            int32_t code, int32_t target) {
    if (!is_known_code(code)) return 0;
    const int32_t s = random_value();
    const SpawnCode sc = decode_spawn(code);
    if (sc.type == FLY_CHIPS) {
        // Scatters the target by -160 to 156 units on each axis, about 20 tiles; debris below
        // stays within -24 to 23.
        target_x += int32_t(uint32_t(s) % 80) * 4 - 160;
        target_y += int32_t((uint32_t(s) >> 8) % 80) * 4 - 160;
    } else if (sc.type == FLY_DEBRIS) {
        target_x += int32_t(uint32_t(s) % 48) - 24;
        target_y += int32_t((uint32_t(s) >> 8) % 48) - 24;
    }
    // Tested before a row is taken, so a refused projectile never evicts a fire.
    if (is_projectile_code(code) &&
        (!map_rows.is_tile_in_play_area(floor8(x), floor8(y)) ||
         !map_rows.is_tile_in_play_area(floor8(target_x), floor8(target_y))))
        return 0;
    const int32_t row = take_row(code);
    // Row 0 doubles as the failure value and as the scratch row of the oil trial, so it is an
    // error for other codes.
    if (row == 0 && code != FLY_CODE_OIL_TRIAL) return 0;
    Fly& f = rows[size_t(row)];
    std::memset(&f, 0, sizeof f);
    f.sub_kind = int16_t(sc.sub_kind);
    f.arab_side = sc.arab_side ? 1 : 0;
    // Rows below kReservedFlyRows take no serial, nor do they advance the random table further
    // down, so a trial flight leaves both sequences untouched.
    if (row >= kReservedFlyRows) f.serial = players_saved_state.serial_counter++;
    f.source = int16_t(source);
    f.target = int16_t(target);
    f.rise = target_z - z;
    f.birth_turn = uint32_t(game_session.turn);
    f.owner = int16_t(owner);
    f.x = f.start_x = int16_t(x);
    f.y = f.start_y = int16_t(y);
    f.z = f.start_z = f.last_z = f.base_z = int16_t(z);
    f.target_x = int16_t(target_x), f.target_y = int16_t(target_y);
    f.target_z = int16_t(target_z);
    f.state = FLY_STATE_NEW;
    f.facing = math_helper.facing16(x, y, target_x, target_y);
    if (in_types(sc.type, FLY_FLAG_1, FLY_BANNER)) f.tag = tag;
    apply_type(row, sc.type);
    if (f.sub_kind) f.gm1 = 145;
    if (sc.type == FLY_STEAM && target == 1) f.step = 200;
    if (sc.type == FLY_BOILING_OIL) {
        f.random = chimp_table.pour_value(source);
    } else {
        f.random = s;
        if (row >= kReservedFlyRows) random_table.next_secondary();
    }
    const uint32_t rnd = uint32_t(f.random);
    if (sc.type == FLY_CIRCLING) f.sub_kind = int16_t(rnd % 100 + 120);
    if (sc.type == FLY_SPLASH && source != 0) f.frame_delay = 2;
    if (sc.type == FLY_HEADS) {
        f.sub_kind = int16_t(rnd % 500 + 300);
        // For heads the random field is reused to hold the tag, which animate_heads() turns into
        // the picture. This must come after sub_kind was drawn from it.
        f.random = tag;
    }
    launch(row);
    f.type = int16_t(settled_type(f.type));
    if (sc.burning) f.trail_kind = 1;
    if (row == 0) return 0;  // the trial flight stays in row 0 for the caller
    update_fly_tile(row);
    set_fly_picture_direction(row);
    run_fly_handler(row);
    return row;
}

namespace {

// Starts an effect row taken by `take_effect_row`: no eviction.
void start_effect(FlyTable& t, int32_t row, int32_t x, int32_t y, int32_t z) {
    Fly& f = t.rows[size_t(row)];
    f.serial = players_saved_state.serial_counter++;
    f.birth_turn = uint32_t(game_session.turn);
    f.x = int16_t(x), f.y = int16_t(y), f.z = int16_t(z);
    f.state = FLY_STATE_NEW_EFFECT;
    f.facing = FACING_NONE;
    t.update_fly_tile(row);
    t.set_fly_picture_direction(row);
    run_fly_handler(row);
}

}  // namespace

int32_t FlyTable::spawn_puff(int32_t x, int32_t y, int32_t z, int32_t type, int32_t variant) {
    const int32_t row = take_effect_row();
    if (!row) return 0;
    // Clearing comes first because the row may hold an earlier fly, and the variant is applied on
    // top of the zeros.
    std::memset(&rows[size_t(row)], 0, sizeof(Fly));
    apply_puff_variant(row, type, variant);
    start_effect(*this, row, x, y, z);
    return row;
}

int32_t FlyTable::spawn_ghost(int32_t x, int32_t y, int32_t z, int32_t type, int32_t gm1,
                              int32_t frame) {
    const int32_t row = take_effect_row();
    if (!row) return 0;
    std::memset(&rows[size_t(row)], 0, sizeof(Fly));
    apply_ghost_picture(row, type, gm1, frame);
    start_effect(*this, row, x, y, z);
    return row;
}

void FlyTable::set_fly_picture_direction(int32_t row) {
    Fly& f = rows[size_t(row)];
    // Turns the position inside the 8 by 8 tile into a screen offset for the current view. At (5,
    // 1) unrotated this gives dx 22 and dy 6; with view_rotation 4 the same point gives 6 and 8.
    // dx stays within 0..28 and dy within 0..14.
    const int32_t xs = f.x & 7, ys = f.y & 7;
    int32_t r = ys, c = xs;
    switch (world_map.view_rotation) {
        case 2:
            r = 7 - xs, c = ys;
            break;
        case 4:
            r = 7 - ys, c = 7 - xs;
            break;
        case 6:
            r = xs, c = 7 - ys;
            break;
        default:
            break;
    }
    f.screen_dx = int16_t(14 + 2 * (c - r));
    f.screen_dy = int16_t(c + r);
}

// ---- Flight step -------------------------------------------------------------------------------

namespace {

double height_at(const Fly& f, double t) {
    return double(f.speed_v) * t - kHalfGravity * t * t;
}

}  // namespace

void FlyTable::set_height(int32_t row, int32_t height, int32_t angle, int32_t no_check) {
    Fly& f = rows[size_t(row)];
    // Heights are relative to base_z. The stored value is clamped to 16 bits, while the tests
    // below use the full one.
    const int32_t z = f.base_z + height;
    f.z = int16_t(std::clamp(z, -32768, 32767));
    // At ground level the fly is relinked so that update_fly_tile() looks at its tile again with
    // the new height. Callers in mid-step pass no_check because they do that themselves.
    if (z <= 2 && !no_check) {
        unlink_fly_from_tile(row);
        update_fly_tile(row);
    }
    if (z > kHighestFly) {
        end_fly(row);
        return;
    }
    f.pitch = int16_t(pitch_class(angle));
    f.last_z = f.z;
}

// Advances one tick: works out where the fly should be at its flight time, walks the missing
// ground steps one at a time, then settles the height. The first tick has time 0, so it moves
// nothing horizontally and just sets the angle.
void FlyTable::step_flight(int32_t row) {
    Fly& f = rows[size_t(row)];
    if (f.impact_timer) return;
    if (f.line_mode == 0) {
        f.impact_timer = 40;
        return;
    }
    const double t = double(f.flight_time);
    const double h = height_at(f, t);
    // Ground steps owed in total since launch, not for this tick, so fractions are not lost
    // between ticks.
    const int32_t due = truncate_or(0.25 * double(f.speed_h) * t, f.steps_done);
    const int32_t z_due = truncate_or(2.0 * h, f.z - f.base_z);
    if (t == 0.0) {
        f.flight_angle = f.angle;
    } else {
        // The angle comes from the slope between the last two moments of the arc, with the climb
        // weighted by 3.
        const double t0 = t - double(f.time_step);
        const double run = double(f.speed_h) * t - double(f.speed_h) * t0;
        // A flight with no run keeps its last angle rather than convert a NaN.
        f.flight_angle =
            int16_t(truncate_or(atan_degrees(3.0 * (h - height_at(f, t0)) / run), f.flight_angle));
    }
    f.flight_time = f.flight_time + f.time_step;
    const int32_t kind = kind_of(f.type);
    const bool ballistic = kind != 9 && kind != 10;
    const int32_t left = due - f.steps_done;
    // Spreads the height change over the steps. Going from 20 to 34 in 4 steps adds 3 each time
    // and reaches 32; the set_height() at the end supplies the missing 2.
    const int32_t per_step = left > 0 ? (z_due - (f.z - f.base_z)) / left : 0;
    while (f.steps_done < due) {
        ++f.steps_done;
        --f.clearance;
        // Must happen before the position changes, while the fly still sits on the tile it is
        // linked to. Row 0 is not linked.
        if (row > 0) unlink_fly_from_tile(row);
        line_step(f);
        if (ballistic) set_height(row, f.z - f.base_z + per_step, f.flight_angle, 1);
        const int32_t going = update_fly_tile(row);
        set_fly_picture_direction(row);
        if (!going) return;
        if (f.impact_timer) break;
    }
    f.steps_done = int16_t(due);
    // Birds climb 1 per tick and dive 8. From 250 down to a target of 0 the water is reached on
    // the 32nd tick; z then equals the target, so the splash is not repeated. Zeroed steps hold
    // the bird in place.
    if (kind == 9) {
        if (f.z < f.target_z) {
            ++f.z;
        } else if (f.z > f.target_z) {
            f.z = int16_t(f.z - 8);
            if (f.z <= 0) {
                // The diving bird has gone into the water.
                f.step_x = f.step_y = 0;
                f.z = 0;
                spawn_fly(0, 0, 0, f.x, f.y, 0, f.x, f.y, 0, FLY_SPLASH, 0);
                play_at(FX_BIRD_SPLASH, f);
            }
        }
    } else if (kind == 10) {
        ++f.z;
    } else {
        set_height(row, z_due, f.flight_angle, 0);
    }
}
