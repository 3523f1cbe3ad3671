#pragma once
// Pixel formats: pictures are stored as 555 and converted once, in place, while they load when
// the screen is 565, so that no blitter ever converts. The conversions of the sprite bank's
// images are members of SpriteBank (defined in pixel_format.cpp); these are the plain ones.
#include <cstdint>

// 555 to 565: red and green move up one bit, the new lowest green bit is 0, bit 15 is dropped.
constexpr uint16_t pixel_555_to_565(uint16_t p) {
    return uint16_t(((p & 0x7C00) << 1) | ((p & 0x03E0) << 1) | (p & 0x001F));
}

// Converts `bytes` bytes of 16-bit pixels in place (an odd last byte is left alone); with
// `keyed`, the stored colour key 0xF81F stays as it is.
void convert_span_to_565(uint8_t* pixels, int32_t bytes, bool keyed);

// A Windows colour value (red in the low byte, then green, then blue) as a display pixel.
uint16_t rgb_to_pixel(uint32_t colour);
