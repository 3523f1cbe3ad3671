#include <gtest/gtest.h>

#include <array>

#include "engine/gfx/blend_tables.h"
#include "engine/gfx/rle_blit.h"
#include "tests/engine/gfx/blit_canvas.h"

namespace {

class RleBlitFormats : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { reset_blit_tables(); }
    int32_t format() const { return GetParam(); }
    // Draws an image twice on fresh width x height canvases, from its run-length data
    // (`draw(target, false)`) and from its prepared forms (`draw(target, true)`): the two show the
    // same pixels, something is drawn, and the drawing from the forms stays inside the canvas.
    template <class Draw>
    void expect_forms_draw_as_runs(int32_t width, int32_t height, Draw draw) const {
        std::array<Canvas, 2> c{Canvas(width, height, format(), 0x1234),
                                Canvas(width, height, format(), 0x1234)};
        for (int32_t i = 0; i < 2; ++i)
            draw(c[i].target, i == 1);
        EXPECT_EQ(c[0].visible(), c[1].visible());
        EXPECT_NE(c[0].count(0x1234), width * height);
        EXPECT_TRUE(c[1].guard_intact());
    }
};

INSTANTIATE_TEST_SUITE_P(BothFormats, RleBlitFormats, ::testing::Values(0x555, 0x565),
                         [](const auto& info) { return info.param == 0x555 ? "f555" : "f565"; });

TEST(RleSprite, EncodesRunsAndReadsBackValid) {
    // key, key, 5, 6, 7, 7, 7, 7, 8 -> skip 2, copy 2, fill 4, copy 1, line end
    const std::vector<uint16_t> raw = {0xF81F, 0xF81F, 5, 6, 7, 7, 7, 7, 8};
    const std::vector<uint8_t> data = rle_encode(raw, 9, 1, 0xF81F);
    const std::vector<uint8_t> expected = {0x21, 0x01, 5, 0, 6, 0, 0x43, 7, 0, 0x00, 8, 0, 0x80};
    EXPECT_EQ(data, expected);
    EXPECT_TRUE(rle_is_valid(data, 9, 1, 2));
    EXPECT_FALSE(rle_is_valid(data, 8, 1, 2));                      // codes more than the width
    EXPECT_FALSE(rle_is_valid(data, 9, 2, 2));                      // a line short
    EXPECT_FALSE(rle_is_valid(std::span(data).first(4), 9, 1, 2));  // run cut off

    // Runs longer than 32 pixels are split.
    const std::vector<uint16_t> wide(40, 3);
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
    outside.target.first_row = 2;
    outside.target.last_row = 4;
    blit_rle(outside.target, 0, -2, img);
    blit_rle(outside.target, 0, 4, img);
    EXPECT_EQ(outside.count(0), 24);
    EXPECT_TRUE(left.guard_intact() && bottom.guard_intact() && top.guard_intact());
}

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

std::array<uint16_t, 256> numbered_palette() {
    std::array<uint16_t, 256> palette{};
    for (size_t i = 0; i < 256; ++i)
        palette[i] = uint16_t(1000 + i);
    return palette;
}

TEST(BlendTables, RoundAsTheyAreDefined) {
    // 565 greens: even values scale as five-bit ones, odd ones half a step lower.
    const BlendTables& t565 = blend_tables_for(0x565);
    EXPECT_EQ(t565.tables[32][63].green, 62 << 5);
    EXPECT_EQ(t565.tables[32][1].green, 0);
    EXPECT_EQ(t565.tables[32][62].green, 62 << 5);
    EXPECT_EQ(t565.tables[16][63].green, 31 << 5);  // 125 x 16 / 64
    EXPECT_EQ(t565.tables[5][33].green, 5 << 5);    // 65 x 5 / 64
    EXPECT_EQ(t565.tables[16][31].red, 15 << 11);
    EXPECT_EQ(t565.tables[16][31].blue, 15);
    EXPECT_EQ(t565.tables[7][31].blue, 6);  // 217 / 32
    const BlendTables& t555 = blend_tables_for(0x555);
    EXPECT_EQ(t555.built_format, 0x555);
    EXPECT_EQ(t555.tables[32][31].green, 31 << 5);
    EXPECT_EQ(t555.tables[16][31].red, 15 << 10);
    EXPECT_EQ(t555.tables[0][31].red, 0);
}

TEST_P(RleBlitFormats, ShadedLevelsZeroAndSixteen) {
    const bool f565 = format() == 0x565;
    const uint16_t white = f565 ? 0xFFFF : 0x7FFF;
    const uint16_t odd = f565 ? 0x0821 : 0x0421;  // every component 1
    const Rle img = Rle().copy({white, odd}).fill(2, white).end();

    Canvas zero(4, 1, format(), 0x1234);
    blit_rle_shaded(zero.target, 0, 0, img.sprite(4, 1), 0);
    // Level 0 gives the source; 565 lowers odd greens by one.
    const uint16_t white0 = f565 ? 0xFFDF : 0x7FFF;
    const uint16_t odd0 = f565 ? 0x0801 : 0x0421;
    EXPECT_EQ(zero.visible(), (std::vector<uint16_t>{white0, odd0, white0, white0}));

    // Level 16 averages source and background, each half rounded down.
    Canvas half(4, 1, format(), white);
    const Rle black = Rle().fill(4, 0).end();
    blit_rle_shaded(half.target, 0, 0, black.sprite(4, 1), 16);
    const uint16_t grey = f565 ? 0x7BEF : 0x3DEF;
    EXPECT_EQ(half.count(grey), 4);

    Canvas mix(1, 1, format(), odd);
    const Rle one = Rle().copy({odd}).end();
    blit_rle_shaded(mix.target, 0, 0, one.sprite(1, 1), 16);
    EXPECT_EQ(mix.at(0, 0), 0);  // halves of 1 round down to 0
}

TEST_P(RleBlitFormats, HalfScale) {
    // A 4 x 4 image at (10, 20) writes source columns 0 and 2 of rows 0 and 2 to map columns 5
    // and 6 of rows 10 and 11.
    const std::vector<uint8_t> data = numbered_image(4, 4);
    Canvas c(12, 14, format(), 0);
    c.target.last_row = 28;  // full-size rows
    c.target.half_size = true;
    blit_rle(c.target, 10, 20, RleSprite{4, 4, data});
    EXPECT_EQ(c.at(5, 10), 1);
    EXPECT_EQ(c.at(6, 10), 3);
    EXPECT_EQ(c.at(5, 11), 33);
    EXPECT_EQ(c.at(6, 11), 35);
    EXPECT_EQ(c.count(0), 12 * 14 - 4);

    // A palette image at x = 11 keeps the odd source columns 1 and 3, at columns 6 and 7.
    const auto palette = numbered_palette();
    const Rle pal = Rle(true).copy({1, 2, 3, 4}).end().skip(4).end().fill(4, 9).end().end();
    Canvas p(12, 14, format(), 0);
    p.target.last_row = 28;
    p.target.half_size = true;
    blit_rle_palette(p.target, 11, 20, pal.sprite(4, 4), palette);
    EXPECT_EQ(p.at(6, 10), 1002);
    EXPECT_EQ(p.at(7, 10), 1004);
    EXPECT_EQ(p.at(6, 11), 1009);
    EXPECT_EQ(p.at(7, 11), 1009);
    EXPECT_EQ(p.count(0), 12 * 14 - 4);

    // The shaded form follows the same rule; an odd top clip starts on the clip row.
    Canvas s(12, 14, format(), 0);
    s.target.first_row = 21;
    s.target.last_row = 28;
    s.target.half_size = true;
    blit_rle_shaded(s.target, 10, 20, RleSprite{4, 4, data}, 0);
    EXPECT_EQ(s.at(5, 10), 17);                           // line 1 lands on row 21 / 2
    EXPECT_EQ(s.at(5, 11), format() == 0x565 ? 17 : 49);  // 49 has green 1, odd in 565
    EXPECT_EQ(s.count(0), 12 * 14 - 4);
    EXPECT_TRUE(c.guard_intact() && p.guard_intact() && s.guard_intact());
}

TEST_P(RleBlitFormats, PaletteAndPaletteShaded) {
    const auto palette = numbered_palette();
    // Lines of a palette image may stop early; the next line starts at column x again.
    const Rle img = Rle(true).copy({5}).end().skip(1).fill(2, 6).end();
    Canvas c(4, 2, format(), 0);
    blit_rle_palette(c.target, 1, 0, img.sprite(3, 2), palette);
    EXPECT_EQ(c.visible(), (std::vector<uint16_t>{0, 1005, 0, 0, 0, 0, 1006, 1006}));

    std::array<uint16_t, 256> white{};
    white.fill(format() == 0x565 ? 0xFFFF : 0x7FFF);
    Canvas s(3, 1, format(), 0);
    const Rle one = Rle(true).fill(3, 0).end();
    blit_rle_palette_shaded(s.target, 0, 0, one.sprite(3, 1), white, 16);
    EXPECT_EQ(s.count(format() == 0x565 ? 0x7BEF : 0x3DEF), 3);
    blit_rle_palette_shaded(s.target, 0, 0, one.sprite(3, 1), palette, 32);  // draws nothing
    EXPECT_EQ(s.count(format() == 0x565 ? 0x7BEF : 0x3DEF), 3);
}

// A palette image drawn from its span form matches the run-length drawing pixel for pixel:
// spans merging copy and fill runs, lines with gaps, empty lines, runs past 32 pixels, spans past
// 32 and 64; at full and half scale, with top and bottom clips, odd and even x, plain and shaded;
// full-size spans drawn with the wide registers (where the processor has them) and a pixel at a
// time.
TEST_P(RleBlitFormats, PaletteSpansDrawAsTheRuns) {
    constexpr int32_t w = 70, h = 9;
    std::vector<uint16_t> pixels(size_t(w) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Transparent; lines 6 and 7 hold spans of 70 and 61 pixels.
            if (y == 4 || (y < 6 && (x + y) % 23 == 0) || (y % 3 == 1 && x > 60)) continue;
            pixels[size_t(y * w + x)] = uint16_t(x % 11 < 5 ? 7 : 1 + (x * 7 + y) % 200);
        }
    const std::vector<uint8_t> data = rle_encode(pixels, w, h, 0, 1);
    const std::vector<uint8_t> spans = rle_palette_spans(data, w, h);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(rle_palette_spans(data, w, h, true), spans);
    const auto palette = numbered_palette();
    struct Case {
        int32_t x, y, first_row, last_row;
        bool half;
        int32_t level;
    };
    for (const bool wide : {true, false})
        for (const Case& k : {Case{3, 2, 0, 40, false, 0}, Case{0, -3, 0, 40, false, 0},
                              Case{5, 1, 4, 8, false, 12}, Case{3, 2, 0, 40, true, 0},
                              Case{4, -3, 0, 40, true, 0}, Case{7, 3, 5, 12, true, 20}}) {
            SCOPED_TRACE(::testing::Message()
                         << "x " << k.x << " y " << k.y << " half " << k.half << " wide " << wide);
            allow_wide_blits(wide);
            expect_forms_draw_as_runs(80, 20, [&](BlitTarget& t, bool forms) {
                t.first_row = k.first_row;
                t.last_row = k.last_row;
                t.half_size = k.half;
                RleSprite s{w, h, data, 1, forms ? spans.data() : nullptr};
                if (k.level) {
                    blit_rle_palette_shaded(t, k.x, k.y, s, palette, k.level);
                } else {
                    blit_rle_palette(t, k.x, k.y, s, palette);
                }
            });
        }
    allow_wide_blits(true);
    // Data that does not hold whole lines has no span form.
    EXPECT_TRUE(rle_palette_spans({data.data(), data.size() / 2}, w, h).empty());
    EXPECT_TRUE(rle_palette_spans(data, w - 5, h).empty());
}

// A palette image drawn from its chunk form (where the processor has the wide registers) matches
// the run-length drawing pixel for pixel: images of 1, 32 and 33 colours (the first two looked up
// in one register, the third through the whole palette; with 256-bit registers only, drawn from
// its spans), spans past 32 and 64 pixels cut into chunks, empty lines, top and bottom clips that
// leave out lines, a band's first row, odd x, and an image whose chunks' 32 pixels would reach past
// the row (drawn from its spans there: the target around the image stays as it was).
TEST_P(RleBlitFormats, PaletteChunksDrawAsTheRuns) {
    if (!wide_palette_blits()) GTEST_SKIP() << "no wide registers";
    constexpr int32_t w = 70, h = 9;
    struct Image {
        int32_t colours;
        bool one_register;
    };
    struct Clip {
        int32_t x, y, first_row, last_row, band_first;
    };
    const auto palette = numbered_palette();
    for (const Image& image : {Image{1, true}, Image{32, true}, Image{33, false}}) {
        std::vector<uint16_t> pixels(size_t(w) * h, 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Transparent; line 4 empty; lines 6 and 7 hold spans of 70 and 61 pixels.
                if (y == 4 || (y < 6 && (x + y) % 23 == 0) || (y % 3 == 1 && x > 60)) continue;
                pixels[size_t(y * w + x)] = uint16_t(7 + (x * 7 + y * 3) % image.colours);
            }
        const std::vector<uint8_t> data = rle_encode(pixels, w, h, 0, 1);
        const std::vector<uint8_t> spans = rle_palette_spans(data, w, h);
        const std::vector<uint8_t> chunks = rle_palette_chunks(spans.data(), h);
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(palette_chunk_colours(chunks.data()) > 0, image.one_register) << image.colours;
        for (const Clip& k : {Clip{3, 2, 0, 40, INT32_MIN / 2}, Clip{0, -3, 0, 40, INT32_MIN / 2},
                              Clip{5, 1, 4, 8, INT32_MIN / 2}, Clip{4, 0, 0, 40, 3},
                              Clip{33, 1, 0, 40, INT32_MIN / 2}}) {
            SCOPED_TRACE(::testing::Message()
                         << image.colours << " colours, x " << k.x << " y " << k.y << " rows "
                         << k.first_row << ".." << k.last_row << " band from " << k.band_first);
            expect_forms_draw_as_runs(112, 20, [&](BlitTarget& t, bool forms) {
                t.first_row = k.first_row;
                t.last_row = k.last_row;
                t.band_first = k.band_first;
                RleSprite s{w, h, data, 1};
                if (forms) s.spans = spans.data(), s.chunks = chunks.data();
                blit_rle_palette(t, k.x, k.y, s, palette);
            });
        }
    }
    // Lines past what a chunk's line field holds: no chunk form.
    const std::vector<uint16_t> tall(256, 5);
    const std::vector<uint8_t> tall_data = rle_encode(tall, 1, 256, 0, 1);
    EXPECT_TRUE(rle_palette_chunks(rle_palette_spans(tall_data, 1, 256).data(), 256).empty());
}

// An image drawn at half scale from its half form matches the run-length drawing pixel for pixel:
// 16-bit and palette images of odd and even sizes with gaps, fill runs and runs past 32 pixels;
// both column parities, clips that leave out an even and an odd number of first lines (the odd
// ones are drawn from the runs), a band's first row, the bottom clip, plain and shaded.
TEST_P(RleBlitFormats, HalfFormsDrawAsTheRuns) {
    const auto palette = numbered_palette();
    for (const int32_t bytes : {1, 2}) {
        for (const auto& [w, h] : {std::pair{70, 9}, std::pair{9, 12}}) {
            std::vector<uint16_t> pixels(size_t(w) * h, 0);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    if (y == 5 || (x + y) % 13 == 0 || (y % 3 == 1 && x > 60)) continue;
                    pixels[size_t(y * w + x)] = uint16_t(x % 11 < 5 ? 7 : 1 + (x * 7 + y) % 200);
                }
            const std::vector<uint8_t> data = rle_encode(pixels, w, h, 0, bytes);
            const std::array<std::vector<uint8_t>, 2> forms = {
                rle_half_spans(data, w, h, bytes, 0), rle_half_spans(data, w, h, bytes, 1)};
            ASSERT_FALSE(forms[0].empty());
            EXPECT_EQ(rle_half_spans(data, w, h, bytes, 1, true), forms[1]);
            struct Case {
                int32_t x, y, first_row, last_row, band_first, level;
            };
            for (const Case& k :
                 {Case{6, 2, 0, 40, INT32_MIN / 2, 0}, Case{5, 2, 0, 40, INT32_MIN / 2, 0},
                  Case{5, -4, 0, 40, INT32_MIN / 2, 0}, Case{6, -3, 0, 40, INT32_MIN / 2, 0},
                  Case{7, 3, 5, 12, INT32_MIN / 2, 0}, Case{4, 2, 0, 40, 7, 0},
                  Case{9, 1, 0, 40, 6, 20}, Case{8, 3, 6, 11, INT32_MIN / 2, 12}}) {
                SCOPED_TRACE(::testing::Message()
                             << "bytes " << bytes << " width " << w << " x " << k.x << " y " << k.y
                             << " clip " << k.first_row << " band " << k.band_first);
                // Palette images count columns from x's lowest bit, the others from 0.
                const int32_t parity = bytes == 1 ? k.x & 1 : 0;
                expect_forms_draw_as_runs(50, 20, [&](BlitTarget& t, bool half_form) {
                    t.first_row = k.first_row;
                    t.last_row = k.last_row;
                    t.band_first = k.band_first;
                    t.half_size = true;
                    RleSprite s{w, h, data, bytes};
                    if (half_form) s.half = forms[size_t(parity)].data();
                    if (bytes == 1 && k.level) {
                        blit_rle_palette_shaded(t, k.x, k.y, s, palette, k.level);
                    } else if (bytes == 1) {
                        blit_rle_palette(t, k.x, k.y, s, palette);
                    } else if (k.level) {
                        blit_rle_shaded(t, k.x, k.y, s, k.level);
                    } else {
                        blit_rle(t, k.x, k.y, s);
                    }
                });
            }
        }
    }
    // Data that does not hold whole lines has no half form.
    const std::vector<uint8_t> data = numbered_image(4, 4);
    EXPECT_TRUE(rle_half_spans({data.data(), data.size() / 2}, 4, 4, 2, 0).empty());
    EXPECT_TRUE(rle_half_spans(data, 3, 4, 2, 0).empty());
}

// A 16-bit image drawn at full size from its run form, and from its chunk form (with the wide
// registers where the processor has them, and a pixel at a time), matches the run-length drawing
// pixel for pixel: copy runs that meet (past 32 pixels), fills of one colour that meet (past 32
// and 64), fills of another colour, fills of one and two pixels between copies, gaps and empty
// lines; with top and bottom clips, a band's first row, plain and shaded.
TEST_P(RleBlitFormats, RunFormsDrawAsTheRuns) {
    constexpr int32_t w = 90, h = 8;
    const Rle rle =
        Rle()
            .copy({1, 2, 3})
            .copy({4, 5})
            .fill(32, 9)
            .fill(20, 9)
            .fill(5, 10)
            .copy({6})
            .fill(2, 11)
            .copy({7, 8})
            .fill(1, 12)
            .skip(3)
            .fill(4, 13)
            .end()
            .end()
            .skip(10)
            .copy({14, 15, 16, 17})
            .fill(3, 18)
            .end()
            .fill(32, 19)
            .fill(32, 19)
            .fill(26, 19)
            .end()
            .skip(40)
            .fill(2, 20)
            .end()
            .skip(7)
            .copy({30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49})
            .copy({50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69})
            .end()
            .copy({21})
            .skip(1)
            .copy({22})
            .end()
            .fill(9, 23)
            .copy({24, 25})
            .end();
    ASSERT_TRUE(rle_is_valid(rle.bytes, w, h, 2));
    const std::vector<uint8_t> form = rle_run_form(rle.bytes, w, h);
    ASSERT_FALSE(form.empty());
    EXPECT_EQ(rle_run_form(rle.bytes, w, h, true), form);
    // The first line: three runs where there were eleven before the gap, then the fill.
    EXPECT_EQ(form[h * 4] | form[h * 4 + 1] << 8, 5);
    const std::vector<uint8_t> chunks = rle_run_chunks(form.data(), h);
    ASSERT_FALSE(chunks.empty());
    // Its fill of 52 pixels is two chunks, each with the fill's one pixel.
    EXPECT_EQ(run_chunk_first(chunks.data(), 1), 6);
    EXPECT_EQ(run_chunk_first_pixel(chunks.data(), 1), 15);
    enum class Form { runs, chunks_wide, chunks_narrow };
    struct Case {
        int32_t x, y, first_row, last_row, band_first, level;
    };
    for (const Form f : {Form::runs, Form::chunks_wide, Form::chunks_narrow})
        for (const Case& k :
             {Case{2, 1, 0, 12, INT32_MIN / 2, 0}, Case{0, -2, 0, 12, INT32_MIN / 2, 0},
              Case{3, 2, 4, 6, INT32_MIN / 2, 0}, Case{1, 0, 0, 12, 3, 0},
              Case{4, 3, 0, 12, INT32_MIN / 2, 12}, Case{5, 0, 2, 12, 4, 20}}) {
            SCOPED_TRACE(::testing::Message()
                         << "form " << int(f) << " x " << k.x << " y " << k.y << " clip "
                         << k.first_row << " band " << k.band_first);
            allow_wide_blits(f != Form::chunks_narrow);
            expect_forms_draw_as_runs(100, 12, [&](BlitTarget& t, bool forms) {
                t.first_row = k.first_row;
                t.last_row = k.last_row;
                t.band_first = k.band_first;
                RleSprite s = rle.sprite(w, h);
                s.checked_pixel_bytes = 2;
                if (forms && f == Form::runs) s.runs = form.data();
                if (forms && f != Form::runs) s.chunks = chunks.data();
                if (k.level) {
                    blit_rle_shaded(t, k.x, k.y, s, k.level);
                } else {
                    blit_rle(t, k.x, k.y, s);
                }
            });
        }
    allow_wide_blits(true);
    // Data that does not hold whole lines has no run form.
    EXPECT_TRUE(rle_run_form({rle.bytes.data(), rle.bytes.size() / 2}, w, h).empty());
    EXPECT_TRUE(rle_run_form(rle.bytes, 40, h).empty());
    // Lines or columns past what a chunk's fields hold: no chunk form.
    const Rle tall_line = Rle().fill(2, 5).end();
    Rle tall;
    for (int32_t i = 0; i < kRunChunkLimit + 1; ++i)
        tall.bytes.insert(tall.bytes.end(), tall_line.bytes.begin(), tall_line.bytes.end());
    const std::vector<uint8_t> tall_runs = rle_run_form(tall.bytes, 2, kRunChunkLimit + 1);
    ASSERT_FALSE(tall_runs.empty());
    EXPECT_TRUE(rle_run_chunks(tall_runs.data(), kRunChunkLimit + 1).empty());
    EXPECT_FALSE(rle_run_chunks(tall_runs.data(), kRunChunkLimit).empty());
    Rle wide = Rle();
    for (int32_t i = 0; i < kRunChunkLimit / 32; ++i)
        wide.skip(32);
    wide.fill(3, 5).end();
    const std::vector<uint8_t> wide_runs = rle_run_form(wide.bytes, kRunChunkLimit + 3, 1);
    ASSERT_FALSE(wide_runs.empty());
    EXPECT_TRUE(rle_run_chunks(wide_runs.data(), 1).empty());
}

TEST(PaletteSlot, SwapStaysInsideTheDraw) {
    const std::array<int32_t, 9> map = {0, 1, 3, 4, 2, 6, 5, 7, 8};
    // Colour 1 takes slot map[4] on every draw: the trade does not stick.
    EXPECT_EQ(palette_slot(1, false, map), 2);
    EXPECT_EQ(palette_slot(1, false, map), 2);
    EXPECT_EQ(palette_slot(4, false, map), 1);
    EXPECT_EQ(palette_slot(2, false, map), 3);
    // Direct mode: colour 1 uses slot 4 itself.
    EXPECT_EQ(palette_slot(1, true, map), 4);
    EXPECT_EQ(palette_slot(7, true, map), 7);
    // Out of range colours, or a map entry from a damaged save, give no palette.
    EXPECT_EQ(palette_slot(9, false, map), -1);
    EXPECT_EQ(palette_slot(-1, true, map), -1);
    const std::array<int32_t, 9> bad = {0, 1, 3, 4, 2, 6, 5, 7, 40};
    EXPECT_EQ(palette_slot(8, false, bad), -1);
}

TEST_P(RleBlitFormats, OverlayBlendsByMaskBlue) {
    const bool f565 = format() == 0x565;
    const uint16_t white = f565 ? 0xFFFF : 0x7FFF;
    const uint16_t background = f565 ? 0x0841 : 0x0421;  // components 1, 2 or 1, 1
    // Mask blues by pixel: 31, 0, 16, 31 on line 0; line 1 is read at offset width.
    const std::vector<uint16_t> mask = {31, 0, 16, 31, 0, 0, 0, 31};
    const Rle img = Rle().copy({white, white, white}).skip(1).end().skip(3).fill(1, white).end();
    Canvas c(4, 2, format(), background);
    blit_rle_overlay(c.target, 0, 0, img.sprite(4, 2), mask, 0);
    const uint16_t half_white = f565 ? 0x7C0F : 0x3DEF;  // T[16](white) + T[16](background)
    EXPECT_EQ(c.visible(), (std::vector<uint16_t>{white, background, half_white, background,
                                                  background, background, background, white}));

    // The level lowers the mask: blue 31 at level 1 blends with a = 30.
    Canvas l(1, 1, format(), 0);
    const Rle one = Rle().copy({white}).end();
    blit_rle_overlay(l.target, 0, 0, one.sprite(1, 1), std::vector<uint16_t>{31}, 1);
    EXPECT_EQ(l.at(0, 0), f565 ? 0xEF5D : 0x77BD);  // 31 x 30 / 32 = 29; green 125 x 30 / 64 = 58
    // A top clip moves the mask on by whole lines.
    Canvas t(4, 2, format(), background);
    t.target.first_row = 1;
    blit_rle_overlay(t.target, 0, 0, img.sprite(4, 2), mask, 0);
    EXPECT_EQ(t.at(3, 1), white);
}

TEST_P(RleBlitFormats, GlyphsByColourAndCoverage) {
    const bool f565 = format() == 0x565;
    const uint16_t colour = f565 ? 0xF800 : 0x7C00;  // red
    const uint16_t background = 0x001F;              // blue
    auto coverage = [&](int32_t c) { return uint16_t(c << (f565 ? 6 : 5)); };

    Canvas plain(3, 1, format(), background);
    const Rle glyph = Rle().copy({1}).skip(1).fill(1, 2).end();
    blit_rle_glyph(plain.target, 0, 0, glyph.sprite(3, 1), colour);
    EXPECT_EQ(plain.visible(), (std::vector<uint16_t>{colour, background, colour}));

    // Coverage 31 at level 0 writes the colour, coverage 0 leaves the background, 16 mixes half:
    // blue 31 + floor((0 - 31) x 16 / 32) = 15, red 0 + 31 x 16 / 32 = 15.
    Canvas aa(3, 1, format(), background);
    const Rle cov = Rle().copy({coverage(31), coverage(0), coverage(16)}).end();
    blit_rle_glyph_shaded(aa.target, 0, 0, cov.sprite(3, 1), colour, 0);
    const uint16_t mixed = uint16_t((15 << (f565 ? 11 : 10)) | 15);
    EXPECT_EQ(aa.visible(), (std::vector<uint16_t>{colour, background, mixed}));

    // The level weakens the coverage: 31 at level 16 gives a = 15.
    Canvas lv(1, 1, format(), background);
    const Rle full = Rle().copy({coverage(31)}).end();
    blit_rle_glyph_shaded(lv.target, 0, 0, full.sprite(1, 1), colour, 16);
    EXPECT_EQ(lv.at(0, 0), uint16_t((14 << (f565 ? 11 : 10)) | 16));
    // In 565 the mixed green loses its lowest bit.
    if (f565) {
        Canvas g(1, 1, format(), 0x07FF);
        blit_rle_glyph_shaded(g.target, 0, 0, cov.sprite(1, 1), 0x07FF, 0);
        EXPECT_EQ(g.at(0, 0), 0x07FF);  // a = 31 writes the colour as it is
        Canvas h(1, 1, format(), 0x0021);
        const Rle some = Rle().copy({coverage(16)}).end();
        blit_rle_glyph_shaded(h.target, 0, 0, some.sprite(1, 1), 0x0021, 0);
        EXPECT_EQ(h.at(0, 0), 0x0001);
    }
}

TEST_P(RleBlitFormats, ShadeScreenRect) {
    const bool f565 = format() == 0x565;
    const uint16_t white = f565 ? 0xFFFF : 0x7FFF;
    const uint16_t grey = f565 ? 0x7BEF : 0x3DEF;
    Canvas c(4, 3, format(), white);
    c.at(1, 1) = 0;
    shade_screen_rect(c.target, 1, 1, 2, 2, 16);
    EXPECT_EQ(c.visible(), (std::vector<uint16_t>{white, white, white, white, white, 0, grey, white,
                                                  white, grey, grey, white}));

    // Level 40 shades like 24, level 100 blackens; y2 above y1 still shades row y1.
    Canvas a(2, 2, format(), white), b(2, 2, format(), white), k(2, 2, format(), white);
    shade_screen_rect(a.target, 0, 0, 1, 1, 40);
    shade_screen_rect(b.target, 0, 0, 1, 1, 24);
    EXPECT_EQ(a.visible(), b.visible());
    shade_screen_rect(k.target, 0, 1, 1, 0, 100);
    EXPECT_EQ(k.visible(), (std::vector<uint16_t>{white, white, 0, 0}));
    EXPECT_TRUE(c.guard_intact());
}

TEST(RleBlit, DamagedDataStopsTheDraw) {
    Canvas c(4, 3, 0x565, 0);
    // A run that passes the width: the damaged line and those after it are not drawn.
    const Rle wide = Rle().fill(2, 7).end().fill(4, 8).fill(2, 8).end().fill(2, 9).end();
    blit_rle(c.target, 2, 0, wide.sprite(2, 3));
    EXPECT_EQ(c.count(7), 2);
    EXPECT_EQ(c.count(8) + c.count(9), 0);
    // Data that ends inside a run or before the last line.
    const Rle cut = Rle().copy({1, 2, 3});
    blit_rle(c.target, 0, 0, RleSprite{3, 1, std::span(cut.bytes).first(4)});
    blit_rle(c.target, 0, 0, Rle().fill(1, 5).end().sprite(1, 3));
    EXPECT_TRUE(c.guard_intact());
}

TEST(RleBlit, DataCheckedForOnePixelSizeIsStillCheckedAsTheOther) {
    // Whole as palette indexes; read as 16-bit pixels the copy run's pixels run past the data.
    const std::vector<uint8_t> bytes = {0x01, 1, 2, 0x80};
    const RleSprite checked_as_indexes{2, 1, bytes, 1};
    std::array<uint16_t, 256> palette{};
    palette[1] = 11, palette[2] = 22;
    Canvas c(4, 1, 0x565, 0);
    blit_rle_palette(c.target, 1, 0, checked_as_indexes, palette);
    EXPECT_EQ(c.visible(), (std::vector<uint16_t>{0, 11, 22, 0}));
    Canvas d(4, 1, 0x565, 0);
    blit_rle(d.target, 1, 0, checked_as_indexes);
    EXPECT_EQ(d.count(0), 4);
    EXPECT_TRUE(c.guard_intact() && d.guard_intact());
}

TEST(RleBlitDeathTest, BadCallerIsStoppedNotWrittenPast) {
    Canvas c(4, 2, 0x565, 0);
    const Rle img = Rle().fill(3, 7).end();
    // Three pixels from column 2 do not fit in four columns: refused, and the test build stops.
    EXPECT_DEBUG_DEATH(blit_rle(c.target, 2, 0, img.sprite(3, 1)), "outside the target");
    EXPECT_DEBUG_DEATH(blit_rle_shaded(c.target, 0, 0, img.sprite(3, 1), 33), "level");
    EXPECT_DEBUG_DEATH(
        blit_rle_overlay(c.target, 0, 0, img.sprite(3, 1), std::vector<uint16_t>(2), 0), "mask");
    EXPECT_DEBUG_DEATH(shade_screen_rect(c.target, 0, 0, 4, 1, 16), "outside the target");
    EXPECT_EQ(c.count(7), 0);
    EXPECT_TRUE(c.guard_intact());
}

}  // namespace
