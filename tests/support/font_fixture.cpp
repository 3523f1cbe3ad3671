/*
 * Builds small sprite files from an embedded glyph table and loads them the way the game loads its
 * own, so text code can run in tests. Each table glyph is resampled to the wanted size by
 * glyph_image, the images are gathered in the order the font code counts them, and write puts each
 * file on disk. load_fixture_fonts does the whole chain: it writes the files, loads the sprite
 * list, then sets up the fonts from it.
 */
#include "tests/support/font_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "tools/datagen/formats.h"

namespace {

// The rows string holds width * height characters, one row straight after the other with no
// separator.
struct FixtureGlyph {
    uint32_t code;
    int32_t width, height, left, top, advance;
    const char* rows;
};

// The glyphs must stand in character order from code 33, because the digit file below finds them
// by code - 33.
constexpr FixtureGlyph kGlyphs[] = {
#include "tests/support/fixture_font_glyphs.inc"
};
static_assert(std::size(kGlyphs) == kFixtureGlyphsPerFont);

constexpr int32_t kBaseAscent = 16;

int32_t coverage_at(const FixtureGlyph& g, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= g.width || y >= g.height) return 0;
    // One character is one level: '.' is 0, '7' is 7 and 'c' is 12. The scale built on it in
    // glyph_image takes 15 as full.
    const char c = g.rows[y * g.width + x];
    return c == '.' ? 0 : c <= '9' ? c - '0' : c - 'a' + 10;
}

// A length of the base glyphs at the scale num / 16, rounded.
int32_t scaled(int32_t v, int32_t num) {
    return (v * num + 8) / kBaseAscent;
}

// Coverage (0..31) as a grey 555 pixel, whose green the glyph blitter reads.
uint16_t grey(int32_t c) {
    return uint16_t(c << 10 | c << 5 | c);
}

// The glyph scaled by num / 16 with 4 x 4 samples a pixel; `slant` leans it right by a quarter
// of a pixel a row.
datagen::Gm1Image glyph_image(const FixtureGlyph& g, int32_t num, bool slant, int32_t spacing) {
    const int32_t w = std::max(1, scaled(g.width, num));
    const int32_t h = scaled(g.height, num);
    const int32_t left = std::max(0, scaled(g.left, num));
    // Extra width for the slant, so the shifted top row still fits: 17 rows give a lean of 5, and
    // the top row moves by 4.
    const int32_t lean = slant ? (h + 3) / 4 : 0;
    const int32_t image_w = std::max({1, scaled(g.advance, num) - spacing, left + w + lean});
    datagen::Picture picture(image_w, std::max(1, h));
    for (int32_t y = 0; y < h; ++y) {
        const int32_t shift = slant ? (h - 1 - y) / 4 : 0;
        for (int32_t x = 0; x < w; ++x) {
            int32_t sum = 0;
            // Samples sit at the centres of a 4 x 4 grid and are mapped back to base cells. At num
            // 32, pixels 0 and 1 both fall in base column 0 and pixel 2 in column 1.
            for (int32_t sy = 0; sy < 4; ++sy)
                for (int32_t sx = 0; sx < 4; ++sx)
                    sum += coverage_at(g, ((x * 4 + sx) * 2 + 1) * kBaseAscent / (8 * num),
                                       ((y * 4 + sy) * 2 + 1) * kBaseAscent / (8 * num));
            // Sixteen samples of 15 add up to 240, which becomes 31. A sum of 7 or less rounds
            // down to 0 and leaves the pixel unpainted.
            const int32_t c = sum * 31 / (16 * 15);
            if (c > 0) picture.at(left + x + shift, y) = grey(c);
        }
    }
    datagen::Gm1Image image;
    image.picture = picture;
    image.header.offset_y = int16_t(scaled(g.top, num));
    return image;
}

// A flat key-cap: a light face with a dark rim.
datagen::Gm1Image key_box(int32_t w, int32_t h) {
    datagen::Picture p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            p.at(x, y) = rim ? datagen::rgb555(60, 50, 30) : datagen::rgb555(200, 190, 150);
        }
    datagen::Gm1Image image;
    image.picture = p;
    return image;
}

void write(const std::string& name, const datagen::Gm1File& file) {
    // A failed assertion ends only this function, so the caller goes on to its next file.
    ASSERT_TRUE(datagen::write_gm1("gm/" + name + ".gm1", file)) << name;
}

}  // namespace

void write_fixture_font_files() {
    datagen::Gm1File fonts;
    fonts.type = GM1_TYPE_GLYPH;
    for (int32_t font = FONT_FIRST; font <= FONT_LAST; ++font) {
        // Scaled so that the glyphs' ascender meets the font's ascent.
        static constexpr int32_t kAscents[] = {32, 22, 18, 13, 10};
        const int32_t num = kAscents[font - FONT_FIRST];
        for (const FixtureGlyph& g : kGlyphs)
            fonts.images.push_back(glyph_image(g, num, false, 1));
    }
    write("font_vardelmont_aa", fonts);

    datagen::Gm1File digits;
    digits.type = GM1_TYPE_GLYPH;
    for (int32_t style = 0; style < 4; ++style) {
        // Digits stand 12 base rows high; styles 0 and 2 are 17 pixels, 1 and 3 are 12.
        const int32_t num = style % 2 == 0 ? 23 : 16;
        for (int32_t d = 0; d <= 10; ++d) {
            // Each style takes eleven images, the digits 0 to 9 and then the comma: '0' is code
            // 48, so it is entry 15.
            const FixtureGlyph& g = kGlyphs[d < 10 ? '0' + d - 33 : ',' - 33];
            datagen::Gm1Image image = glyph_image(g, num, true, -2);
            image.header.offset_y = int16_t(style % 2 == 0 ? 17 : 12);
            digits.images.push_back(image);
        }
    }
    write("font_slanted", digits);

    datagen::Gm1File icons;
    icons.type = GM1_TYPE_RLE;
    // These eighteen fillers push the two real boxes to frames 19 and 20, counted from 1.
    for (int32_t frame = 1; frame <= 18; ++frame)
        icons.images.push_back(key_box(2, 2));
    icons.images.push_back(key_box(kFixtureBoxWidth27, 27));
    icons.images.push_back(key_box(kFixtureBoxWidth20, 20));
    write("interface_icons3", icons);
}

void load_fixture_fonts() {
    write_fixture_font_files();
    // The list with every other row missing: their files are simply absent.
    std::vector<std::string> names(GM1_INTERFACE_ICONS3, "absent");
    // The sprite numbers count from 1, so each name goes one row lower.
    names[GM1_FONT_AA - 1] = "font_vardelmont_aa";
    names[GM1_FONT_SLANTED - 1] = "font_slanted";
    names[GM1_INTERFACE_ICONS3 - 1] = "interface_icons3";
    names.push_back("null");
    // These pointers reach into the strings of names, which must not change until the list is
    // loaded.
    std::vector<const char*> rows;
    for (const std::string& n : names)
        rows.push_back(n.c_str());
    sprite_bank.load_gm1_list(rows.data(), int32_t(rows.size()));
    text_resources.init_fonts();
}
