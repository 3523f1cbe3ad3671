// Measuring, alignment and wrapping over font metrics. No glyph pictures are loaded here, so
// every printable character takes its font's space width (font 17: 4 pixels, font 18: 3).
#include <cstring>
#include <string>

#include "engine/text/text_resources.h"
#include "tests/support/game_fixture.h"

namespace {

class TextLayoutTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        text_resources.init_fonts();
    }
    static std::string line(int32_t i) { return text_resources.lines[i]; }
};

// Metrics without a font sprite file; its glyph counts are tested with the fixture font.
TEST_F(TextLayoutTest, FontSteps) {
    struct Case {
        int32_t font, first_frame, ascent, height, step, space_width;
    };
    const Case cases[] = {{15, 0, 32, 46, 54, 5},
                          {16, 0, 22, 32, 38, 5},
                          {17, 0, 18, 27, 32, 4},
                          {18, 0, 13, 20, 23, 3},
                          {19, 0, 10, 16, 19, 3}};
    for (const Case& c : cases) {
        const FontRecord& f = text_resources.fonts[size_t(c.font)];
        EXPECT_EQ(f.sprite_file, GM1_FONT_AA);
        EXPECT_EQ(f.first_frame, c.first_frame) << c.font;
        EXPECT_EQ(f.image_base, -1);
        EXPECT_EQ(f.glyph_kind, 1);
        EXPECT_EQ(f.ascent, c.ascent);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.line_step(), c.step) << c.font;
        EXPECT_EQ(f.spacing, 1);
        EXPECT_EQ(f.space_width, c.space_width);
    }
}

TEST(GlyphMaps, BothCodePages) {
    struct Case {
        int32_t set, ch, glyph;
    };
    const Case cases[] = {
        {0, 32, -1},   {0, 33, 1},    {0, 'A', 33},  {0, 127, 95},  {0, 128, -1},  {0, 146, 7},
        {0, 160, -1},  {0, 161, 161}, {0, 162, -1},  {0, 191, 160}, {0, 192, 96},  {0, 255, 159},
        {0, 10, -1},   {1, 32, -1},   {1, 'a', 65},  {1, 127, 95},  {1, 140, 167}, {1, 143, 168},
        {1, 146, -1},  {1, 156, 175}, {1, 159, 176}, {1, 163, 165}, {1, 165, 162}, {1, 175, 169},
        {1, 179, 173}, {1, 185, 170}, {1, 191, 177}, {1, 192, -1},  {1, 198, 163}, {1, 202, 164},
        {1, 209, 166}, {1, 211, 115}, {1, 230, 171}, {1, 234, 172}, {1, 241, 174}, {1, 243, 147},
        {1, 255, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glyph_maps[size_t(c.set)][size_t(c.ch)], c.glyph) << c.set << "/" << c.ch;
}

TEST_F(TextLayoutTest, MeasuringSpacesLineFeedsAndNull) {
    TextResources& t = text_resources;
    EXPECT_EQ(t.text_width("abcd", FONT_NORMAL), 16);
    EXPECT_EQ(t.text_width_n("abcd", 2, FONT_NORMAL), 8);
    EXPECT_EQ(t.text_width("ab\ncdef", FONT_NORMAL), 16);  // the widest of the lines
    EXPECT_EQ(t.text_width("abcd\nef", FONT_NORMAL), 16);
    EXPECT_EQ(t.text_width("a\tb\x01", FONT_NORMAL), 8);  // control characters take no room
    EXPECT_EQ(t.text_width(nullptr, FONT_NORMAL), 0);
    EXPECT_EQ(t.text_width_n(nullptr, 5, FONT_NORMAL), 0);
    EXPECT_EQ(t.char_width('x', FONT_LARGE), 5);
    EXPECT_EQ(t.char_width('\n', FONT_LARGE), 0);
    EXPECT_EQ(t.number_width(-120, FONT_SMALL), 12);
    EXPECT_EQ(t.fonts[FONT_NORMAL].wide_text_width(u"abc\u00e9", 4), 16);
}

TEST_F(TextLayoutTest, DrawTextAlignment) {
    TextResources& t = text_resources;
    const char* forty = "0123456789";  // 40 pixels in font 17
    EXPECT_EQ(t.draw_text(forty, 200, 10, 100, 0, FONT_NORMAL, 0, 0), 200 + 30 + 40);
    EXPECT_EQ(t.draw_text(forty, 200, 10, -1, 0, FONT_NORMAL, 0, 0), 200);
    EXPECT_EQ(t.draw_text(forty, 200, 10, 0, 0, FONT_NORMAL, 0, 0), 240);
    // The continue flag places the next text after the first.
    EXPECT_EQ(t.draw_text("ab", 200, 10, 0, 0, FONT_NORMAL, 1, 0), 248);
    EXPECT_EQ(t.running_x, 48);
    EXPECT_EQ(t.draw_text("ab", 200, 10, 0, 0, FONT_NORMAL, 0, 0), 208);
    // The shadowed form advances the running x once.
    t.draw_text_shadowed("abc", 200, 10, 0, 0, 0, FONT_NORMAL, 1, 0);
    EXPECT_EQ(t.running_x, 20);
    EXPECT_EQ(t.shadow_pass, 0);
    EXPECT_EQ(t.draw_text(nullptr, 200, 10, 0, 0, FONT_NORMAL, 1, 0), 0);
}

TEST_F(TextLayoutTest, FittingBlockIsOneLine) {
    TextResources& t = text_resources;
    for (int32_t font : {FONT_LARGE, FONT_SMALL}) {
        EXPECT_EQ(t.draw_text_block("short text", 0, 0, 500, 0, font, 0),
                  t.text_width("short text", font));
        EXPECT_EQ(t.block_height, t.fonts[size_t(font)].line_step());
    }
    EXPECT_EQ(t.fonts[FONT_SMALL].line_step(), 23);
    EXPECT_EQ(t.fonts[FONT_LARGE].line_step(), 54);
    EXPECT_EQ(t.wrap_text("short text", 500, FONT_SMALL), 1);
    EXPECT_EQ(line(0), "short text");
}

TEST_F(TextLayoutTest, BlocksBreakBetweenWordsAndHyphenateLongOnes) {
    TextResources& t = text_resources;
    FontRecord& f = t.fonts[FONT_NORMAL];  // 4 pixels a character, step 32
    // "aaa bbb ccc": 12-pixel words, 4-pixel gaps; 30 pixels hold two words a line.
    EXPECT_EQ(f.draw_wrapped("aaa bbb ccc", 0, 0, 30, 0, 0, WRAP_MEASURE_HEIGHT), 64);
    EXPECT_EQ(t.block_height, 64);
    EXPECT_EQ(f.draw_wrapped("aaa bbb ccc", 0, 0, 30, 0, 0, WRAP_MEASURE_WIDTH), 32);
    // A line step override spaces the lines but the height starts at the font's own step.
    t.line_step_override = 40;
    EXPECT_EQ(f.draw_wrapped("aaa bbb ccc", 0, 0, 30, 0, 0, WRAP_MEASURE_HEIGHT), 72);
    EXPECT_EQ(t.block_height, 80);
    t.line_step_override = 0;
    // A 40-pixel word in a 20-pixel box: "abcd-", "efgh-", "ij".
    EXPECT_EQ(f.draw_wrapped("abcdefghij x", 0, 0, 20, 0, 0, WRAP_MEASURE_HEIGHT), 96);
    EXPECT_EQ(f.draw_wrapped("abcdefghij", 0, 0, 20, 0, 0, WRAP_MEASURE_WIDTH), 16);
    // Nothing fits a box narrower than a hyphen and a character: the word is dropped.
    EXPECT_EQ(f.draw_wrapped("abc", 0, 0, 7, 0, 0, WRAP_MEASURE_WIDTH), 4);
    EXPECT_EQ(f.draw_wrapped("", 0, 0, 7, 0, 0, WRAP_MEASURE_HEIGHT), 0);
}

TEST_F(TextLayoutTest, SingleLineModeCutsAtTheLastCharacterThatFits) {
    TextResources& t = text_resources;
    t.single_line = 1;
    EXPECT_EQ(t.draw_text_block("hello world again", 0, 0, 30, 0, FONT_NORMAL, 0), 28);
    EXPECT_EQ(t.block_height, 32);
    EXPECT_EQ(t.single_line, 0);  // one-shot
    t.single_line = 1;
    EXPECT_EQ(t.draw_text_block(nullptr, 0, 0, 30, 0, FONT_NORMAL, 0), 0);
    EXPECT_EQ(t.single_line, 0);
}

TEST_F(TextLayoutTest, SeventyCharacterWordIsTakenAs63And7) {
    const std::string word(70, 'w');
    char out[kMaxWordChars + 1];
    int32_t skipped = -1;
    FontRecord& f = text_resources.fonts[FONT_SMALL];
    EXPECT_EQ(f.next_word(("  " + word).c_str(), 0, out, kMaxWordChars, skipped), 63);
    EXPECT_EQ(skipped, 2);
    EXPECT_EQ(f.next_word(word.c_str(), 63, out, kMaxWordChars, skipped), 7);
    EXPECT_EQ(skipped, 0);

    // In the line table: 210 pixels in a 200-pixel box.
    EXPECT_EQ(text_resources.wrap_text(word.c_str(), 200, FONT_SMALL), 2);
    EXPECT_EQ(line(0), std::string(63, 'w') + " ");
    EXPECT_EQ(line(1), std::string(7, 'w') + " ");
}

TEST_F(TextLayoutTest, LineTableLimits) {
    TextResources& t = text_resources;
    // Fits but is too long for a line: no lines.
    const std::string long_fit(130, 'x');
    EXPECT_EQ(t.wrap_text(long_fit.c_str(), 10000, FONT_SMALL), 0);
    // A single word wider than the box ends the wrap with no lines.
    EXPECT_EQ(t.wrap_text("ab abcdefghijkl", 30, FONT_SMALL), 0);
    EXPECT_EQ(t.wrap_text("", 30, FONT_SMALL), 0);
    EXPECT_EQ(t.wrap_text(nullptr, 30, FONT_SMALL), 0);

    // Forty lines of words: the first 32 are kept.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "line" + std::to_string(100 + i) + " ";
    EXPECT_EQ(t.wrap_text(many.c_str(), 24, FONT_SMALL), 32);
    EXPECT_EQ(line(0), "line100 ");
    EXPECT_EQ(line(31), "line131 ");
}

TEST_F(TextLayoutTest, LineTableLinesNeverOverflowTheirBuffers) {
    // 200 one-letter words of 3 pixels in a box wide enough for 166 of them a line: by width a
    // line would take 332 characters, more than its 128 bytes.
    std::string words;
    for (int i = 0; i < 200; ++i)
        words += "a ";
    TextResources& t = text_resources;
    const int32_t count = t.wrap_text(words.c_str(), 1000, FONT_SMALL);
    ASSERT_GE(count, 2);
    int32_t letters = 0;
    for (int32_t i = 0; i < count; ++i) {
        const size_t len = strnlen(t.lines[i], kLineTableLineBytes);
        ASSERT_LT(len, size_t(kLineTableLineBytes)) << i;
        for (size_t k = 0; k < len; ++k)
            letters += t.lines[i][k] == 'a';
    }
    EXPECT_EQ(letters, 200);  // no word is lost
    EXPECT_EQ(count, 4);
}

}  // namespace
