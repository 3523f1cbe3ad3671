#include "ui/minimap_input.h"

#include <algorithm>
#include <vector>

#include "chimps/chimp_table.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "net/net_session.h"
#include "ui/interface_services.h"
#include "ui/map_input.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "ui/screen_manager.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

MinimapWindow minimap_window;

namespace {

constexpr int32_t kMiniCursorsGm1 = 153;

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

// The tile a minimap point stands for: column C and the even grid row of row R of the window.
int32_t tile_at_point(int32_t mx, int32_t my) {
    const MinimapWindow& m = minimap_window;
    if (m.cell_w == 0 || m.cell_h == 0) return 0;
    const int32_t c = (mx - m.screen_x) * m.scale / m.cell_w + m.window_col;
    const int32_t r = (my - m.screen_y) * m.scale / m.cell_h + m.window_row;
    if (c < 0 || c >= kGridPairCells || r < 0) return 0;
    const int32_t p = (r / 2) * kGridPairCells + c;
    if (p >= kMapGridCells) return 0;
    const int32_t tile = map_view.grid_cell(world_map.view_rotation, p);
    return tile > 0 && tile < kTileCount ? tile : 0;
}

// The first chimp on the tile that the local player may see, 0 none: an enemy assassin out of
// sight leaves no dot, as he is left out of the map view, though others on his tile still show.
int32_t first_seen_chimp(int32_t tile) {
    constexpr int32_t kMaxLinks = 64;  // a damaged list is not followed round for ever
    int32_t row = world_map.chimp_head_layer[size_t(tile)];
    for (int32_t links = 0; links < kMaxLinks && ChimpTable::valid_row(row); ++links) {
        const Chimp& c = chimp_table[row];
        if (c.status == CHIMP_STATUS_FREE) return 0;
        if (!chimp_concealed(c)) return row;
        row = c.next_chimp;
    }
    return 0;
}

// A plain picture of the map under the window, one colour per tile kind and a dot where chimps
// stand (the local player's white), until the minimap's own picture is drawn.
uint16_t plain_colour(int32_t tile) {
    if (tile == 0) return colour_black;
    const WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    if (logic & LOGIC_OFF_MAP) return colour_black;
    if (const int32_t c = first_seen_chimp(tile); c > 0)
        return chimp_table[c].player == net_session.local_slot ? colour_white : colour_red;
    if (logic & (LOGIC_STRUCTURE | LOGIC_WALL)) return colour_light_grey;
    if (logic & (LOGIC_WATER | LOGIC_SEA)) return colour_blue;
    if (logic & LOGIC_VEG) return colour_dark_green;
    return colour_leaf_green;
}

// Drawn every frame the panel is, so it is written straight into the target's rows: a column
// stands for the same grid column and a row for the same grid row all the way along, and only the
// tile lookup is left per point.
void draw_plain_picture() {
    const MinimapWindow& m = minimap_window;
    if (m.width <= 0 || m.height <= 0) return;
    draw2d.select_target();
    if (!draw2d.clip(m.screen_x, m.screen_y, m.screen_x + m.width - 1, m.screen_y + m.height - 1,
                     0))
        return;
    const int32_t x1 = draw2d.min_x, x2 = draw2d.max_x;
    const int32_t rotation = world_map.view_rotation;
    // -1 stands for a column off the grid.
    std::vector<int32_t> columns(size_t(x2 - x1 + 1), -1);
    if (m.cell_w != 0 && m.cell_h != 0)
        for (int32_t sx = x1; sx <= x2; ++sx) {
            const int32_t c = (sx - m.screen_x) * m.scale / m.cell_w + m.window_col;
            if (c >= 0 && c < kGridPairCells) columns[size_t(sx - x1)] = c;
        }
    for (int32_t sy = draw2d.min_y; sy <= draw2d.max_y; ++sy) {
        uint16_t* row = draw2d.target.row(sy);
        const int32_t r =
            m.cell_h != 0 ? (sy - m.screen_y) * m.scale / m.cell_h + m.window_row : -1;
        const int32_t row_place = r >= 0 ? (r / 2) * kGridPairCells : -1;
        for (int32_t sx = x1; sx <= x2; ++sx) {
            const int32_t c = columns[size_t(sx - x1)];
            int32_t tile = 0;
            if (c >= 0 && row_place >= 0 && row_place + c < kMapGridCells) {
                tile = map_view.grid_cell(rotation, row_place + c);
                if (tile <= 0 || tile >= kTileCount) tile = 0;
            }
            row[sx] = plain_colour(tile);
        }
    }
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
    sprite_bank.draw_target = 0;
    sprite_bank.draw_image(kMiniCursorsGm1, kind, mouse.x - h.width / 2, mouse.y - h.height / 2);
    sprite_bank.draw_target = saved;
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
    // The map editor's square stands further right than the game panel's.
    const ScreenRect& r = screen_manager.current_view == VIEW_MAP_EDITOR ? layout::kEditorMinimap
                                                                         : layout::kPanelMinimap;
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
    x = y = -1;
    if (!minimap_window.mouse_over) return false;
    const int32_t tile = tile_at_point(mx, my);
    if (tile == 0) return false;
    y = map_rows.tile_row[size_t(tile)];
    x = map_rows.tile_x_in_row(tile, y);
    return true;
}

void minimap_update_panel() {
    place_panel_minimap();
    const MinimapWindow& m = minimap_window;
    draw2d.to_map_buffer = 0;
    draw_plain_picture();
    int32_t fx = m.frame_x, fy = m.frame_y, fw = m.frame_w, fh = m.frame_h;
    if (m.frame_shown && cut_span(fx, fw, m.screen_x, m.width) &&
        cut_span(fy, fh, m.screen_y, m.height))
        draw2d.draw_rect(fx, fy, fx + fw - 1, fy + fh - 1, colour_white);
    draw_minimap_order_cursor();
}
