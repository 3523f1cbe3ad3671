/*
 * Rewrites stored 555 pixels as 565 in place: palettes straight through, run-length images by
 * walking their lines. Each buffer may be converted once only, since a second pass would shift red
 * and green again. Colour values are packed for whichever format the display uses.
 */
#include "engine/gfx/pixel_format.h"

#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"

namespace {

uint16_t load_u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
void store_u16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

void convert_span_to_565(uint8_t* pixels, int32_t bytes, bool keyed) {
    for (; bytes >= 2; bytes -= 2, pixels += 2) {
        const uint16_t p = load_u16(pixels);
        // Converted, the key 0xF81F would become 0xF01F and no longer match.
        if (keyed && p == kStoredColourKey) continue;
        store_u16(pixels, pixel_555_to_565(p));
    }
}

uint16_t rgb_to_pixel(uint32_t c) {
    if (display.pixel_format == 0x555)
        return uint16_t(((c >> 6) & 0x3E0) | ((c >> 19) & 0x1F) | ((c & 0xF8) << 7));
    // Green keeps six bits here and five in 555: 0x00FF00 gives 0x07E0, against 0x03E0 above.
    return uint16_t(((c >> 5) & 0x7E0) | ((c >> 19) & 0x1F) | ((c & 0xF8) << 8));
}

void SpriteBank::convert_palette_set_to_565(int32_t file) {
    if (display.pixel_format != 0x565 || file < 1 || file >= kMaxGm1Files) return;
    auto* palettes = reinterpret_cast<uint8_t*>(gm1_headers[size_t(file)].palettes);
    convert_span_to_565(palettes, int32_t(sizeof(Gm1Header::palettes)), false);
}

bool SpriteBank::convert_rle_to_565(uint8_t* data, int64_t bytes, int32_t width, int32_t height) {
    if (bytes <= 0) return height <= 0;
    // The shared walk hands over only runs it checked, so nothing outside a run's own pixels
    // is rewritten; damaged data stops the conversion and the caller refuses the image.
    RleCursor cursor({data, size_t(bytes)}, width, 2);
    const uint8_t* base = data;
    for (int32_t line = 0; line < height; ++line) {
        const bool whole =
            cursor.line([&](uint8_t kind, int32_t, int32_t n, const uint8_t* pixels) {
                uint8_t* p = data + (pixels - base);
                // A fill run stores one pixel for all n, so it is converted once, and without the
                // key test that copied pixels get.
                if (kind == RLE_FILL)
                    store_u16(p, pixel_555_to_565(load_u16(p)));
                else if (kind == RLE_COPY)
                    convert_span_to_565(p, 2 * n, true);
            });
        // Lines before the damaged one stay converted.
        if (!whole) return false;
    }
    return true;
}
