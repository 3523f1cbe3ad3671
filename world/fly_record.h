/*
 * Lays out the two plain records of the flying-object table and the numeric codes stored in them.
 * Rows refer to one another by table index, with 0 meaning none, so a record holds no pointers and
 * can be saved as it is. Zero is also the free state and the empty type, which lets the table code
 * clear rows by zeroing their memory. The static asserts after each struct stop the build if a
 * field moves. The table sizes at the end bound the row numbers that the 16-bit link fields have
 * to hold.
 */
#pragma once
// The stored records of the flying-object table: one `Fly` per flying or short-lived object and
// one `CirclingRecord` per circling seagull. Maps and saved games keep them byte for byte, so
// every field sits at a fixed offset.
#include <array>
#include <cstddef>
#include <cstdint>

enum FlyState : int16_t {
    // Has to stay zero: clearing the table or freeing a row just zeroes the bytes, and that alone
    // makes a row available again.
    FLY_STATE_FREE = 0,
    FLY_STATE_NEW = 1,
    // The one state the table's queries and owner changes treat as live; a row in an effect or
    // fading state is passed over by them.
    FLY_STATE_ACTIVE = 2,
    // Marks a row as finished while it is still chained to its tile. The row becomes reusable only
    // when free_fly unlinks and zeroes it.
    FLY_STATE_TO_FREE = 3,
    FLY_STATE_RESTART = 4,
    FLY_STATE_NEW_EFFECT = 5,
    FLY_STATE_EFFECT = 6,
    FLY_STATE_FADING = 7,
    FLY_STATE_FADING_MOVING = 8,
};

enum FlyType : int16_t {
    FLY_NONE = 0,
    FLY_ARROW = 1,
    FLY_CATAPULT_STONE = 2,
    FLY_TREBUCHET_STONE = 3,
    FLY_MANGONEL_STONE = 4,
    FLY_PUFF = 5,
    FLY_GHOST = 6,
    FLY_BOLT = 7,
    FLY_BOILING_OIL = 8,
    FLY_FIRE = 9,
    // The six codes from here to FLY_HEADS must stay consecutive, because the table code
    // recognises tile-bound objects by testing the range 10 to 15.
    FLY_FLAG_1 = 10,
    FLY_FLAG_2 = 11,
    FLY_FLAG_3 = 12,
    FLY_BANNER = 13,
    FLY_BRAZIER = 14,
    FLY_HEADS = 15,
    FLY_BALLISTA_BOLT = 20,
    FLY_STEAM = 21,
    FLY_DISEASE = 22,
    FLY_COW = 23,
    FLY_HIGH_ARROW = 24,  // spawn code: becomes an arrow
    FLY_HIGH_BOLT = 25,   // spawn code: becomes a bolt
    FLY_SMOKE = 26,
    FLY_CHIPS = 27,
    FLY_CROW = 28,
    FLY_CIRCLING = 29,
    FLY_DUST = 30,
    FLY_SPLASH = 31,
    FLY_DEBRIS = 32,
    FLY_SLING_STONE = 33,
    FLY_FIRE_POT = 34,
    FLY_HIGH_SLING_STONE = 35,    // spawn code
    FLY_HIGH_FIRE_POT = 36,       // spawn code
    FLY_ARAB_BALLISTA_BOLT = 37,  // spawn code: a ballista bolt of the Arabian side
    // Marker types take their rows from the reserved block at the start of the table, not from the
    // general rows.
    FLY_MARKER_KEEP = 40,
    FLY_MARKER_CAMP = 41,
    FLY_MARKER_TRADE = 42,
    FLY_MARKER_TRADE_2 = 43,
    // Sizes the per-type value table and the handler table, so a type used as an index must lie
    // between 0 and 43.
    FLY_TYPE_COUNT = 44,
    // Spawn codes outside the type table.
    FLY_CODE_OIL_TRIAL = -1,
    // The codes from 91 up, like the -1 above, lie outside the per-type tables and must be turned
    // into a real type before apply_type is called.
    FLY_CODE_FIRE_ARROW = 91,
    FLY_CODE_FIRE_HIGH_ARROW = 92,
    FLY_CODE_FIRE_ARROW_2 = 93,
    FLY_CODE_FIRE_HIGH_ARROW_2 = 94,
};

// Fields are ordered so that every 4-byte value falls on a multiple of four, with explicit
// reserved bytes where a gap is needed. The number in a reserved name is its byte offset:
// reserved_46 fills bytes 46 and 47, so serial starts at 48.
struct Fly {
    int32_t frame;
    int16_t first_frame;
    int16_t gm1;
    int32_t tag;
    int16_t screen_dx;
    int16_t screen_dy;
    int16_t frame_delay;
    int16_t delay_count;
    // For a disease cloud this also tells its condition: up to 1000 it is alive, above that it is
    // dissolving and healers ignore it.
    int16_t step;
    int16_t frame_count;
    int16_t anchor_x;
    int16_t anchor_y;
    int16_t picture_dir;
    // Row number of the next fly on the same tile, 0 at the end of the chain. Walkers also accept
    // a row that names itself as an end.
    int16_t next;
    int16_t second_frame;
    std::array<uint8_t, 6> reserved_34;
    int16_t state;
    int16_t type;
    int16_t owner;
    std::array<uint8_t, 2> reserved_46;
    // Stored beside a row number by whoever refers to this fly, since the number alone can't tell
    // this fly from a later one in the same row.
    int32_t serial;
    uint32_t birth_turn;
    int16_t x;
    int16_t y;
    int16_t z;
    int16_t target_x;
    int16_t target_y;
    int16_t target_z;
    int16_t tile_x;
    int16_t tile_y;
    std::array<uint8_t, 4> reserved_72;
    // Index of the tile whose chain holds this row. Zero or less means not linked, so it must
    // change together with next.
    int32_t tile;
    int16_t start_x;
    int16_t start_y;
    int16_t start_z;
    int16_t last_z;
    int16_t base_z;
    int16_t power;
    int16_t line_end_x;
    uint16_t line_dx;
    int16_t step_x;
    int16_t line_end_y;
    int16_t line_dy;
    int16_t step_y;
    int16_t line_dz;
    int16_t pitch;
    int16_t impact_timer;
    int16_t line_inc_straight;
    int16_t line_inc_diagonal;
    int16_t line_error;
    uint16_t line_mode;
    std::array<uint8_t, 2> reserved_118;
    float flight_time;
    float speed_h;
    float speed_v;
    int16_t steps_done;
    std::array<uint8_t, 2> reserved_134;
    int32_t facing;
    int16_t path_length;
    std::array<uint8_t, 2> reserved_142;
    int32_t rise;
    int16_t planned_length;
    int16_t speed;
    float time_step;
    int16_t angle;
    int16_t flight_angle;
    // Chimp row this fly is aimed at; values outside 1 to kChimpRows - 1 are ignored when targets
    // are marked.
    int16_t target;
    int16_t source;
    std::array<uint8_t, 2> reserved_164;
    int16_t trail_kind;
    int16_t restarted;
    int16_t restart_type;
    int32_t random;
    // Counts up to 31, after which the next fade_fly call marks the row for freeing.
    int16_t fade;
    int16_t hit_flag;
    int16_t mode;
    int16_t strength;
    int16_t spread_count;
    int16_t clearance;
    int16_t sub_kind;
    int16_t icon_gm1;
    int16_t icon_frame;
    std::array<uint8_t, 2> reserved_194;
    int32_t marker_value;
    std::array<int16_t, 4> marker_pos;
    int16_t arab_side;
    // Chimp row that has claimed this disease cloud. The claim holds only while healer_serial
    // still matches that chimp's serial, and it is dropped lazily during the next healer search.
    int16_t healer;
    int32_t healer_serial;
    int16_t pot_fire;
    // Row of the fly that has claimed this cloud, with its serial in the next field. A nonzero
    // value hides the cloud from healers.
    int16_t bound_fly;
    int32_t bound_fly_serial;
    std::array<uint8_t, 8> reserved_224;
};

// 232 bytes is the stored size of a row, so new data has to come out of the reserved bytes rather
// than be appended.
static_assert(sizeof(Fly) == 232);
static_assert(offsetof(Fly, first_frame) == 4 && offsetof(Fly, gm1) == 6 &&
              offsetof(Fly, tag) == 8);
static_assert(offsetof(Fly, screen_dx) == 12 && offsetof(Fly, frame_delay) == 16);
static_assert(offsetof(Fly, step) == 20 && offsetof(Fly, frame_count) == 22);
static_assert(offsetof(Fly, anchor_x) == 24 && offsetof(Fly, picture_dir) == 28);
static_assert(offsetof(Fly, next) == 30 && offsetof(Fly, second_frame) == 32);
static_assert(offsetof(Fly, state) == 40 && offsetof(Fly, type) == 42 &&
              offsetof(Fly, owner) == 44);
static_assert(offsetof(Fly, serial) == 48 && offsetof(Fly, birth_turn) == 52);
static_assert(offsetof(Fly, x) == 56 && offsetof(Fly, target_x) == 62 &&
              offsetof(Fly, target_z) == 66);
static_assert(offsetof(Fly, tile_x) == 68 && offsetof(Fly, tile) == 76);
static_assert(offsetof(Fly, start_x) == 80 && offsetof(Fly, last_z) == 86 &&
              offsetof(Fly, base_z) == 88);
static_assert(offsetof(Fly, power) == 90 && offsetof(Fly, line_end_x) == 92 &&
              offsetof(Fly, line_dx) == 94);
static_assert(offsetof(Fly, step_x) == 96 && offsetof(Fly, line_end_y) == 98 &&
              offsetof(Fly, step_y) == 102);
static_assert(offsetof(Fly, line_dz) == 104 && offsetof(Fly, pitch) == 106);
static_assert(offsetof(Fly, impact_timer) == 108 && offsetof(Fly, line_inc_straight) == 110);
static_assert(offsetof(Fly, line_error) == 114 && offsetof(Fly, line_mode) == 116);
static_assert(offsetof(Fly, flight_time) == 120 && offsetof(Fly, speed_h) == 124);
static_assert(offsetof(Fly, speed_v) == 128 && offsetof(Fly, steps_done) == 132);
static_assert(offsetof(Fly, facing) == 136 && offsetof(Fly, path_length) == 140);
static_assert(offsetof(Fly, rise) == 144 && offsetof(Fly, planned_length) == 148);
static_assert(offsetof(Fly, speed) == 150 && offsetof(Fly, time_step) == 152);
static_assert(offsetof(Fly, angle) == 156 && offsetof(Fly, flight_angle) == 158);
static_assert(offsetof(Fly, target) == 160 && offsetof(Fly, source) == 162);
static_assert(offsetof(Fly, trail_kind) == 166 && offsetof(Fly, restart_type) == 170);
static_assert(offsetof(Fly, random) == 172 && offsetof(Fly, fade) == 176 &&
              offsetof(Fly, hit_flag) == 178);
static_assert(offsetof(Fly, mode) == 180 && offsetof(Fly, strength) == 182);
static_assert(offsetof(Fly, spread_count) == 184 && offsetof(Fly, clearance) == 186);
static_assert(offsetof(Fly, sub_kind) == 188 && offsetof(Fly, icon_gm1) == 190);
static_assert(offsetof(Fly, icon_frame) == 192 && offsetof(Fly, marker_value) == 196);
static_assert(offsetof(Fly, marker_pos) == 200 && offsetof(Fly, arab_side) == 208);
static_assert(offsetof(Fly, healer) == 210 && offsetof(Fly, healer_serial) == 212);
static_assert(offsetof(Fly, pot_fire) == 216 && offsetof(Fly, bound_fly) == 218);
static_assert(offsetof(Fly, bound_fly_serial) == 220);

// A zeroed record counts as free, so wiping the whole array releases every bird at once. The
// trailing 42 reserved bytes start at 58 and bring the record to exactly 100.
struct CirclingRecord {
    int16_t fly;
    int16_t random;
    int32_t fly_serial;
    int16_t state;  // 0 free, 2 in use
    int16_t reserved_10;
    int16_t centre_x;
    int16_t centre_y;
    int16_t orbit_x;
    int16_t orbit_y;
    int16_t angle;
    int16_t radius;
    int16_t turn;
    int16_t radius_phase;
    int16_t wobble_angle;
    int16_t wobble_radius;
    int16_t wobble_turn;
    int16_t wander_timer;
    int16_t wander_x;
    int16_t wander_y;
    int16_t wander_inc_straight;
    int16_t wander_inc_diagonal;
    int16_t wander_error;
    int16_t wander_mode;
    int16_t wander_step_x;
    int16_t wander_step_y;
    int16_t move_timer;
    int16_t dive_timer;
    int16_t wander_steps;
    std::array<uint8_t, 42> reserved_58;
};

static_assert(sizeof(CirclingRecord) == 100);
static_assert(offsetof(CirclingRecord, fly_serial) == 4 && offsetof(CirclingRecord, state) == 8);
static_assert(offsetof(CirclingRecord, centre_x) == 12 && offsetof(CirclingRecord, orbit_x) == 16);
static_assert(offsetof(CirclingRecord, angle) == 20 &&
              offsetof(CirclingRecord, radius_phase) == 26);
static_assert(offsetof(CirclingRecord, wobble_angle) == 28 &&
              offsetof(CirclingRecord, wander_timer) == 34);
static_assert(offsetof(CirclingRecord, wander_x) == 36 &&
              offsetof(CirclingRecord, wander_inc_straight) == 40);
static_assert(offsetof(CirclingRecord, wander_mode) == 46 &&
              offsetof(CirclingRecord, move_timer) == 52);
static_assert(offsetof(CirclingRecord, dive_timer) == 54 &&
              offsetof(CirclingRecord, wander_steps) == 56);

// Row numbers run to 5999 and fit the int16_t links. This value itself is never a valid row, so it
// also serves as the "no current row" mark.
constexpr int32_t kFlyRows = 6000;
// Reserved rows have a tile layer of their own that stores row numbers in one byte, so this must
// not grow beyond 256.
constexpr int32_t kReservedFlyRows = 25;  // rows 1-24 hold the info markers
constexpr int32_t kCirclingRecords = 100;
