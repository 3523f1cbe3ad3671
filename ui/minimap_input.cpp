/*
 * Turns points on the panel's minimap into map tiles or scroll positions, and draws the picture
 * with the order cursor on it. minimap_update_panel places the shared minimap_window first; clicks
 * and tile lookups then read that geometry, so they depend on the last placement. A lookup goes
 * from pixel to window cell to grid cell to tile, while a click stops at the cell and sets the
 * view's scroll.
 */
#include "ui/minimap_input.h"

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/minimap.h"
#include "world/map_rows.h"
#include "world/world_map.h"

MinimapWindow minimap_window;

namespace {

constexpr int32_t kMiniCursorsGm1 = 153;

// The map view's width in cells leaves out the five columns it draws beyond the screen.
int32_t view_cols_shown() {
    return map_view.view_cols - 5;
}

// The tile a minimap point stands for: column C and the even grid row of row R of the window.
int32_t tile_at_point(int32_t mx, int32_t my) {
    const MinimapWindow& m = minimap_window;
    // The global starts zeroed, so a lookup before any placement would divide by zero without
    // this.
    if (m.cell_w == 0 || m.cell_h == 0) return 0;
    const int32_t c = (mx - m.screen_x) * m.scale / m.cell_w + m.window_col;
    const int32_t r = (my - m.screen_y) * m.scale / m.cell_h + m.window_row;
    if (c < 0 || c >= kGridPairCells || r < 0) return 0;
    const int32_t p = (r / 2) * kGridPairCells + c;
    if (p >= kMapGridCells) return 0;
    const int32_t tile = map_view.grid_cell(world_map.view_rotation, p);
    return tile > 0 && tile < kTileCount ? tile : 0;
}

// The order the troops would get on the minimap point, as a small cursor there.
void draw_minimap_order_cursor() {
    const MinimapWindow& m = minimap_window;
    const int32_t kind = map_input.order_cursor_class;
    if (kind == 0 || !m.mouse_over) return;
    const int32_t image = sprite_bank.image_number(kMiniCursorsGm1, kind);
    if (image == 0) return;
    const Gm1ImageHeader& h = sprite_bank.image_headers[size_t(image)];
    const int32_t saved = sprite_bank.draw_target;
    // The target is shared by all sprite drawing, so it is put back afterwards.
    sprite_bank.draw_target = 0;
    sprite_bank.draw_image(kMiniCursorsGm1, kind, mouse.x - h.width / 2, mouse.y - h.height / 2);
    sprite_bank.draw_target = saved;
}

}  // namespace

void place_panel_minimap() {
    MinimapWindow& m = minimap_window;
    // The 800 x 600 layout sits centred at the bottom: a 1920 x 1080 display gives an origin of
    // (560, 480).
    const int32_t ox = (display.width - 800) / 2, oy = display.height - 600;
    const ScreenRect& r = layout::kPanelMinimap;
    m.place(ox + r.x1, oy + r.y1, r.x2 - r.x1, r.y2 - r.y1);
    m.mouse_over = mouse.x >= m.screen_x && mouse.x < m.screen_x + m.width &&
                   mouse.y >= m.screen_y && mouse.y < m.screen_y + m.height;
}

void minimap_click_to_view(int32_t mx, int32_t my) {
    const MinimapWindow& m = minimap_window;
    // Scroll counts 32 a column and 8 a grid row; taking off half the view puts the cell in the
    // middle rather than at the corner.
    map_view.scroll_x =
        (((mx - m.screen_x) / m.cell_w) * m.scale - view_cols_shown() / 2 + m.window_col) * 32;
    map_view.scroll_y =
        (((my - m.screen_y) / m.cell_h) * m.scale - map_view.view_rows / 2 + m.window_row) * 8;
    map_view.clamp_scroll();
}

bool minimap_point_to_tile(int32_t mx, int32_t my, int32_t& x, int32_t& y) {
    x = y = -1;
    if (!minimap_window.mouse_over) return false;
    const int32_t tile = tile_at_point(mx, my);
    if (tile == 0) return false;
    // The row comes first because x is counted within it.
    y = map_rows.tile_row[size_t(tile)];
    x = map_rows.tile_x_in_row(tile, y);
    return true;
}

void minimap_update_panel() {
    place_panel_minimap();
    const MinimapWindow& m = minimap_window;
    draw2d.to_map_buffer = 0;
    minimap_update_at(m.screen_x, m.screen_y, m.width, m.height);
    // Drawn last, so that the picture does not cover it.
    draw_minimap_order_cursor();
}
