#pragma once
// 2D drawing: spans, pixels, lines, filled, outlined, darkened and shaded rectangles, rounded
// rectangles and the dither cell, drawn into the screen surface or the map buffer in the
// display's 16-bit pixels; and the interface frames assembled from pieces of the interface icon
// file. Every shape is clipped to its target (columns to the buffer, rows to the sprite bank's
// row clip of that target) by clamping its corners.
#include <cstdint>

#include "engine/gfx/blit_target.h"

// One piece of an interface frame: a frame of the interface icon file, blended through its overlay
// frame at the level (overlay 0: drawn as it is).
struct FramePiece {
    int32_t frame;
    int32_t overlay;
    int32_t x;
    int32_t y;
    int32_t level;
};

// The button a frame is drawn for: the geometry the control list has just set.
struct FrameButton {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t pressed;
};

// The pieces of each frame, handed to `emit` in drawing order. Kept apart from the drawing so that
// the layouts can be checked without pictures.
namespace frame_layout {

// Whole 24-pixel tiles; the middle rows have only their end tiles.
template <class Emit>
void tiled_box(int32_t x, int32_t y, int32_t width, int32_t height, int32_t level, Emit&& emit) {
    const int32_t columns = (width - 1) / 24 + 1;
    const int32_t rows = (height - 1) / 24 + 1;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t base = r == 0 ? 1 : r == rows - 1 ? 13 : 7;
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t offset = c == 0 ? 0 : c == columns - 1 ? 2 : 1;
            if (offset == 1 && base == 7) continue;
            emit(FramePiece{base + offset, base + offset + 3, x + 24 * c, y + 24 * r, level});
        }
    }
}

// Eight rows of 8-pixel tiles; the rivets are added by the caller, which knows their width.
template <class Emit>
void panel_strip(int32_t x, int32_t y, int32_t width, Emit&& emit) {
    for (int32_t r = 0; r < 8; ++r) {
        const int32_t base = r == 0 ? 48 : r == 7 ? 60 : 54;
        for (int32_t offset = 0; offset < width - 16; offset += 8) {
            const int32_t frame = offset == 0 ? base : offset == width - 24 ? base + 2 : base + 1;
            emit(FramePiece{frame, frame + 3, x + 8 + offset, y + 8 + 8 * r, 0});
        }
    }
}

// The track in 20-pixel tiles and then single rows; the thumb in three parts when longer than 20.
template <class Emit>
void scroll_bar(int32_t x, int32_t top, int32_t height, int32_t thumb_position, bool plain,
                int32_t thumb_length, int32_t level, Emit&& emit) {
    int32_t y = top;
    for (; y + 20 <= top + height; y += 20)
        emit(FramePiece{79, 80, x, y, level});
    for (; y < top + height; ++y)
        emit(FramePiece{95, 96, x, y, level});
    const int32_t thumb = top + thumb_position;
    auto thumb_piece = [&](int32_t frame, int32_t overlay, int32_t at) {
        emit(FramePiece{frame, plain ? 0 : overlay, x, at, level});
    };
    if (thumb_length <= 20) return thumb_piece(89, 90, thumb);
    thumb_piece(100, 103, thumb);
    for (int32_t i = 0; i < thumb_length - 20; ++i)
        thumb_piece(101, 104, thumb + 10 + i);
    thumb_piece(102, 105, thumb + thumb_length - 10);
}

template <class Emit>
void small_button(const FrameButton& b, bool kind, int32_t level, Emit&& emit) {
    const int32_t frame = (kind ? 82 : 86) - (b.pressed ? 0 : 1);
    emit(FramePiece{frame, frame + 2, b.x, b.y, level});
}

// 20-pixel tiles across the button: a highlighted row has a start, middle and end; the others
// alternate two plain tiles by row number.
template <class Emit>
void list_row(const FrameButton& b, bool selected, int32_t row_number, int32_t level, Emit&& emit) {
    const int32_t right = b.x + b.width;
    if (!selected && !b.pressed) {
        const int32_t frame = row_number % 2 == 0 ? 69 : 71;
        for (int32_t x = b.x; x < right; x += 20)
            emit(FramePiece{frame, frame + 1, x, b.y, level});
        return;
    }
    int32_t x = b.x;
    if (b.width > 20) {
        emit(FramePiece{73, 76, x, b.y, level});
        x += 20;
    }
    for (; x < right - 20; x += 20)
        emit(FramePiece{74, 77, x, b.y, level});
    if (b.width > 21) emit(FramePiece{75, 77, right - 20, b.y, level});
}

}  // namespace frame_layout

struct Draw2D {
    uint16_t spare_colour;  // kept by interface code for its own use
    uint16_t* pixels;       // the current target, chosen by select_target
    int32_t pitch;
    int32_t to_map_buffer;  // 1 draws into the map buffer, 0 into the screen surface
    // The clipped shape of the last call.
    int32_t x, y;
    int32_t step_x, step_y;
    int32_t span_x, span_y;
    int32_t min_x, min_y, max_x, max_y;
    uint16_t colour;
    BlitTarget target;  // the whole current target: size, row clip and pixel format

    void select_target();
    // Fills the shape fields; 0 when nothing of the shape is left.
    int32_t clip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
    void hspan();
    void vspan();
    void halftone_span();
    void pixel();
    // The dither cell with its top-left pixel at (x, y); the part outside the target is left out.
    void pattern4x4(int32_t x, int32_t y);

    void fill_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
    void draw_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
    void darken_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Level 0..32 (16 is half brightness), or 33..64 counted down from 64.
    void shade_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level);
    // Rounded corners of 5 or 22 rows; other row counts draw nothing.
    void fill_rounded_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour,
                           int32_t rows);
    void darken_rounded_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rows);
    void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
    // The dither cell over the whole screen.
    void dither_screen();

    // Interface frames from the interface icon file.
    void draw_panel_strip(int32_t x, int32_t y, int32_t width);
    void draw_titled_frame(int32_t group, int32_t index, int32_t x, int32_t y, int32_t width);
    void draw_scroll_bar(int32_t x, int32_t top, int32_t height, int32_t thumb_position,
                         int32_t plain, int32_t thumb_length, int32_t level);
    void draw_small_button(const FrameButton& button, int32_t kind, int32_t level);
    void draw_list_row(const FrameButton& button, int32_t selected, int32_t row_number,
                       int32_t level);
    // Whole 24-pixel tiles around an inside shaded to half brightness.
    void draw_tiled_box(int32_t x, int32_t y, int32_t width, int32_t height);
    // The same with the level on every tile; the inside is shaded to match.
    void draw_tiled_box_shaded(int32_t x, int32_t y, int32_t width, int32_t height, int32_t level);

private:
    void tiled_box(int32_t x, int32_t y, int32_t width, int32_t height, int32_t level,
                   int32_t inside_level);
    void hspan_row(int32_t row, int32_t from, int32_t to, bool darken);
    void rounded_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour, int32_t rows,
                      bool darken);
};

extern Draw2D draw2d;
