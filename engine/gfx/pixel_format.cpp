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
        if (keyed && p == kStoredColourKey) continue;
        store_u16(pixels, pixel_555_to_565(p));
    }
}

uint16_t rgb_to_pixel(uint32_t c) {
    if (display.pixel_format == 0x555)
        return uint16_t(((c >> 6) & 0x3E0) | ((c >> 19) & 0x1F) | ((c & 0xF8) << 7));
    return uint16_t(((c >> 5) & 0x7E0) | ((c >> 19) & 0x1F) | ((c & 0xF8) << 8));
}

bool SpriteBank::pool_range(int32_t offset, int32_t bytes) const {
    return pool && offset >= 0 && bytes >= 0 && int64_t(offset) + bytes <= pool_size;
}

void SpriteBank::convert_pixels_to_565(int32_t pool_offset, int32_t bytes) {
    if (bytes <= 0 || !pool_range(pool_offset, bytes)) return;
    convert_span_to_565(pool.get() + pool_offset, bytes, false);
}

void SpriteBank::convert_pixels_to_565_keyed(int32_t pool_offset, int32_t bytes) {
    if (bytes <= 0 || !pool_range(pool_offset, bytes)) return;
    convert_span_to_565(pool.get() + pool_offset, bytes, true);
}

void SpriteBank::convert_palette_to_565(int32_t pool_offset) {
    convert_pixels_to_565(pool_offset, 512);
}

void SpriteBank::convert_palette_set_to_565(int32_t file) {
    if (display.pixel_format != 0x565 || file < 1 || file >= kMaxGm1Files) return;
    auto* palettes = reinterpret_cast<uint8_t*>(gm1_headers[size_t(file)].palettes);
    convert_span_to_565(palettes, int32_t(sizeof(Gm1Header::palettes)), false);
}

bool SpriteBank::convert_rle_to_565(uint8_t* data, int32_t bytes, int32_t width, int32_t height) {
    if (bytes <= 0) return height <= 0;
    // The shared walk hands over only runs it checked, so nothing outside a run's own pixels
    // is rewritten; damaged data stops the conversion and the caller refuses the image.
    RleCursor cursor({data, size_t(bytes)}, width, 2);
    const uint8_t* base = data;
    for (int32_t line = 0; line < height; ++line) {
        const bool whole =
            cursor.line([&](uint8_t kind, int32_t, int32_t n, const uint8_t* pixels) {
                uint8_t* p = data + (pixels - base);
                if (kind == RLE_FILL)
                    store_u16(p, pixel_555_to_565(load_u16(p)));
                else if (kind == RLE_COPY)
                    convert_span_to_565(p, 2 * n, true);
            });
        if (!whole) return false;
    }
    return true;
}

void SpriteBank::convert_gm1_image_keyed(int32_t g) {
    convert_pixels_to_565_keyed(image_offsets[size_t(g)], image_sizes[size_t(g)]);
}

void SpriteBank::convert_gm1_image_rle(int32_t g) {
    if (!pool_range(image_offsets[size_t(g)], image_sizes[size_t(g)])) return;
    const Gm1ImageHeader& h = image_headers[size_t(g)];
    convert_rle_to_565(pool.get() + image_offsets[size_t(g)], image_sizes[size_t(g)], h.width,
                       h.height);
}

void SpriteBank::convert_gm1_tile(int32_t g) {
    const int32_t offset = image_offsets[size_t(g)], size = image_sizes[size_t(g)];
    if (size < kTileDiamondBytes || !pool_range(offset, size)) return;
    convert_palette_to_565(offset);
    const Gm1ImageHeader& h = image_headers[size_t(g)];
    if (h.has_upper_part)
        convert_rle_to_565(pool.get() + offset + kTileDiamondBytes, size - kTileDiamondBytes,
                           h.upper_width, h.offset_y + 7);
}

void SpriteBank::convert_gm1_image_raw(int32_t g) {
    convert_pixels_to_565(image_offsets[size_t(g)], image_sizes[size_t(g)]);
}

void SpriteBank::convert_gm1_image(int32_t file, int32_t g) {
    if (display.pixel_format != 0x565 || file < 1 || file >= kMaxGm1Files || g < 1 ||
        g >= kMaxImages)
        return;
    switch (gm1_headers[size_t(file)].type) {
        case GM1_TYPE_RLE:
        case GM1_TYPE_GLYPH:
        case GM1_TYPE_RLE_OTHER:
            convert_gm1_image_rle(g);
            break;
        case GM1_TYPE_TILE:
            convert_gm1_tile(g);
            break;
        case GM1_TYPE_RAW:
            convert_gm1_image_raw(g);
            break;
        case GM1_TYPE_RAW_KEYED:
            convert_gm1_image_keyed(g);
            break;
        default:
            break;
    }
}
