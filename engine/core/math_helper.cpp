#include "engine/core/math_helper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
// g++ says it builds with the address checker by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define OMBREVIA_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMBREVIA_ADDRESS_CHECKED 1
#endif
#endif
#if defined(OMBREVIA_ADDRESS_CHECKED)
#include <sanitizer/asan_interface.h>
#endif

MathHelper math_helper;

namespace {

// Until the map view installs its row table, rows are 400 tiles wide.
int32_t plain_row_start(int32_t row) {
    return row * 400;
}
TileRowStart row_start_of = plain_row_start;

int32_t sign(int32_t v) {
    return (v > 0) - (v < 0);
}

uint32_t rotate_left1(uint32_t v) {
    return (v << 1) | (v >> 31);
}

// The checksums read stored bytes in their stored order, whatever the processor's.
uint32_t little_endian_word(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

}  // namespace

void set_tile_row_start(TileRowStart row_start) {
    row_start_of = row_start ? row_start : plain_row_start;
}

void tile_to_point(int32_t tile, int32_t& x, int32_t& y) {
    // The row is the last whose start is not beyond the tile; row starts grow with the row.
    int32_t low = 0, high = 399;
    while (low < high) {
        int32_t mid = (low + high + 1) / 2;
        if (row_start_of(mid) <= tile)
            low = mid;
        else
            high = mid - 1;
    }
    y = low;
    x = tile - row_start_of(low);
}

int32_t MathHelper::direction_exact(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    static constexpr int32_t by_sign[3][3] = {
        {DIR_NW, DIR_N, DIR_NE},   // dy < 0
        {DIR_W, DIR_NONE, DIR_E},  // dy = 0
        {DIR_SW, DIR_S, DIR_SE},   // dy > 0
    };
    direction = by_sign[sign(y2 - y1) + 1][sign(x2 - x1) + 1];
    return direction;
}

int32_t MathHelper::direction_between_tiles(int32_t tile1, int32_t tile2) {
    int32_t x1, y1, x2, y2;
    tile_to_point(tile1, x1, y1);
    tile_to_point(tile2, x2, y2);
    return direction_exact(x1, y1, x2, y2);
}

int32_t MathHelper::direction8(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t dx = x2 - x1, dy = y2 - y1;
    abs_dx = std::abs(dx);
    abs_dy = std::abs(dy);
    if (abs_dx > 2 * abs_dy)
        direction = dx > 0 ? DIR_E : DIR_W;
    else if (abs_dy > 2 * abs_dx)
        direction = dy > 0 ? DIR_S : DIR_N;
    else if (dx == 0 && dy == 0)
        direction = DIR_NONE;
    else if (dy < 0)
        direction = dx > 0 ? DIR_NE : DIR_NW;
    else
        direction = dx > 0 ? DIR_SE : DIR_SW;
    return direction;
}

int32_t MathHelper::facing16(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t adx = std::abs(x1 - x2), ady = std::abs(y1 - y2);
    if (adx + ady == 0) return direction = FACING_NONE;
    int32_t r = 100 * std::min(adx, ady) / std::max(adx, ady);
    bool left = x2 < x1, up = y2 < y1;
    // Each row: the facing for r <= 25, r < 75 and otherwise.
    auto pick = [r](int32_t a, int32_t b, int32_t c) { return r <= 25 ? a : r < 75 ? b : c; };
    if (adx >= ady) {
        if (left)
            direction = up ? pick(72, 73, 74) : pick(72, 71, 70);
        else
            direction = up ? pick(64, 63, 62) : pick(64, 65, 66);
    } else {
        if (up)
            direction = left ? pick(60, 75, 74) : pick(60, 61, 62);
        else
            direction = left ? pick(68, 69, 70) : pick(68, 67, 66);
    }
    return direction;
}

int32_t MathHelper::grid_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    abs_dx = std::abs(x2 - x1);
    abs_dy = std::abs(y2 - y1);
    min_delta = std::min(abs_dx, abs_dy);
    max_delta = std::max(abs_dx, abs_dy);
    return abs_dx + abs_dy;
}

int32_t MathHelper::distance_along_axis(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        int32_t dir) {
    int32_t beyond;
    switch (dir) {
        case DIR_N:
            beyond = y1 - y2;
            break;
        case DIR_E:
            beyond = x2 - x1;
            break;
        case DIR_S:
            beyond = y2 - y1;
            break;
        case DIR_W:
            beyond = x1 - x2;
            break;
        default:
            return 0;
    }
    return beyond > 0 ? beyond : 0;
}

int32_t MathHelper::percent(int32_t a, int32_t b) {
    if (b == 0) return 100;
    return int32_t(int64_t(a) * 100 / b);
}

uint32_t MathHelper::checksum_masked(int32_t count, const void* data, uint32_t mask) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (int32_t i = 0; i + 4 <= count; i += 4)
        sum = rotate_left1(sum + (little_endian_word(bytes + i) & mask));
    return sum;
}

namespace {
using Lanes = std::array<uint32_t, MathHelper::kChecksumLanes>;
using Blocks = std::array<const uint8_t*, MathHelper::kChecksumLanes>;
}  // namespace

#if defined(__x86_64__)
namespace {

// Reading one word of every block a step costs a load and a shuffle per word; reading a run of
// eight words of eight blocks and turning the square (word k of every block side by side) costs
// far less. The processor stores words least significant byte first, as the sum reads them;
// processors without the wide registers take the plain loop.
__attribute__((target("avx2"), no_sanitize("address", "undefined"))) __m256i rotate_left1_256(
    __m256i v) {
    return _mm256_or_si256(_mm256_add_epi32(v, v), _mm256_srli_epi32(v, 31));
}

// The whole runs of eight words; the bytes summed. The checkers stay out of it: the address
// checker would look at every 32-byte read through a slow call (the loop took half of a checked
// harness run), so `lanes_addressable` looks at all the bytes it reads beforehand instead.
__attribute__((target("avx2"), no_sanitize("address", "undefined"))) int32_t lanes_by_eight(
    int32_t count, const uint8_t* const* blocks, const uint32_t* word_masks, uint32_t* lane) {
    static_assert(MathHelper::kChecksumLanes % 8 == 0);
    constexpr size_t kGroups = MathHelper::kChecksumLanes / 8;
    __m256i sum[kGroups] = {};
    int32_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i mask =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word_masks + i / 4));
        for (size_t g = 0; g < kGroups; ++g) {
            // Sixteen blocks read side by side are more streams than the processor follows on
            // its own: each is fetched a few lines ahead.
            __m256i r[8];
            for (size_t k = 0; k < 8; ++k)
                _mm_prefetch(reinterpret_cast<const char*>(blocks[8 * g + k] + i + 256),
                             _MM_HINT_T0);
            for (size_t k = 0; k < 8; ++k)
                r[k] = _mm256_and_si256(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks[8 * g + k] + i)),
                    mask);
            // Pairs of blocks interleaved, then quarters, then the halves swapped across: word k
            // of the eight blocks ends in column k.
            __m256i t[8], u[8];
            for (size_t k = 0; k < 8; k += 2) {
                t[k] = _mm256_unpacklo_epi32(r[k], r[k + 1]);
                t[k + 1] = _mm256_unpackhi_epi32(r[k], r[k + 1]);
            }
            for (size_t k = 0; k < 8; k += 4) {
                u[k] = _mm256_unpacklo_epi64(t[k], t[k + 2]);
                u[k + 1] = _mm256_unpackhi_epi64(t[k], t[k + 2]);
                u[k + 2] = _mm256_unpacklo_epi64(t[k + 1], t[k + 3]);
                u[k + 3] = _mm256_unpackhi_epi64(t[k + 1], t[k + 3]);
            }
            __m256i s = sum[g];
            for (size_t k = 0; k < 4; ++k)
                s = rotate_left1_256(
                    _mm256_add_epi32(s, _mm256_permute2x128_si256(u[k], u[k + 4], 0x20)));
            for (size_t k = 0; k < 4; ++k)
                s = rotate_left1_256(
                    _mm256_add_epi32(s, _mm256_permute2x128_si256(u[k], u[k + 4], 0x31)));
            sum[g] = s;
        }
    }
    for (size_t g = 0; g < kGroups; ++g)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lane + 8 * g), sum[g]);
    return i;
}

// Whether every byte the wide loop would read, of the blocks and of the masks, is the caller's;
// a build without the address checker cannot tell and takes it so. A block that runs short goes
// to the checked plain loop, which reports the fault.
bool lanes_addressable([[maybe_unused]] int32_t count, [[maybe_unused]] const Blocks& blocks,
                       [[maybe_unused]] const uint32_t* word_masks) {
#if defined(OMBREVIA_ADDRESS_CHECKED)
    const size_t read = size_t(count / 32) * 32;
    if (read == 0) return true;
    const auto poisoned = [read](const void* bytes) {
        return __asan_region_is_poisoned(const_cast<void*>(bytes), read) != nullptr;
    };
    if (poisoned(word_masks)) return false;
    for (const uint8_t* b : blocks)
        if (poisoned(b)) return false;
#endif
    return true;
}

bool has_wide_registers() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}

}  // namespace
#endif

namespace {

// The words from byte `from` on, one at a time, onto the lanes' sums so far.
void lanes_word_by_word(int32_t from, int32_t count, const Blocks& blocks,
                        const uint32_t* word_masks, Lanes& lane) {
    for (int32_t i = from; i + 4 <= count; i += 4) {
        const uint32_t mask = word_masks[i / 4];
        for (size_t l = 0; l < MathHelper::kChecksumLanes; ++l)
            lane[l] = rotate_left1(lane[l] + (little_endian_word(blocks[l] + i) & mask));
    }
}

}  // namespace

void MathHelper::checksum_lanes(int32_t count, const Blocks& blocks, const uint32_t* word_masks,
                                Lanes& sums) {
    Lanes lane{};
    int32_t i = 0;
#if defined(__x86_64__)
    if (has_wide_registers() && lanes_addressable(count, blocks, word_masks))
        i = lanes_by_eight(count, blocks.data(), word_masks, lane.data());
#endif
    lanes_word_by_word(i, count, blocks, word_masks, lane);
    sums = lane;
}

void MathHelper::checksum_lanes_plain(int32_t count, const Blocks& blocks,
                                      const uint32_t* word_masks, Lanes& sums) {
    Lanes lane{};
    lanes_word_by_word(0, count, blocks, word_masks, lane);
    sums = lane;
}

uint32_t MathHelper::checksum(int32_t count, const void* data) {
    return checksum_masked(count, data, 0xFFFFFFFFu);
}

uint32_t MathHelper::rotate_byte_left(uint32_t value, int32_t n) {
    uint32_t byte = value & 0xFF;
    if (n < 1 || n > 7) return byte;
    return ((byte << n) | (byte >> (8 - n))) & 0xFF;
}

namespace {

// sin(r) for |r| <= pi / 4 by its Taylor series; the terms fall below 1e-17 by the tenth.
double sin_series(double r) {
    const double r2 = r * r;
    double term = r, sum = r;
    for (int32_t n = 1; n < 12; ++n) {
        term = -term * r2 / double((2 * n) * (2 * n + 1));
        sum = sum + term;
    }
    return sum;
}

double cos_series(double r) {
    const double r2 = r * r;
    double term = 1.0, sum = 1.0;
    for (int32_t n = 1; n < 12; ++n) {
        term = -term * r2 / double((2 * n - 1) * (2 * n));
        sum = sum + term;
    }
    return sum;
}

// atan(v) for |v| <= tan(pi / 8) (about 0.4142) by its series; 0.4142^44 is below 1e-16.
double atan_series(double v) {
    const double v2 = v * v;
    double power = v, sum = v;
    for (int32_t n = 1; n < 24; ++n) {
        power = -power * v2;
        sum = sum + power / double(2 * n + 1);
    }
    return sum;
}

constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kTanPiOver8 = 0.41421356237309503;

// The degrees reduced to 0 <= d < 360, then folded to an octant: sin or cos of the remainder.
double sin_cos_degrees(double degrees, bool want_sin) {
    if (degrees != degrees || degrees - degrees != 0.0) return degrees - degrees;  // NaN or inf
    double d = degrees - 360.0 * double(int64_t(degrees / 360.0));
    if (d < 0) d = d + 360.0;
    // Quarter turns: sin(d) = sin(q * 90 + rest).
    int32_t quarter = int32_t(d / 90.0);
    double rest = d - 90.0 * double(quarter);
    if (rest > 45.0) {
        quarter = quarter + 1;
        rest = rest - 90.0;
    }
    if (!want_sin) quarter = quarter + 1;  // cos(d) = sin(d + 90)
    const double r = rest * kRadiansPerDegree;
    switch (quarter & 3) {
        case 0:
            return sin_series(r);
        case 1:
            return cos_series(r);
        case 2:
            return -sin_series(r);
        default:
            return -cos_series(r);
    }
}

}  // namespace

double sin_degrees(double degrees) {
    return sin_cos_degrees(degrees, true);
}

double cos_degrees(double degrees) {
    return sin_cos_degrees(degrees, false);
}

double atan_degrees(double v) {
    if (v != v) return v;
    const bool negative = v < 0;
    double a = negative ? -v : v;
    double base = 0.0;
    if (a > 1.0) {  // atan(a) = pi/2 - atan(1/a)
        const double inner = 1.0 / a;
        double r = inner > kTanPiOver8 ? kPi / 4 + atan_series((inner - 1.0) / (inner + 1.0))
                                       : atan_series(inner);
        base = kPi / 2 - r;
    } else if (a > kTanPiOver8) {  // atan(a) = pi/4 + atan((a - 1) / (a + 1))
        base = kPi / 4 + atan_series((a - 1.0) / (a + 1.0));
    } else {
        base = atan_series(a);
    }
    const double degrees = base / kRadiansPerDegree;
    return negative ? -degrees : degrees;
}

int32_t truncate_or(double v, int32_t otherwise) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return otherwise;  // NaN fails both tests
    return int32_t(v);
}
