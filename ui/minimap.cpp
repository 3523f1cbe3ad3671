#include "ui/minimap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"
#include "ui/minimap_input.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

Minimap minimap;

namespace {

constexpr int32_t kGridRows = 400;
constexpr int32_t kShortRow = 200;  // cells of an even grid row; the odd rows hold one more

struct ColourSet {
    int32_t count;  // 8 or 4, picked by the tile's random word
    std::array<uint16_t, 8> colours;
};

constexpr ColourSet kSea = {8, {0x0CEC, 0x0CEB, 0x08CB, 0x0D0B, 0x112C, 0x0901, 0x10EB, 0x154D}};
constexpr ColourSet kFord = {8, {0x41ED, 0x522E, 0x010B, 0x19D1, 0x0DAF, 0x094D, 0x3568, 0x118F}};
constexpr ColourSet kWater = {4, {0x014E, 0x056F, 0x012D, 0x016E}};
constexpr ColourSet kStone = {8, {0x7FFE, 0x6B13, 0x62AF, 0x66D1, 0x5A2B, 0x49E9, 0x7778, 0x6F35}};
constexpr ColourSet kSmallVeg = {4, {0x2904, 0x522B, 0x1062, 0x3525}};
constexpr ColourSet kRocks = {4, {0x3DEF, 0x5250, 0x66B2, 0x5A71}};
constexpr ColourSet kLightTan = {4, {0x628D, 0x66AE, 0x6EF0, 0x6ACF}};
constexpr ColourSet kTan = {4, {0x5A6D, 0x49EA, 0x6F33, 0x62AF}};
constexpr ColourSet kOlive1 = {4, {0x3184, 0x39A5, 0x49E7, 0x4E47}};
constexpr ColourSet kOlive2 = {4, {0x3184, 0x39A5, 0x49E7, 0x6ACF}};
constexpr ColourSet kOlive3 = {4, {0x3184, 0x39A5, 0x6EF0, 0x6ACF}};
constexpr ColourSet kIron = {4, {0x3CE4, 0x51A5, 0x4D46, 0x4925}};
constexpr ColourSet kDark = {4, {0x2529, 0x2D6B, 0x2108, 0x10C2}};
constexpr ColourSet kPitchSand = {8,
                                  {0x628E, 0x520B, 0x66B0, 0x6AF3, 0x460E, 0x2905, 0x522B, 0x6F14}};
constexpr ColourSet kSand = {8, {0x628E, 0x520B, 0x66B0, 0x6AF3, 0x66B0, 0x628E, 0x522B, 0x66CF}};
constexpr ColourSet kMoat = {4, {0x29AA, 0x2589, 0x29AA, 0x29AA}};
constexpr ColourSet kTrees = {4, {0x1943, 0x21E5, 0x1E05, 0x1D44}};
constexpr int32_t kHighGround = 16;
constexpr uint16_t kLitPitch = 0x10C4;
constexpr uint16_t kLitPitchFlag = 0x2000;

struct FeatureColour {
    uint32_t logic;
    uint16_t colour;
};
// Built things, in the order they are tried.
constexpr FeatureColour kFeatures[] = {
    {LOGIC_STRUCTURE_BLOCK, 0x2928},
    {LOGIC_WALL_PART, 0x2928},
    {LOGIC_STRUCTURE, 0x51EA},
    {LOGIC_WALL | LOGIC_CRENEL, 0x6739},
    {LOGIC_MERLON, 0x6739},
    {LOGIC_STAIRS, 0x5294},
    {0x0F000000, 0x2D05},  // farm fields
};

// Percent of each channel by light level.
constexpr std::array<int32_t, 8> kShadePercent = {120, 110, 100, 90, 80, 70, 60, 50};

// Chimp dots by colour index, in four shades for the siege machines' blink.
constexpr std::array<uint16_t, 9> kDotColours = {0x7356, 0x7D08, 0x01FF, 0x7F08, 0x7FE0,
                                                 0x741D, 0x0000, 0x03FF, 0x03E0};
constexpr uint16_t kNeutralDot = 0x7B79;

uint16_t pick(const ColourSet& set, int32_t random) {
    return set.colours[size_t(random & (set.count - 1))];
}

uint16_t to_target(uint16_t c, int32_t pixel_format) {
    return pixel_format == 0x565 ? uint16_t(((c & 0x7FE0) << 1) | (c & 0x1F)) : c;
}

bool map_is_small() {
    return world_map.map_size != 0 && world_map.map_size <= kShortRow;
}

// The cells of grid row r in the current rotation: a cell's tile read straight from the grid, 0
// when none.
struct GridRow {
    const int32_t* tiles = nullptr;
    int32_t cells = 0;
    int32_t tile(int32_t k) const {
        if (k < 0 || k >= cells) return 0;
        const int32_t t = tiles[k];
        return t > 0 && t < kTileCount ? t : 0;
    }
};

GridRow grid_row(int32_t r) {
    if (r < 0 || r >= kGridRows) return {};
    const int32_t p = (r / 2) * kGridPairCells + ((r & 1) ? kShortRow : 0);
    const int32_t cells = std::min((r & 1) ? kShortRow + 1 : kShortRow, kMapGridCells - p);
    if (cells <= 0) return {};
    return {map_view.grids.data() + MapView::grid_base(world_map.view_rotation) + p, cells};
}

// The tile of cell k of grid row r in the current rotation, 0 when none.
int32_t grid_tile(int32_t r, int32_t k) {
    return grid_row(r).tile(k);
}

// Every image pixel of grid rows [first, last) with the tile it shows.
template <typename F>
void walk_image(int32_t first, int32_t last, F&& f) {
    if (map_is_small()) {
        for (int32_t r = std::max(first, 100); r < std::min(last, 300); ++r)
            for (int32_t c = 0; c < 100; ++c) {
                const int32_t tile = grid_tile(r, 50 + c);
                if (tile == 0) continue;
                const int32_t x = (r & 1) ? 2 * c : 1 + 2 * c;
                f(x, r - 100, tile);
                if (x + 1 < kMinimapSide) f(x + 1, r - 100, tile);
            }
        return;
    }
    for (int32_t r = std::max(first, 0); r < std::min(last, kGridRows); ++r) {
        if (r & 1) continue;
        for (int32_t k = 0; k + 1 < kMinimapSide; ++k)
            if (const int32_t tile = grid_tile(r, k); tile != 0) f(k + 1, r / 2, tile);
    }
}

void draw_layer(bool features, int32_t from, int32_t count) {
    const int32_t first = from * 4, last = (from + count) * 4;
    // The rows of the band are drawn anew: cells off the diamond stay transparent.
    const int32_t small = map_is_small() ? 1 : 0;
    const int32_t row_from = small ? std::max(first, 100) - 100 : (first + 1) / 2;
    const int32_t row_to = small ? std::min(last, 300) - 100 : (last + 1) / 2;
    auto& image = features ? minimap.feature_image : minimap.terrain_image;
    for (int32_t y = std::max(row_from, 0); y < std::min(row_to, kMinimapSide); ++y)
        std::fill_n(image.begin() + y * kMinimapSide, kMinimapSide, uint16_t(0));
    walk_image(first, last, [&](int32_t x, int32_t y, int32_t tile) {
        const size_t at = size_t(y * kMinimapSide + x);
        const int32_t shade = world_map.shade_layer[size_t(tile)];
        if (!features) {
            minimap.terrain_image[at] = minimap_shaded(minimap_terrain_colour(tile), shade);
            return;
        }
        const uint16_t c = minimap_feature_colour(tile);
        const bool unshaded = (world_map.logic_layer[size_t(tile)] & LOGIC_WALL_PART) != 0;
        minimap.feature_image[at] = c == 0     ? minimap.terrain_image[at]
                                    : unshaded ? c
                                               : minimap_shaded(c, shade);
    });
}

// The window's geometry and the view frame, as the render and the clicks share it.
struct Frame {
    int32_t x, y, w, h;
    bool shown;
};

Frame place_window(int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags,
                   int32_t centre_col, int32_t centre_row, int32_t cell_w, int32_t cell_h) {
    MinimapWindow& m = minimap_window;
    const int32_t size = world_map.map_size == 0 ? 400 : world_map.map_size;
    const int32_t hh = (400 - size) / 2, i_limit = (400 - hh) / 2, j0 = (400 - size) / 4;
    const bool wide = width >= kMinimapSide;
    const int32_t left = wide ? j0 : j0 + 1, top = wide ? hh : hh + 2;
    const int32_t right = wide ? i_limit : i_limit - 2;
    const int32_t k = (flags & MINIMAP_HALF) ? 2 : 1;
    m.screen_x = x, m.screen_y = y, m.width = width, m.height = height;
    m.cell_w = cell_w, m.cell_h = cell_h, m.scale = k;
    const int32_t across = (width / cell_w) * k, down = (height / cell_h) * k;
    const int32_t cols = map_view.view_cols - 5, rows = map_view.view_rows;
    int32_t n = centre_col - cols / 2, p = centre_row - rows / 2;
    Frame f{0, 0, cell_w * cols / k + cell_w / k - 1, cell_h * rows / k - 1, true};
    if (size / 2 < across) {
        // A map narrower than the window is shown whole, in the middle.
        m.window_row = hh - (down - size) / 2;
        m.window_col = j0 - (across - size / 2) / 2;
        if (n < left) f.shown = false, f.w = cell_w * (size / 2) / k, n = left;
        if (p < top) f.shown = false, f.h = cell_h * size / k, p = top;
    } else {
        int32_t wc = centre_col, wr = centre_row;
        if (flags & MINIMAP_CENTRED)
            wc = centre_col - across / 2, wr = centre_row - down / 2;
        else
            n = centre_col, p = centre_row;
        m.window_row = std::clamp(wr, top, std::max(top, 399 - hh - down));
        m.window_col = std::clamp(wc, left, std::max(left, right - across));
        n = std::clamp(n, left, std::max(left, right - cols));
        p = std::clamp(p, top, std::max(top, 399 - hh - rows));
    }
    f.x = x + cell_w * (n - m.window_col) / k;
    f.y = y + cell_h * (p - m.window_row) / k;
    m.frame_x = f.x, m.frame_y = f.y, m.frame_w = f.w, m.frame_h = f.h;
    m.frame_shown = f.shown ? 1 : 0;
    return f;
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

bool is_animal(int32_t type) {
    return (type >= CHIMP_DEER && type <= CHIMP_SEAGULL) || type == CHIMP_COW ||
           type == CHIMP_DOG || type == CHIMP_CHICKEN || type == CHIMP_ANIMAL_BURNING_BIG ||
           type == CHIMP_ANIMAL_BURNING_SMALL;
}

int32_t colour_of_player(int32_t player) {
    const int32_t p = std::clamp(player, 1, 8);
    return players_saved_state.player_colours[size_t(p - 1)];
}

uint16_t dot_shade(int32_t colour, int32_t blink) {
    if (colour < 0 || colour >= int32_t(kDotColours.size())) return kNeutralDot;
    const uint16_t c = kDotColours[size_t(colour)];
    // The machines blink darker by one step a channel and back: 0, 1, 2, 1.
    const int32_t step = blink == 3 ? 1 : std::clamp(blink, 0, 2);
    const int32_t r = std::max(0, (c >> 10 & 31) - step), g = std::max(0, (c >> 5 & 31) - step),
                  b = std::max(0, (c & 31) - step);
    return uint16_t(r << 10 | g << 5 | b);
}

// The first player 1..8 not on the local player's team: the enemies' one colour while the
// minimap shows sides only.
int32_t first_enemy_player() {
    const int32_t local = net_session.local_slot;
    for (int32_t p = 1; p <= 8; ++p)
        if (!players.same_team(p, local)) return p;
    return 1;
}

// The dot's 555 colour for the tile's first chimp; false when no dot is drawn.
bool dot_colour(int32_t row, uint16_t& out) {
    const Chimp& c = chimp_table[row];
    if (chimp_concealed(c)) return false;
    if (screen_manager.minimap_switch) {
        if (is_animal(c.type)) return false;
        const int32_t local = net_session.local_slot;
        const int32_t side = players.same_team(c.player, local) ? local : first_enemy_player();
        out = dot_shade(colour_of_player(side), 0);
        return true;
    }
    if (c.type == CHIMP_COW || c.type == CHIMP_DOG || c.type == CHIMP_CHICKEN || c.player == 0) {
        out = kNeutralDot;
        return true;
    }
    int32_t colour = colour_of_player(c.player);
    if (c.fighter && c.type != CHIMP_SIEGE_TOWER)
        colour =
            (c.type == CHIMP_KNIGHT || c.type == CHIMP_HORSE_ARCHER) ? c.layer2_colour : c.colour;
    out = dot_shade(colour, chimp_type_is_engine(c.type) ? minimap.blink : 0);
    return true;
}

// Which tiles head a list of chimps, a bit a tile, taken afresh for each render. The dots look
// at every tile of the window in the view's order, and the chimp layer read in that order misses
// the cache at nearly every tile; one pass along it does not, and the bits fit in the cache.
std::array<uint64_t, (kTileCount + 63) / 64> chimp_tiles;

void note_chimp_tiles() {
    const auto& heads = world_map.chimp_head_layer;
    for (size_t w = 0; w < chimp_tiles.size(); ++w) {
        const size_t base = w * 64, n = std::min<size_t>(64, size_t(kTileCount) - base);
        // Most stretches of the map hold nobody: one pass that only ORs the words tells them.
        int32_t any = 0;
        for (size_t i = 0; i < n; ++i)
            any |= heads[base + i];
        uint64_t bits = 0;
        if (any != 0)
            for (size_t i = 0; i < n; ++i)
                bits |= uint64_t(heads[base + i] != 0) << i;
        chimp_tiles[w] = bits;
    }
}

// The first chimp of a tile, from the bits noted for this render.
int32_t first_chimp(int32_t tile) {
    if (tile == 0 || !((chimp_tiles[size_t(tile) >> 6] >> (tile & 63)) & 1)) return 0;
    const int32_t row = world_map.chimp_head_layer[size_t(tile)];
    return ChimpTable::valid_row(row) && chimp_table[row].status != CHIMP_STATUS_FREE ? row : 0;
}

// Where a render writes: the 2D drawing's target, or the thumbnail picture.
BlitTarget render_target(int32_t target) {
    if (target == MINIMAP_TO_THUMBNAIL) {
        BlitTarget t;
        t.pixels = minimap_thumbnail.picture.data();
        t.pitch = 2 * kThumbnailSide;
        t.width = t.height = t.last_row = kThumbnailSide;
        t.pixel_format = 0x555;
        return t;
    }
    draw2d.select_target();
    return draw2d.target;
}

void put(const BlitTarget& t, int32_t x, int32_t y, uint16_t c, int32_t right, int32_t bottom) {
    if (x < 0 || x >= t.width || x >= right || y < t.first_row || y >= t.last_row ||
        y >= t.height || y >= bottom || y < 0)
        return;
    t.row(y)[x] = to_target(c, t.pixel_format);
}

// The grid row and cell that show a tile in the view's rotation: the inverse of how the view's
// grids are laid out, checked against the grid itself. False when no cell shows it.
bool grid_place(int32_t tile, int32_t& r, int32_t& k) {
    const int32_t y = map_rows.tile_y_of(tile), x = map_rows.tile_x_in_row(tile, y);
    switch (world_map.view_rotation) {
        case 0:
            r = x + y - 199, k = x - (r >> 1);
            break;
        case 6:
            r = x - y + 200, k = 399 - (r >> 1) - y;
            break;
        case 4:
            r = 599 - x - y, k = 399 - (r >> 1) - x;
            break;
        default:
            r = y - x + 200, k = y - (r >> 1);
            break;
    }
    return grid_row(r).tile(k) == tile;
}

// A window cell that may show a dot: the first chimp of its tile, or in half size of the tile in
// the grid row below it.
struct DotCell {
    int32_t g, i;   // the window's grid row and column, as the dots count them
    int32_t below;  // 1 when the chimp stands in the row below
    int32_t row;
    bool operator<(const DotCell& o) const {
        return g != o.g ? g < o.g : i != o.i ? i < o.i : below < o.below;
    }
};

std::vector<DotCell> dot_cells;

void draw_dots(const BlitTarget& t, int32_t dot_x, int32_t y, int32_t flags, int32_t right,
               int32_t bottom) {
    const MinimapWindow& m = minimap_window;
    const bool half = (flags & MINIMAP_HALF) != 0;
    const int32_t k = half ? 2 : 1;
    const int32_t across = (m.width / m.cell_w) * k, down = (m.height / m.cell_h) * k;
    const int32_t first_row = 2 * (m.window_row / 2);
    note_chimp_tiles();
    // The cells are found from the few tiles that hold chimps rather than by looking at every
    // cell of the window. A grid row g is drawn unless it falls on an odd pixel row in half size.
    const auto drawn_row = [&](int32_t g) {
        return g >= 0 && g < down && !(half && ((g * m.cell_h) & 1));
    };
    dot_cells.clear();
    for (size_t w = 0; w < chimp_tiles.size(); ++w)
        for (uint64_t bits = chimp_tiles[w]; bits != 0; bits &= bits - 1) {
            const int32_t tile = int32_t(w * 64) + std::countr_zero(bits);
            int32_t r = 0, col = 0;
            if (!grid_place(tile, r, col)) continue;
            const int32_t i = col - m.window_col + 1;
            if (i < 0 || i >= across + 2) continue;
            const int32_t row = first_chimp(tile);
            if (row == 0) continue;
            const int32_t g = r - first_row;
            if (drawn_row(g)) dot_cells.push_back({g, i, 0, row});
            if (half && drawn_row(g - 1)) dot_cells.push_back({g - 1, i, 1, row});
        }
    std::sort(dot_cells.begin(), dot_cells.end());
    for (size_t n = 0; n < dot_cells.size(); ++n) {
        const DotCell& cell = dot_cells[n];
        // A cell's own tile comes before the one below it.
        if (n > 0 && dot_cells[n - 1].g == cell.g && dot_cells[n - 1].i == cell.i) continue;
        uint16_t colour;
        if (!dot_colour(cell.row, colour)) continue;
        const int32_t r = cell.g * m.cell_h;
        const int32_t o = ((first_row + cell.g) & 1) ? 0 : m.cell_w / 2;
        const int32_t p = o + (cell.i - 2) * m.cell_w;
        if (!half) {
            for (int32_t c = 0; c < m.cell_w; ++c)
                if (p + c >= 0 && p + c < across * m.cell_w)
                    for (int32_t dy = 0; dy < m.cell_h; ++dy)
                        put(t, dot_x + p + c, y + r + dy, colour, right, bottom);
            continue;
        }
        for (int32_t q = p + (p & 1); q < p + m.cell_w; q += 2)
            if (q >= 0 && q < across * m.cell_w)
                for (int32_t dy = 0; dy < m.cell_h; ++dy)
                    put(t, dot_x + q / 2, y + (r + dy) / 2, colour, right, bottom);
    }
}

void redraw_whole_images() {
    minimap_draw_terrain_layer(MINIMAP_HALF, minimap_cell_w(), minimap_cell_h(), 0, 100);
    minimap_draw_overlay_layer(MINIMAP_HALF, minimap_cell_w(), minimap_cell_h(), 0, 100);
}

void step_sweep() {
    if (minimap.sweep_state == 0) return;
    const int32_t at = minimap.sweep_pos;
    minimap_draw_terrain_layer(MINIMAP_HALF, minimap_cell_w(), minimap_cell_h(), at, 2);
    minimap_draw_overlay_layer(MINIMAP_HALF, minimap_cell_w(), minimap_cell_h(), at, 2);
    // The emitter tiles the game tick reads are collected by the loads and chores that change
    // the ground, never here: this sweep runs only while the panel shows, at each machine's own
    // time.
    minimap.sweep_pos += 2;
    if (minimap.sweep_pos > 99) {
        minimap.sweep_pos = 0;
        --minimap.sweep_state;
    }
}

void view_centre(int32_t& col, int32_t& row) {
    col = map_view.scroll_x / 32 + (map_view.view_cols - 5) / 2;
    row = map_view.view_rows / 2 + map_view.scroll_y / 8;
}

}  // namespace

void MinimapWindow::place(int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t col, row;
    view_centre(col, row);
    place_window(x, y, w, h, MINIMAP_CENTRED | MINIMAP_FRAME | MINIMAP_HALF, col, row,
                 minimap_cell_w(), minimap_cell_h());
}

void minimap_add_ping(int32_t x, int32_t y) {
    Minimap& m = minimap;
    if (m.ping_count < 0 || m.ping_count >= Minimap::kPings) return;
    const size_t i = size_t(m.ping_count++);
    m.ping_x[i] = x, m.ping_y[i] = y, m.ping_time[i] = platform::clock_ms();
}

namespace {
void drop_oldest_ping() {
    Minimap& m = minimap;
    if (m.ping_count <= 0) return;
    for (int32_t i = 1; i < m.ping_count; ++i) {
        m.ping_x[size_t(i - 1)] = m.ping_x[size_t(i)];
        m.ping_y[size_t(i - 1)] = m.ping_y[size_t(i)];
        m.ping_time[size_t(i - 1)] = m.ping_time[size_t(i)];
    }
    --m.ping_count;
}
}  // namespace

void minimap_expire_pings() {
    constexpr uint32_t kPingLifeMs = 20000;
    if (minimap.ping_count > 0 && platform::clock_ms() - minimap.ping_time[0] > kPingLifeMs)
        drop_oldest_ping();
}

void goto_oldest_ping() {
    if (minimap.ping_count <= 0) return;
    map_view.centre_on_xy(minimap.ping_x[0], minimap.ping_y[0]);
    drop_oldest_ping();
}

void clear_minimap_pings() {
    minimap.ping_count = 0;
}

void minimap_init() {
    minimap.sweep_state = 0;
    minimap.sweep_pos = 0;
    minimap.blink = 0;
    minimap.drawn_rotation = -1;
    minimap.keep_markers.fill(-1);
    minimap.ping_count = 0;
}

int32_t minimap_cell_w() {
    return map_is_small() ? 4 : 2;
}

int32_t minimap_cell_h() {
    return map_is_small() ? 2 : 1;
}

uint16_t minimap_terrain_colour(int32_t tile) {
    const WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    const uint8_t logic2 = w.logic2_layer[size_t(tile)];
    const int32_t rnd = w.tile_random_layer[size_t(tile)];
    const bool level = (logic & LOGIC_LEVEL) != 0;
    if (logic & LOGIC_OFF_MAP) return 0;
    if (logic & LOGIC_SEA) return pick(kSea, rnd);
    if (logic & LOGIC_FORD) return pick(kFord, rnd);
    if (logic & LOGIC_WATER) return pick(kWater, rnd);
    if (logic & LOGIC_STONE) return pick(kStone, rnd);
    if (logic & LOGIC_SMALL_VEG) return pick(kSmallVeg, rnd);
    if (logic & LOGIC_ROCKS) return pick(kRocks, rnd);
    if (logic2 & LOGIC2_EMITTER) return pick(kLightTan, rnd);
    if (logic2 & LOGIC2_TAN) return pick(kTan, rnd);
    if ((logic2 & LOGIC2_FERTILE_2) && level) return pick(kOlive1, rnd);
    if ((logic2 & LOGIC2_FERTILE_3) && level) return pick(kOlive2, rnd);
    if ((logic2 & LOGIC2_FERTILE_1) && level) return pick(kOlive3, rnd);
    if (logic & LOGIC_IRON) return pick(kIron, rnd);
    if (logic & (LOGIC_DARK_GROUND | LOGIC_PITCH_GROUND)) return pick(kDark, rnd);
    if (w.height_layer[size_t(tile)] > kHighGround) return pick(kLightTan, rnd);
    if ((logic2 & LOGIC2_PLAIN) || (logic & LOGIC_PITCH)) return pick(kPitchSand, rnd);
    return pick(kSand, rnd);
}

uint16_t minimap_feature_colour(int32_t tile) {
    const WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    const int32_t rnd = w.tile_random_layer[size_t(tile)];
    if (logic & LOGIC_MOAT) return pick(kMoat, rnd);
    if (logic & (LOGIC_VEG | LOGIC_VEG_FOOTPRINT)) return pick(kTrees, rnd);
    if (logic & LOGIC_PITCH)
        return (w.tile_flags16_layer[size_t(tile)] & kLitPitchFlag) ? kLitPitch : 0;
    for (const FeatureColour& f : kFeatures)
        if (logic & f.logic) return f.colour;
    return 0;
}

uint16_t minimap_shaded(uint16_t colour, int32_t shade) {
    if (colour == 0 || shade == 2) return colour;
    const int32_t pct = kShadePercent[size_t(std::clamp(shade, 0, 7))];
    auto channel = [&](int32_t v) { return std::min(31, v * pct / 100); };
    const uint16_t c = uint16_t(channel(colour >> 10 & 31) << 10 | channel(colour >> 5 & 31) << 5 |
                                channel(colour & 31));
    // A colour shaded to black would read as transparent: keep the darkest blue instead.
    return c == 0 ? uint16_t(1) : c;
}

void minimap_draw_terrain_layer(int32_t, int32_t, int32_t, int32_t from, int32_t count) {
    draw_layer(false, from, count);
}

void minimap_draw_overlay_layer(int32_t, int32_t, int32_t, int32_t from, int32_t count) {
    draw_layer(true, from, count);
}

void minimap_draw_terrain_rows(int32_t from, int32_t count) {
    minimap_draw_terrain_layer(MINIMAP_HALF, minimap_cell_w(), minimap_cell_h(), from, count);
}

void minimap_draw_overlay_rows(int32_t from, int32_t count) {
    minimap_draw_overlay_layer(MINIMAP_HALF, minimap_cell_w(), minimap_cell_h(), from, count);
}

void minimap_render(int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags,
                    int32_t centre_col, int32_t centre_row, int32_t cell_w, int32_t cell_h,
                    int32_t target) {
    if (cell_w <= 0 || cell_h <= 0 || width <= 0 || height <= 0) return;
    // The simulation marks the ground as changed; the sweep redraws it over the next renders.
    if (world_map.minimap_refresh_request) {
        world_map.minimap_refresh_request = 0;
        request_minimap_refresh();
    }
    if (world_map.view_rotation != minimap.drawn_rotation) {
        redraw_whole_images();
        minimap.drawn_rotation = world_map.view_rotation;
    }
    step_sweep();
    Frame frame = place_window(x, y, width, height, flags, centre_col, centre_row, cell_w, cell_h);
    const MinimapWindow& m = minimap_window;
    const int32_t k = m.scale;
    const BlitTarget t = render_target(target);
    if (target == MINIMAP_TO_THUMBNAIL) minimap.blink = 0;
    // The dots may start a few columns left of the window.
    if (t.pixels == display.buffer_pixels) display.map_writes.note(x - 4, y, x + width, y + height);
    // The thumbnail sits a few pixels further right on the smaller maps.
    int32_t copy_x = x, copy_w = width, source_shift = 0, dot_x = x;
    if (target != MINIMAP_TO_SCREEN && world_map.map_size == 160)
        copy_x = x + 3, copy_w = width - 5, dot_x = copy_x;
    if (target != MINIMAP_TO_SCREEN && world_map.map_size == 200)
        copy_x = x + 3, copy_w = width - 4, source_shift = 1, dot_x = copy_x - 2;
    int32_t source_col = cell_w * m.window_col / k + source_shift;
    int32_t source_row = cell_h * (m.window_row / 2);
    if (map_is_small()) source_col -= 100, source_row -= 100;
    const int32_t right = x + width, bottom = y + height;
    // The columns of the image that land inside both the image and the target, the same for
    // every row.
    const int32_t first_i = std::max({0, -source_col, -copy_x});
    const int32_t end_i =
        std::min({copy_w, kMinimapSide - source_col, t.width - copy_x, right - copy_x});
    for (int32_t j = 0; j < height && first_i < end_i; ++j) {
        const int32_t sy = source_row + j, py = y + j;
        if (sy < 0 || sy >= kMinimapSide || py < 0 || py < t.first_row || py >= t.last_row ||
            py >= t.height || py >= bottom)
            continue;
        const uint16_t* from =
            &minimap.feature_image[size_t(sy * kMinimapSide + source_col + first_i)];
        uint16_t* to = t.row(py) + (copy_x + first_i);
        const int32_t n = end_i - first_i;
        // Every pixel is written (the target's own where the image is transparent), so that the
        // row is copied many pixels a step.
        if (t.pixel_format == 0x565) {
            for (int32_t i = 0; i < n; ++i) {
                const uint16_t c = from[i];
                to[i] = c != 0 ? to_target(c, 0x565) : to[i];
            }
        } else {
            for (int32_t i = 0; i < n; ++i) {
                const uint16_t c = from[i];
                to[i] = c != 0 ? c : to[i];
            }
        }
    }
    draw_dots(t, dot_x, y, flags, right, bottom);
    if ((flags & MINIMAP_FRAME) && frame.shown && target != MINIMAP_TO_THUMBNAIL &&
        cut_span(frame.x, frame.w, x, width) && cut_span(frame.y, frame.h, y, height))
        draw2d.draw_rect(frame.x, frame.y, frame.x + frame.w - 1, frame.y + frame.h - 1,
                         colour_white);
}

void minimap_update_at(int32_t x, int32_t y, int32_t width, int32_t height) {
    int32_t col, row;
    view_centre(col, row);
    if (minimap.redraw || col != minimap.last_centre_col || row != minimap.last_centre_row)
        minimap_render(x, y, width, height, MINIMAP_CENTRED | MINIMAP_FRAME | MINIMAP_HALF, col,
                       row, minimap_cell_w(), minimap_cell_h(), MINIMAP_TO_SCREEN);
    minimap.last_centre_col = col, minimap.last_centre_row = row;
    minimap.blink = (minimap.blink + 1) % 4;
    minimap.redraw = 0;
}

void request_minimap_refresh() {
    if (minimap.sweep_state == 0)
        minimap.sweep_state = 2, minimap.sweep_pos = 0;
    else
        minimap.sweep_state = 1;
}

MinimapRect minimap_thumbnail_rect(int32_t map_size) {
    switch (map_size) {
        case 100:
            return {50, 50, 100, 100};
        case 160:
            return {20, 20, 160, 160};
        case 300:
            return {25, 25, 150, 150};
        default:
            return {0, 0, kMinimapSide, kMinimapSide};
    }
}

void minimap_rebuild(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t b = world_map.map_size == 0 ? 0 : 400 - world_map.map_size;
    const int32_t col = (map_view.view_cols - 5) / 2 + (b / 4 + 1);
    const int32_t row = map_view.view_rows / 2 + (b / 2 + 1);
    // Tools that write maps never open the map view: its order grids are made here for them.
    if (map_view.grid_cell(0, 100 * kGridPairCells + 100) == 0) map_view.build_view_grids();
    // A rebuild shows the map as it is now, whatever a sweep still has to reach.
    redraw_whole_images();
    minimap.drawn_rotation = world_map.view_rotation;
    world_map.minimap_refresh_request = 0;
    minimap_thumbnail.picture.fill(0);
    const MinimapWindow kept = minimap_window;
    minimap_render(x, y, width, height, MINIMAP_CENTRED | MINIMAP_HALF, col, row, minimap_cell_w(),
                   minimap_cell_h(), MINIMAP_TO_THUMBNAIL);
    minimap_find_keeps(MINIMAP_HALF, minimap_cell_w(), minimap_cell_h());
    minimap_window = kept;  // the panel's clicks keep the panel's window
    minimap.last_centre_col = col, minimap.last_centre_row = row;
    minimap.redraw = 1;
}

void minimap_find_keeps(int32_t flags, int32_t cell_w, int32_t cell_h) {
    minimap.keep_markers.fill(-1);
    const int32_t k = (flags & MINIMAP_HALF) ? 2 : 1;
    const bool small = map_is_small();
    const int32_t first = small ? 100 : 0, last = small ? 300 : kGridRows;
    int32_t y = 0;
    for (int32_t r = first; r < last; ++r) {
        if (!small && (r & 1)) continue;
        const int32_t cells = small ? 100 : kMinimapSide;
        int32_t x = (r & 1) ? 0 : cell_w / 2;
        for (int32_t c = 0; c < cells; ++c, x += cell_w) {
            const int32_t tile = grid_tile(r, small ? 50 + c : c);
            if (tile == 0) continue;
            const int32_t s = world_map.structure_layer[size_t(tile)];
            if (s <= 0 || s >= kStructureRows) continue;
            const Structure& row = structure_table.rows[size_t(s)];
            if (row.type < STRUCT_KEEP1 || row.type > STRUCT_KEEP5) continue;
            if (row.owner < 1 || row.owner > 8) continue;
            int32_t* marker = &minimap.keep_markers[size_t(2 * (row.owner - 1))];
            if (marker[0] != -1) continue;
            marker[0] = x / k;
            marker[1] = y / k;
        }
        y += small ? cell_h : 2 * cell_h;
    }
}
