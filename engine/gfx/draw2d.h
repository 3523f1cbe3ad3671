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
    int32_t height = 0;  // only text button backgrounds choose by it
};

// One piece of a text button's background: a frame shaded at the background's level and, on a
// pressed button, a highlight picture blended through its overlay frame 6 pixels higher.
struct BackgroundPiece {
    int32_t frame;
    int32_t x;
    int32_t y;
    int32_t highlight;
    int32_t highlight_overlay;
    int32_t highlight_x;
    int32_t highlight_y;
};

// The stretchable background is drawn from ten-pixel pieces: left, middle, right and the
// highlight pairs of each.
struct StretchPieces {
    int32_t left, middle, right;
    int32_t highlight[3][2];
    int32_t left_highlight_shift;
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

// The shade of a button background: index -1 counts as 0; 32 (the index 31 and 32) draws nothing.
constexpr int32_t button_background_level(int32_t index) {
    const int32_t i = index == -1 ? 0 : index;
    return 32 + (i * 9 - 288) * 2 / 32;
}

inline constexpr StretchPieces kStretchShort = {
    124, 125, 126, {{130, 127}, {131, 128}, {132, 129}}, 6};
inline constexpr StretchPieces kStretchTall = {
    115, 116, 117, {{121, 118}, {122, 119}, {123, 120}}, 6};
inline constexpr StretchPieces kStretchWide = {
    106, 107, 108, {{112, 109}, {113, 110}, {114, 111}}, 5};
inline constexpr StretchPieces kStretchThin = {
    186, 187, 188, {{192, 189}, {193, 190}, {194, 191}}, 5};

// The stretchable kind: a left piece centring the run of whole ten-pixel pieces on the button,
// middle pieces while they fit, a right piece.
template <class Emit>
void stretch_background(const FrameButton& b, const StretchPieces& p, Emit&& emit) {
    const int32_t w = b.width;
    const int32_t left = b.x + ((w + 9) % 10 - 9) / 2;
    const int32_t run = w - (w + 9) % 10;
    auto piece = [&](int32_t which, int32_t frame, int32_t x) {
        const int32_t shift = which == 0 ? p.left_highlight_shift : 0;
        emit(BackgroundPiece{frame, x, b.y, p.highlight[which][0], p.highlight[which][1], x - shift,
                             b.y - 6});
    };
    piece(0, p.left, left);
    int32_t offset = 10;
    for (; offset + 10 < run; offset += 10)
        piece(1, p.middle, left + offset);
    piece(2, p.right, left + offset);
}

// Chooses the background of a text button by its size and emits its pieces; true when the
// stretchable kind was chosen (it may draw on a target of the caller's choice).
template <class Emit>
bool button_background(const FrameButton& b, int32_t index, Emit&& emit) {
    if (button_background_level(index) >= 32) return false;
    const int32_t w = b.width, h = b.height;
    if (index == -1) {
        stretch_background(b, h <= 30 ? kStretchShort : kStretchTall, emit);
        return true;
    }
    int32_t frame = 27, frame_w = 20;
    bool try_wide = false;
    if (w == 100) {
        frame = 179, frame_w = 100;
        if (h != 100) {
            if (h < 36)
                try_wide = true;
            else
                frame = 39, frame_w = 200;
        }
    } else if (w > 30 || h >= 20) {
        frame = 24, frame_w = 60;
        if (w > 70 || h >= 20) {
            frame = 42, frame_w = 80;
            if (w > 90 || h >= 20) {
                if (w > 220 || h < 36)
                    try_wide = true;
                else
                    frame = 39, frame_w = 200;
            }
        }
    }
    if (try_wide) {
        if (w > 310 || h <= 34) {
            stretch_background(b, h >= 20 ? kStretchWide : kStretchThin, emit);
            return true;
        }
        frame = 97, frame_w = 300;
    }
    const int32_t x = b.x + (w - frame_w) / 2;
    emit(BackgroundPiece{frame, x, b.y, frame + 2, frame + 1, x - 5, b.y - 6});
    return false;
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
    // The background of a text button at the button's rectangle (index -1: the stretchable kind
    // at the lightest shade). The stretchable kind draws on `target` (-1: the map buffer on map
    // views, else the screen surface); fixed frames always follow the map-view rule.
    void draw_button_background(const FrameButton& button, int32_t index, int32_t target,
                                bool map_view);
    // The stretchable background of an unpressed button.
    void draw_button_background_unpressed(FrameButton& button, bool map_view);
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
