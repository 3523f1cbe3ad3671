/*
 * Turns 8-bit and UTF-16 text into glyph images, and measures, draws and wraps it one font at a
 * time. A character goes through glyph_of, which picks the map of the current code page and makes
 * sure the font's image base is looked up; the base plus the glyph number is the image to measure
 * or draw. UTF-16 text is first narrowed into a stack buffer and then follows the 8-bit path.
 * draw_wrapped uses the same walk for measuring and drawing, so both break lines alike. init_fonts
 * must fill the font records first; key box, clip, underline and single-line modes are read from
 * text_resources.
 */
#include "engine/text/fonts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/code_page.h"
#include "engine/text/font_images.h"
#include "engine/text/text_resources.h"

namespace {

struct CharGlyph {
    uint8_t ch;
    int16_t glyph;
};

// Letters of the central European page that have glyphs of their own, or share one.
constexpr CharGlyph kPage1250Extras[] = {
    {140, 167}, {143, 168}, {156, 175}, {159, 176}, {163, 165}, {165, 162},
    {175, 169}, {179, 173}, {185, 170}, {191, 177}, {198, 163}, {202, 164},
    {209, 166}, {211, 115}, {230, 171}, {234, 172}, {241, 174}, {243, 147},
};

constexpr std::array<GlyphMap, 2> build_glyph_maps() {
    std::array<GlyphMap, 2> maps{};
    for (GlyphMap& map : maps)
        map.fill(-1);
    // Codes 33 to 127 become glyphs 1 to 95, so 'A', code 65, is glyph 33. The space and the
    // control codes keep -1.
    for (int c = 33; c <= 127; ++c)
        maps[0][c] = maps[1][c] = int16_t(c - 32);
    maps[0][146] = 7;  // the right single quotation mark draws as the apostrophe
    maps[0][161] = 161;
    maps[0][191] = 160;
    // Codes 192 to 255 become glyphs 96 to 159. The other page shares some of them: its code 211
    // is listed with glyph 115, which is 211 - 96 here.
    for (int c = 192; c <= 255; ++c)
        maps[0][c] = int16_t(c - 96);
    // Codes above 127 that the table does not list keep -1 in this map and advance the pen like a
    // space.
    for (const CharGlyph& e : kPage1250Extras)
        maps[1][e.ch] = e.glyph;
    return maps;
}

struct FontMetrics {
    int32_t number;
    int32_t ascent, height, spacing, space_width;
};

// The heights also select the key-cap box: 27 and 20 are tested by value in key_box_frame and
// key_box_for, so changing them here alone would lose the box.
constexpr FontMetrics kFontMetrics[] = {
    {FONT_LARGE, 32, 46, 1, 5}, {FONT_MEDIUM, 22, 32, 1, 5}, {FONT_NORMAL, 18, 27, 1, 4},
    {FONT_SMALL, 13, 20, 1, 3}, {FONT_TINY, 10, 16, 1, 3},
};

// The key-cap box a glyph may be drawn in: the frame of the interface icons for the font size.
int32_t key_box_frame(int32_t height) {
    // Has to name the same frames as key_box_for in font_images.cpp: measure takes the boxed width
    // from this one, while font_draw_glyph draws the box of the other.
    return height == 27 ? 19 : height == 20 ? 20 : 0;
}

int32_t length_of(const char* str, int32_t n) {
    int32_t len = 0;
    // The limit is tested before the byte is read, so a piece of a longer string can be measured
    // without a NUL at its end.
    while (len < n && str[len] != '\0')
        ++len;
    return len;
}

// UTF-16 text in the program's code page, cut to what one conversion buffer holds.
struct NarrowText {
    char chars[kWideBufferBytes];
    int32_t length = 0;
    NarrowText(const char16_t* wstr, int32_t n) {
        if (wstr) {
            // Stops at n, at a NUL or at 2999 units, whichever comes first; the tail of a longer
            // text is dropped.
            while (length < n && length < kWideBufferBytes - 1 && wstr[length] != 0)
                ++length;
            CodePage::to_narrow(chars, wstr, length);
        } else {
            chars[0] = '\0';
        }
    }
};

int32_t wide_length(const char16_t* wstr) {
    int32_t n = 0;
    while (wstr[n] != 0)
        ++n;
    return n;
}

}  // namespace

const std::array<GlyphMap, 2> glyph_maps = build_glyph_maps();

void TextResources::init_fonts() {
    // The file holds five equal runs of frames. While this count is 0, glyph_of finds no picture
    // for any character, since mapped glyph numbers start at 1.
    glyphs_per_font = font_file_image_count(GM1_FONT_AA) / 5;
    for (const FontMetrics& m : kFontMetrics) {
        FontRecord& f = fonts[size_t(m.number)];
        f.sprite_file = GM1_FONT_AA;
        // FONT_NORMAL, number 17, skips two runs: with 180 glyphs per font its first frame offset
        // is 360.
        f.first_frame = (m.number - FONT_FIRST) * glyphs_per_font;
        f.image_base = -1;
        f.glyph_kind = 1;
        f.ascent = m.ascent;
        f.height = m.height;
        f.spacing = m.spacing;
        f.space_width = m.space_width;
    }
}

int32_t FontRecord::glyph_of(uint8_t ch) {
    // Only glyph set 1 selects the second map; other values fall back to the first.
    const int32_t glyph = glyph_maps[text_resources.glyph_set == 1 ? 1 : 0][ch];
    if (glyph < 0) return -1;
    // A font that is not built or whose sprite file is missing, or a sprite file with fewer
    // glyphs than the map names, has no picture for the character; another font's glyph never
    // stands in.
    resolve_image_base();
    // Glyph numbers run from 1 up to and including glyphs_per_font. A larger one would reach into
    // the next font's run, so it is refused.
    if (sprite_file == 0 || image_base < 0 || glyph > text_resources.glyphs_per_font) return -1;
    return glyph;
}

// Looked up again while the sprite file is missing, so a font used before the files load
// finds its glyphs afterwards.
void FontRecord::resolve_image_base() {
    if (image_base != -1 || sprite_file == 0) return;
    const int32_t first = font_image_of(sprite_file, 1);
    // The 1 is taken off because glyph numbers start at 1: with first 500 and first_frame 180 the
    // base is 679, and glyph 1 is image 680.
    if (first != 0) image_base = first + first_frame - 1;
}

int32_t FontRecord::glyph_width(int32_t glyph) {
    // Needs a glyph number that glyph_of has returned, because that call is what fills image_base.
    return font_image_width(image_base + glyph);
}

int32_t FontRecord::measure(const char* str, int32_t n) {
    if (!str) return 0;
    const TextResources& t = text_resources;
    // Copied into a local so that measuring leaves the flags for the draw that follows. The local
    // is dropped after the first glyph, as a box holds one character.
    bool box_mode = t.key_box != 0 || t.key_box_offset != 0;
    int32_t width = 0;
    int32_t widest = -1;
    n = length_of(str, n);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t ch = uint8_t(str[i]);
        const int32_t glyph = glyph_of(ch);
        if (glyph < 0) {
            if (ch >= 32) {
                width += space_width;
            } else if (ch == '\n' && width > widest) {
                widest = width;
                width = 0;
            }
            continue;
        }
        // A boxed glyph counts as the box plus 3 pixels, whatever its own width; sizes without a
        // box fall through to the normal advance.
        const int32_t box = box_mode ? key_box_frame(height) : 0;
        if (box != 0)
            width += font_image_width(font_image_of(GM1_INTERFACE_ICONS3, box)) + 3;
        else
            width += glyph_width(glyph) + spacing;
        box_mode = false;
    }
    return std::max(width, widest);
}

// The advance of one character outside a key box: control characters give 0, and other characters
// without a glyph give the space width.
int32_t FontRecord::char_width(uint8_t ch) {
    const int32_t glyph = glyph_of(ch);
    if (glyph >= 0) return glyph_width(glyph) + spacing;
    return ch >= 32 ? space_width : 0;
}

int32_t FontRecord::wide_text_width(const char16_t* wstr, int32_t n) {
    const NarrowText narrow(wstr, n);
    return measure(narrow.chars, narrow.length);
}

int32_t FontRecord::wide_char_width(char16_t wch) {
    return char_width(CodePage::narrow_char(wch));
}

int32_t FontRecord::draw_line(const char* str, int32_t n, int32_t x, int32_t y, int32_t colour,
                              int32_t fade) {
    if (!str) return x;
    const TextResources& t = text_resources;
    const uint16_t pixel = font_pixel_of(colour);
    // Lives until the function returns, so the drawing below goes to the text object's target and
    // the bank's earlier target comes back on either return path.
    const FontTargetScope target;
    const int32_t start_x = x;
    n = length_of(str, n);
    // A newline takes the pen back to the line's start one line down; other control characters
    // are skipped. Each printable character is a space (no glyph) or a glyph, told whether the pen
    // stands where the clip may show it, and moves the pen on by what it returns.
    auto walk = [&](auto&& space, auto&& glyph) {
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t ch = uint8_t(str[i]);
            if (ch < 32) {
                if (ch == '\n') {
                    x = start_x;
                    // FONT_NORMAL moves down 18 + 6 = 24 pixels here, less than the 32 of
                    // line_step() that wrapped blocks use.
                    y += ascent + ascent / 3;
                }
                continue;
            }
            const int32_t g = glyph_of(ch);
            // Five space widths of slack, 20 pixels in FONT_NORMAL, keep a glyph that starts left
            // of the clip but reaches into it. Glyphs outside are not drawn but still move the
            // pen.
            const bool visible = x + 5 * space_width > t.clip_left && x < t.clip_right;
            x += g < 0 ? space(visible) : glyph(g, visible);
        }
        return x;
    };
    // Box and underline need work per glyph, so such lines take the slower path at the end. Plain
    // lines go to font_draw_glyphs in one batch, which lets it reuse an earlier result.
    if (!t.key_box && !t.key_box_offset && !t.underline) {
        // Laid out first, then drawn as one line.
        thread_local std::vector<FontGlyph> glyphs;
        // The vector keeps its memory between calls, so the previous line's glyphs have to be
        // removed first.
        glyphs.clear();
        walk([&](bool) { return space_width; },
             [&](int32_t glyph, bool visible) {
                 if (visible) glyphs.push_back({x, y + ascent, image_base + glyph});
                 return glyph_width(glyph) + spacing;
             });
        font_draw_glyphs(glyphs.data(), int32_t(glyphs.size()), glyph_kind, height, pixel, fade);
        return x;
    }
    return walk(
        [&](bool visible) {
            // font_draw_glyph underlines the glyphs itself at baseline + 2; spaces never reach it,
            // so their stretch is drawn here on the same row.
            if (visible && t.underline)
                font_draw_underline(x, x + space_width, y + ascent + 2, pixel);
            return space_width;
        },
        [&](int32_t glyph, bool visible) {
            const int32_t width = glyph_width(glyph);
            const int32_t extra = visible ? font_draw_glyph(x, y + ascent, image_base + glyph,
                                                            glyph_kind, height, pixel, fade)
                                          : 0;
            return width + spacing + extra;
        });
}

int32_t FontRecord::draw_char(uint8_t ch, int32_t x, int32_t y, int32_t colour, int32_t fade) {
    const char one[2] = {char(ch), '\0'};
    return draw_line(one, 1, x, y, colour, fade);
}

int32_t FontRecord::draw_line_wide(const char16_t* wstr, int32_t n, int32_t x, int32_t y,
                                   int32_t colour, int32_t fade) {
    const NarrowText narrow(wstr, n);
    return draw_line(narrow.chars, narrow.length, x, y, colour, fade);
}

int32_t FontRecord::draw_wide_char(char16_t wch, int32_t x, int32_t y, int32_t colour,
                                   int32_t fade) {
    return draw_char(CodePage::narrow_char(wch), x, y, colour, fade);
}

int32_t FontRecord::next_word(const char* str, int32_t pos, char* out, int32_t max_chars,
                              int32_t& skipped) const {
    skipped = 0;
    out[0] = '\0';
    // In single-line mode each character, spaces included, is a word of its own. The text can then
    // be cut at the box edge in the middle of a word.
    if (text_resources.single_line) {
        if (str[pos] == '\0') return 0;
        out[0] = str[pos];
        out[1] = '\0';
        return 1;
    }
    while (str[pos + skipped] == ' ')
        ++skipped;
    const char* word = str + pos + skipped;
    int32_t len = 0;
    // A longer run of characters comes out in pieces of max_chars, the next call going on where
    // this one stopped. out needs room for max_chars + 1 bytes.
    while (len < max_chars && word[len] != '\0' && word[len] != ' ') {
        out[len] = word[len];
        ++len;
    }
    out[len] = '\0';
    return len;
}

int32_t FontRecord::draw_wrapped(const char* str, int32_t x, int32_t y, int32_t width,
                                 int32_t colour, int32_t fade, int32_t mode) {
    TextResources& t = text_resources;
    const int32_t own_step = line_step();
    const int32_t step = t.line_step_override != 0 ? t.line_step_override : own_step;
    const bool single = t.single_line != 0;
    const int32_t gap = single ? 0 : space_width;
    const bool drawing = mode == WRAP_DRAW;
    // The first line counts with the font's own step and further lines with the override. With own
    // step 32 and override 20, three lines give 72 here, while block_height becomes 60.
    int32_t height_result = own_step;
    t.block_height = 0;
    if (!str || str[0] == '\0') return 0;

    const int32_t length = int32_t(std::strlen(str));
    const int32_t total = measure(str, length);
    // Text that fits skips the word loop, so its own runs of spaces are kept as they are.
    if (total <= width) {
        t.block_height = step;
        if (drawing) draw_line(str, length, x, y, colour, fade);
        return mode == WRAP_MEASURE_HEIGHT ? own_step : total;
    }

    int32_t cx = x;
    int32_t line_y = y;
    int32_t words_on_line = 0;
    int32_t widest = 0;
    bool ended = false;
    auto break_line = [&] {
        // cx already includes the gap after the last word, so the widest line of wrapped text can
        // count one trailing space.
        widest = std::max(widest, cx - x);
        cx = x;
        line_y += step;
        height_result += step;
        t.block_height += step;
        words_on_line = 0;
        ended = single;  // a single line ends at its first break
    };

    char word[kMaxWordChars + 1];
    int32_t pos = 0;
    while (!ended) {
        int32_t skipped = 0;
        const int32_t len = next_word(str, pos, word, kMaxWordChars, skipped);
        if (len == 0) break;
        pos += skipped + len;
        const int32_t word_width = measure(word, len);
        if (word_width <= width) {
            // A first word is placed without this test; breaking an empty line would gain nothing.
            if (cx + word_width > x + width && words_on_line > 0) {
                break_line();
                if (ended) break;
            }
            if (drawing) draw_line(word, len, cx, line_y, colour, fade);
            ++words_on_line;
            cx += word_width + gap;
            continue;
        }

        // Wider than the box: hyphenated over as many lines as it needs.
        const int32_t limit = x + width - char_width('-');
        const char* rest = word;
        int32_t rest_len = len;
        while (true) {
            int32_t fit = 0;
            while (fit < rest_len && measure(rest, fit + 1) <= limit - cx)
                ++fit;
            if (fit > 0) {
                if (drawing) draw_line(rest, fit, cx, line_y, colour, fade);
                cx += measure(rest, fit);
                if (fit == rest_len) break;
                if (drawing) draw_line("-", 1, cx, line_y, colour, fade);
                rest += fit;
                rest_len -= fit;
                break_line();
            } else if (words_on_line > 0) {
                // Nothing fits behind the words already there, so the same piece is tried again on
                // an empty line. Each turn thus uses characters, starts a fresh line or leaves the
                // loop, which is what ends it.
                break_line();
            } else {
                break;  // not one character fits an empty line: the rest is dropped
            }
            if (ended) break;
        }
        if (ended) break;
        ++words_on_line;
        cx += gap;
    }

    widest = std::max(widest, cx - x);
    if (words_on_line > 0) t.block_height += step;
    // When the last break left an empty line, its step is taken off again.
    if (mode == WRAP_MEASURE_HEIGHT)
        return words_on_line > 0 ? height_result : height_result - step;
    return widest;
}

int32_t FontRecord::draw_wrapped_wide(const char16_t* wstr, int32_t x, int32_t y, int32_t width,
                                      int32_t colour, int32_t fade, int32_t mode) {
    // Null is passed on rather than answered here, so block_height is still reset.
    if (!wstr) return draw_wrapped(nullptr, x, y, width, colour, fade, mode);
    const NarrowText narrow(wstr, wide_length(wstr));
    return draw_wrapped(narrow.chars, x, y, width, colour, fade, mode);
}

void FontRecord::draw_line_table_prefix(int32_t count, int32_t fade_percent, int32_t x, int32_t y,
                                        int32_t colour) {
    const TextResources& t = text_resources;
    // Scales percent to the 0 to 32 fade range: 50 becomes 16, 100 becomes 32.
    const int32_t level = fade_percent * 32 / 100;
    if (t.line_count < 1 || t.line_count > kLineTableLines || count < 1) return;
    int32_t remaining = count;
    for (int32_t i = 0; i < t.line_count; ++i, y += line_step()) {
        const char* line = t.lines[i];
        const int32_t len = int32_t(std::strlen(line));
        // count runs across the lines, with the trailing spaces wrap_text stores. For lines of 10
        // and 8 and a count of 13, the first is drawn whole, then 2 characters plainly and the
        // third at the fade level.
        if (len < remaining) {
            draw_line(line, len, x, y, colour, 0);
            remaining -= len;
            continue;
        }
        // remaining is at least 1 here, because count was tested above and whole lines are taken
        // off only when shorter than what remains.
        const int32_t after = draw_line(line, remaining - 1, x, y, colour, 0);
        draw_char(uint8_t(line[remaining - 1]), after, y, colour, level);
        return;
    }
}
