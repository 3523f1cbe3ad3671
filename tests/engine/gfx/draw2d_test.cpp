#include "engine/gfx/draw2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "tests/engine/gfx/blit_canvas.h"

namespace {

// Points the display's screen surface at a canvas, with the whole screen as the row clip.
class Draw2DTest : public ::testing::TestWithParam<int32_t> {
protected:
    Canvas screen{24, 16, GetParam(), 0};
    void SetUp() override { attach(screen); }
    void TearDown() override {
        display.screen_pixels = nullptr;
        draw2d = {};
    }
    void attach(Canvas& c) {
        display.screen_pixels = c.pixels.data();
        display.pitch = c.target.pitch;
        display.width = c.width;
        display.height = c.height;
        display.pixel_format = GetParam();
        sprite_bank.screen_first_row = 0;
        sprite_bank.screen_last_row = c.height;
        draw2d.to_map_buffer = 0;
    }
    // The canvas as text rows, '.' for 0 and '#' for `ink`, anything else '?'.
    std::vector<std::string> picture(Canvas& c, uint16_t ink, int32_t rows) {
        std::vector<std::string> out;
        for (int32_t y = 0; y < rows; ++y) {
            std::string line;
            for (int32_t x = 0; x < c.width; ++x) {
                line += c.at(x, y) == 0 ? '.' : c.at(x, y) == ink ? '#' : '?';
            }
            out.push_back(line);
        }
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(BothFormats, Draw2DTest, ::testing::Values(0x555, 0x565),
                         [](const auto& info) { return info.param == 0x555 ? "f555" : "f565"; });

TEST_P(Draw2DTest, RectanglesAreClampedNotCut) {
    draw2d.fill_rect(10, 10, 10, 10, 7);  // one pixel
    EXPECT_EQ(screen.count(7), 1);
    EXPECT_EQ(screen.at(10, 10), 7);

    Canvas a(24, 16, GetParam(), 0);
    attach(a);
    draw2d.fill_rect(20, 5, 10, 15, 3);
    Canvas b(24, 16, GetParam(), 0);
    attach(b);
    draw2d.fill_rect(10, 5, 20, 15, 3);
    EXPECT_EQ(a.visible(), b.visible());
    EXPECT_EQ(b.count(3), 11 * 11);

    Canvas c(24, 16, GetParam(), 0);
    attach(c);
    draw2d.fill_rect(-5, 0, -1, 3, 4);  // wholly left of the screen
    EXPECT_EQ(c.count(4), 0);
    draw2d.fill_rect(-5, 0, 5, 0, 4);  // drawn from 0 to 5
    EXPECT_EQ(c.count(4), 6);
    EXPECT_EQ(c.at(5, 0), 4);
    draw2d.fill_rect(20, 14, 40, 30, 5);  // clamped to the corner
    EXPECT_EQ(c.count(5), 4 * 2);
    // Rows follow the sprite bank's screen clip.
    sprite_bank.screen_first_row = 2;
    sprite_bank.screen_last_row = 4;
    draw2d.fill_rect(0, 0, 0, 10, 6);
    EXPECT_EQ(c.count(6), 2);
    EXPECT_EQ(c.at(0, 2), 6);
    EXPECT_EQ(c.at(0, 3), 6);
    EXPECT_TRUE(a.guard_intact() && b.guard_intact() && c.guard_intact());
}

TEST_P(Draw2DTest, OutlineDarkenAndShade) {
    draw2d.draw_rect(1, 1, 4, 3, 9);
    EXPECT_EQ(picture(screen, 9, 5)[0], "........................");
    EXPECT_EQ(picture(screen, 9, 5)[1], ".####...................");
    EXPECT_EQ(picture(screen, 9, 5)[2], ".#..#...................");
    EXPECT_EQ(picture(screen, 9, 5)[3], ".####...................");

    const bool f565 = GetParam() == 0x565;
    const uint16_t white = f565 ? 0xFFFF : 0x7FFF;
    Canvas c(4, 2, GetParam(), white);
    attach(c);
    draw2d.darken_rect(0, 0, 1, 0);
    EXPECT_EQ(c.at(0, 0), f565 ? 0x7BEF : 0x3DEF);
    EXPECT_EQ(c.at(2, 0), white);
    draw2d.shade_rect(3, 1, 2, 1, 16);  // corners in any order
    EXPECT_EQ(c.at(2, 1), f565 ? 0x7BEF : 0x3DEF);
    EXPECT_EQ(c.at(3, 1), f565 ? 0x7BEF : 0x3DEF);
    EXPECT_EQ(c.at(1, 1), white);
    EXPECT_TRUE(c.guard_intact());
}

TEST_P(Draw2DTest, RoundedRectangles) {
    draw2d.fill_rounded_rect(0, 0, 20, 9, 1, 5);  // ten rows: too low for two corners of five
    EXPECT_EQ(screen.count(1), 0);
    draw2d.fill_rounded_rect(0, 0, 20, 10, 1, 7);  // no such profile
    EXPECT_EQ(screen.count(1), 0);

    draw2d.fill_rounded_rect(0, 0, 20, 10, 1, 5);
    const std::vector<std::string> expected = {
        ".....###########........", "...###############......", "..#################.....",
        ".###################....", ".###################....", "#####################...",
        ".###################....", ".###################....", "..#################.....",
        "...###############......", ".....###########........"};
    EXPECT_EQ(picture(screen, 1, 11), expected);

    const bool f565 = GetParam() == 0x565;
    Canvas c(24, 12, GetParam(), f565 ? 0xFFFF : 0x7FFF);
    attach(c);
    draw2d.darken_rounded_rect(0, 0, 20, 10, 5);
    EXPECT_EQ(c.count(f565 ? 0x7BEF : 0x3DEF), 11 * 21 - 2 * (5 + 3 + 2 + 1 + 1) * 2);
}

TEST_P(Draw2DTest, Lines) {
    struct Case {
        int32_t x1, y1, x2, y2;
        std::vector<std::pair<int32_t, int32_t>> points;
    };
    const std::vector<Case> cases = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {0, 2, 2, 2, {{0, 2}, {1, 2}, {2, 2}}},
    };
    for (const Case& k : cases) {
        Canvas c(24, 16, GetParam(), 0);
        attach(c);
        draw2d.draw_line(k.x1, k.y1, k.x2, k.y2, 5);
        for (const auto& [px, py] : k.points)
            EXPECT_EQ(c.at(px, py), 5) << k.x1 << "," << k.y1;
        EXPECT_EQ(c.count(5), int32_t(k.points.size())) << k.x1 << "," << k.y1;
    }
    // A line leaving the screen stays on it: its end is clamped.
    attach(screen);
    draw2d.draw_line(20, 0, 40, 0, 6);
    EXPECT_TRUE(screen.guard_intact());
}

TEST_P(Draw2DTest, DitherCoversTheScreenAndStopsAtItsEdge) {
    // 22 x 10: the last cells of each row and column are cut by the screen's edge.
    Canvas c(22, 10, GetParam(), 1);
    attach(c);
    draw2d.dither_screen();
    EXPECT_EQ(c.at(0, 0), 0x7BCF);
    EXPECT_EQ(c.at(1, 0), 0xFFFF);
    EXPECT_EQ(c.at(3, 1), 0x39C7);
    EXPECT_EQ(c.at(4, 2), 0x39C7);
    EXPECT_EQ(c.at(21, 9), 0x7BCF);  // (1, 1) of the cell at (20, 8)
    EXPECT_EQ(c.at(21, 8), 0xFFFF);
    EXPECT_EQ(c.count(1), 0);
    EXPECT_TRUE(c.guard_intact());
}

TEST_P(Draw2DTest, TiledBoxShadesOnlyAnInside) {
    // No sprite file is loaded, so only the shading of the inside shows.
    const uint16_t white = GetParam() == 0x565 ? 0xFFFF : 0x7FFF;
    Canvas c(80, 80, GetParam(), white);
    attach(c);
    // Two rows of tiles: the inside runs from (24, 24) to (47, 23), so the corners swap and
    // rows 23 and 24 of columns 24..47 are shaded where the tiles meet.
    draw2d.draw_tiled_box(0, 0, 50, 30);
    EXPECT_EQ(c.count(GetParam() == 0x565 ? 0x7BEF : 0x3DEF), 2 * 24);
    EXPECT_EQ(c.at(24, 23), GetParam() == 0x565 ? 0x7BEF : 0x3DEF);
    EXPECT_EQ(c.at(47, 24), GetParam() == 0x565 ? 0x7BEF : 0x3DEF);
    EXPECT_EQ(c.at(24, 22), white);
    EXPECT_EQ(c.at(48, 24), white);
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 80; ++x)
            c.at(x, y) = white;
    draw2d.draw_tiled_box(0, 0, 70, 70);  // three by three: the middle tile's square
    EXPECT_EQ(c.count(GetParam() == 0x565 ? 0x7BEF : 0x3DEF), 24 * 24);
    EXPECT_EQ(c.at(24, 24), GetParam() == 0x565 ? 0x7BEF : 0x3DEF);
    EXPECT_EQ(c.at(48, 48), white);
}

TEST(FrameLayout, TiledBoxRoundsUpToWholeTiles) {
    std::vector<FramePiece> pieces;
    frame_layout::tiled_box(0, 0, 50, 30, 0, [&](const FramePiece& p) { pieces.push_back(p); });
    // Three columns and two rows of tiles: 72 by 48 pixels.
    const std::vector<std::vector<int32_t>> expected = {{1, 4, 0, 0},     {2, 5, 24, 0},
                                                        {3, 6, 48, 0},    {13, 16, 0, 24},
                                                        {14, 17, 24, 24}, {15, 18, 48, 24}};
    ASSERT_EQ(pieces.size(), expected.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(
            (std::vector<int32_t>{pieces[i].frame, pieces[i].overlay, pieces[i].x, pieces[i].y}),
            expected[i]);
    }
    // Middle rows draw only their end tiles.
    pieces.clear();
    frame_layout::tiled_box(10, 20, 72, 72, 5, [&](const FramePiece& p) { pieces.push_back(p); });
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_EQ(pieces[3].frame, 7);
    EXPECT_EQ(pieces[3].y, 44);
    EXPECT_EQ(pieces[4].frame, 9);
    EXPECT_EQ(pieces[4].overlay, 12);
    EXPECT_EQ(pieces[4].x, 58);
    EXPECT_EQ(pieces[7].level, 5);
}

TEST(FrameLayout, ScrollBarButtonsAndRows) {
    std::vector<FramePiece> p;
    auto keep = [&](const FramePiece& piece) { p.push_back(piece); };
    // A 45-pixel track: two tiles and five single rows; a 30-pixel thumb in three parts.
    frame_layout::scroll_bar(7, 100, 45, 12, false, 30, 3, keep);
    ASSERT_EQ(p.size(), 2u + 5u + 1u + 10u + 1u);
    EXPECT_EQ(p[1].frame, 79);
    EXPECT_EQ(p[1].y, 120);
    EXPECT_EQ(p[2].frame, 95);
    EXPECT_EQ(p[2].y, 140);
    EXPECT_EQ(p[7].frame, 100);
    EXPECT_EQ(p[7].y, 112);
    EXPECT_EQ(p[8].y, 122);
    EXPECT_EQ(p[18].frame, 102);
    EXPECT_EQ(p[18].overlay, 105);
    EXPECT_EQ(p[18].y, 132);
    p.clear();
    frame_layout::scroll_bar(0, 0, 20, 0, true, 20, 0, keep);  // short thumb, plain
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].frame, 89);
    EXPECT_EQ(p[1].overlay, 0);

    p.clear();
    frame_layout::small_button({5, 6, 40, 0}, true, 0, keep);
    frame_layout::small_button({5, 6, 40, 1}, false, 0, keep);
    EXPECT_EQ(p[0].frame, 81);
    EXPECT_EQ(p[0].overlay, 83);
    EXPECT_EQ(p[1].frame, 86);

    p.clear();
    frame_layout::list_row({0, 0, 80, 0}, true, 0, 0, keep);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].frame, 73);
    EXPECT_EQ(p[1].frame, 74);
    EXPECT_EQ(p[3].frame, 75);
    EXPECT_EQ(p[3].x, 60);
    p.clear();
    frame_layout::list_row({0, 0, 50, 0}, false, 3, 0, keep);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[2].frame, 71);
    EXPECT_EQ(p[2].x, 40);
}

}  // namespace
