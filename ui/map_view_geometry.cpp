// The map view's geometry: the view-order grids, the view's size in grid cells for each screen
// mode and zoom, the scroll limits and centring.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/gfx/display.h"
#include "platform/os.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

// Builds four screen-ordered lists of map tiles, one for each view rotation, and uses them to turn
// scroll positions into tiles and back. A cell number counts along the rows of a grid, which
// alternate between 200 and 201 cells; a column is 32 pixels of scroll and a row 8. Changing the
// rectangle or zoom first loads the geometry for the screen mode, then clamps the scroll, because
// the limits depend on the visible columns and rows. The grids must be built before a tile is
// looked up or centred on.
MapView map_view;

namespace {

// Rotations in the order their grids are stored.
constexpr std::array<int32_t, 4> kGridRotations = {0, 6, 4, 2};

// By zoom and screen mode; the last four columns apply when the bottom panel is hidden (-1:
// the same as shown).
constexpr ViewGeometry kGeometry[] = {
    {0, 1, 30, 63, 79, 12, 40, 30, 7, -1, -1, -1, 8},
    {0, 2, 37, 84, 100, 15, 46, 40, 8, -1, -1, 35, 10},
    {0, 3, 45, 78, 94, 19, 48, 52, 17, -1, -1, -1, -1},
    {0, 4, 45, 116, 132, 19, 52, 50, 8, -1, -1, 40, 12},
    {0, 5, 48, 84, 100, 22, 46, 64, 8, -1, -1, -1, 10},
    {0, 6, 50, 100, 116, 22, 60, 64, 10, -1, -1, -1, -1},
    {0, 7, 55, 100, 116, 24, 60, 64, 10, -1, -1, -1, -1},
    {0, 8, 55, 138, 154, 24, 80, 64, 14, -1, -1, -1, -1},
    {0, 9, 58, 119, 135, 24, 72, 64, 13, -1, -1, -1, -1},
    {0, 10, 65, 123, 139, 29, 72, 64, 13, -1, -1, -1, -1},
    {0, 11, 65, 138, 154, 39, 80, 76, 14, 29, -1, -1, -1},
    {0, 12, 85, 168, 184, 39, 90, 100, 16, -1, 96, -1, -1},
    {0, 13, 85, 188, 204, 29, 100, 100, 18, 39, 112, -1, 16},
    {0, 14, 48, 84, 100, 22, 46, 64, 8, -1, -1, -1, 10},
    {0, 15, 37, 63, 79, 15, 40, 40, 8, -1, -1, 35, 10},
    {0, 20, 25, 48, 64, 10, 30, 30, 7, -1, -1, -1, -1},
    {1, 1, 60, 126, 158, 31, 68, 65, 6, -1, -1, -1, -1},
    {1, 2, 74, 168, 200, 36, 84, 78, 6, -1, -1, -1, -1},
    {1, 3, 90, 156, 188, 41, 80, 52, 6, -1, -1, -1, -1},
    {1, 4, 90, 232, 264, 41, 94, 91, 6, -1, -1, -1, -1},
    {1, 5, 96, 168, 200, 47, 84, 64, 6, -1, -1, -1, 3},
    {1, 6, 100, 200, 232, 47, 90, 64, 6, -1, -1, -1, -1},
    {1, 7, 110, 200, 232, 50, 85, 64, 6, -1, -1, -1, -1},
    {1, 8, 110, 276, 308, 50, 110, 64, 6, -1, -1, -1, -1},
    {1, 9, 116, 238, 270, 50, 100, 64, 6, -1, -1, -1, -1},
    {1, 10, 130, 246, 278, 56, 100, 64, 6, -1, -1, -1, -1},
    {1, 11, 130, 276, 308, 56, 110, 76, 6, -1, -1, -1, -1},
    {1, 12, 170, 336, 368, 71, 120, 100, 6, -1, -1, -1, -1},
    {1, 13, 170, 376, 408, 71, 130, 100, 6, -1, -1, -1, -1},
    {1, 14, 96, 168, 200, 47, 84, 64, 6, -1, -1, -1, 3},
    {1, 15, 74, 126, 158, 36, 68, 78, 6, -1, -1, -1, -1},
    {1, 20, 50, 96, 128, 25, 50, 30, 7, -1, -1, -1, -1},
};

// Tile of grid row 2m (long = false) or 2m + 1 (long = true), column k, by rotation.
int32_t grid_tile(int32_t rotation, int32_t m, int32_t k, bool odd) {
    // Moving one cell right adds 1 to one coordinate and takes 1 from the other, up to sign. At
    // rotation 0 the first row runs from (0, 199) to (199, 0), and the odd row below it starts at
    // (0, 200).
    int32_t x = 0, y = 0;
    switch (rotation) {
        case 0:
            x = m + k, y = (odd ? 200 : 199) + m - k;
            break;
        case 6:
            x = (odd ? 200 : 199) + m - k, y = 399 - m - k;
            break;
        case 4:
            x = 399 - m - k, y = (odd ? 199 : 200) - m + k;
            break;
        default:
            x = (odd ? 199 : 200) - m + k, y = m + k;
            break;
    }
    // Cells outside the diamond hold 0, which readers of the grid treat as no tile.
    return is_on_diamond(x, y) ? row_start(y) + x : 0;
}

int32_t grid_number(int32_t rotation) {
    // Maps rotations 0, 6, 4, 2 to 0, 1, 2, 3, the storage order: for 6, (8 - 6) & 7 is 2, halved
    // to 1.
    return ((8 - rotation) & 7) / 2;
}

bool panel_hidden_now() {
    const ScreenManager& sm = screen_manager;
    return (sm.current_view == VIEW_GAME || sm.current_view == VIEW_MAP_EDITOR) &&
           (sm.current_kind == 60 || sm.current_kind == 62);
}

}  // namespace

const ViewGeometry* find_view_geometry(int32_t zoom, int32_t mode) {
    for (const ViewGeometry& g : kGeometry)
        if (g.zoom == zoom && g.mode == mode) return &g;
    // Callers must expect null: the table has no entry for modes 16 to 19, for example.
    return nullptr;
}

void MapView::construct() {
    // The object is too large for a temporary; it holds plain words only.
    platform::zero_memory(this, sizeof *this);
    // Fields that must not start at zero are set after the wipe. Here -1 matches no tile, since
    // tile numbers start at 0.
    last_mouse_tile = -1;
    mouse_pixel = -1;
    scroll_x = 32;
    scroll_y = 8;
    screen_mode = -1;
    // Overlay 0 stays unused because a 0 in a tile's chain means its end.
    overlay_count = 1;
    sprite_queues.phase = 1;
    sparkle_seed = 1;
    special_marks_shown = 1;
    draw_changed_rows_only = 1;
    if (const char* checks = std::getenv("OMBREVIA_CHECK_KEPT_PICTURE"))
        kept_picture_checks = std::max(0, std::atoi(checks));
    if (const char* checks = std::getenv("OMBREVIA_CHECK_UNREAD_WORLD"))
        unread_world_checks = std::max(0, std::atoi(checks));
    draw_bands = kBandsAsNeeded;
    // This has to follow the wipe, which would clear the grids too.
    build_view_grids();
}

int32_t MapView::grid_base(int32_t rotation) {
    return kGridLeadingZeros + grid_number(rotation) * kMapGridCells;
}

// There is no range check here: p must lie from 0 to kMapGridCells - 1.
int32_t MapView::grid_cell(int32_t rotation, int32_t p) const {
    return grids[size_t(grid_base(rotation) + p)];
}

void MapView::build_view_grids() {
    std::fill(grids.begin(), grids.begin() + kGridLeadingZeros, 0);
    for (int32_t rotation : kGridRotations) {
        int32_t* g = grids.data() + grid_base(rotation);
        for (int32_t m = 0; m < kGridRowPairs; ++m) {
            for (int32_t k = 0; k < 200; ++k)
                g[m * kGridPairCells + k] = grid_tile(rotation, m, k, false);
            // The last pair has only its short row, so a grid has 2 * kGridRowPairs - 1 rows.
            if (m == kGridRowPairs - 1) break;
            for (int32_t k = 0; k < 201; ++k)
                g[m * kGridPairCells + 200 + k] = grid_tile(rotation, m, k, true);
        }
    }
}

void MapView::set_view_rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    apply_view_rect(x, y, width, height);
    clamp_scroll();
}

void MapView::apply_view_rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    view_x = x, view_y = y, view_width = width, view_height = height;
    const int32_t mode = display.screen_mode;
    const bool hidden = panel_hidden_now();
    // The rectangle is stored in any case, but with no table entry the former columns, rows and
    // centre stay in force.
    if (const ViewGeometry* g = find_view_geometry(zoom, mode)) {
        auto pick = [hidden](int32_t shown, int32_t other) {
            return hidden && other >= 0 ? other : shown;
        };
        view_cols = g->cols;
        view_rows = hidden ? g->rows_hidden : g->rows;
        centre_col = pick(g->centre_col, g->hidden_centre_col);
        centre_row = pick(g->centre_row, g->hidden_centre_row);
        centre_dx = pick(g->centre_dx, g->hidden_centre_dx);
        centre_dy = pick(g->centre_dy, g->hidden_centre_dy);
        screen_mode = mode;
        panel_hidden = hidden;
    }
}

void MapView::set_zoom(int32_t z) {
    // Read these first, as apply_view_rect overwrites them. If centre_col falls from 31 to 12,
    // scroll_x grows by 19 * 32 = 608 and the same tile stays at the centre.
    const int32_t old_col = centre_col, old_row = centre_row;
    zoom = z;
    const int32_t h = panel_hidden_now() ? display.height : display.height - kPanelRows;
    // The centre shift goes onto the old scroll before any clamp: clamped first by the new
    // limits, a view at the zoomed-out edge (scroll_x -128) would come in 160 pixels off.
    apply_view_rect(0, 0, display.width, h);
    scroll_x += (old_col - centre_col) * 32;
    scroll_y += (old_row - centre_row) * 8;
    clamp_scroll();
}

void MapView::refresh_geometry() {
    // Setting the same zoom again rereads the display size and the panel's state, and shifts the
    // scroll if the centre cell moved.
    set_zoom(zoom);
}

void MapView::clamp_scroll() {
    const int32_t size = world_map.map_size;
    // A size of 0 counts as the full map. Smaller maps leave a border: with b = 200, h is 100, so
    // min_y is 816 and min_x is 1632, or 1472 when zoom is set.
    const int32_t b = size == 0 ? 0 : kMaxMapSize - size;
    const int32_t h = b / 2;
    const int32_t min_x = zoom ? (h / 2 - 4) * 32 : (h / 2 + 1) * 32;
    const int32_t max_x = ((400 - h) / 2 - view_cols + 4) * 32;
    int32_t min_y = h * 8 + 16;
    int32_t max_y = (401 - view_rows - h) * 8;
    // The upper limit is applied last and wins if the limits cross; the end of the method then
    // replaces that value.
    scroll_x = std::min(std::max(scroll_x, min_x), max_x);
    scroll_y = std::min(std::max(scroll_y, min_y), max_y);
    switch (world_map.view_rotation) {
        case 6:
            scroll_x = std::min(scroll_x, max_x - 32);
            break;
        case 4:
            scroll_y = std::min(std::max(scroll_y, min_y + 8), max_y - 8);
            break;
        case 2:
            scroll_x = std::max(scroll_x, min_x + 16);
            scroll_y = std::min(scroll_y, max_y - 8);
            break;
        default:
            break;
    }
    // The scroll is already clamped, so this affects only the vertical centring below, moving it
    // by 10 pixels.
    if (size == 160 && display.screen_mode == SCREEN_MODE_1024X768 && zoom) {
        min_y -= 10;
        max_y -= 10;
    }
    // Crossed limits mean the map is narrower than the view, so the scroll goes midway: limits 100
    // and 40 give 70.
    if (min_x > max_x) scroll_x = max_x + (min_x - max_x) / 2;
    if (min_y > max_y) scroll_y = max_y + (min_y - max_y) / 2;
    // The offsets carry the part of the scroll smaller than a column or row pair. A scroll_x of
    // 1650 leaves 18, giving 168; with zoom set it is halved first, giving 159.
    if (zoom) {
        view_offset_x = 150 + ((scroll_x >> 1) & 15);
        view_offset_y = 16 + ((scroll_y >> 1) & 7);
    } else {
        view_offset_x = 150 + (scroll_x & 31);
        view_offset_y = 16 + (scroll_y & 15);
    }
}

void MapView::centre_on_tile(int32_t tile) {
    const int32_t base = grid_base(world_map.view_rotation);
    int32_t r = 0, k = 0, p = 0;
    bool found = false;
    for (r = 0; r < 400 && !found; ++r) {
        const int32_t width = (r & 1) ? 201 : 200;
        for (k = 0; k < width; ++k, ++p) {
            if (grids[size_t(base + p)] == tile) {
                found = true;
                break;
            }
        }
        // Leaving here, before the loop's increment, keeps r on the row where the tile was found.
        if (found) break;
    }
    // An unknown tile counts as past the last cell, so the clamp brings the view to its far
    // limits.
    if (!found) r = 400, k = 201;
    scroll_x = (k - centre_col) * 32;
    scroll_y = (r - centre_row) * 8;
    clamp_scroll();
}

void MapView::centre_on_xy(int32_t x, int32_t y) {
    centre_on_tile(map_rows.tile_index(x, y));
}

void MapView::remember_centre_tile() {
    // This runs the full picker, so the mouse and atom tile fields change as well. If the point is
    // not over the map, mouse_tile keeps its earlier value.
    pick_under_mouse(view_x + view_width / 2, view_y + view_height / 2);
    remembered_tile = mouse_tile;
}

int32_t MapView::centre_view_tile() const {
    // The cell where centring puts a tile, so that centring on the result changes nothing.
    const int32_t r = scroll_y / 8 + centre_row, k = scroll_x / 32 + centre_col;
    // Near the map's edge the centre can fall outside the grid; 0 then stands for no tile.
    if (r < 0 || r >= 2 * kGridRowPairs - 1 || k < 0 || k > 200) return 0;
    const int32_t p = (r / 2) * kGridPairCells + (r & 1) * 200 + k;
    return p < kMapGridCells ? grid_cell(world_map.view_rotation, p) : 0;
}

void MapView::recentre_on_remembered_tile() {
    // The search uses the current rotation's grid, so a tile remembered before a turn is found at
    // its new place.
    centre_on_tile(remembered_tile);
}

namespace {

int32_t tile_to_xy(int32_t tile, int32_t& x, int32_t& y) {
    // Out-of-range tiles become the nearest valid one, so the row search always ends on a real
    // row.
    tile = std::clamp(tile, 0, kTileCount - 1);
    int32_t row = 0;
    while (row < kMapRows - 1 && map_rows.rows[size_t(row + 1)].first_index <= tile)
        ++row;
    y = row;
    // In a row whose first_index is 100 and first_x is 150, tile 103 has x 153.
    x = tile - map_rows.rows[size_t(row)].first_index + map_rows.rows[size_t(row)].first_x;
    return x;
}

}  // namespace

int32_t MapView::mouse_tile_xy() {
    return tile_to_xy(mouse_tile, tile_x, tile_y);
}

int32_t MapView::atom_tile_xy() {
    // Shares tile_x and tile_y with mouse_tile_xy, so the later call's result replaces the earlier
    // one.
    return tile_to_xy(atom_tile, tile_x, tile_y);
}
