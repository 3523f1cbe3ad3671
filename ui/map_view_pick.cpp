// The picker: which tile's diamond holds a screen point, which chimp or structure the drawing
// found under the mouse, and the atom tile, the front-most tile whose raised surface lies under
// the point (the tile orders and placement act on).
#include <algorithm>
#include <cstdio>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/gfx/sprite_tables.h"
#include "engine/text/text_resources.h"
#include "platform/clock.h"
#include "structures/structure_table.h"
#include "ui/map_view.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kColumnSteps = 263;
constexpr int32_t kTowerDocked = 9;  // a siege tower's state while it stands against a wall

int32_t floor_div(int32_t a, int32_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

int32_t diamond_class(int32_t r, int32_t c) {
    if (r <= 7 && r <= c && c <= 14 - r) return 0;
    if (c < std::min(r, 15 - r)) return 1;
    if (c >= std::max(15 - r, r)) return 2;
    return 3;
}

void MapView::screen_to_buffer(int32_t x, int32_t y, int32_t& bx, int32_t& by) const {
    const int32_t scale = zoom ? 2 : 1;
    bx = (x - view_x + view_offset_x) * scale;
    by = (y - view_y + view_offset_y) * scale;
}

int32_t MapView::grid_position_at(int32_t x, int32_t y, int32_t& r, int32_t& c) const {
    // The renderer puts grid column k of the first drawn (short) row at buffer x 86 + 32k and
    // its diamond's middle at row 16; this is that placement read backwards, in both zooms.
    int32_t bx = 0, by = 0;
    screen_to_buffer(x, y, bx, by);
    const int32_t wx = bx - 150 + 32 * (scroll_x / 32);
    const int32_t wy = by - 16 + 16 * (scroll_y / 16);
    const int32_t pair = floor_div(wy + 8, 16);
    const int32_t column = floor_div(wx, 32);
    c = (wx >> 1) & 15;
    r = (wy + 8) & 15;
    return pair * kGridPairCells + column + kDiamondClassStep[size_t(diamond_class(r, c))];
}

namespace {

// The parts of the bottom panel laid over the map (the face, the minimap's top) belong to the
// panel: the mouse there is not over the map.
bool in_panel_area(int32_t x, int32_t y) {
    const int32_t set = sprite_bank.panel_area_set;
    if (set < 1 || set > int32_t(panel_area_sets.size())) return false;
    const ScreenPoint o = display_hooks.origin();
    for (const PanelArea& a : panel_area_sets[size_t(set - 1)]) {
        if (a.x == -1) break;
        if (a.x == -2) {
            if (display.screen_mode == SCREEN_MODE_800X600) break;
            continue;
        }
        const int32_t ax = o.x + a.x, ay = o.y + a.y;
        if (x >= ax && x < ax + a.width && y >= ay && y < ay + a.height) return true;
    }
    return false;
}

}  // namespace

void MapView::pick_under_mouse(int32_t x, int32_t y) {
    mouse_over_map = 1;
    if (x < view_x || y < view_y || x >= view_x + view_width || y >= view_y + view_height ||
        in_panel_area(x, y)) {
        mouse_over_map = 0;
        return;
    }
    int32_t r = 0, c = 0;
    const int32_t p = grid_position_at(x, y, r, c);
    const WorldMap& w = world_map;
    mouse_tile = p >= 0 && p < kMapGridCells ? grid_cell(w.view_rotation, p) : 0;
    const size_t t = size_t(mouse_tile);
    tile_logic = int32_t(w.logic_layer[t]);
    tile_structure = w.structure_layer[t];
    tile_chimp = w.chimp_head_layer[t];
    tile_fly = w.fly_head_layer[t];
    if (picked_chimp) {
        last_picked_chimp = picked_chimp;
        last_pick_time = platform::clock_ms();
        // A docked siege tower is part of its platform: the click goes to the structure.
        if (ChimpTable::valid_row(picked_chimp)) {
            const Chimp& c = chimp_table[picked_chimp];
            if (c.type == CHIMP_SIEGE_TOWER && c.ai_status == kTowerDocked) {
                picked_structure = c.work_structure;
                picked_chimp = 0;
            }
        }
    }
    atom_u = ((c + r + 1) / 2) % 8;
    atom_v = ((15 - c + r) / 2) % 8;
    atom_dx = 14 + 2 * atom_u - 2 * atom_v;
    atom_dy = atom_u + atom_v;
    mouse_tile_xy();
    picked_wall_tile = wall_in_front(x, y);
    if (picked_wall_tile) picked_structure = 0;
    pick_atom_tile(x, y);
}

int32_t MapView::wall_in_front(int32_t x, int32_t y) const {
    const WorldMap& w = world_map;
    const bool plan = w.full_height_lock != 0;
    const int32_t step = zoom ? 2 : 1;
    int32_t wall = 0;
    if (!tile_structure && (tile_logic & LOGIC_WALL)) wall = mouse_tile;
    // Down the screen column from the point: a wall whose raised top reaches up to the point
    // stands in front of what lies under it, and a structure standing up in front hides the
    // walls behind.
    int32_t last_structure = tile_structure;
    for (int32_t i = 0; i <= kColumnSteps; ++i) {
        const int32_t s = i * step;
        int32_t r = 0, c = 0;
        const int32_t p = grid_position_at(x, y + i, r, c);
        if (p < 0 || p >= kMapGridCells) break;
        const int32_t t = grid_cell(w.view_rotation, p);
        if (t == 0 || (w.logic_layer[size_t(t)] & LOGIC_OFF_MAP)) break;
        const int32_t ground = plan ? 0 : w.display_height_layer[size_t(t)];
        const int32_t structure = w.structure_layer[size_t(t)];
        if (structure && structure != tile_structure && structure != last_structure) {
            last_structure = structure;
            int32_t tall = 0;
            const int32_t g = w.tile_gfx_layer[size_t(t)];
            if (g > 0 && g < sprite_bank.next_image && g < kMaxImages &&
                sprite_bank.image_headers[size_t(g)].has_upper_part)
                tall = sprite_bank.image_headers[size_t(g)].offset_y;
            if (s - tall - ground <= 0) wall = 0;
        } else if (!structure && (w.logic_layer[size_t(t)] & LOGIC_WALL) &&
                   (plan || s - ground <= 0)) {
            wall = t;
        }
        if (plan) break;
    }
    return wall;
}

void MapView::pick_atom_tile(int32_t x, int32_t y) {
    atom_tile = atom_x = atom_row = atom_on_wall = 0;
    if (!mouse_over_map) return;
    const WorldMap& w = world_map;
    const bool plan = w.full_height_lock != 0;
    const int32_t step = zoom ? 2 : 1;
    int32_t candidate = 0;
    // Walk down the screen column from 8 pixels above the point: a tile further down whose
    // raised surface reaches up to the point stands in front of the tiles behind it.
    for (int32_t i = 0; i <= kColumnSteps; ++i) {
        const int32_t s = -8 + i * step;
        int32_t r = 0, c = 0;
        const int32_t p = grid_position_at(x, y + s / step, r, c);
        if (p < 0 || p >= kMapGridCells) break;
        const int32_t t = grid_cell(w.view_rotation, p);
        if (t == 0 || (w.logic_layer[size_t(t)] & LOGIC_OFF_MAP)) break;
        if (plan) {
            candidate = t;
            break;
        }
        int32_t h = w.display_height_layer[size_t(t)];
        if (w.logic_layer[size_t(t)] & LOGIC_STRUCTURE) {
            h += structure_table.get_structure_top_height(w.structure_layer[size_t(t)]);
        }
        if (h >= s + 8) candidate = t;
    }
    atom_tile_raw = candidate;
    atom_tile = adjusted_atom_tile(candidate);
    if (!atom_tile) return;
    atom_on_wall = (w.logic_layer[size_t(atom_tile)] & (0x10000000u | 0x200u | 0x100u)) &&
                   !(w.logic_layer[size_t(atom_tile)] & 0x2u);
    atom_row = map_rows.tile_row[size_t(atom_tile)];
    atom_x = map_rows.tile_x_in_row(atom_tile, atom_row);
}

int32_t MapView::adjusted_atom_tile(int32_t tile) {
    const WorldMap& w = world_map;
    if (tile <= 0 || tile >= kTileCount) return 0;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    // A tile a walker can stand on is the target itself.
    if (w.region_layer[size_t(tile)] != 0 && !(logic & LOGIC_CRENEL)) return tile;
    if (logic & LOGIC_MOAT) return tile;
    // Otherwise the tile in front (toward the viewer at rotation 0) may be what was meant: the
    // wall walk behind a crenel, the platform of a tower or keep whose face is under the mouse.
    const int32_t y = map_rows.tile_row[size_t(tile)];
    const int32_t n = w.neighbour(tile, y, 4);
    const uint32_t front = n > 0 && n < kTileCount ? w.logic_layer[size_t(n)] : 0;
    if (logic & LOGIC_CRENEL) return (front & LOGIC_WALL) ? n : 0;
    if (logic & LOGIC_STRUCTURE_BLOCK) {
        const int32_t row = w.structure_layer[size_t(tile)];
        const int32_t type = structure_table.is_row(row) ? structure_table[row].type : 0;
        const bool tall = (type >= 40 && type <= 44) || type == 61 || (type >= 74 && type <= 78);
        return tall && (front & LOGIC_STRUCTURE) ? n : 0;
    }
    return 0;
}

std::array<MapView::ReadoutLine, 6> MapView::debug_readout_lines() const {
    const WorldMap& w = world_map;
    auto in_map = [](int32_t t) { return t >= 0 && t < kTileCount ? size_t(t) : size_t(0); };
    const size_t raw = in_map(atom_tile_raw), under = in_map(mouse_tile);
    char b[6][96];
    std::snprintf(b[0], sizeof b[0], "Mouse Atom Ref: %d", atom_tile_raw);
    std::snprintf(b[1], sizeof b[1], "Mouse: x%d, y%d, off%d", atom_x, atom_row, mouse_tile);
    std::snprintf(b[2], sizeof b[2], "Tile centre: x%d,y%d", centre_tile_x, centre_tile_y);
    std::snprintf(b[3], sizeof b[3], "Chimp: %d  Struct: %d Fly: %d", picked_chimp,
                  picked_structure, tile_fly);
    std::snprintf(b[4], sizeof b[4], "Logic Layer: %x  %x Logic2 Layer: %x  %x", w.logic_layer[raw],
                  w.logic_layer[under], unsigned(w.logic2_layer[raw]),
                  unsigned(w.logic2_layer[under]));
    std::snprintf(b[5], sizeof b[5], "Damage Layer: %d  %d", int32_t(w.damage_layer[raw]),
                  int32_t(w.damage_layer[under]));
    return {{{0, b[0]}, {16, b[1]}, {32, b[2]}, {64, b[3]}, {80, b[4]}, {96, b[5]}}};
}

void MapView::draw_debug_readout(int32_t x, int32_t y) const {
    constexpr int32_t kFont = 18;
    constexpr uint16_t kWhite = 0xFFFF;
    for (const ReadoutLine& line : debug_readout_lines())
        text_resources.draw_text(line.text.c_str(), x + 2, y + line.dy, 0, kWhite, kFont, 0, 0);
}
