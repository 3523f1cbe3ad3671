/*
 * Fixes the byte layout of the vegetation rows and the number ranges that refer to them. The
 * static_asserts pin sizes and field offsets, so a field that moves stops the build instead of
 * misreading a stored map. The enums are based on int16_t, the width of the state and type fields
 * they fill. The constants at the end divide the values of one veg layer between the two tables, a
 * split that the tile searches rely on.
 */
#pragma once
// The stored records of the vegetation table: big veg (trees, shrubs, cacti), small veg (rocks)
// and the wind pulse. Maps and saved games keep them byte for byte.
#include <array>
#include <cstddef>
#include <cstdint>

enum VegState : int16_t {
    VEG_STATE_FREE = 0,
    VEG_STATE_NEW = 1,
    VEG_STATE_LIVE = 2,
    VEG_STATE_TO_REMOVE = 3,
    VEG_STATE_ANIMATED = 4,
};

enum VegType : int16_t {
    VEG_CHESTNUT = 1,
    VEG_OAK = 2,
    VEG_PINE = 3,
    VEG_BIRCH = 4,
    VEG_FIRST_SHRUB = 5,
    VEG_LAST_SHRUB = 14,
    VEG_APPLE_TREE = 15,
    VEG_FIRST_CACTUS = 16,
    VEG_LAST_CACTUS = 19,
    VEG_TYPE_COUNT = 20,
};
// Plants (shrubs and cacti) give way to buildings; trees and the apple tree stand in their way.
constexpr bool veg_type_is_plant(int32_t type) {
    // Two ranges are needed because the apple tree, 15, lies between shrubs and cacti: 14 and 16
    // are plants, 15 is not.
    return (type >= VEG_FIRST_SHRUB && type <= VEG_LAST_SHRUB) ||
           (type >= VEG_FIRST_CACTUS && type <= VEG_LAST_CACTUS);
}

// The number in each reserved name is its byte offset in the row. These bytes hold the following
// fields in place, so a new field must take its room from them and not be inserted between others.
struct Veg {
    int32_t frame;
    int16_t gm1;
    std::array<uint8_t, 2> reserved_6;
    int32_t variant;
    int16_t anchor_x;
    int16_t anchor_y;
    int32_t period_ms;
    uint32_t last_step_time;
    std::array<uint8_t, 4> reserved_24;
    int16_t anim_step;
    std::array<uint8_t, 26> reserved_30;
    int32_t falling;
    int32_t anim_frame;
    std::array<uint8_t, 4> reserved_64;
    int16_t state;
    int16_t type;
    std::array<uint8_t, 4> reserved_72;
    int32_t serial;
    std::array<uint8_t, 12> reserved_80;
    int16_t x;
    int16_t y;
    std::array<uint8_t, 2> reserved_96;
    int16_t tile_x;
    int16_t tile_y;
    std::array<uint8_t, 2> reserved_102;
    int32_t tile;
    int16_t value;
    int16_t owner_row;
    std::array<uint8_t, 2> reserved_112;
    int16_t cut_left;
    int16_t cut_full;
    int16_t felled;
    int16_t loads_left;
    int16_t loads_full;
    int16_t sway;
    std::array<uint8_t, 2> reserved_126;
    int32_t stage;
    int32_t stage_timer;
    int32_t random;
    std::array<uint8_t, 8> reserved_140;
    int16_t crow_flag;
    int16_t crow_timer;
    int16_t burn_timer;
    int16_t burned_by;
};

// 156 is a multiple of 4, the strictest alignment among the fields, so the compiler adds no bytes
// at the end and rows can lie back to back.
static_assert(sizeof(Veg) == 156);
static_assert(offsetof(Veg, gm1) == 4 && offsetof(Veg, variant) == 8 &&
              offsetof(Veg, anchor_x) == 12);
static_assert(offsetof(Veg, period_ms) == 16 && offsetof(Veg, last_step_time) == 20);
static_assert(offsetof(Veg, anim_step) == 28 && offsetof(Veg, falling) == 56);
static_assert(offsetof(Veg, anim_frame) == 60 && offsetof(Veg, state) == 68 &&
              offsetof(Veg, type) == 70);
static_assert(offsetof(Veg, serial) == 76 && offsetof(Veg, x) == 92 && offsetof(Veg, y) == 94);
static_assert(offsetof(Veg, tile_x) == 98 && offsetof(Veg, tile_y) == 100 &&
              offsetof(Veg, tile) == 104);
static_assert(offsetof(Veg, value) == 108 && offsetof(Veg, owner_row) == 110);
static_assert(offsetof(Veg, cut_left) == 114 && offsetof(Veg, cut_full) == 116);
static_assert(offsetof(Veg, felled) == 118 && offsetof(Veg, loads_left) == 120);
static_assert(offsetof(Veg, loads_full) == 122 && offsetof(Veg, sway) == 124);
static_assert(offsetof(Veg, stage) == 128 && offsetof(Veg, stage_timer) == 132);
static_assert(offsetof(Veg, random) == 136 && offsetof(Veg, crow_flag) == 148);
static_assert(offsetof(Veg, crow_timer) == 150 && offsetof(Veg, burn_timer) == 152);
static_assert(offsetof(Veg, burned_by) == 154);

struct SmallVeg {
    int32_t image;
    int32_t tile;
    int32_t serial;
    int16_t state;  // 0 free, 1 live
    int16_t gm1;
    int16_t type;
    int16_t tile_x;
    int16_t tile_y;
    int16_t value;
    int16_t value2;
    // Fills the row from byte 26 to 32.
    std::array<uint8_t, 6> reserved_26;
};

static_assert(sizeof(SmallVeg) == 32);
static_assert(offsetof(SmallVeg, state) == 12 && offsetof(SmallVeg, gm1) == 14);
static_assert(offsetof(SmallVeg, type) == 16 && offsetof(SmallVeg, tile_x) == 18);
static_assert(offsetof(SmallVeg, value) == 22 && offsetof(SmallVeg, value2) == 24);

// The wind pulse that sways trees and flags, stored as seven words.
struct VegWind {
    int32_t wind_value;     // 0, 1 or 2
    int32_t pattern_index;  // 0-39
    int32_t sweep;          // 32 down to 0
    int32_t tick_count;     // 0 or 1
    int32_t reserved;
    int32_t gust_2;
    int32_t gust_1;
};
static_assert(sizeof(VegWind) == 28);

// Row 0 cannot be named by the veg layer, where 0 means no veg, which leaves rows 1 to 1999
// usable.
constexpr int32_t kVegRows = 2000;
constexpr int32_t kSmallVegRows = 4000;
// Must not be lower than kVegRows, or a layer value could mean a big and a small veg at once. With
// 4000 small rows the layer values run from 2000 to 5999, which still fit an int16_t.
constexpr int32_t kSmallVegBase = 2000;  // the veg layer names small veg n as 2000 + n
