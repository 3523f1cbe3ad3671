#pragma once
// Directions, facings and distances between points and tiles, percentages, and the rotate-add
// checksums of the desync check. Direction results are left in `direction` for the caller.
#include <array>
#include <cstddef>
#include <cstdint>

enum : int32_t {
    DIR_N = 0,
    DIR_NE = 1,
    DIR_E = 2,
    DIR_SE = 3,
    DIR_S = 4,
    DIR_SW = 5,
    DIR_W = 6,
    DIR_NW = 7,
    DIR_NONE = 15,
    FACING_N = 60,
    FACING_NONE = 76,
};

struct MathHelper {
    int32_t abs_dx;
    int32_t abs_dy;
    int32_t min_delta;
    int32_t max_delta;
    int32_t direction;

    int32_t direction_exact(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t direction_between_tiles(int32_t tile1, int32_t tile2);
    int32_t direction8(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t facing16(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t grid_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static int32_t distance_along_axis(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dir);
    static int32_t percent(int32_t a, int32_t b);
    static uint32_t checksum(int32_t count, const void* data);
    static uint32_t checksum_masked(int32_t count, const void* data, uint32_t mask);
    // The same sum of several blocks of one layout at once, word i of each taken through
    // word_masks[i]: chains side by side, which a processor runs in little more than the time
    // of one.
    static constexpr size_t kChecksumLanes = 16;
    static void checksum_lanes(int32_t count,
                               const std::array<const uint8_t*, kChecksumLanes>& blocks,
                               const uint32_t* word_masks,
                               std::array<uint32_t, kChecksumLanes>& sums);
    // The same sums word by word, as a processor without the wide registers takes them: every
    // machine of a game must reach the sums `checksum_lanes` reaches on any other.
    static void checksum_lanes_plain(int32_t count,
                                     const std::array<const uint8_t*, kChecksumLanes>& blocks,
                                     const uint32_t* word_masks,
                                     std::array<uint32_t, kChecksumLanes>& sums);
    static uint32_t rotate_byte_left(uint32_t value, int32_t n);
};

extern MathHelper math_helper;

// The start of each map row in the tile index; the map view owns the real row table and installs
// it here, so tile-to-point conversions need not know the view.
using TileRowStart = int32_t (*)(int32_t row);
void set_tile_row_start(TileRowStart row_start);
void tile_to_point(int32_t tile, int32_t& x, int32_t& y);

// Trigonometry for the simulation, in double precision and computed by our own series, so every
// machine and build gets the same bits (the C library's results differ between versions).
// Angles are in degrees.
constexpr double kPi = 3.1415926535;
double sin_degrees(double degrees);
double cos_degrees(double degrees);
// The angle whose tangent is v, in degrees within -90..90; NaN for NaN.
double atan_degrees(double v);
// v truncated toward zero, or `otherwise` when v is NaN, infinite or beyond the int32 range
// (converting such a value is undefined).
int32_t truncate_or(double v, int32_t otherwise);
