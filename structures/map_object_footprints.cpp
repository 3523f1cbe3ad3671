// The footprints of map objects on the world map: the tile pictures of the editor's small
// objects, and the marks a big veg object or a small object leaves, lifted when it goes.
#include <algorithm>

#include "engine/gfx/sprite_bank.h"
#include "structures/footprint_walk.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

using footprint_walk::for_each_cell;

namespace {

constexpr int32_t kSmallObjectBase = 2000;  // veg layer entries above it name small objects
constexpr int32_t kMaxObjectSide = 4;
constexpr int32_t kObjectChangedRadius = 8;

const SmallVeg* live_small_object(int32_t row) {
    if (row <= 0 || row >= kSmallVegRows) return nullptr;
    const SmallVeg& s = veg_table.small_rows[size_t(row)];
    return s.state != 0 && s.tile > 0 && s.tile < kTileCount ? &s : nullptr;
}

// A small object keeps its side (1..4) in its value word; anything else is taken as 1 so that a
// damaged row never walks a footprint wider than any object has.
int32_t object_side(const SmallVeg& s) {
    return s.value >= 1 && s.value <= kMaxObjectSide ? s.value : 1;
}

}  // namespace

// Each cell shows its piece of the object's picture in the rotation block its turn and the
// view's rotation make; wall tiles keep their own picture.
void WorldMap::draw_small_object(int32_t small_row) {
    const SmallVeg* s = live_small_object(small_row);
    if (!s) return;
    const int32_t n = object_side(*s);
    const int32_t block = (((s->value2 + view_rotation) % 8 + 8) % 8) / 2;
    const int32_t first =
        uint32_t(s->gm1) < uint32_t(kMaxGm1Files) ? sprite_bank.first_image[size_t(s->gm1)] : 0;
    const int32_t base = first + s->image + block * n * n;
    for_each_cell(s->tile_x, s->tile_y, n, [&](int32_t, int32_t tile) {
        if (logic_layer[size_t(tile)] & LOGIC_WALL) return;
        tile_gfx_layer[size_t(tile)] = uint16_t(base + footprint_cell_piece);
    });
}

// The veg's own tile loses the object; the canopy around it, a square of the veg's planting
// size centred on it, loses its mark.
void WorldMap::clear_veg_footprint(int32_t veg_row) {
    if (veg_row <= 0 || veg_row >= kVegRows) return;
    const Veg& v = veg_table.rows[size_t(veg_row)];
    if (v.tile <= 0 || v.tile >= kTileCount) return;
    const size_t t = size_t(v.tile);
    if (veg_layer[t] == veg_row) veg_layer[t] = 0;
    logic_layer[t] &= ~LOGIC_VEG;
    const int32_t n = std::max(1, VegTable::planting_brush_size(v.type, v.value));
    const int32_t back = (n - 1) / 2;
    for_each_cell(v.tile_x - back, v.tile_y - back, n, [&](int32_t, int32_t tile) {
        logic_layer[size_t(tile)] &= ~LOGIC_VEG_FOOTPRINT;
    });
}

// Only cells that still name this object are cleared, so a neighbour's cells stay marked.
void WorldMap::clear_object_footprint(int32_t small_row) {
    const SmallVeg* s = live_small_object(small_row);
    if (!s) return;
    for_each_cell(s->tile_x, s->tile_y, object_side(*s), [&](int32_t, int32_t tile) {
        const size_t t = size_t(tile);
        if (veg_layer[t] != kSmallObjectBase + small_row) return;
        veg_layer[t] = 0;
        logic_layer[t] &= ~LOGIC_SMALL_VEG;
    });
}

// A small object covers every cell of its square, each naming it: all of them are let go with
// the steps onto them, not only the cell it was made on.
void WorldMap::remove_small_object(int32_t small_row) {
    const SmallVeg* s = live_small_object(small_row);
    if (!s) return;
    const int32_t x = s->tile_x, y = s->tile_y;
    clear_object_footprint(small_row);
    for_each_cell(x, y, object_side(*s), [&](int32_t, int32_t tile) {
        map_search.refresh_tile_moves_around(map_rows.tile_row[size_t(tile)], tile);
    });
    veg_table.remove_small_veg(small_row);
    map_search.mark_changed_area(kObjectChangedRadius, x, y);
}
