/*
 * Draws lines, rectangles and dither patterns straight into 16-bit pixels, and builds panels,
 * buttons and boxes out of interface sprites. The shapes aim at the map buffer or the screen
 * surface through select_target, then clip, which leaves sorted, clamped bounds in the shared
 * draw2d object for the span routines to read. That order matters: the spans do no bounds checks
 * of their own, and the next shape overwrites the bounds. The sprite-built pieces get their
 * arrangement from frame_layout, which hands each piece to a callback that draws it through
 * sprite_bank.
 */
#include "engine/gfx/draw2d.h"

#include <algorithm>
#include <array>
#include <span>

#include "engine/gfx/blend_tables.h"
#include "engine/gfx/display.h"
#include "engine/gfx/rle_blit.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"

Draw2D draw2d;

namespace {

// Columns cut from both ends of a row, outermost row first: with 5 rows the edge row loses 5
// pixels at each end, and the fifth row in still loses 1.
constexpr std::array<int32_t, 5> corner_5 = {5, 3, 2, 1, 1};
constexpr std::array<int32_t, 22> corner_22 = {22, 19, 16, 14, 13, 11, 10, 9, 8, 7, 6,
                                               5,  5,  4,  3,  3,  2,  2,  2, 1, 1, 1};

// Only radii 5 and 22 have a profile; any other value gives an empty span, on which rounded_rect
// draws nothing.
std::span<const int32_t> corner_profile(int32_t rows) {
    if (rows == 5) return corner_5;
    if (rows == 22) return corner_22;
    return {};
}

// Written as they are, whatever the pixel format.
constexpr std::array<std::array<uint16_t, 4>, 4> dither_cell = {{
    {0x7BCF, 0xFFFF, 0x0000, 0x39C7},
    {0x7BCF, 0x7BCF, 0x0000, 0x39C7},
    {0x39C7, 0x39C7, 0x0000, 0x39C7},
    {0x0000, 0x0000, 0x0000, 0x0000},
}};

// An overlay of 0 marks a plain piece, whose level is then ignored.
void draw_piece(const FramePiece& p) {
    if (p.overlay == 0) return sprite_bank.draw_image(GM1_INTERFACE_ICONS3, p.frame, p.x, p.y);
    sprite_bank.draw_image_highlighted(GM1_INTERFACE_ICONS3, p.frame, p.x, p.y,
                                       GM1_INTERFACE_ICONS3, p.overlay, p.level);
}

// Gives 0 when the frame has no positive image number, so the header table is not indexed with it.
int32_t frame_width(int32_t frame) {
    const int32_t image = sprite_bank.image_number(GM1_INTERFACE_ICONS3, frame);
    return image > 0 ? sprite_bank.image_headers[size_t(image)].width : 0;
}

// Halves the three channels at once. The shift pushes the lowest bit of one channel into the top
// of the next, and the mask clears those bits: in 565, white 0xFFFF becomes 0x7FFF, then 0x7BEF,
// which is 15, 31, 15.
uint16_t half_brightness(uint16_t p, int32_t pixel_format) {
    return uint16_t((p >> 1) & (pixel_format == PIXEL_FORMAT_555 ? 0x3DEF : 0x7BEF));
}

}  // namespace

// The row limits come from sprite_bank, so shapes keep to the same rows as set there for sprites.
// They are read afresh for each shape, as they may change between calls.
void Draw2D::select_target() {
    const BlitTarget t =
        to_map_buffer
            ? map_buffer_target(sprite_bank.map_first_row, sprite_bank.map_last_row)
            : screen_surface_target(sprite_bank.screen_first_row, sprite_bank.screen_last_row);
    target = t;
    pixels = t.pixels;
    pitch = t.pitch;
}

// Returns 0 when there is nothing to draw. Corners are inclusive and may come in either order; x,
// y and the steps keep the direction from first to second, while the min and max members are
// sorted. Each end is clamped by itself: with x from -10 to 10, the shape starts at column 0 with
// span_x 10.
int32_t Draw2D::clip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t c) {
    const RowRange rows = writable_rows(target, false);
    const int32_t right = target.width - 1;
    const int32_t bottom = rows.last - 1;
    // An empty target has to leave here, since std::clamp needs its lower limit not above its
    // upper one.
    if (target.pixels == nullptr || right < 0 || bottom < rows.first) return 0;
    if ((x1 < 0 && x2 < 0) || (x1 > right && x2 > right)) return 0;
    if ((y1 < rows.first && y2 < rows.first) || (y1 > bottom && y2 > bottom)) return 0;
    x1 = std::clamp(x1, 0, right);
    x2 = std::clamp(x2, 0, right);
    y1 = std::clamp(y1, rows.first, bottom);
    y2 = std::clamp(y2, rows.first, bottom);
    x = x1;
    y = y1;
    step_x = x2 >= x1 ? 1 : -1;
    step_y = y2 >= y1 ? 1 : -1;
    span_x = std::abs(x2 - x1);
    span_y = std::abs(y2 - y1);
    min_x = std::min(x1, x2);
    max_x = std::max(x1, x2);
    min_y = std::min(y1, y2);
    max_y = std::max(y1, y2);
    colour = c;
    // Tells the map view what to put back and the next present what to compare. The note takes
    // exclusive ends, hence the + 1, and covers the whole bounding box even for a line or an
    // outline.
    if (target.pixels == display.buffer_pixels)
        display.map_writes.note(min_x, min_y, max_x + 1, max_y + 1);
    return 1;
}

// Both ends are inclusive, and from > to draws nothing, which is what lets rounded_rect pass
// insets wider than half its box.
void Draw2D::hspan_row(int32_t row, int32_t from, int32_t to, bool darken) {
    uint16_t* p = target.row(row);
    for (int32_t i = from; i <= to; ++i) {
        p[i] = darken ? half_brightness(p[i], target.pixel_format) : colour;
    }
}

void Draw2D::hspan() {
    hspan_row(min_y, min_x, max_x, false);
}

// Paints column min_x only, so it fits a shape whose span_x is 0.
void Draw2D::vspan() {
    for (int32_t row = min_y; row <= max_y; ++row)
        target.row(row)[min_x] = colour;
}

void Draw2D::halftone_span() {
    hspan_row(min_y, min_x, max_x, true);
}

void Draw2D::pixel() {
    target.row(y)[x] = colour;
}

// Works without clip: it tests each pixel against the target's width and height, not the clip
// rows, and leaves noting map writes to its caller. select_target must have run before.
void Draw2D::pattern4x4(int32_t px, int32_t py) {
    if (target.pixels == nullptr) return;
    for (int32_t r = 0; r < 4; ++r) {
        const int32_t row = py + r;
        if (row < 0 || row >= target.height) continue;
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t column = px + c;
            if (column >= 0 && column < target.width) {
                target.row(row)[column] = dither_cell[size_t(r)][size_t(c)];
            }
        }
    }
}

void Draw2D::fill_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t c) {
    select_target();
    if (!clip(x1, y1, x2, y2, c)) return;
    for (int32_t row = min_y; row <= max_y; ++row)
        hspan_row(row, min_x, max_x, false);
}

// The edges are those of the clamped rectangle, so a side lying off the target is drawn along the
// target's border.
void Draw2D::draw_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t c) {
    select_target();
    if (!clip(x1, y1, x2, y2, c)) return;
    hspan_row(min_y, min_x, max_x, false);
    hspan_row(max_y, min_x, max_x, false);
    for (int32_t row = min_y; row <= max_y; ++row) {
        target.row(row)[min_x] = c;
        target.row(row)[max_x] = c;
    }
}

// Halves what is already there, so darkening the same area twice leaves a quarter of the
// brightness. The colour given to clip is unused.
void Draw2D::darken_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    select_target();
    if (!clip(x1, y1, x2, y2, 0)) return;
    for (int32_t row = min_y; row <= max_y; ++row)
        hspan_row(row, min_x, max_x, true);
}

void Draw2D::shade_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level) {
    select_target();
    if (!clip(x1, y1, x2, y2, 0)) return;
    shade_screen_rect(target, min_x, min_y, max_x, max_y, level);
}

void Draw2D::rounded_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t c, int32_t rows,
                          bool darken) {
    const std::span<const int32_t> inset = corner_profile(rows);
    if (inset.empty()) return;
    select_target();
    if (!clip(x1, y1, x2, y2, c)) return;
    // Measured after clipping, the box needs at least 2 * rows + 1 rows: 11 for a radius of 5.
    // Then the top band, bottom band and middle never overlap, which matters when darkening, as a
    // row visited twice would be halved twice.
    if (max_y - min_y < 2 * rows) return;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t in = inset[size_t(i)];
        hspan_row(min_y + i, min_x + in, max_x - in, darken);
        hspan_row(max_y - i, min_x + in, max_x - in, darken);
    }
    for (int32_t row = min_y + rows; row <= max_y - rows; ++row) {
        hspan_row(row, min_x, max_x, darken);
    }
}

void Draw2D::fill_rounded_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t c,
                               int32_t rows) {
    rounded_rect(x1, y1, x2, y2, c, rows, false);
}

void Draw2D::darken_rounded_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rows) {
    rounded_rect(x1, y1, x2, y2, 0, rows, true);
}

void Draw2D::draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t c) {
    select_target();
    if (!clip(x1, y1, x2, y2, c)) return;
    // Tested first, so a single point also ends here and paints one pixel.
    if (span_x == 0) return vspan();
    if (span_y == 0) return hspan();
    // Bresenham along the longer axis.
    const bool along_y = span_x < span_y;
    const int32_t long_span = along_y ? span_y : span_x;
    const int32_t short_span = along_y ? span_x : span_y;
    // A positive d means the short axis steps too. From (0, 0) to (4, 1), d starts at -2 and runs
    // 0, 2, -4, -2, giving rows 0, 0, 0, 1, 1.
    int32_t d = 2 * short_span - long_span;
    int32_t px = x, py = y;
    for (int32_t i = 0; i <= long_span; ++i) {
        target.row(py)[px] = c;
        if (along_y) {
            py += step_y;
        } else {
            px += step_x;
        }
        if (d > 0) {
            if (along_y) {
                px += step_x;
            } else {
                py += step_y;
            }
            d += 2 * (short_span - long_span);
        } else {
            d += 2 * short_span;
        }
    }
}

void Draw2D::dither_screen() {
    // pattern4x4 does not go through clip, so the target is chosen and the map write noted here,
    // once for the whole area.
    select_target();
    if (target.pixels == display.buffer_pixels)
        display.map_writes.note(0, 0, display.width, display.height);
    for (int32_t py = 0; py < display.height; py += 4) {
        for (int32_t px = 0; px < display.width; px += 4)
            pattern4x4(px, py);
    }
}

void Draw2D::draw_panel_strip(int32_t x, int32_t y, int32_t width) {
    frame_layout::panel_strip(x, y, width, draw_piece);
    // The second rivet is set back by its own width, so both sit 11 pixels in from the ends of the
    // strip.
    const int32_t rivet_width = frame_width(91);
    draw_piece({91, 92, x + 11, y + 17, 0});
    draw_piece({91, 92, x + width - rivet_width - 11, y + 17, 0});
}

void Draw2D::draw_titled_frame(int32_t group, int32_t index, int32_t x, int32_t y, int32_t width) {
    draw_panel_strip(x, y, width);
    // The text's x is the middle of the strip: a width of 200 gives x + 8 + 92 = x + 100.
    text_resources.draw_text_id(group, index, x + 8 + (width - 16) / 2, y + 22, 1, 0xC2F0EB,
                                FONT_LARGE, 0);
}

void Draw2D::draw_scroll_bar(int32_t x, int32_t top, int32_t height, int32_t thumb_position,
                             int32_t plain, int32_t thumb_length, int32_t level) {
    frame_layout::scroll_bar(x, top, height, thumb_position, plain != 0, thumb_length, level,
                             draw_piece);
}

void Draw2D::draw_small_button(const FrameButton& button, int32_t kind, int32_t level) {
    frame_layout::small_button(button, kind != 0, level, draw_piece);
}

void Draw2D::draw_list_row(const FrameButton& button, int32_t selected, int32_t row_number,
                           int32_t level) {
    frame_layout::list_row(button, selected != 0, row_number, level, draw_piece);
}

// The parameter target hides the member of that name; it is a value for sprite_bank.draw_target,
// and -1 leaves the choice to map_view.
void Draw2D::draw_button_background(const FrameButton& button, int32_t index, int32_t target,
                                    bool map_view) {
    const int32_t level = frame_layout::button_background_level(index);
    const int32_t map_rule = map_view ? 1 : 0;
    const int32_t kept = sprite_bank.draw_target;
    // The target depends on the kind the layout chooses: a first walk only asks for the kind.
    const bool stretchable = frame_layout::button_background(button, index, [](BackgroundPiece) {});
    // draw_target is shared with other sprite drawing, so it is changed only for the second walk
    // and put back afterwards. The caller's target counts only for a stretchable background.
    sprite_bank.draw_target = stretchable && target != -1 ? target : map_rule;
    frame_layout::button_background(button, index, [&](const BackgroundPiece& p) {
        sprite_bank.draw_image_shaded(GM1_INTERFACE_ICONS3, p.frame, p.x, p.y, level);
        if (button.pressed)
            sprite_bank.draw_image_highlighted(GM1_INTERFACE_ICONS3, p.highlight, p.highlight_x,
                                               p.highlight_y, GM1_INTERFACE_ICONS3,
                                               p.highlight_overlay, 0);
    });
    sprite_bank.draw_target = kept;
}

// Clears pressed in the caller's own button, and it stays cleared after the call.
void Draw2D::draw_button_background_unpressed(FrameButton& button, bool map_view) {
    button.pressed = 0;
    draw_button_background(button, -1, -1, map_view);
}

void Draw2D::tiled_box(int32_t x, int32_t y, int32_t width, int32_t height, int32_t level,
                       int32_t inside_level) {
    frame_layout::tiled_box(x, y, width, height, level, draw_piece);
    // Sizes round up to whole 24-pixel tiles, and the inside ends one pixel before the last tile:
    // a width of 60 takes 3 tiles, so the inside runs from x + 24 to x + 47.
    const int32_t inside_right = x + ((width - 1) / 24 + 1) * 24 - 25;
    const int32_t inside_bottom = y + ((height - 1) / 24) * 24 + 24 - 25;
    // A box of one or two tiles a side has inverted corners; the rectangle between them is shaded
    // all the same (two tiles make the two rows where the tiles meet), as boxes have always
    // looked.
    shade_rect(x + 24, y + 24, inside_right, inside_bottom, inside_level);
}

void Draw2D::draw_tiled_box(int32_t x, int32_t y, int32_t width, int32_t height) {
    tiled_box(x, y, width, height, 0, 16);
}

void Draw2D::draw_tiled_box_shaded(int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t level) {
    // The inside level moves half as fast as the border's and meets it at 32: level 0 gives 16, as
    // in draw_tiled_box, and level 16 gives 24.
    tiled_box(x, y, width, height, level, ((level - 32) * 16) / 32 + 32);
}
