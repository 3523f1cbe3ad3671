/*
 * Checks the run-length sprite encoder, its validator and the blitters that draw encoded sprites
 * with 16-bit pixels or palette indices. The blit tests build an image from runs, draw it onto a
 * small Canvas filled with a background value, then compare the visible pixels. They run once for
 * each pixel format, 0x555 and 0x565, with the blit tables reset before each test; the encoder
 * test needs neither.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/blend_tables.h"
#include "engine/rle_blit.h"
#include "tests/engine/blit_canvas.h"

namespace {

class RleBlitFormats : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { reset_blit_tables(); }
    int32_t format() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(BothFormats, RleBlitFormats, ::testing::Values(0x555, 0x565),
                         [](const auto& info) { return info.param == 0x555 ? "f555" : "f565"; });

TEST(RleSprite, EncodesRunsAndReadsBackValid) {
    // key, key, 5, 6, 7, 7, 7, 7, 8 -> skip 2, copy 2, fill 4, copy 1, line end
    const std::vector<uint16_t> raw = {0xF81F, 0xF81F, 5, 6, 7, 7, 7, 7, 8};
    const std::vector<uint8_t> data = rle_encode(raw, 9, 1, 0xF81F);
    // The top three bits of a token give its kind and the low five the run length less one: 0x21
    // skips 2, 0x01 copies the 2 pixels after it, low byte first, 0x43 repeats one pixel 4 times,
    // and 0x80 ends the line.
    const std::vector<uint8_t> expected = {0x21, 0x01, 5, 0, 6, 0, 0x43, 7, 0, 0x00, 8, 0, 0x80};
    EXPECT_EQ(data, expected);
    EXPECT_TRUE(rle_is_valid(data, 9, 1, 2));
    EXPECT_FALSE(rle_is_valid(data, 8, 1, 2));                      // codes more than the width
    EXPECT_FALSE(rle_is_valid(data, 9, 2, 2));                      // a line short
    EXPECT_FALSE(rle_is_valid(std::span(data).first(4), 9, 1, 2));  // run cut off

    // Runs longer than 32 pixels are split.
    const std::vector<uint16_t> wide(40, 3);
    // Five bits of length reach 32 at most, so 40 equal pixels become 0x5F for 32 and 0x47 for the
    // other 8.
    EXPECT_EQ(rle_encode(wide, 40, 1, 0), (std::vector<uint8_t>{0x5F, 3, 0, 0x47, 3, 0, 0x80}));
}

TEST_P(RleBlitFormats, PlainCopyFillAndSkip) {
    Canvas c(6, 2, format(), 9);
    const Rle img = Rle().copy({1, 2}).skip(1).fill(3, 4).end().fill(6, 5).end();
    blit_rle(c.target, 0, 0, img.sprite(6, 2));
    EXPECT_EQ(c.visible(), (std::vector<uint16_t>{1, 2, 9, 4, 4, 4, 5, 5, 5, 5, 5, 5}));
    EXPECT_TRUE(c.guard_intact());
}

TEST_P(RleBlitFormats, RunsOfEveryLength) {
    for (int32_t n = 1; n <= 32; ++n) {
        // With the image at x = 1, 34 columns leave a free one on both sides even at n = 32, so a
        // run one pixel too long shows up.
        Canvas c(34, 2, format(), 0);
        std::vector<uint16_t> raw(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            raw[size_t(i)] = uint16_t(100 + i);
        Rle img;
        img.bytes.push_back(uint8_t(n - 1));
        for (uint16_t p : raw)
            img.pixel(p);
        img.end().fill(n, 7).end();
        blit_rle(c.target, 1, 0, img.sprite(n, 2));
        for (int32_t i = 0; i < 34; ++i) {
            const bool inside = i >= 1 && i <= n;
            EXPECT_EQ(c.at(i, 0), inside ? raw[size_t(i - 1)] : 0) << n << " " << i;
            EXPECT_EQ(c.at(i, 1), inside ? 7 : 0) << n << " " << i;
        }
    }
}

TEST_P(RleBlitFormats, RowClipsAndNegativeX) {
    const std::vector<uint8_t> data = numbered_image(3, 4);
    const RleSprite img{3, 4, data};

    Canvas left(6, 6, format(), 0);
    blit_rle(left.target, -1, 0, img);  // mostly visible, still not drawn
    EXPECT_EQ(left.count(0), 36);

    // Bottom clip: the range ends at row 3, so rows 1 and 2 of the canvas get image lines 0, 1.
    Canvas bottom(4, 6, format(), 0);
    bottom.target.last_row = 3;
    blit_rle(bottom.target, 1, 1, img);
    EXPECT_EQ(bottom.visible(), (std::vector<uint16_t>{0, 0, 0, 0, 0, 1, 2, 3, 0, 17, 18, 19,
                                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0}));

    // Top clip inside the image: the first two lines are skipped token by token.
    Canvas top(4, 6, format(), 0);
    top.target.first_row = 2;
    blit_rle(top.target, 0, 0, img);
    EXPECT_EQ(top.visible(), (std::vector<uint16_t>{0,  0,  0,  0, 0, 0, 0, 0, 33, 34, 35, 0,
                                                    49, 50, 51, 0, 0, 0, 0, 0, 0,  0,  0,  0}));

    // Wholly above or below the range: nothing.
    Canvas outside(4, 6, format(), 0);
    // last_row is exclusive, so the range is rows 2 and 3. Four lines from y = -2 end at row 1,
    // and from y = 4 they start just below the range.
    outside.target.first_row = 2;
    outside.target.last_row = 4;
    blit_rle(outside.target, 0, -2, img);
    blit_rle(outside.target, 0, 4, img);
    EXPECT_EQ(outside.count(0), 24);
    EXPECT_TRUE(left.guard_intact() && bottom.guard_intact() && top.guard_intact());
}

// A skipped line must still be walked, because a skip carries no pixels, a fill one and a copy as
// many as its length. A wrong step would leave the reader out of place for the third line, the
// only one drawn.
TEST_P(RleBlitFormats, TopClipSkipsLinesWhateverTheirRuns) {
    // Lines of mixed runs, 16-bit and palette, skipped by a top clip of two lines.
    const Rle img = Rle().skip(1).copy({1, 2}).end().fill(3, 3).end().copy({4}).fill(2, 5).end();
    Canvas c(3, 3, format(), 0);
    c.target.first_row = 2;
    blit_rle(c.target, 0, 0, img.sprite(3, 3));
    EXPECT_EQ(c.visible(), (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 4, 5, 5}));

    std::array<uint16_t, 256> palette{};
    for (size_t i = 0; i < 256; ++i)
        palette[i] = uint16_t(1000 + i);
    const Rle pal = Rle(true).copy({1, 2}).end().fill(3, 3).end().copy({4}).end();
    Canvas p(3, 3, format(), 0);
    p.target.first_row = 2;
    blit_rle_palette(p.target, 0, 0, pal.sprite(3, 3), palette);
    EXPECT_EQ(p.visible(), (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 1004, 0, 0}));
}

}  // namespace
