/*
 * Paints two start-up images from code alone and writes them out, using no image files as input.
 * The loading picture is a 16-bit Picture built back to front, from sky and hill through castle to
 * lettering, so each later shape covers what lies under it. Its lettering goes through a small dot
 * font whose dots become filled squares, clipped to the picture. The portraits are built
 * separately as 0xRRGGBB pixels, with every feature derived from the face's number, so each run
 * gives the same image.
 */
#include "tools/datagen/start_pictures.h"

#include <array>
#include <cstdio>

#include "engine/gfx/display.h"

namespace datagen {
namespace {

// Each row must hold five characters, since draw_block_text reads columns 0 to 4 without looking
// at the string's length.
struct Glyph {
    char c;
    std::array<const char*, 7> rows;
};

// One row per line, '#' a dot.
const std::array<Glyph, 40> kBlockFont = {{
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'\'', {"  #  ", "  #  ", "     ", "     ", "     ", "     ", "     "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
}};

// Lower case is folded to capitals first, so 'g' finds 'G'. Any character without an entry gives
// nullptr, which the caller must test for.
const Glyph* find_glyph(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph& g : kBlockFont)
        if (g.c == c) return &g;
    return nullptr;
}

// The right and bottom edges are excluded: x from 398 to 402 fills columns 398 to 401. The loops
// are clipped to the picture, so a shape may hang over an edge, and a reversed or empty rectangle
// draws nothing.
void fill_rect(Picture& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
    for (int32_t y = std::max(y1, 0); y < std::min(y2, p.height); ++y)
        for (int32_t x = std::max(x1, 0); x < std::min(x2, p.width); ++x)
            p.at(x, y) = colour;
}

// Multiplies before dividing, since t / range alone would be 0 for every t below range. For
// example lerp(24, 200, 300, 600) is 24 + 176 * 300 / 600 = 112. The range must not be 0.
int32_t lerp(int32_t a, int32_t b, int32_t t, int32_t range) {
    return a + (b - a) * t / range;
}

}  // namespace

// A character takes five dots and a gap of one, and the gap after the last is taken off again.
// "LOADING" at scale 2 is 7 * 12 - 2 = 82 pixels wide.
int32_t block_text_width(const std::string& text, int32_t scale) {
    return text.empty() ? 0 : int32_t(text.size()) * 6 * scale - scale;
}

void draw_block_text(Picture& picture, int32_t x, int32_t y, const std::string& text, int32_t scale,
                     uint16_t colour) {
    for (char c : text) {
        // A character the font lacks draws nothing but still moves x on below, so the drawn text
        // keeps the width block_text_width gives.
        if (const Glyph* g = find_glyph(c)) {
            for (int32_t row = 0; row < 7; ++row)
                for (int32_t col = 0; col < 5; ++col)
                    if (g->rows[size_t(row)][col] == '#')
                        fill_rect(picture, x + col * scale, y + row * scale, x + (col + 1) * scale,
                                  y + (row + 1) * scale, colour);
        }
        x += 6 * scale;
    }
}

Picture loading_picture() {
    Picture p(800, 600);
    // Dusk sky fading into the hills.
    for (int32_t y = 0; y < 600; ++y) {
        // One colour serves the whole row. y stops at 599, so the lower colour is approached but
        // not quite reached: red ends at 24 + 176 * 599 / 600 = 199.
        const uint16_t sky =
            rgb555(lerp(24, 200, y, 600), lerp(32, 120, y, 600), lerp(88, 90, y, 600));
        for (int32_t x = 0; x < 800; ++x)
            p.at(x, y) = sky;
    }
    // Rolling hill.
    for (int32_t x = 0; x < 800; ++x) {
        // A parabola with its crest in the middle: top is 420 at x = 400 and 420 + 160000 / 2000 =
        // 500 at x = 0. Each column is then filled from there to the bottom edge.
        const int32_t d = x - 400;
        const int32_t top = 420 + d * d / 2000;
        fill_rect(p, x, top, x + 1, 600, rgb555(40, 72 + (x % 16 < 8 ? 4 : 0), 36));
    }
    // The castle: a keep between two towers, with crenels.
    const uint16_t stone = rgb555(120, 116, 108), dark = rgb555(70, 66, 60);
    // The keep reaches down to row 429, past the hill's crest at 420, so it has to be painted
    // after the hill. The towers overlap its sides by ten pixels, which leaves no seam.
    fill_rect(p, 300, 300, 500, 430, stone);
    fill_rect(p, 250, 260, 310, 430, stone);
    fill_rect(p, 490, 260, 550, 430, stone);
    for (int32_t x = 250; x < 550; x += 20) {
        fill_rect(p, x, 248, x + 10, 260, stone);
        // x steps through 250, 270 and so on, so the keep's blocks stand at 310 to 470. The one at
        // 490 is left out because the right tower already covers that spot.
        if (x >= 300 && x < 490) fill_rect(p, x, 288, x + 10, 300, stone);
    }
    fill_rect(p, 375, 360, 425, 430, dark);  // gate
    for (int32_t x : {270, 510, 340, 450})
        fill_rect(p, x, 320, x + 12, 340, dark);            // windows
    // Four pixels wide about x = 400, with its foot on the keep's top edge at 300.
    fill_rect(p, 398, 200, 402, 300, dark);                 // flag pole
    fill_rect(p, 402, 200, 440, 222, rgb555(200, 40, 40));  // flag

    const std::string title = "VARDELMONT OMBREVIA";
    // The same title in a dark colour, three pixels right and down, makes a shadow. It must come
    // before the bright copy, which would otherwise be partly covered.
    draw_block_text(p, 400 - block_text_width(title, 5) / 2 + 3, 83, title, 5, rgb555(20, 16, 12));
    draw_block_text(p, 400 - block_text_width(title, 5) / 2, 80, title, 5, rgb555(240, 210, 120));
    const std::string loading = "LOADING";
    // Seven dots at scale 2 fill rows 545 to 558, just clear of the band that starts at 560.
    draw_block_text(p, 400 - block_text_width(loading, 2) / 2, 545, loading, 2,
                    rgb555(230, 220, 190));
    // A dark band under the loading bar, which start-up shades and frames at (231..569, 566..584).
    fill_rect(p, 220, 560, 580, 590, rgb555(30, 26, 22));
    return p;
}

std::vector<uint32_t> faces_picture() {
    const int32_t w = kFacesPictureWidth, h = kFacesPictureHeight;
    // Whatever no portrait covers keeps this magenta, so it forms the border and the gaps between
    // the boxes.
    std::vector<uint32_t> rgb(size_t(w) * size_t(h), 0xFF00FF);
    // Pixels outside the image are dropped, which keeps the index into rgb in range.
    auto put = [&](int32_t x, int32_t y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) rgb[size_t(y) * size_t(w) + size_t(x)] = c;
    };
    const std::array<uint32_t, 5> skins = {0xF2C9A0, 0xE0AC80, 0xC68A5E, 0x9C6640, 0x704828};
    const std::array<uint32_t, 4> hairs = {0x2A1A10, 0x8A5A2A, 0xD8B860, 0x909090};
    const std::array<uint32_t, 5> backs = {0x3A5A8A, 0x6A3A3A, 0x3A6A3A, 0x6A5A2A, 0x4A3A6A};
    for (int32_t face = 0; face < 20; ++face) {
        // Ten portraits to a row: face 13 is column 3 of the second row, so its corner is (220,
        // 81). The last column starts at 646 and ends at 709, the image's last pixel.
        const int32_t ox = 7 + 71 * (face % 10), oy = face < 10 ? 7 : 81;
        // The remainder picks the skin and the quotient the hair, so the twenty faces get twenty
        // different pairs. The background depends on the remainder too, so faces of one skin share
        // it.
        const uint32_t skin = skins[size_t(face % 5)], hair = hairs[size_t(face / 5)];
        const uint32_t back = backs[size_t((face * 3) % 5)];
        for (int32_t y = 0; y < 66; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const int32_t dx = x - 32, dy = y - 36;
                uint32_t c = back;
                // The head is an ellipse of radii 18 and 24 about (32, 36), tested in whole
                // percent to stay in integers. At dx = 18, dy = 0 the sum is exactly 100 and still
                // inside; dx = 19 gives 111 and is outside.
                if (dx * dx * 100 / (18 * 18) + dy * dy * 100 / (24 * 24) <= 100) c = skin;
                // Hair over the top of the head, longer for every other face.
                if (y < 22 + (face % 2) * 6 &&
                    dx * dx * 100 / (22 * 22) + (y - 26) * (y - 26) * 100 / (20 * 20) <= 100 &&
                    c == skin)
                    c = hair;
                // This cap ignores what c held, so the hair also spreads over the background
                // beside the head. It spans rows 2 to 15, from 5 pixels wide at the top to 39 at
                // the bottom.
                if (y < 16 && dx * dx < 20 * 20 - (y - 16) * (y - 16) * 2) c = hair;
                // Shoulders.
                if (y > 58 && dx * dx < 28 * 28) c = back ^ 0x202020;
                put(ox + x, oy + y, c);
            }
        // Eyes, brows, a mouth that differs per face.
        for (int32_t side : {-8, 8}) {
            // Row 30 lies below the longest fringe, which ends at row 27, so brows in the hair's
            // colour still show against the skin.
            for (int32_t k = -2; k <= 2; ++k)
                put(ox + 32 + side + k, oy + 30, hair);
            for (int32_t k = -1; k <= 1; ++k)
                put(ox + 32 + side + k, oy + 34, 0x202020);
        }
        // Gives -1, 0 or 1. Only the mouth's outer two pixels on each side move: with 1 they rise
        // to row 47, with -1 they drop to row 49.
        const int32_t smile = face % 3 - 1;
        for (int32_t k = -6; k <= 6; ++k)
            put(ox + 32 + k, oy + 48 + (k * k > 16 ? -smile : 0), 0x803030);
        // Faces 3, 7, 11, 15 and 19. The beard starts at row 50, below the lowest mouth pixel, and
        // narrows to nothing after row 58.
        if (face % 4 == 3)  // a beard
            for (int32_t y = 50; y < 60; ++y)
                for (int32_t x = 20; x < 44; ++x)
                    if ((x - 32) * (x - 32) + (y - 50) * (y - 50) * 2 < 140)
                        put(ox + x, oy + y, hair);
    }
    return rgb;
}

// Both writes are tried even if the first fails, as each result is stored before the two are
// combined.
bool write_start_pictures(const std::string& folder) {
    const bool picture_ok = write_tgx(folder + "/gfx/" + kLoadingPicture, loading_picture());
    const bool faces_ok = write_bmp24(folder + "/faces.bmp", kFacesPictureWidth,
                                      kFacesPictureHeight, faces_picture());
    return picture_ok && faces_ok;
}

}  // namespace datagen
