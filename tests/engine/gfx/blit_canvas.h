#pragma once
// Small drawing targets and hand-coded run-length images for the blitter tests. A canvas keeps a
// guard frame of sentinel pixels to its right and below it, so a test sees any write that leaves
// the target.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/gfx/blit_target.h"
#include "engine/gfx/rle_sprite.h"

constexpr uint16_t GUARD = 0xDEAD;

struct Canvas {
    static constexpr int32_t guard = 4;
    int32_t width;
    int32_t height;
    std::vector<uint16_t> pixels;
    BlitTarget target;

    Canvas(int32_t w, int32_t h, int32_t format = 0x565, uint16_t background = 0)
        : width(w), height(h), pixels(size_t(w + guard) * size_t(h + guard), GUARD) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                at(x, y) = background;
        target.pixels = pixels.data();
        target.pitch = (w + guard) * 2;
        target.width = w;
        target.height = h;
        target.first_row = 0;
        target.last_row = h;
        target.pixel_format = format;
    }
    uint16_t& at(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width + guard) + x]; }
    // The visible pixels, row by row.
    std::vector<uint16_t> visible() {
        std::vector<uint16_t> v;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                v.push_back(at(x, y));
        return v;
    }
    bool guard_intact() {
        for (int32_t y = 0; y < height + guard; ++y)
            for (int32_t x = 0; x < width + guard; ++x)
                if ((x >= width || y >= height) && at(x, y) != GUARD) return false;
        return true;
    }
    int32_t count(uint16_t value) {
        int32_t n = 0;
        for (uint16_t p : visible())
            n += p == value;
        return n;
    }
};

// Hand-coded run-length data: Rle().copy({1, 2}).skip(3).fill(2, 7).end() ...
struct Rle {
    std::vector<uint8_t> bytes;
    bool palette = false;
    explicit Rle(bool palette_image = false) : palette(palette_image) {}
    Rle& pixel(uint16_t p) {
        bytes.push_back(uint8_t(p & 0xFF));
        if (!palette) bytes.push_back(uint8_t(p >> 8));
        return *this;
    }
    Rle& copy(std::initializer_list<uint16_t> ps) {
        bytes.push_back(uint8_t(RLE_COPY | (ps.size() - 1)));
        for (uint16_t p : ps)
            pixel(p);
        return *this;
    }
    Rle& skip(int32_t n) {
        bytes.push_back(uint8_t(RLE_SKIP | (n - 1)));
        return *this;
    }
    Rle& fill(int32_t n, uint16_t p) {
        bytes.push_back(uint8_t(RLE_FILL | (n - 1)));
        return pixel(p);
    }
    Rle& end() {
        bytes.push_back(RLE_LINE_END);
        return *this;
    }
    RleSprite sprite(int32_t width, int32_t height) const { return {width, height, bytes}; }
};

// A w x h 16-bit image whose pixel (c, r) is r * 16 + c + 1, coded with one copy run per line.
inline std::vector<uint8_t> numbered_image(int32_t w, int32_t h) {
    std::vector<uint16_t> raw;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
            raw.push_back(uint16_t(r * 16 + c + 1));
    return rle_encode(raw, w, h, 0xFFFF);
}
