#pragma once
// Writers of the game's picture formats: run-length coding, .gm1 sprite files, .tgx pictures
// and Windows BMP files. The data generator and the tests' fixtures make their files with these.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gfx/sprite_bank.h"

namespace datagen {

// In pictures handed to the writers this value marks a transparent pixel.
constexpr uint16_t kTransparent = 0xF81F;

// A picture, row by row: 16-bit 555 pixels, or palette indexes 0..255 for palette images.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> pixels;

    Picture() = default;
    Picture(int32_t w, int32_t h, uint16_t fill = kTransparent)
        : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    uint16_t& at(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint16_t at(int32_t x, int32_t y) const {
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
};

// A 555 pixel from 8-bit components.
constexpr uint16_t rgb555(int r, int g, int b) {
    return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// Run-length codes a picture: transparent pixels become transparent runs, three or more equal
// pixels a fill run, the rest copy runs; every line codes the full width and ends with a
// line-end token. `palette`: the pixels are 8-bit indexes.
std::vector<uint8_t> encode_rle(const Picture& picture, bool palette = false);

// One image of a sprite file. `picture` is the image (for terrain tiles: the part above the
// diamond, empty when there is none); `diamond` holds a tile's 256 diamond pixels. The header's
// width and height are taken from the picture (tiles: 30 x 16) unless set; a shared image sets
// GM1_IMAGE_SHARED in `header.flags` and `header.relative_image` and has no data of its own.
struct Gm1Image {
    Picture picture;
    std::vector<uint16_t> diamond;
    Gm1ImageHeader header{};
};

// A sprite file: the image type (GM1_TYPE_*) decides how each image is coded.
struct Gm1File {
    uint32_t type = GM1_TYPE_RLE;
    int32_t anchor_x = 0;
    int32_t anchor_y = 0;
    std::array<std::array<uint16_t, 256>, 10> palettes{};  // type 2: 555 pixels
    std::vector<Gm1Image> images;
};

std::vector<uint8_t> gm1_bytes(const Gm1File& file);
bool write_gm1(const std::string& path, const Gm1File& file);

// A .tgx picture from 16-bit 555 pixels (kTransparent where nothing is drawn).
std::vector<uint8_t> tgx_bytes(const Picture& picture);
bool write_tgx(const std::string& path, const Picture& picture);

// A 24-bit BMP from 0xRRGGBB pixels, top row first.
std::vector<uint8_t> bmp24_bytes(int32_t width, int32_t height, const std::vector<uint32_t>& rgb);
bool write_bmp24(const std::string& path, int32_t width, int32_t height,
                 const std::vector<uint32_t>& rgb);
// An 8-bit BMP from palette indexes (top row first) and 256 0xRRGGBB palette entries.
std::vector<uint8_t> bmp8_bytes(int32_t width, int32_t height, const std::vector<uint8_t>& indexes,
                                const std::array<uint32_t, 256>& palette);

// Writes bytes to a file, making its folders. False when it cannot.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace datagen
