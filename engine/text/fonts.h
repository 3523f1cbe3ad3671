#pragma once
// The five fonts: their metrics, the glyph maps of the two code pages, and the routines of one
// font that measure, draw and word-wrap 8-bit and UTF-16 text. Glyphs are frames of the
// anti-aliased font sprite file, one run of frames per font.
#include <array>
#include <cstdint>

enum : int32_t {
    GM1_FONT_AA = 87,
    GM1_FONT_SLANTED = 146,
    GM1_INTERFACE_ICONS3 = 156,
};

// Font numbers; every caller uses one of these five.
enum : int32_t {
    FONT_LARGE = 15,
    FONT_MEDIUM = 16,
    FONT_NORMAL = 17,
    FONT_SMALL = 18,
    FONT_TINY = 19,
    FONT_FIRST = FONT_LARGE,
    FONT_LAST = FONT_TINY,
    FONT_SLOTS = 20,
};

// Block modes of FontRecord::draw_wrapped.
enum : int32_t {
    WRAP_DRAW = 0,            // draw; returns the widest line
    WRAP_MEASURE_HEIGHT = 1,  // draw nothing; returns the height
    WRAP_MEASURE_WIDTH = 2,   // draw nothing; returns the widest line
};

// The longest word the block routines and the line table take at once.
inline constexpr int32_t kMaxWordChars = 63;
// UTF-16 text is converted into a buffer of this many bytes, so at most one less characters.
inline constexpr int32_t kWideBufferBytes = 3000;

// Glyph number of each character byte, for code page 1252 (set 0) and 1250 (set 1); -1 none.
using GlyphMap = std::array<int16_t, 256>;
extern const std::array<GlyphMap, 2> glyph_maps;

struct FontRecord {
    int32_t sprite_file;  // sprite file of the glyphs
    int32_t first_frame;  // frames of the sprite file before this font's glyphs
    int32_t image_base;   // bank image number of glyph 0; -1 until first used
    int32_t glyph_kind;   // 0 one colour, 1 anti-aliased, 2 own colours
    int32_t ascent;       // from the text's y down to the baseline
    int32_t height;       // nominal height; the line step is height * 38 / 32
    int32_t spacing;      // pixels after every glyph
    int32_t space_width;  // advance of a space and of other characters without a glyph

    int32_t line_step() const { return height * 38 / 32; }
    // The glyph number of a character in the current code page, or -1 when the font has no
    // picture for it.
    int32_t glyph_of(uint8_t ch);
    // The width of the picture of a glyph that glyph_of returned.
    int32_t glyph_width(int32_t glyph);

    int32_t measure(const char* str, int32_t n);
    int32_t char_width(uint8_t ch);
    int32_t wide_text_width(const char16_t* wstr, int32_t n);
    int32_t wide_char_width(char16_t wch);

    int32_t draw_char(uint8_t ch, int32_t x, int32_t y, int32_t colour, int32_t fade);
    int32_t draw_line(const char* str, int32_t n, int32_t x, int32_t y, int32_t colour,
                      int32_t fade);
    int32_t draw_line_wide(const char16_t* wstr, int32_t n, int32_t x, int32_t y, int32_t colour,
                           int32_t fade);
    int32_t draw_wide_char(char16_t wch, int32_t x, int32_t y, int32_t colour, int32_t fade);

    int32_t draw_wrapped(const char* str, int32_t x, int32_t y, int32_t width, int32_t colour,
                         int32_t fade, int32_t mode);
    int32_t draw_wrapped_wide(const char16_t* wstr, int32_t x, int32_t y, int32_t width,
                              int32_t colour, int32_t fade, int32_t mode);
    // Copies the next word at pos into out (at most max_chars characters and a NUL); returns
    // its length and the spaces skipped before it.
    int32_t next_word(const char* str, int32_t pos, char* out, int32_t max_chars,
                      int32_t& skipped) const;
    void draw_line_table_prefix(int32_t count, int32_t fade_percent, int32_t x, int32_t y,
                                int32_t colour);

private:
    void resolve_image_base();
};
