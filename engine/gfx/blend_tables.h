#pragma once
// The blend tables: T[L] scales each colour component of a pixel by L/32 without multiplying
// while drawing. Record v of a table holds the scaled blue, the scaled green already shifted into
// its place and the scaled red already shifted into its place; scaling a pixel is three reads and
// two additions, and no component carries into the next. Blending s over d at level L (the weight
// of the background in 32nds) is T[32 - L](s) + T[L](d).
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t PIXEL_FORMAT_555 = 0x555;
constexpr int32_t PIXEL_FORMAT_565 = 0x565;
constexpr int32_t BLEND_LEVELS = 33;  // levels 0..32

struct BlendRecord {
    uint16_t blue;
    uint16_t green;
    uint16_t red;
    uint16_t unused;
};
using BlendTable = std::array<BlendRecord, 64>;

struct BlendTables {
    int32_t built_format;  // the pixel format the tables hold, 0 while unbuilt
    std::array<BlendTable, BLEND_LEVELS> tables;
};
static_assert(sizeof(BlendTable) == 512);
static_assert(sizeof(BlendTables::tables) == 16896);

extern BlendTables blend_tables;

// Builds T[0] .. T[32] for the pixel format (0x555; any other value is 565).
void build_brightness_tables(int32_t pixel_format);
// Marks the tables unbuilt; the next blitter that blends builds them again.
void reset_blit_tables();
// The tables for the pixel format, built on first use.
const BlendTables& blend_tables_for(int32_t pixel_format);

// Where the components of a pixel sit, by pixel format.
struct PixelFormat555 {
    static constexpr int32_t format = PIXEL_FORMAT_555;
    static constexpr uint16_t green_index_mask = 0x1F;  // green as a table index (5 bits)
    static constexpr int32_t red_shift = 10;
    static constexpr uint16_t colour_key = 0x7C1F;  // magenta, the transparent colour
};
struct PixelFormat565 {
    static constexpr int32_t format = PIXEL_FORMAT_565;
    static constexpr uint16_t green_index_mask = 0x3F;  // green as a table index (6 bits)
    static constexpr int32_t red_shift = 11;
    static constexpr uint16_t colour_key = 0xF81F;
};

template <class Format>
inline uint16_t scale_pixel(const BlendTable& t, uint16_t p) {
    return uint16_t(t[p & 0x1F].blue + t[(p >> 5) & Format::green_index_mask].green +
                    t[(p >> Format::red_shift) & 0x1F].red);
}

// The transparent colour of stored raw pixels in the display's format.
constexpr uint16_t colour_key_for(int32_t pixel_format) {
    return pixel_format == PIXEL_FORMAT_555 ? PixelFormat555::colour_key
                                            : PixelFormat565::colour_key;
}

// Calls fn with the format type (PixelFormat555 or PixelFormat565) for a pixel format value, so
// that drawing loops pick their bit positions once per call rather than once per pixel.
template <class Fn>
inline void with_pixel_format(int32_t pixel_format, Fn&& fn) {
    if (pixel_format == PIXEL_FORMAT_555) {
        fn(PixelFormat555{});
    } else {
        fn(PixelFormat565{});
    }
}
