#include "ui/minimap_input.h"

#include <algorithm>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/input/input.h"
#include "ui/map_view.h"
#include "world/map_rows.h"
#include "world/world_map.h"

MinimapWindow minimap_window;

namespace {

// The map view's width in cells leaves out the five columns it draws beyond the screen.
int32_t view_cols_shown() {
    return map_view.view_cols - 5;
}

// Cuts the frame span [start, start + length) to the target span [from, from + size); false when
// it starts before the target and also runs past its far end.
bool cut_span(int32_t& start, int32_t& length, int32_t from, int32_t size) {
    const int32_t end = start + length;
    const bool before = start<from, past = end> from + size;
    if (before && past) return false;
    if (before) start = from, length = end - from;
    if (past) length = from + size - start;
    return length > 0;
}

}  // namespace

void MinimapWindow::place(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t size = world_map.map_size == 0 ? 400 : world_map.map_size;
    const int32_t hh = (400 - size) / 2, i_limit = (400 - hh) / 2, j0 = (400 - size) / 4;
    const bool wide = w >= 200;
    const int32_t left = wide ? j0 : j0 + 1, top = wide ? hh : hh + 2;
    const int32_t right = wide ? i_limit : i_limit - 2;
    screen_x = x, screen_y = y, width = w, height = h;
    cell_w = size > 200 ? 2 : 4;
    cell_h = size > 200 ? 1 : 2;
    scale = 2;
    const int32_t across = (w / cell_w) * scale, down = (h / cell_h) * scale;
    const int32_t cols = view_cols_shown(), rows = map_view.view_rows;
    const int32_t centre_col = map_view.scroll_x / 32 + cols / 2;
    const int32_t centre_row = rows / 2 + map_view.scroll_y / 8;
    int32_t n = centre_col - cols / 2, p = centre_row - rows / 2;
    frame_w = cell_w * cols / scale + cell_w / scale - 1;
    frame_h = cell_h * rows / scale - 1;
    frame_shown = 1;
    if (size / 2 < across) {
        // A map narrower than the window is shown whole, in the middle.
        window_row = hh - (down - size) / 2;
        window_col = j0 - (across - size / 2) / 2;
        if (n < left) frame_shown = 0, frame_w = cell_w * (size / 2) / scale, n = left;
        if (p < top) frame_shown = 0, frame_h = cell_h * size / scale, p = top;
    } else {
        window_row = std::clamp(centre_row - down / 2, top, std::max(top, 399 - hh - down));
        window_col = std::clamp(centre_col - across / 2, left, std::max(left, right - across));
        n = std::clamp(n, left, std::max(left, right - cols));
        p = std::clamp(p, top, std::max(top, 399 - hh - rows));
    }
    frame_x = x + cell_w * (n - window_col) / scale;
    frame_y = y + cell_h * (p - window_row) / scale;
}

void place_panel_minimap() {
    MinimapWindow& m = minimap_window;
    const int32_t ox = (display.width - 800) / 2, oy = display.height - 600;
    const ScreenRect& r = layout::kPanelMinimap;
    m.place(ox + r.x1, oy + r.y1, r.x2 - r.x1, r.y2 - r.y1);
    m.mouse_over = mouse.x >= m.screen_x && mouse.x < m.screen_x + m.width &&
                   mouse.y >= m.screen_y && mouse.y < m.screen_y + m.height;
}

void minimap_click_to_view(int32_t mx, int32_t my) {
    const MinimapWindow& m = minimap_window;
    map_view.scroll_x =
        (((mx - m.screen_x) / m.cell_w) * m.scale - view_cols_shown() / 2 + m.window_col) * 32;
    map_view.scroll_y =
        (((my - m.screen_y) / m.cell_h) * m.scale - map_view.view_rows / 2 + m.window_row) * 8;
    map_view.clamp_scroll();
}

bool minimap_point_to_tile(int32_t mx, int32_t my, int32_t& x, int32_t& y) {
    const MinimapWindow& m = minimap_window;
    x = y = -1;
    if (!m.mouse_over || m.cell_w == 0 || m.cell_h == 0) return false;
    const int32_t c = (mx - m.screen_x) * m.scale / m.cell_w + m.window_col;
    const int32_t r = (my - m.screen_y) * m.scale / m.cell_h + m.window_row;
    if (c < 0 || c >= kGridPairCells || r < 0) return false;
    const int32_t p = (r / 2) * kGridPairCells + c;
    if (p >= kMapGridCells) return false;
    const int32_t tile = map_view.grid_cell(world_map.view_rotation, p);
    if (tile <= 0 || tile >= kTileCount) return false;
    y = map_rows.tile_row[size_t(tile)];
    x = map_rows.tile_x_in_row(tile, y);
    return true;
}

void draw_panel_minimap_frame() {
    const MinimapWindow& m = minimap_window;
    draw2d.to_map_buffer = 0;
    draw2d.fill_rect(m.screen_x, m.screen_y, m.screen_x + m.width - 1, m.screen_y + m.height - 1,
                     colour_dark_green);
    int32_t fx = m.frame_x, fy = m.frame_y, fw = m.frame_w, fh = m.frame_h;
    if (!m.frame_shown || !cut_span(fx, fw, m.screen_x, m.width) ||
        !cut_span(fy, fh, m.screen_y, m.height))
        return;
    draw2d.draw_rect(fx, fy, fx + fw - 1, fy + fh - 1, colour_white);
}
