#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gfx/display.h"
#include "engine/gfx/pixel_format.h"
#include "engine/gfx/sprite_bank.h"
#include "tests/support/game_fixture.h"

namespace {

class PixelFormatTest : public GameTest {
protected:
    std::vector<uint8_t> bytes(std::initializer_list<uint16_t> pixels) {
        std::vector<uint8_t> b;
        for (uint16_t p : pixels) {
            b.push_back(uint8_t(p));
            b.push_back(uint8_t(p >> 8));
        }
        return b;
    }
    uint16_t at(const uint8_t* p, size_t i) { return uint16_t(p[2 * i] | p[2 * i + 1] << 8); }
};

TEST_F(PixelFormatTest, Conversion555To565) {
    struct Case {
        uint16_t in, plain, keyed;
    };
    const Case cases[] = {
        {0x7FFF, 0xFFDF, 0xFFDF},  // white: the new lowest green bit is 0
        {0x7C1F, 0xF81F, 0xF81F},  // 555 magenta becomes the 565 key
        {0xF81F, 0xF01F, 0xF81F},  // the stored key stays only in keyed conversions
        {0x801F, 0x001F, 0x001F},  // bit 15 is dropped
        {0x0000, 0x0000, 0x0000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> plain = bytes({c.in}), keyed = bytes({c.in});
        convert_span_to_565(plain.data(), 2, false);
        convert_span_to_565(keyed.data(), 2, true);
        EXPECT_EQ(at(plain.data(), 0), c.plain) << std::hex << c.in;
        EXPECT_EQ(at(keyed.data(), 0), c.keyed) << std::hex << c.in;
    }
}

TEST_F(PixelFormatTest, RunLengthDataConvertsPixelsNotTokens) {
    // copy run of 2 (the key and white), transparent run, fill run of the key, line end.
    std::vector<uint8_t> data = {0x01, 0x1F, 0xF8, 0xFF, 0x7F, 0x23, 0x45, 0x1F, 0xF8, 0x80};
    EXPECT_TRUE(sprite_bank.convert_rle_to_565(data.data(), int32_t(data.size()), 12, 1));
    EXPECT_EQ(data,
              (std::vector<uint8_t>{0x01, 0x1F, 0xF8, 0xDF, 0xFF, 0x23, 0x45, 0x1F, 0xF0, 0x80}));
    // Damaged data stops the conversion before the damaged run and is reported: a run past the
    // data, a run past the width, and the kinds that do not exist (which once read as copy runs).
    const std::vector<std::vector<uint8_t>> damaged = {
        {0x05, 0xFF, 0x7F, 0xFF},
        {0x00, 0xFF, 0x7F, 0x4F, 0xFF, 0x7F, 0x80},
        {0x00, 0xFF, 0x7F, 0xE0, 0xFF, 0x7F, 0x80},
        {0x00, 0xFF, 0x7F, 0x60, 0xFF, 0x7F, 0x80},
    };
    for (const auto& bytes : damaged) {
        std::vector<uint8_t> copy = bytes;
        EXPECT_FALSE(sprite_bank.convert_rle_to_565(copy.data(), int32_t(copy.size()), 8, 1));
        EXPECT_EQ(std::vector<uint8_t>(copy.begin() + 3, copy.end()),
                  std::vector<uint8_t>(bytes.begin() + 3, bytes.end()));
    }
}

TEST_F(PixelFormatTest, WindowsColourToPixel) {
    struct Case {
        uint32_t colour;
        uint16_t v555, v565;
    };
    const Case cases[] = {
        {0xFFFFFF, 0x7FFF, 0xFFFF},
        {0x0000FF, 0x7C00, 0xF800},  // red is the low byte
        {0x00FF00, 0x03E0, 0x07E0},
        {0xFF0000, 0x001F, 0x001F},
    };
    for (const Case& c : cases) {
        display.pixel_format = 0x555;
        EXPECT_EQ(rgb_to_pixel(c.colour), c.v555);
        display.pixel_format = 0x565;
        EXPECT_EQ(rgb_to_pixel(c.colour), c.v565);
    }
}

}  // namespace
