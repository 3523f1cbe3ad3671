/*
 * Checks how bitmap bytes become 16-bit pixels, palette indexes and face tiles, and which files
 * are refused. Most tests build a bitmap in memory, sometimes patch its header, and send it
 * through a fixture helper that writes it to disk, reads the header and then reads the pixels into
 * a buffer sized from that header. The loader, display and sprite bank are shared objects, so
 * results left in them must be checked before another load. The face tests skip the helper: they
 * write faces.bmp and look at the tiles the loader fills.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/gfx/bmp_loader.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/support/game_fixture.h"
#include "tools/datagen/formats.h"

namespace {

class BmpLoaderTest : public GameTest {
protected:
    // Loads a bitmap and returns its converted pixels (empty when refused).
    std::vector<uint16_t> load(const std::vector<uint8_t>& bytes, int32_t format) {
        // Set before reading, since the conversion depends on it.
        display.pixel_format = format;
        EXPECT_TRUE(datagen::write_file("p.bmp", bytes));
        if (!bmp_loader.read_header("p.bmp")) return {};
        // Sized from the accepted header, so read_header has to come first. Zero-sized pictures
        // are refused, which lets an empty result mean refusal.
        std::vector<uint16_t> out(size_t(bmp_loader.width) * size_t(bmp_loader.height));
        if (!bmp_loader.read_pixels(out.data())) return {};
        return out;
    }
    // Entries are 0xRRGGBB: entry 10 is red 10, green 245, blue 70. Entries 1 and 2 are replaced
    // by magenta and white for the conversion test.
    static std::array<uint32_t, 256> palette() {
        std::array<uint32_t, 256> p{};
        for (uint32_t i = 0; i < 256; ++i)
            p[i] = i << 16 | (255 - i) << 8 | (i * 7 & 0xFF);
        p[1] = 0xFF00FF;
        p[2] = 0xFFFFFF;
        return p;
    }
    DataFolder folder;
};

TEST_F(BmpLoaderTest, PixelConversionInBothFormats) {
    // 0x804020 shows the shifts: red 128 >> 3 = 16 and blue 32 >> 3 = 4 in both formats, while
    // green 64 becomes 16 with six bits and 8 with five.
    const std::vector<uint32_t> rgb = {0xFFFFFF, 0xFF00FF, 0x000000, 0x804020};
    struct Case {
        int32_t format;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        // 555 sets bit 15 and turns pure magenta into the 555 key.
        {0x555, {0xFFFF, 0x7C1F, 0x8000, uint16_t(0x8000 | 16 << 10 | 8 << 5 | 4)}},
        {0x565, {0xFFFF, 0xF81F, 0x0000, uint16_t(16 << 11 | 16 << 5 | 4)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(datagen::bmp24_bytes(4, 1, rgb), c.format), c.expected) << c.format;
    // From an 8-bit palette, magenta becomes 0xF81F in both formats.
    for (int32_t format : {0x555, 0x565}) {
        const auto pixels = load(datagen::bmp8_bytes(4, 1, {1, 2, 1, 2}, palette()), format);
        EXPECT_EQ(pixels, (std::vector<uint16_t>{0xF81F, 0xFFFF, 0xF81F, 0xFFFF})) << format;
    }
}

TEST_F(BmpLoaderTest, RowsArePaddedToFourBytesAndStoredBottomUp) {
    // Widths that are not a multiple of 4, at both depths: every pixel keeps its place.
    for (int32_t w : {1, 3, 5, 6}) {
        const int32_t h = 3;
        std::vector<uint32_t> rgb;
        std::vector<uint8_t> indexes;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Red tells the column and green the row, so a misplaced pixel shows up.
                rgb.push_back(uint32_t(x * 40) << 16 | uint32_t(y * 80) << 8);
                // Rows are 8 indexes apart and at most 6 wide, so no index repeats; starting at 10
                // avoids the special entries 1 and 2.
                indexes.push_back(uint8_t(10 + y * 8 + x));
            }
        const auto from24 = load(datagen::bmp24_bytes(w, h, rgb), 0x565);
        // Five pixels take 15 bytes, padded to 16. Checked before the 8-bit load uses the same
        // loader.
        if (w == 5) {
            EXPECT_EQ(bmp_loader.row_bytes_24, 16);
        }
        const auto from8 = load(datagen::bmp8_bytes(w, h, indexes, palette()), 0x565);
        ASSERT_EQ(from24.size(), size_t(w * h));
        ASSERT_EQ(from8.size(), size_t(w * h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const size_t i = size_t(y * w + x);
                EXPECT_EQ(from24[i], uint16_t((x * 40) >> 3 << 11 | (y * 80) >> 2 << 5))
                    << w << " " << x << "," << y;
                const uint32_t c = palette()[indexes[i]];
                EXPECT_EQ(from8[i], uint16_t((c >> 16 & 0xFF) >> 3 << 11 |
                                             (c >> 8 & 0xFF) >> 2 << 5 | (c & 0xFF) >> 3))
                    << w << " " << x << "," << y;
                // The raw indexes are kept too, top row first. This relies on the 8-bit load being
                // the latest one.
                EXPECT_EQ(sprite_bank.indexed_picture[i], indexes[i]);
            }
    }
}

TEST_F(BmpLoaderTest, HeadersThatDoNotFitTheFileAreRefused) {
    const std::vector<uint8_t> good =
        datagen::bmp24_bytes(4, 2, std::vector<uint32_t>(8, 0x123456));
    // Overwrites one four-byte header field in a copy: 10 is the pixel offset, 18 the width, 22
    // the height, 30 the compression and 46 the colour count.
    auto patched = [&](size_t at, int32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    const std::vector<uint8_t> good8 = datagen::bmp8_bytes(4, 1, {0, 1, 2, 3}, palette());
    std::vector<uint8_t> short_palette = good8;
    const int32_t offset = 200;  // leaves 768 palette bytes starting before the file
    std::memcpy(&short_palette[10], &offset, 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case breaks one thing. The huge width matters for overflow: 0x40000000 * 3 bytes is
    // 3221225472, more than an int32_t holds.
    const Case cases[] = {
        {"negative width", patched(18, -4)},
        {"negative height", patched(22, -2)},
        {"zero width", patched(18, 0)},
        {"huge width", patched(18, 0x40000000)},
        {"huge height", patched(22, 100000)},
        {"pixels past the end", patched(10, int32_t(good.size()))},
        {"pixel offset inside the header", patched(10, 20)},
        {"pixel data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"shorter than its headers", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"palette before the file", short_palette},
        {"no 'BM' signature",
         [&] {
             auto b = good;
             b[0] = 'X';
             return b;
         }()},
        {"run-length pixels", patched(30, 1)},
        {"bit-field pixels", patched(30, 3)},
        {"more than 256 colours",
         [&] {
             auto b = good8;
             const int32_t colours = 300;
             std::memcpy(&b[46], &colours, 4);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        // Each capture must be ended before the next begins; the GetCapturedStderr call below does
        // that and checks that the message names the file.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(load(c.bytes, 0x565).empty()) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("p.bmp"), std::string::npos)
            << c.what;
        EXPECT_EQ(bmp_loader.width, 0) << c.what;
    }
    // The unpatched file loads, so the refusals came from the patches, and a refusal does not
    // spoil the next load.
    EXPECT_EQ(load(good, 0x565).size(), 8u);
}

// An 8-bit picture may carry fewer than 256 colours: its palette is as long as the header says.
TEST_F(BmpLoaderTest, ASixteenColourPaletteIsRead) {
    // The indexes all stay below 16, so the short palette must give the same colours as the full
    // one.
    const std::vector<uint8_t> full = datagen::bmp8_bytes(4, 1, {0, 1, 2, 15}, palette());
    // The header, the first 16 palette entries and the pixel row.
    std::vector<uint8_t> b(full.begin(), full.begin() + 54 + 16 * 4 + 4);
    // The last four bytes copied above were palette entry 16; the pixel row replaces them.
    std::copy(full.end() - 4, full.end(), b.end() - 4);
    // 54 + 64 = 118: the pixels start right where the 16 entries end.
    const int32_t offset = 54 + 16 * 4, colours = 16;
    std::memcpy(&b[10], &offset, 4);
    std::memcpy(&b[46], &colours, 4);
    const auto pixels = load(b, 0x565);
    const auto expected = load(full, 0x565);
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels, expected);
}

TEST_F(BmpLoaderTest, FacesAreCutFromTheirPlaces) {
    // The smallest picture that holds every tile: the last column ends at 646 + 64 = 710 and the
    // second row at 81 + 66 = 147.
    const int32_t w = 710, h = 147;
    std::vector<uint32_t> rgb(size_t(w * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            rgb[size_t(y * w + x)] = uint32_t(x * 37 & 0xFF) << 16 |
                                     uint32_t((x * 11 + y * 5) & 0xFF) << 8 |
                                     uint32_t((y * 29 + x) & 0xFF);
    datagen::write_bmp24("faces.bmp", w, h, rgb);
    display.pixel_format = 0x565;
    // colour_magenta, compared below, depends on the pixel format, so this follows setting it.
    init_pixel_format_constants();
    bmp_loader.load_faces();
    // Whether tile t holds the 64 x 66 pixels of the picture at (x, y).
    auto cut_at = [&](int32_t tile, int32_t x, int32_t y) {
        for (int32_t j = 0; j < 66; ++j)
            for (int32_t i = 0; i < 64; ++i) {
                const uint32_t c = rgb[size_t((y + j) * w + x + i)];
                const uint16_t expected = uint16_t((c >> 16 & 0xFF) >> 3 << 11 |
                                                   (c >> 8 & 0xFF) >> 2 << 5 | (c & 0xFF) >> 3);
                if (sprite_bank.face_tiles[size_t(tile) * 64 * 66 + size_t(j * 64 + i)] != expected)
                    return false;
            }
        return true;
    };
    EXPECT_TRUE(cut_at(10, 7, 81));  // second row, first column
    // Tiles are numbered along the rows, ten to a row and 71 pixels apart: tile 9 starts at 7 + 9
    // * 71 = 646.
    EXPECT_TRUE(cut_at(9, 646, 7));
    // One column off must fail, which proves the picture varies enough for cut_at to notice a
    // shift.
    EXPECT_FALSE(cut_at(9, 645, 7));
    EXPECT_TRUE(cut_at(0, 7, 7));
    EXPECT_TRUE(cut_at(19, 646, 81));
    for (int32_t t = 0; t < 20; ++t)
        EXPECT_EQ(sprite_bank.face_tile_bytes[size_t(t)], 8448);
    EXPECT_EQ(sprite_bank.face_tile_bytes[20], 0);

    bmp_loader.clear_player_face_tiles();
    // Tiles 20 to 27 are blanked: the first pixel of 20 and the last of 27 are magenta, while tile
    // 28 and tile 19 on either side are not touched.
    EXPECT_EQ(sprite_bank.face_tiles[size_t(20) * 64 * 66], colour_magenta);
    EXPECT_EQ(sprite_bank.face_tiles[size_t(28) * 64 * 66 - 1], colour_magenta);
    EXPECT_NE(sprite_bank.face_tiles[size_t(28) * 64 * 66], colour_magenta);
    EXPECT_TRUE(cut_at(19, 646, 81));
}

TEST_F(BmpLoaderTest, TooSmallFacesLeaveTheTilesEmpty) {
    // One column short of 710. Even tile 0, whose pixels would fit, has to stay empty.
    datagen::write_bmp24("faces.bmp", 709, 147, std::vector<uint32_t>(709 * 147, 0xFFFFFF));
    testing::internal::CaptureStderr();
    bmp_loader.load_faces();
    testing::internal::GetCapturedStderr();
    for (int32_t t = 0; t < 20; ++t)
        EXPECT_EQ(sprite_bank.face_tile_bytes[size_t(t)], 0);
}

}  // namespace
