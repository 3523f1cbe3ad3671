#pragma once
// The run-length coding of every sprite, picture and glyph. A sprite is `height` lines; a line is
// a sequence of one-byte tokens ended by a line-end token. The token's top three bits give the
// kind and its low five bits the run length less one, so runs are 1 to 32 pixels long. 16-bit
// images carry 16-bit little-endian pixels after copy and fill tokens, palette images one index
// byte per pixel. There is no end marker: the data holds exactly `height` lines.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum RleToken : uint8_t {
    RLE_COPY = 0x00,      // n pixels follow
    RLE_SKIP = 0x20,      // n transparent pixels, nothing follows
    RLE_FILL = 0x40,      // one pixel follows, drawn n times
    RLE_LINE_END = 0x80,  // the kinds 0x60, 0xA0, 0xC0 and 0xE0 count as line ends too
};

constexpr uint8_t RLE_KIND_MASK = 0xE0;
constexpr uint8_t RLE_LENGTH_MASK = 0x1F;
constexpr int32_t RLE_MAX_RUN = 32;

constexpr int32_t rle_run_length(uint8_t token) {
    return (token & RLE_LENGTH_MASK) + 1;
}
constexpr uint8_t rle_kind(uint8_t token) {
    return token & RLE_KIND_MASK;
}

// An image as the blitters read it: its size and its run-length data.
struct RleSprite {
    int32_t width = 0;
    int32_t height = 0;
    std::span<const uint8_t> data;
};

// Codes raw pixels, row by row: pixels equal to `key` become transparent runs, three or more
// equal pixels a fill run, the rest copy runs. Every line codes exactly `width` pixels.
std::vector<uint8_t> rle_encode(std::span<const uint16_t> pixels, int32_t width, int32_t height,
                                uint16_t key);
// The same for palette indexes (one byte per pixel); indexes equal to `key` are transparent.
std::vector<uint8_t> rle_encode_palette(std::span<const uint8_t> indexes, int32_t width,
                                        int32_t height, uint8_t key);

// True when `data` holds `height` whole lines, no line codes more than `width` pixels and every
// run's pixels lie inside the data. `bytes_per_pixel` is 2 for 16-bit images, 1 for palette ones.
bool rle_is_valid(std::span<const uint8_t> data, int32_t width, int32_t height,
                  int32_t bytes_per_pixel);
