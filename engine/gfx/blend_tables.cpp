#include "engine/gfx/blend_tables.h"

BlendTables blend_tables;

void build_brightness_tables(int32_t pixel_format) {
    const bool is_555 = pixel_format == PIXEL_FORMAT_555;
    const int32_t red_shift = is_555 ? PixelFormat555::red_shift : PixelFormat565::red_shift;
    for (int32_t level = 0; level < BLEND_LEVELS; ++level) {
        BlendTable& t = blend_tables.tables[size_t(level)];
        for (int32_t v = 0; v < 32; ++v) {
            const int32_t scaled = v * level / 32;
            t[size_t(v)].blue = uint16_t(scaled);
            t[size_t(v)].red = uint16_t(scaled << red_shift);
            if (is_555) {
                t[size_t(v)].green = uint16_t(scaled << 5);
                continue;
            }
            // A 6-bit green is scaled as if it had five bits and a half: odd values come out a
            // half step lower, so full brightness lowers odd greens by one.
            for (int32_t g = 2 * v; g <= 2 * v + 1; ++g) {
                const int32_t green = g % 2 == 0 ? g * level / 32 : (2 * g - 1) * level / 64;
                t[size_t(g)].green = uint16_t(green << 5);
            }
        }
    }
    blend_tables.built_format = is_555 ? PIXEL_FORMAT_555 : PIXEL_FORMAT_565;
}

void reset_blit_tables() {
    blend_tables.built_format = 0;
}

const BlendTables& blend_tables_for(int32_t pixel_format) {
    const int32_t wanted = pixel_format == PIXEL_FORMAT_555 ? PIXEL_FORMAT_555 : PIXEL_FORMAT_565;
    if (blend_tables.built_format != wanted) build_brightness_tables(wanted);
    return blend_tables;
}
