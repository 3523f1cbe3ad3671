// The text object's drawing routines: aligned and shadowed lines, numbers, big digits,
// word-wrapped blocks, the line table and the (group, index) forms.
#include <cstring>

#include "engine/core/code_page.h"
#include "engine/text/font_images.h"
#include "engine/text/text_resources.h"

namespace {

constexpr int32_t kHintColour = 0xC2F0EB;
// Follows the digits 0 to 9 in each style's run of eleven frames. big_number_width uses it for the
// value -1, draw_big_digit for the position -1.
constexpr int32_t kBigDigitMark = 10;

// Big digits of styles 0 and 2 stand 17 pixels high, of styles 1 and 3 12 pixels.
int32_t big_digit_height(int32_t style) {
    return style % 2 == 0 ? 17 : 12;
}

int32_t big_digit_image(int32_t style, int32_t glyph) {
    // Frames count from 1, hence the last term: style 2, digit 3 is frame 22 + 3 + 1 = 26.
    return font_image_of(GM1_FONT_SLANTED, 11 * style + glyph + 1);
}

int32_t power_of_ten(int32_t exponent) {
    // The callers here stay at exponents up to 5; above 9 the product would no longer fit int32_t.
    int32_t p = 1;
    while (exponent-- > 0)
        p *= 10;
    return p;
}

// The digit that big-digit position `position` shows of `value`, or -1 when it shows none
// (no leading zeros).
int32_t big_digit_at(int32_t value, int32_t position) {
    if (value < 0) return -1;
    // The last position shows a digit even for 0, so zero is drawn as a single 0.
    if (position == 0) return value % 10;
    // For 407, position 1 gives 40 and shows 0, position 2 gives 4 and shows 4, and position 3
    // gives 0 and shows nothing.
    const int32_t above = value / power_of_ten(position);
    return above == 0 ? -1 : above % 10;
}

struct WideToNarrow {
    char chars[kWideBufferBytes];
    explicit WideToNarrow(const char16_t* wstr) {
        int32_t n = 0;
        // Text beyond 2999 units is cut. wstr must not be null; the callers below test that first.
        while (wstr[n] != 0 && n < kWideBufferBytes - 1)
            ++n;
        CodePage::to_narrow(chars, wstr, n);
    }
};

}  // namespace

int32_t TextResources::text_width_n(const char* str, int32_t n, int32_t font_number) {
    return str ? font(font_number).measure(str, n) : 0;
}

int32_t TextResources::text_width(const char* str, int32_t font_number) {
    return str ? font(font_number).measure(str, int32_t(std::strlen(str))) : 0;
}

int32_t TextResources::text_id_width(int32_t group, int32_t index, int32_t font_number) {
    return text_width(get_text(group, index), font_number);
}

int32_t TextResources::char_width(uint8_t ch, int32_t font_number) {
    return font(font_number).char_width(ch);
}

int32_t TextResources::number_width(int32_t value, int32_t font_number) {
    // The digits go into the shared number_text buffer, so formatting another number replaces
    // them.
    format_integer(value);
    return text_width(number_text, font_number);
}

int32_t TextResources::big_number_width(int32_t value, int32_t style) {
    if (value == -1) return font_image_width(big_digit_image(style, kBigDigitMark)) - 2;
    int32_t width = 0;
    // Covers the last six digits: 1234567 measures as 234567. Negative values other than -1 have
    // no digits and give width 0.
    for (int32_t position = 5; position >= 0; --position) {
        const int32_t digit = big_digit_at(value, position);
        // Neighbouring digits overlap by 2 pixels, the same advance draw_big_digit uses.
        if (digit >= 0) width += font_image_width(big_digit_image(style, digit)) - 2;
    }
    return width;
}

int32_t TextResources::text_id_block_height(int32_t group, int32_t index, int32_t width,
                                            int32_t font_number) {
    // Walks the text as drawing would, so block_height is updated as a side effect, while
    // single_line is read and left as it is.
    return font(font_number)
        .draw_wrapped(get_text(group, index), 0, 0, width, 0, 0, WRAP_MEASURE_HEIGHT);
}

int32_t TextResources::draw_text(const char* str, int32_t x, int32_t y, int32_t width,
                                 int32_t colour, int32_t font_number, int32_t continue_flag,
                                 int32_t fade) {
    // running_x carries the pen from one call to the next. It is reset before the null test, so a
    // null string still starts a new run.
    if (!continue_flag) running_x = 0;
    if (!str) return 0;
    FontRecord& f = font(font_number);
    const int32_t length = int32_t(std::strlen(str));
    // Has to be measured before drawing, because drawing clears the key box flags that measure
    // takes into account.
    const int32_t text_w = f.measure(str, length);
    int32_t start = x + running_x;
    if (width > 0)
        start = x + (width - text_w) / 2;
    else if (width < 0)
        start = x - text_w;
    // Centred and right-aligned text moves running_x too, although its own position ignores it.
    running_x += text_w;
    return f.draw_line(str, length, start, y, colour, fade);
}

int32_t TextResources::draw_wide_text(const char16_t* wstr, int32_t x, int32_t y, int32_t width,
                                      int32_t colour, int32_t font_number, int32_t continue_flag,
                                      int32_t fade) {
    // Passed on as null so that draw_text still handles continue_flag and running_x.
    if (!wstr) return draw_text(nullptr, x, y, width, colour, font_number, continue_flag, fade);
    const WideToNarrow narrow(wstr);
    return draw_text(narrow.chars, x, y, width, colour, font_number, continue_flag, fade);
}

// The shadow first at (x, y), then the text over it shifted up and left by (dx, 1); both
// passes start from the same running position and key box.
int32_t TextResources::draw_with_shadow(const char* str, int32_t x, int32_t y, int32_t dx,
                                        int32_t width, int32_t text_colour, int32_t shadow_colour,
                                        int32_t font_number, int32_t continue_flag, int32_t fade) {
    // Saved because the shadow pass uses up the key box flag and moves running_x.
    const int32_t box = key_box;
    const int32_t running = running_x;
    shadow_pass = 1;
    draw_text(str, x, y, width, shadow_colour, font_number, continue_flag, fade);
    // Without this, continued text would start behind its own shadow: a run at 40 with a text of
    // 30 would put the second pass at 70.
    running_x = running;
    // Keeps the second pass centred in the box and advancing by it, without painting the box over
    // the shadow.
    key_box_offset = box;
    const int32_t end =
        draw_text(str, x - dx, y - 1, width, text_colour, font_number, continue_flag, fade);
    shadow_pass = 0;
    return end;
}

int32_t TextResources::draw_text_shadowed(const char* str, int32_t x, int32_t y, int32_t width,
                                          int32_t text_colour, int32_t shadow_colour,
                                          int32_t font_number, int32_t continue_flag,
                                          int32_t fade) {
    // Text is shifted 2 pixels left of its shadow, numbers 1 pixel.
    return draw_with_shadow(str, x, y, 2, width, text_colour, shadow_colour, font_number,
                            continue_flag, fade);
}

int32_t TextResources::draw_number(int32_t value, int32_t x, int32_t y, int32_t width,
                                   int32_t colour, int32_t font_number, int32_t continue_flag,
                                   int32_t fade) {
    format_integer(value);
    return draw_text(number_text, x, y, width, colour, font_number, continue_flag, fade);
}

int32_t TextResources::draw_number_shadowed(int32_t value, int32_t x, int32_t y, int32_t width,
                                            int32_t text_colour, int32_t shadow_colour,
                                            int32_t font_number, int32_t continue_flag,
                                            int32_t fade) {
    // number_text must stay untouched through both passes, so it is formatted once before them.
    format_integer(value);
    return draw_with_shadow(number_text, x, y, 1, width, text_colour, shadow_colour, font_number,
                            continue_flag, fade);
}

// Draws one digit of a big number. A whole number takes one call per position, from the highest to
// 0, with continue_flag set after the first so that running_x places the digits side by side.
void TextResources::draw_big_digit(int32_t value, int32_t x, int32_t y, int32_t position,
                                   int32_t colour, int32_t style, int32_t continue_flag) {
    // Comes before the test for a missing digit, so a leading position that shows nothing still
    // starts a new run.
    if (!continue_flag) running_x = 0;
    int32_t glyph = kBigDigitMark;
    if (position == -1) {
        // The two shifts cancel for the mark itself but leave running_x 2 lower for what follows.
        // A mark 14 wide at running position 10 is drawn at x + 10 and leaves running_x at 20.
        running_x -= 2;
        x += 2;
    } else if (position >= 0 && position <= 5) {
        glyph = big_digit_at(value, position);
        // A leading zero takes no room, so running_x is not moved.
        if (glyph < 0) return;
    } else {
        return;
    }
    const int32_t image = big_digit_image(style, glyph);
    const int32_t height = big_digit_height(style);
    {
        const FontTargetScope target;
        // y is the top of the digit, so its height is added to reach the baseline that the glyph
        // drawer expects.
        font_draw_glyph(x + running_x, y + height, image, 1, height, font_pixel_of(colour), 0);
    }
    running_x += font_image_width(image) - 2;
}

int32_t TextResources::draw_text_block(const char* str, int32_t x, int32_t y, int32_t width,
                                       int32_t colour, int32_t font_number, int32_t fade) {
    const int32_t widest =
        str ? font(font_number).draw_wrapped(str, x, y, width, colour, fade, WRAP_DRAW) : 0;
    // Single-line mode lasts for one block. It is cleared for a null string too, so it cannot leak
    // into the next block.
    single_line = 0;
    return widest;
}

int32_t TextResources::draw_text_block_shadowed(const char* str, int32_t x, int32_t y,
                                                int32_t width, int32_t text_colour,
                                                int32_t shadow_colour, int32_t font_number,
                                                int32_t fade) {
    if (!str) {
        // The mode is dropped although nothing is drawn, as in draw_text_block.
        single_line = 0;
        return 0;
    }
    FontRecord& f = font(font_number);
    // The shadow pass clears the key box; it is handed to the second pass as an offset, as in
    // draw_with_shadow.
    const int32_t box = key_box;
    shadow_pass = 1;
    f.draw_wrapped(str, x, y, width, shadow_colour, fade, WRAP_DRAW);
    key_box_offset = box;
    const int32_t widest = f.draw_wrapped(str, x - 2, y - 1, width, text_colour, fade, WRAP_DRAW);
    shadow_pass = 0;
    // Cleared after both passes, so that the shadow and the text are cut at the same place.
    single_line = 0;
    return widest;
}

int32_t TextResources::draw_wide_text_block_shadowed(const char16_t* wstr, int32_t x, int32_t y,
                                                     int32_t width, int32_t text_colour,
                                                     int32_t shadow_colour, int32_t font_number,
                                                     int32_t fade) {
    // Forwarded as null so that single_line is still cleared.
    if (!wstr)
        return draw_text_block_shadowed(nullptr, x, y, width, text_colour, shadow_colour,
                                        font_number, fade);
    const WideToNarrow narrow(wstr);
    return draw_text_block_shadowed(narrow.chars, x, y, width, text_colour, shadow_colour,
                                    font_number, fade);
}

// Breaks text into the shared line table that draw_wrapped_prefix draws from. Returns the number
// of lines, or 0 when the text is null or empty, when a word is wider than the box, or when a text
// that fits the width is too long for one line's buffer.
int32_t TextResources::wrap_text(const char* str, int32_t width, int32_t font_number) {
    line_count = 0;
    if (!str || str[0] == '\0') return 0;
    FontRecord& f = font(font_number);
    const int32_t length = int32_t(std::strlen(str));
    if (f.measure(str, length) <= width) {
        // Length plus the NUL must fit the buffer. This single line keeps its text unchanged,
        // without the trailing space that wrapped lines get.
        if (length < kLineTableLineBytes) {
            std::memcpy(lines[0], str, size_t(length) + 1);
            line_count = 1;
        }
        return line_count;
    }

    int32_t line = 0;
    int32_t line_width = 0;
    int32_t line_length = 0;
    int32_t words_on_line = 0;
    lines[0][0] = '\0';
    char word[kMaxWordChars + 1];
    int32_t pos = 0;
    while (true) {
        int32_t skipped = 0;
        const int32_t len = f.next_word(str, pos, word, kMaxWordChars, skipped);
        if (len == 0) break;
        pos += skipped + len;
        const int32_t word_width = f.measure(word, len);
        // Words are not hyphenated here as they are in draw_wrapped; one that is too wide empties
        // the table.
        if (word_width > width) {
            line_count = 0;
            return 0;
        }
        // A word and its space must fit the line's buffer as well as its width.
        const bool fits =
            line_width + word_width <= width && line_length + len + 1 <= kLineTableLineBytes - 1;
        // The first word of a line is stored without the test, so a line buffer must hold the
        // longest word, a space and a NUL: 63 + 2 = 65 bytes.
        if (words_on_line > 0 && !fits) {
            // When the table is full the rest of the text is dropped and the full count is
            // returned.
            if (++line == kLineTableLines) {
                line_count = kLineTableLines;
                return line_count;
            }
            lines[line][0] = '\0';
            line_width = line_length = words_on_line = 0;
        }
        std::memcpy(lines[line] + line_length, word, size_t(len));
        // The space is stored after the last word of a line too, so it counts as a character in
        // draw_wrapped_prefix.
        lines[line][line_length + len] = ' ';
        line_length += len + 1;
        lines[line][line_length] = '\0';
        // With width 100, spaces of 4 and words of 40, 50 and 10, the first two fill the line to
        // 98, and the third, needing 108, starts a new one.
        line_width += word_width + f.space_width;
        ++words_on_line;
    }
    line_count = line + 1;
    return line_count;
}

// Needs wrap_text to have filled the table, with the same font, or the lines will not have the
// width they were broken for. A later wrap_text replaces the lines.
void TextResources::draw_wrapped_prefix(int32_t count, int32_t fade_percent, int32_t x, int32_t y,
                                        int32_t colour, int32_t font_number) {
    font(font_number).draw_line_table_prefix(count, fade_percent, x, y, colour);
}

int32_t TextResources::draw_text_id(int32_t group, int32_t index, int32_t x, int32_t y,
                                    int32_t width, int32_t colour, int32_t font_number,
                                    int32_t continue_flag) {
    return draw_text(get_text(group, index), x, y, width, colour, font_number, continue_flag, 0);
}

int32_t TextResources::draw_text_id_plain(int32_t group, int32_t index, int32_t x, int32_t y,
                                          int32_t width, int32_t colour, int32_t font_number,
                                          int32_t continue_flag, int32_t fade) {
    // The pen position is thrown away: this form returns 0 where draw_text_id returns the end of
    // the text.
    draw_text(get_text(group, index), x, y, width, colour, font_number, continue_flag, fade);
    return 0;
}

int32_t TextResources::draw_text_id_shadowed(int32_t group, int32_t index, int32_t x, int32_t y,
                                             int32_t width, int32_t text_colour,
                                             int32_t shadow_colour, int32_t font_number,
                                             int32_t continue_flag) {
    return draw_text_shadowed(get_text(group, index), x, y, width, text_colour, shadow_colour,
                              font_number, continue_flag, 0);
}

int32_t TextResources::draw_text_id_shadowed_flags(int32_t group, int32_t index, int32_t x,
                                                   int32_t y, int32_t width, int32_t text_colour,
                                                   int32_t shadow_colour, int32_t font_number,
                                                   int32_t continue_flag, int32_t fade) {
    return draw_text_shadowed(get_text(group, index), x, y, width, text_colour, shadow_colour,
                              font_number, continue_flag, fade);
}

int32_t TextResources::draw_text_id_block(int32_t group, int32_t index, int32_t x, int32_t y,
                                          int32_t width, int32_t colour, int32_t font_number,
                                          int32_t fade) {
    return draw_text_block(get_text(group, index), x, y, width, colour, font_number, fade);
}

int32_t TextResources::draw_text_id_block_default(int32_t group, int32_t index, int32_t x,
                                                  int32_t y, int32_t width, int32_t colour,
                                                  int32_t font_number) {
    return draw_text_block(get_text(group, index), x, y, width, colour, font_number, 0);
}

int32_t TextResources::draw_text_id_single_line(int32_t group, int32_t index, int32_t x, int32_t y,
                                                int32_t width, int32_t colour, int32_t font_number,
                                                int32_t fade) {
    // Must be set before the block is drawn; draw_text_block reads it through draw_wrapped and
    // clears it afterwards. The text then ends at the character that would cross the width.
    single_line = 1;
    return draw_text_block(get_text(group, index), x, y, width, colour, font_number, fade);
}

int32_t TextResources::draw_text_id_block_shadowed(int32_t group, int32_t index, int32_t x,
                                                   int32_t y, int32_t width, int32_t text_colour,
                                                   int32_t shadow_colour, int32_t font_number,
                                                   int32_t fade) {
    return draw_text_block_shadowed(get_text(group, index), x, y, width, text_colour, shadow_colour,
                                    font_number, fade);
}

int32_t TextResources::draw_string(const char* str, int32_t x, int32_t y, int32_t width,
                                   int32_t colour, int32_t font_number, int32_t continue_flag) {
    return draw_text(str, x, y, width, colour, font_number, continue_flag, 0);
}

int32_t TextResources::draw_string_clipped(const char* str, int32_t x, int32_t y, int32_t width,
                                           int32_t colour, int32_t font_number) {
    // Starts from x itself and leaves running_x at 0, so a continued text does not follow on from
    // this one.
    running_x = 0;
    if (!str || width <= 0) return 0;
    // The text is cut after the last character that fits, with no mark to show it.
    const int32_t fits = fitting_length(str, int32_t(std::strlen(str)), width, font_number);
    return font(font_number).draw_line(str, fits, x, y, colour, 0);
}

// Returns how many leading characters fit the width, from 0 to length. The empty start is taken to
// fit without being measured.
int32_t TextResources::fitting_length(const char* str, int32_t length, int32_t width,
                                      int32_t font_number) {
    if (!str || width < 0) return 0;
    FontRecord& f = font(font_number);
    // A longer start is never narrower: the longest that fits is found by halving.
    int32_t fits = 0, longest = length;
    while (fits < longest) {
        // Rounded up so that the range shrinks at every step; with fits 6 and longest 7, rounding
        // down would try 6 for ever. For length 10 with 6 fitting, it tries 5, 8, 6 and 7.
        const int32_t middle = (fits + longest + 1) / 2;
        if (f.measure(str, middle) <= width)
            fits = middle;
        else
            longest = middle - 1;
    }
    return fits;
}

int32_t TextResources::draw_wide_string_clipped(const char16_t* wstr, int32_t x, int32_t y,
                                                int32_t width, int32_t colour,
                                                int32_t font_number) {
    // Passed on as null so that running_x is reset in this case as well.
    if (!wstr) return draw_string_clipped(nullptr, x, y, width, colour, font_number);
    const WideToNarrow narrow(wstr);
    return draw_string_clipped(narrow.chars, x, y, width, colour, font_number);
}

int32_t TextResources::draw_string_shadowed(const char* str, int32_t x, int32_t y, int32_t width,
                                            int32_t text_colour, int32_t shadow_colour,
                                            int32_t font_number, int32_t continue_flag) {
    return draw_text_shadowed(str, x, y, width, text_colour, shadow_colour, font_number,
                              continue_flag, 0);
}

int32_t TextResources::draw_number_default(int32_t value, int32_t x, int32_t y, int32_t width,
                                           int32_t colour, int32_t font_number,
                                           int32_t continue_flag) {
    return draw_number(value, x, y, width, colour, font_number, continue_flag, 0);
}

int32_t TextResources::draw_number_plain(int32_t value, int32_t x, int32_t y, int32_t colour,
                                         int32_t font_number, int32_t continue_flag) {
    // Width 0 means no alignment: the number starts at x plus running_x.
    return draw_number(value, x, y, 0, colour, font_number, continue_flag, 0);
}

int32_t TextResources::draw_number_shadowed_default(int32_t value, int32_t x, int32_t y,
                                                    int32_t text_colour, int32_t shadow_colour,
                                                    int32_t font_number, int32_t continue_flag) {
    return draw_number_shadowed(value, x, y, 0, text_colour, shadow_colour, font_number,
                                continue_flag, 0);
}

void draw_hint_text(int32_t x, int32_t y, int32_t index, int32_t kind, bool object_panel) {
    TextResources& t = text_resources;
    const char* hint = t.get_text(TEXT_GROUP_HINTS, index);
    // The siege tower's and the portable shield's panels leave room for one line only.
    if (kind == 60 || kind == 62) {
        // Width 0 leaves the hint unwrapped from x on, at a fixed distance below y.
        t.draw_text_shadowed(hint, x, y + 148, 0, kHintColour, 0, FONT_NORMAL, 0, 0);
        return;
    }
    // The shift applies to the whole choice: 20 pixels up for kinds 1 and 44, 10 for the others,
    // and none outside an object panel.
    if (object_panel) y -= kind == 1 || kind == 44 ? 20 : 10;
    // Width and font must be the same as in the draw below, or the measured height would not
    // belong to the drawn block.
    const int32_t height = t.text_id_block_height(TEXT_GROUP_HINTS, index, 520, FONT_NORMAL);
    // Keeps the last line in place and lets the block grow upwards. FONT_NORMAL lines are 32
    // apart, so one line starts at y, and three lines, 96 high, start at y - 64.
    t.draw_text_block_shadowed(hint, x, y - height + 32, 520, kHintColour, 0, FONT_NORMAL, 0);
}
