/*
 * Implements the 555 colour arithmetic and the built-in font that the drawing code shares. Colours
 * are widened to 0..255, changed there and packed again by rgb555, which keeps the transparent key
 * out of the result. Text is drawn as filled squares, one for each set bit of a glyph row, and a
 * label is the same text drawn over its shadow. Each drawing of a text also adds to a counter kept
 * per thread.
 */
#include "tools/datagen/art_canvas.h"

#include <array>
#include <cctype>

// Clamping first keeps a component from spilling into its neighbour's bits. Each one then loses
// its low three bits, and the key 0x7C1F becomes 0x7C1E, one step less blue.
uint16_t rgb555(int r, int g, int b) {
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    auto p = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    if (p == COLOUR_KEY_555) p = 0x7C1E;  // pure magenta would read as transparent
    return p;
}

// Scales 0..31 so that 31 becomes 255 exactly; 16 becomes 131, which rgb555 packs back to 16. Bit
// 15 is ignored.
void rgb_of(uint16_t pixel, int& r, int& g, int& b) {
    r = ((pixel >> 10) & 31) * 255 / 31;
    g = ((pixel >> 5) & 31) * 255 / 31;
    b = (pixel & 31) * 255 / 31;
}

uint16_t shade555(uint16_t pixel, int percent) {
    int r, g, b;
    rgb_of(pixel, r, g, b);
    if (percent <= 100) return rgb555(r * percent / 100, g * percent / 100, b * percent / 100);
    // Above 100 each component moves toward 255 by the excess: at 130 percent, 100 becomes 100 +
    // 155 * 30 / 100 = 146. The cap makes 200 percent and beyond plain white instead of
    // overshooting.
    const int lift = std::min(percent - 100, 100);
    return rgb555(r + (255 - r) * lift / 100, g + (255 - g) * lift / 100,
                  b + (255 - b) * lift / 100);
}

namespace {

// Rows of 5 bits, top to bottom, for characters 32..95.
constexpr std::array<std::array<uint8_t, 7>, 64> FONT = {{
    {0, 0, 0, 0, 0, 0, 0},         // space
    {4, 4, 4, 4, 4, 0, 4},         // !
    {10, 10, 0, 0, 0, 0, 0},       // "
    {10, 31, 10, 10, 31, 10, 0},   // #
    {4, 15, 20, 14, 5, 30, 4},     // $
    {25, 26, 2, 4, 8, 11, 19},     // %
    {12, 18, 20, 8, 21, 18, 13},   // &
    {4, 4, 0, 0, 0, 0, 0},         // '
    {2, 4, 8, 8, 8, 4, 2},         // (
    {8, 4, 2, 2, 2, 4, 8},         // )
    {0, 4, 21, 14, 21, 4, 0},      // *
    {0, 4, 4, 31, 4, 4, 0},        // +
    {0, 0, 0, 0, 12, 4, 8},        // ,
    {0, 0, 0, 31, 0, 0, 0},        // -
    {0, 0, 0, 0, 0, 12, 12},       // .
    {1, 1, 2, 4, 8, 16, 16},       // /
    {14, 17, 19, 21, 25, 17, 14},  // 0
    {4, 12, 4, 4, 4, 4, 14},       // 1
    {14, 17, 1, 2, 4, 8, 31},      // 2
    {31, 2, 4, 2, 1, 17, 14},      // 3
    {2, 6, 10, 18, 31, 2, 2},      // 4
    {31, 16, 30, 1, 1, 17, 14},    // 5
    {6, 8, 16, 30, 17, 17, 14},    // 6
    {31, 1, 2, 4, 8, 8, 8},        // 7
    {14, 17, 17, 14, 17, 17, 14},  // 8
    {14, 17, 17, 15, 1, 2, 12},    // 9
    {0, 12, 12, 0, 12, 12, 0},     // :
    {0, 12, 12, 0, 12, 4, 8},      // ;
    {2, 4, 8, 16, 8, 4, 2},        // <
    {0, 0, 31, 0, 31, 0, 0},       // =
    {8, 4, 2, 1, 2, 4, 8},         // >
    {14, 17, 1, 2, 4, 0, 4},       // ?
    {14, 17, 1, 13, 21, 21, 14},   // @
    {14, 17, 17, 31, 17, 17, 17},  // A
    {30, 17, 17, 30, 17, 17, 30},  // B
    {14, 17, 16, 16, 16, 17, 14},  // C
    {28, 18, 17, 17, 17, 18, 28},  // D
    {31, 16, 16, 30, 16, 16, 31},  // E
    {31, 16, 16, 30, 16, 16, 16},  // F
    {14, 17, 16, 23, 17, 17, 15},  // G
    {17, 17, 17, 31, 17, 17, 17},  // H
    {14, 4, 4, 4, 4, 4, 14},       // I
    {7, 2, 2, 2, 2, 18, 12},       // J
    {17, 18, 20, 24, 20, 18, 17},  // K
    {16, 16, 16, 16, 16, 16, 31},  // L
    {17, 27, 21, 21, 17, 17, 17},  // M
    {17, 17, 25, 21, 19, 17, 17},  // N
    {14, 17, 17, 17, 17, 17, 14},  // O
    {30, 17, 17, 30, 16, 16, 16},  // P
    {14, 17, 17, 17, 21, 18, 13},  // Q
    {30, 17, 17, 30, 20, 18, 17},  // R
    {15, 16, 16, 14, 1, 1, 30},    // S
    {31, 4, 4, 4, 4, 4, 4},        // T
    {17, 17, 17, 17, 17, 17, 14},  // U
    {17, 17, 17, 17, 17, 10, 4},   // V
    {17, 17, 17, 21, 21, 21, 10},  // W
    {17, 17, 10, 4, 10, 17, 17},   // X
    {17, 17, 17, 10, 4, 4, 4},     // Y
    {31, 1, 2, 4, 8, 16, 31},      // Z
    {14, 8, 8, 8, 8, 8, 14},       // [
    {16, 16, 8, 4, 2, 1, 1},       // backslash
    {14, 2, 2, 2, 2, 2, 14},       // ]
    {4, 10, 17, 0, 0, 0, 0},       // ^
    {0, 0, 0, 0, 0, 0, 31},        // _
}};

const std::array<uint8_t, 7>& glyph_of(char c) {
    // The cast matters because toupper is undefined for negative char values other than EOF. The
    // letter 'a' becomes 65 and so uses entry 33.
    int code = std::toupper(static_cast<unsigned char>(c));
    if (code < 32 || code > 95) code = '?';
    return FONT[code - 32];
}

}  // namespace

int pixel_text_width(std::string_view text, int scale) {
    // Each character takes 6 columns, but the gap after the last is not counted: three characters
    // at scale 2 are (18 - 1) * 2 = 34 wide. Empty text is handled apart, or it would come out
    // negative.
    return text.empty() ? 0 : (static_cast<int>(text.size()) * 6 - 1) * scale;
}

namespace {
// Only ever grows, so a caller compares the values before and after a drawing.
thread_local int text_drawn = 0;
}

int pixel_text_drawn() {
    return text_drawn;
}

template <class Pixel>
void draw_pixel_text(Canvas<Pixel>& canvas, int x, int y, std::string_view text, Pixel colour,
                     int scale) {
    // Counts every character passed in, including spaces and those falling outside the canvas. A
    // label with a shadow counts its text twice.
    text_drawn += int(text.size());
    for (char c : text) {
        const auto& rows = glyph_of(c);
        // Bit 16 is the leftmost of the five columns, so a row of 16 sets only the left edge and
        // 31 the full width.
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 5; ++i)
                if (rows[j] & (16 >> i))
                    canvas.fill_rect(x + i * scale, y + j * scale, scale, scale, colour);
        x += 6 * scale;
    }
}

template <class Pixel>
void draw_pixel_label(Canvas<Pixel>& canvas, int cx, int y, std::string_view text, Pixel colour,
                      Pixel shadow, int scale) {
    const int x = cx - pixel_text_width(text, scale) / 2;
    // The shadow goes first so that the letters cover it. It is offset by one font pixel, which is
    // `scale` canvas pixels.
    if (shadow != colour) draw_pixel_text(canvas, x + scale, y + scale, text, shadow, scale);
    draw_pixel_text(canvas, x, y, text, colour, scale);
}

// The template bodies are in this file, so other files can link only to the pixel types
// instantiated here; a new one needs its own lines.
template void draw_pixel_text<uint16_t>(Canvas16&, int, int, std::string_view, uint16_t, int);
template void draw_pixel_text<uint8_t>(Canvas8&, int, int, std::string_view, uint8_t, int);
template void draw_pixel_label<uint16_t>(Canvas16&, int, int, std::string_view, uint16_t, uint16_t,
                                         int);
template void draw_pixel_label<uint8_t>(Canvas8&, int, int, std::string_view, uint8_t, uint8_t,
                                        int);
