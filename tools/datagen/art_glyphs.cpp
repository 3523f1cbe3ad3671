// Glyphs of the five fonts and the slanted big digits, rasterised with FreeType from the
// DejaVu fonts of the system (Debian package fonts-dejavu-core).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>

#include "tools/datagen/art.h"

namespace {

constexpr const char* FONT_FOLDER = "/usr/share/fonts/truetype/dejavu/";
constexpr int GLYPHS_PER_FONT = 177;
constexpr int BIG_DIGIT_STYLES = 4;

// The five fonts in file order: ascent (rows above the baseline) of each.
constexpr int FONT_ASCENTS[5] = {32, 22, 18, 13, 10};
constexpr int BIG_DIGIT_HEIGHTS[BIG_DIGIT_STYLES] = {17, 12, 17, 12};

// The character a glyph number stands for: glyphs 1-95 are characters 33-127, 96-159 the
// accented letters 192-255, 160 and 161 the inverted question and exclamation marks, and
// 162-177 the Central European letters of the second glyph map.
char32_t glyph_character(int glyph) {
    static constexpr char32_t CENTRAL[16] = {0x104, 0x106, 0x118, 0x141, 0x143, 0x15A,
                                             0x179, 0x17B, 0x105, 0x107, 0x119, 0x142,
                                             0x144, 0x15B, 0x17A, 0x17C};
    if (glyph <= 95) return glyph == 95 ? U'\u00B7' : static_cast<char32_t>(glyph + 32);
    if (glyph <= 159) return static_cast<char32_t>(glyph + 96);
    if (glyph == 160) return U'\u00BF';
    if (glyph == 161) return U'\u00A1';
    return CENTRAL[glyph - 162];
}

struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    bool open(const char* file) {
        if (!library && FT_Init_FreeType(&library) != 0) return false;
        if (face) FT_Done_Face(face), face = nullptr;
        const std::string path = std::string(FONT_FOLDER) + file;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            fprintf(stderr, "ombrevia-data: cannot open the font %s\n", path.c_str());
            face = nullptr;
            return false;
        }
        return true;
    }
};

// Coverage 0..255 to a glyph pixel: grey, so that the green channel is the coverage.
uint16_t coverage_pixel(int coverage) {
    const int v = coverage * 31 / 255;
    return static_cast<uint16_t>(v | (v << 5) | (v << 10));
}

// One rendered glyph: advance-wide (less the font's one-pixel spacing), bitmap rows high, with
// offset_y the rows above the baseline.
ArtImage render_glyph(FT_Face face, char32_t character, int min_height) {
    ArtImage image;
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
        image.image = Canvas16(1, 1, CANVAS_KEY);
        return image;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = std::max(0, slot->bitmap_left);
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const int width = std::max({1, advance - 1, left + static_cast<int>(bitmap.width)});
    const int rows = std::max({1, static_cast<int>(bitmap.rows), min_height});
    image.image = Canvas16(width, rows, CANVAS_KEY);
    for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x) {
            const int coverage = bitmap.buffer[y * bitmap.pitch + x];
            if (coverage * 31 / 255 > 0) image.image.set(left + x, y, coverage_pixel(coverage));
        }
    image.offset_y = slot->bitmap_top;
    return image;
}

// The tallest glyph that stands above the baseline: its top must stay within the ascent.
int tallest_rise(FT_Face face) {
    int rise = 0;
    for (int glyph = 1; glyph <= GLYPHS_PER_FONT; ++glyph)
        if (FT_Load_Char(face, glyph_character(glyph), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0)
            rise = std::max(rise, face->glyph->bitmap_top);
    return rise;
}

// The font's own ascender scaled to the wanted ascent, then smaller while an accented capital
// would still rise above the line.
int pixel_size_for_ascent(FT_Face face, int ascent) {
    int size = std::max(6, (ascent * face->units_per_EM + face->ascender / 2) / face->ascender);
    for (; size > 6; --size) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        if (tallest_rise(face) <= ascent) break;
    }
    return size;
}

}  // namespace

void draw_glyph_art(const SpriteFileInfo& info, ArtFile& file) {
    FreeType ft;
    if (info.art == ART_FONT) {
        const bool opened = ft.open("DejaVuSans.ttf");
        for (int font = 0; font < 5; ++font) {
            if (opened)
                FT_Set_Pixel_Sizes(ft.face, 0, pixel_size_for_ascent(ft.face, FONT_ASCENTS[font]));
            for (int glyph = 1; glyph <= GLYPHS_PER_FONT; ++glyph) {
                if (!opened) {
                    ArtImage blank;
                    blank.image = Canvas16(1, 1, CANVAS_KEY);
                    file.images.push_back(std::move(blank));
                    continue;
                }
                file.images.push_back(render_glyph(ft.face, glyph_character(glyph), 0));
            }
        }
        return;
    }
    for (int style = 0; style < BIG_DIGIT_STYLES; ++style) {
        const bool opened =
            ft.open(style < 2 ? "DejaVuSans-BoldOblique.ttf" : "DejaVuSans-Oblique.ttf");
        const int height = BIG_DIGIT_HEIGHTS[style];
        if (opened) {
            // Digits stand as high as capitals: about 0.73 of the em.
            FT_Set_Pixel_Sizes(ft.face, 0, height * 100 / 73);
        }
        // Ten digits, then the slash between two numbers (the population over the housing).
        for (int k = 0; k < 11; ++k) {
            if (!opened) {
                ArtImage blank;
                blank.image = Canvas16(1, 1, CANVAS_KEY);
                file.images.push_back(std::move(blank));
                continue;
            }
            file.images.push_back(render_glyph(ft.face, k < 10 ? U'0' + k : U'/', 0));
        }
    }
}
