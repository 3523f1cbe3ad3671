// Text drawn with the fixture font files through the sprite bank and the glyph blitter.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/display.h"
#include "engine/gfx/pixel_format.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/text_resources.h"
#include "tests/engine/text/text_fixture.h"
#include "tests/support/font_fixture.h"
#include "tools/datagen/formats.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

class TextDrawTest : public TextFolderTest {
protected:
    void SetUp() override {
        TextFolderTest::SetUp();
        display.init_window(nullptr, "text test", 0);
        display.set_video_mode(1, SCREEN_MODE_800X600);
        ASSERT_NE(display.screen_pixels, nullptr);
        ASSERT_EQ(display.width, 800);
        sprite_bank.draw_target = 0;
        // What the display does whenever it applies a screen mode.
        text_resources.reset_clip_x();
        load_fixture_fonts();
    }

    static uint16_t& pixel(int32_t x, int32_t y) {
        return display.screen_pixels[size_t(y) * size_t(display.pitch / 2) + size_t(x)];
    }
    static void clear() {
        for (int32_t y = 0; y < display.height; ++y)
            for (int32_t x = 0; x < display.width; ++x)
                pixel(x, y) = 0;
    }
    struct Ink {
        int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, count = 0;
    };
    // Where something was drawn on the (cleared) screen.
    static Ink ink() {
        Ink k;
        for (int32_t y = 0; y < display.height; ++y)
            for (int32_t x = 0; x < display.width; ++x)
                if (pixel(x, y) != 0) {
                    k.left = std::min(k.left, x);
                    k.right = std::max(k.right, x);
                    k.top = std::min(k.top, y);
                    k.bottom = std::max(k.bottom, y);
                    ++k.count;
                }
        return k;
    }
};

TEST_F(TextDrawTest, FontsTakeTheirGlyphsFromTheFontSpriteFile) {
    TextResources& t = text_resources;
    EXPECT_EQ(t.glyphs_per_font, kFixtureGlyphsPerFont);
    const int32_t first = sprite_bank.first_image[GM1_FONT_AA];
    for (int32_t font = FONT_FIRST; font <= FONT_LAST; ++font) {
        FontRecord& f = t.fonts[size_t(font)];
        EXPECT_EQ(f.first_frame, (font - FONT_FIRST) * kFixtureGlyphsPerFont);
        EXPECT_EQ(f.image_base, -1);  // resolved on first use
        t.char_width('A', font);
        EXPECT_EQ(f.image_base, first + f.first_frame - 1);
        // 'A' is glyph 33: frame first_frame + 33.
        const int32_t frame = f.first_frame + 33;
        EXPECT_EQ(
            t.char_width('A', font),
            sprite_bank.image_headers[size_t(sprite_bank.image_number(GM1_FONT_AA, frame))].width +
                1);
    }
    // Larger fonts are wider.
    EXPECT_GT(t.text_width("Wide", FONT_LARGE), t.text_width("Wide", FONT_MEDIUM));
    EXPECT_GT(t.text_width("Wide", FONT_NORMAL), t.text_width("Wide", FONT_TINY));
}

TEST_F(TextDrawTest, AlignedTextInksWhereItIsPlaced) {
    TextResources& t = text_resources;
    const char* s = "Castle";
    const int32_t w = t.text_width(s, FONT_NORMAL);
    struct Case {
        int32_t width, start;
    };
    for (const Case c : {Case{300, 100 + (300 - w) / 2}, Case{-1, 100 - w}, Case{0, 100}}) {
        clear();
        EXPECT_EQ(t.draw_text(s, 100, 50, c.width, kWhite, FONT_NORMAL, 0, 0), c.start + w);
        const Ink k = ink();
        EXPECT_GE(k.left, c.start) << c.width;
        EXPECT_LT(k.right, c.start + w) << c.width;
        EXPECT_GE(k.top, 50);
        EXPECT_LE(k.bottom, 50 + t.fonts[FONT_NORMAL].height);
        // Fully covered pixels take exactly the text colour.
        bool solid = false;
        for (int32_t y = k.top; y <= k.bottom; ++y)
            for (int32_t x = k.left; x <= k.right; ++x)
                solid |= pixel(x, y) == rgb_to_pixel(kWhite);
        EXPECT_TRUE(solid);
    }
    // Fade 32 and a null string draw nothing; glyphs left of the clip range are skipped.
    clear();
    t.draw_text(s, 100, 50, 0, kWhite, FONT_NORMAL, 0, 32);
    t.draw_text(nullptr, 100, 50, 0, kWhite, FONT_NORMAL, 0, 0);
    EXPECT_EQ(ink().count, 0);
    t.set_clip_x(400, 10000);
    t.draw_text("ab", 100, 50, 0, kWhite, FONT_NORMAL, 0, 0);
    EXPECT_EQ(ink().count, 0);
    t.reset_clip_x();
}

TEST_F(TextDrawTest, FadeLightensTheGlyphs) {
    TextResources& t = text_resources;
    auto ink_sum = [&](int32_t fade) {
        clear();
        t.draw_text("M", 10, 10, 0, kWhite, FONT_LARGE, 0, fade);
        int64_t sum = 0;
        for (int32_t y = 0; y < 80; ++y)
            for (int32_t x = 0; x < 80; ++x)
                sum += pixel(x, y) & 0x1F;
        return sum;
    };
    const int64_t full = ink_sum(0), half = ink_sum(16), none = ink_sum(32);
    EXPECT_GT(full, half);
    EXPECT_GT(half, 0);
    EXPECT_EQ(none, 0);
}

TEST_F(TextDrawTest, UnderlineRunsUnderGlyphsAndSpaces) {
    TextResources& t = text_resources;
    clear();
    t.underline = 1;
    const int32_t end = t.draw_text("a b", 100, 50, 0, kWhite, FONT_SMALL, 0, 0);
    t.underline = 0;
    const int32_t row = 50 + t.fonts[FONT_SMALL].ascent + 2;
    for (int32_t x = 100; x < end - 1; ++x)
        EXPECT_EQ(pixel(x, row), rgb_to_pixel(kWhite)) << x;
}

TEST_F(TextDrawTest, KeyCapBoxHoldsTheFirstGlyphOnly) {
    TextResources& t = text_resources;
    const int32_t glyph_w = t.char_width('Q', FONT_NORMAL) - 1;
    t.key_box = 1;
    EXPECT_EQ(t.text_width("QQ", FONT_NORMAL), kFixtureBoxWidth27 + 3 + glyph_w + 1);
    EXPECT_EQ(t.key_box, 1);  // measuring leaves the flag for the drawing
    clear();
    const int32_t end = t.draw_text("QQ", 100, 50, 0, kWhite, FONT_NORMAL, 0, 0);
    EXPECT_EQ(t.key_box, 0);
    EXPECT_EQ(t.key_box_offset, 0);
    // Drawn, the boxed glyph also keeps its own spacing: one pixel more than measured.
    EXPECT_EQ(end, 100 + kFixtureBoxWidth27 + 3 + 1 + glyph_w + 1);
    // The box's rim stands at x, its top 27 - 3 rows above the baseline.
    const int32_t baseline = 50 + t.fonts[FONT_NORMAL].ascent;
    EXPECT_NE(pixel(100, baseline + 3 - 27), 0);
    EXPECT_NE(pixel(100 + kFixtureBoxWidth27 - 1, baseline), 0);
    EXPECT_EQ(pixel(100 + kFixtureBoxWidth27 + 1, baseline + 2), 0);

    // A font without a box size takes no box but still spends the flag.
    t.key_box = 1;
    clear();
    t.draw_text("Q", 100, 50, 0, kWhite, FONT_MEDIUM, 0, 0);
    EXPECT_EQ(t.key_box, 0);
    EXPECT_EQ(ink().left, 100 + 0 * kFixtureBoxWidth20);
}

TEST_F(TextDrawTest, TextGoesToTheMapBufferWhenAsked) {
    TextResources& t = text_resources;
    clear();
    sprite_bank.draw_target = 0;
    t.draw_target = 1;
    t.draw_text("Map", 10, 10, 0, kWhite, FONT_NORMAL, 0, 0);
    t.draw_target = 0;
    EXPECT_EQ(ink().count, 0);
    EXPECT_EQ(sprite_bank.draw_target, 0);  // restored after the call
    int32_t drawn = 0;
    for (int32_t y = 10; y < 40; ++y)
        for (int32_t x = 10; x < 60; ++x)
            drawn += display.buffer_pixels[size_t(y) * MAP_BUFFER_WIDTH + size_t(x)] != 0;
    EXPECT_GT(drawn, 0);
}

// A line drawn again over the pixels it was drawn over before comes out as it did; over other
// pixels it is blended over those. Each case draws over a ground of one colour, in the order
// given (the same line comes back to grounds it met before), and must give what the first draw
// over that ground gave. Drawn into the map buffer, each draw notes the same writes.
TEST_F(TextDrawTest, ALineDrawnAgainComesOutAsOverTheSameGroundBefore) {
    TextResources& t = text_resources;
    t.draw_target = 1;
    MapWrites& writes = display.map_writes;
    writes.noting = true;
    writes.everything = false;
    // A pixel of the ground that the text blends with (set from the first draw).
    int32_t spot_x = -1, spot_y = -1;
    constexpr int32_t kX = 30, kY = 40, kW = 160, kH = 40;
    auto map_row = [](int32_t y) { return display.buffer_pixels + size_t(y) * MAP_BUFFER_WIDTH; };
    // The box around the text, after drawing it over `ground` (the spot unlike the rest when
    // `spotted`), and the writes it noted.
    auto draw_over = [&](uint16_t ground, bool spotted, int32_t colour, int32_t fade) {
        for (int32_t y = kY - 10; y < kY + kH; ++y)
            std::fill_n(map_row(y) + kX - 10, kW + 20, ground);
        if (spotted) map_row(spot_y)[spot_x] = uint16_t(ground ^ 0x0821);
        writes.rects.clear();
        t.draw_text_shadowed("Goals 12", kX, kY, 0, colour, 0x000000, FONT_NORMAL, 0, fade);
        std::vector<uint16_t> box;
        for (int32_t y = kY - 10; y < kY + kH; ++y)
            box.insert(box.end(), map_row(y) + kX - 10, map_row(y) + kX + kW + 10);
        return std::pair{box, writes.rects.size()};
    };
    struct Case {
        uint16_t ground;
        bool spotted;
        int32_t colour, fade;
    };
    const Case cases[] = {
        {0x4208, false, kWhite, 0},   {0x4208, false, kWhite, 0},  {0x1234, false, kWhite, 0},
        {0x4208, false, kWhite, 0},   {0x4208, true, kWhite, 0},   {0x4208, false, kWhite, 0},
        {0x4208, false, 0xFF0000, 0}, {0x4208, false, kWhite, 12}, {0x4208, false, kWhite, 0},
        {0x4208, true, kWhite, 0},
    };
    std::vector<std::pair<std::vector<uint16_t>, size_t>> first;
    std::vector<const Case*> seen;
    for (const Case& c : cases) {
        const auto drawn = draw_over(c.ground, c.spotted, c.colour, c.fade);
        EXPECT_GT(drawn.second, 0u);
        size_t k = 0;
        while (k < seen.size() && !(seen[k]->ground == c.ground && seen[k]->spotted == c.spotted &&
                                    seen[k]->colour == c.colour && seen[k]->fade == c.fade))
            ++k;
        if (k == seen.size()) {
            // Every ground, colour and fade gives a picture of its own.
            for (size_t f = 0; f < first.size(); ++f)
                EXPECT_FALSE(first[f].first == drawn.first)
                    << "case " << (&c - cases) << " as " << f;
            seen.push_back(&c);
            first.push_back(drawn);
            for (size_t at = 0; at < drawn.first.size() && spot_x < 0; ++at) {
                const uint16_t p = drawn.first[at];
                if (p != c.ground && p != rgb_to_pixel(kWhite) && p != 0) {
                    spot_x = kX - 10 + int32_t(at % (kW + 20));
                    spot_y = kY - 10 + int32_t(at / (kW + 20));
                }
            }
            ASSERT_GE(spot_x, 0);
            continue;
        }
        EXPECT_EQ(drawn.first, first[k].first) << "case " << (&c - cases);
        EXPECT_EQ(drawn.second, first[k].second) << "case " << (&c - cases);
    }
    t.draw_target = 0;
}

TEST_F(TextDrawTest, BigDigitsSkipLeadingZeros) {
    TextResources& t = text_resources;
    clear();
    t.draw_big_digit(42, 100, 50, 2, kWhite, 0, 0);
    EXPECT_EQ(ink().count, 0);
    EXPECT_EQ(t.running_x, 0);
    t.draw_big_digit(42, 100, 50, 1, kWhite, 0, 0);
    const Ink four = ink();
    EXPECT_GT(four.count, 0);
    EXPECT_GE(four.top, 50);
    EXPECT_LE(four.bottom, 50 + 17);
    const int32_t four_image = sprite_bank.image_number(GM1_FONT_SLANTED, 4 + 1);
    EXPECT_EQ(t.running_x, sprite_bank.image_headers[size_t(four_image)].width - 2);
    // The same digit as position 0 of 4 draws the same pixels.
    clear();
    t.draw_big_digit(4, 100, 50, 0, kWhite, 0, 0);
    EXPECT_EQ(ink().count, four.count);

    auto digit_width = [](int32_t style, int32_t glyph) {
        const int32_t g = sprite_bank.image_number(GM1_FONT_SLANTED, 11 * style + glyph + 1);
        return sprite_bank.image_headers[size_t(g)].width - 2;
    };
    EXPECT_EQ(t.big_number_width(1207, 1),
              digit_width(1, 1) + digit_width(1, 2) + digit_width(1, 0) + digit_width(1, 7));
    EXPECT_EQ(t.big_number_width(0, 3), digit_width(3, 0));
    EXPECT_EQ(t.big_number_width(-1, 2), digit_width(2, 10));
}

TEST_F(TextDrawTest, RevealedTextFadesItsLastCharacter) {
    TextResources& t = text_resources;
    ASSERT_EQ(t.wrap_text("Hold the gate", 1000, FONT_MEDIUM), 1);
    clear();
    t.draw_wrapped_prefix(4, 0, 100, 50, kWhite, FONT_MEDIUM);
    const Ink whole = ink();
    clear();
    t.draw_wrapped_prefix(3, 0, 100, 50, kWhite, FONT_MEDIUM);
    const Ink three = ink();
    clear();
    t.draw_wrapped_prefix(4, 100, 100, 50, kWhite, FONT_MEDIUM);  // the 4th at level 32
    EXPECT_EQ(ink().count, three.count);
    EXPECT_GT(whole.right, three.right);
    clear();
    t.draw_wrapped_prefix(0, 0, 100, 50, kWhite, FONT_MEDIUM);
    EXPECT_EQ(ink().count, 0);
}

// A test picture of every font and the big digits, pinned by the checksum of its pixels; when the
// checksum differs the picture is written beside the tests as text_fonts.bmp for a look.
TEST_F(TextDrawTest, EveryFontShowsRealText) {
    TextResources& t = text_resources;
    for (int32_t y = 0; y < display.height; ++y)
        for (int32_t x = 0; x < display.width; ++x)
            pixel(x, y) = rgb_to_pixel(0x203040);
    int32_t y = 10;
    const char* samples[] = {"Vardelmont 15: The Keep", "Font 16: Granary and Stockpile",
                             "Font 17: Peasants 42, Gold 1,207 \xC9t\xE9 \xBFQu\xE9?",
                             "Font 18: The quick brown fox jumps over the lazy dog.",
                             "Font 19: Sphinx of black quartz, judge my vow! 0123456789"};
    int32_t font = FONT_FIRST;
    for (const char* s : samples) {
        t.draw_text_shadowed(s, 20, y, 0, 0xC2F0EB, 0x000000, font, 0, 0);
        y += t.fonts[size_t(font)].line_step() + 4;
        ++font;
    }
    t.draw_text_block(
        "A word-wrapped block in font 18 that runs over more than one line "
        "because its box is only three hundred pixels wide.",
        20, y, 300, 0x40C0FF, FONT_SMALL, 0);
    y += t.block_height + 6;
    for (int32_t style = 0; style < 4; ++style) {
        const int32_t x = 20 + style * 180;
        for (int32_t position = 5; position >= 0; --position)
            t.draw_big_digit(90125, x, y, position, 0x30E0FF, style, position != 5);
    }
    t.key_box = 1;
    t.draw_text("S", 20, y + 30, 0, 0x000000, FONT_NORMAL, 0, 0);
    t.underline = 1;
    t.draw_text("underlined text", 70, y + 30, 0, kWhite, FONT_NORMAL, 0, 0);
    t.underline = 0;

    const int32_t height = y + 70;
    std::vector<uint32_t> rgb;
    uint64_t hash = 1469598103934665603ull;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < display.width; ++x) {
            const uint16_t p = pixel(x, row);
            hash = (hash ^ p) * 1099511628211ull;
            const uint32_t r = (p >> 11) << 3, g = ((p >> 5) & 0x3F) << 2, b = (p & 0x1F) << 3;
            rgb.push_back(r << 16 | g << 8 | b);
        }
    EXPECT_EQ(display.pixel_format, 0x565);
    const uint64_t pinned = 13158839607003463145ull;
    EXPECT_EQ(hash, pinned) << "see text_fonts.bmp";
    if (hash != pinned) {
        const std::vector<uint8_t> bmp = datagen::bmp24_bytes(display.width, height, rgb);
        std::ofstream((previous_folder_ / "text_fonts.bmp").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    }
}

}  // namespace

namespace {

TEST_F(TextDrawTest, WideTextDrawsAsItsCodePageForm) {
    TextResources& t = text_resources;
    clear();
    const int32_t narrow_end = t.draw_text("\xC9t\xE9 \xBF", 100, 50, 0, kWhite, FONT_NORMAL, 0, 0);
    const Ink narrow = ink();
    clear();
    EXPECT_EQ(t.draw_wide_text(u"\u00C9t\u00E9 \u00BF", 100, 50, 0, kWhite, FONT_NORMAL, 0, 0),
              narrow_end);
    EXPECT_EQ(ink().count, narrow.count);
    EXPECT_EQ(t.fonts[FONT_NORMAL].wide_char_width(u'\u00E9'), t.char_width(0xE9, FONT_NORMAL));
    EXPECT_EQ(t.draw_wide_text(nullptr, 100, 50, 0, kWhite, FONT_NORMAL, 0, 0), 0);
}

TEST_F(TextDrawTest, ShadowedTextSpendsTheKeyBoxOnce) {
    TextResources& t = text_resources;
    t.key_box = 1;
    clear();
    t.draw_text_shadowed("Q", 100, 50, 0, kWhite, 0x0000FF, FONT_NORMAL, 0, 0);
    EXPECT_EQ(t.key_box, 0);
    EXPECT_EQ(t.key_box_offset, 0);
    EXPECT_EQ(t.shadow_pass, 0);
    EXPECT_EQ(t.running_x, kFixtureBoxWidth27 + 3);
    // One box, at x; the text pass two pixels left of the shadow pass puts no box at x - 2.
    const int32_t baseline = 50 + t.fonts[FONT_NORMAL].ascent;
    EXPECT_NE(pixel(100, baseline + 3 - 27), 0);
    EXPECT_EQ(pixel(98, baseline + 3 - 27), 0);
    int32_t shadow = 0, text = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 90; x < 140; ++x) {
            shadow += pixel(x, y) == rgb_to_pixel(0x0000FF);
            text += pixel(x, y) == rgb_to_pixel(kWhite);
        }
    EXPECT_GT(shadow, 0);
    EXPECT_GT(text, 0);
}

class HintTextTest : public TextDrawTest {
protected:
    void SetUp() override {
        TextDrawTest::SetUp();
        datagen::CrTexWriter writer;
        writer.set(TEXT_GROUP_HINTS, 0, "none");
        writer.set(TEXT_GROUP_HINTS, 1, "Build a granary");
        load(writer);
    }
};

TEST_F(HintTextTest, HintsStandWhereThePanelLeavesRoom) {
    struct Case {
        int32_t kind, view, top;  // where the one-line hint's block starts
    };
    const int32_t line = 200;
    const Case cases[] = {{60, VIEW_GAME, line + 148},
                          {62, VIEW_GAME_OBJECT_PANEL, line + 148},
                          {10, VIEW_GAME, line},
                          {44, VIEW_GAME_OBJECT_PANEL, line - 20},
                          {1, VIEW_GAME_OBJECT_PANEL, line - 20},
                          {10, VIEW_GAME_OBJECT_PANEL, line - 10}};
    for (const Case& c : cases) {
        clear();
        draw_hint_text(100, line, 1, c.kind, c.view == VIEW_GAME_OBJECT_PANEL);
        const Ink k = ink();
        // The shadowed text spans one row above its top (the text pass) to the font's height.
        EXPECT_GE(k.top, c.top - 1) << c.kind << "/" << c.view;
        EXPECT_LE(k.top, c.top + 6) << c.kind;
        EXPECT_LE(k.bottom, c.top + text_resources.fonts[FONT_NORMAL].height) << c.kind;
    }
}

}  // namespace

namespace {

// A name from another machine stays in its box however long it is; one that fits is drawn
// whole, and a box too small for a single glyph draws nothing.
TEST_F(TextDrawTest, ClippedTextStaysInItsBox) {
    TextResources& t = text_resources;
    const std::string name(250, 'W');
    const std::u16string wide(250, u'W');
    struct Case {
        const char* what;
        bool wide;
        int32_t width;
    };
    for (const Case& c : {Case{"narrow", false, 120}, Case{"wide", true, 120},
                          Case{"one glyph too few", false, 3}}) {
        clear();
        if (c.wide)
            t.draw_wide_string_clipped(wide.c_str(), 100, 50, c.width, kWhite, FONT_NORMAL);
        else
            t.draw_string_clipped(name.c_str(), 100, 50, c.width, kWhite, FONT_NORMAL);
        const Ink k = ink();
        EXPECT_LE(k.right, 100 + c.width) << c.what;
        EXPECT_EQ(k.count > 0, c.width >= t.char_width('W', FONT_NORMAL)) << c.what;
    }
    clear();
    t.draw_string_clipped("Ann", 100, 50, 400, kWhite, FONT_NORMAL);
    const Ink whole = ink();
    clear();
    t.draw_string("Ann", 100, 50, 0, kWhite, FONT_NORMAL, 0);
    EXPECT_EQ(ink().count, whole.count);
}

}  // namespace
