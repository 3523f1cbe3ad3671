// The map editor's objects: the small map items (rocks of four sizes), trees and plants planted
// with a brush, and the eraser that takes veg, buildings and people off the brush area. Placing
// and erasing run inside chores on every machine; the item preview is this machine's view.
#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "engine/gfx/sprite_bank.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_table.h"
#include "world/footprint_table.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/veg_record.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// The index is the brush size: size 0 visits no cell, size 1 only the first and size 3 thirteen. A
// new size needs its cell count added here, since walk_brush refuses any index past the end.
constexpr std::array<int32_t, 8> kBrushCells = {0, 1, 5, 13, 25, 41, 85, 145};
constexpr int32_t kBrushAreaWalk = 1;
constexpr int32_t kMapItemVariants = 16;
constexpr int32_t kTileObjectReach = 4;  // steps from the tile to a player's own tile object
constexpr int32_t kMapItemGm1 = 56;      // the small veg file, whose pictures the items are
// The first picture of each item variant in the map-item file: four looks of each size.
constexpr std::array<int32_t, kMapItemVariants> kItemPictureBase = {
    529, 533, 537, 541, 465, 481, 497, 513, 321, 357, 393, 429, 65, 129, 193, 257};
constexpr int32_t kItemChangedRadius = 9, kVegChangedRadius = 3;
constexpr int32_t kCanopyChangedRadius = 7;
constexpr int32_t kPlantingSize = 3, kPlantedStage = 3;
constexpr int32_t kGoodsYardSlot = 1;
// A tool group whose items show no turn of their own.
constexpr int32_t kUnturnedGroup = 5;

// Each size has four variants in a row, so variants 0 to 3 give a side of 1 and variants 12 to 15
// a side of 4. Variant 5 gives 5 / 4 + 1 = 2. A variant out of range counts as a single cell.
int32_t item_side(int32_t variant) {
    return variant >= 0 && variant < kMapItemVariants ? variant / 4 + 1 : 1;
}

// Cell i of an item's square footprint at (x, y), or false off the map.
bool item_cell(int32_t x, int32_t y, int32_t side, int32_t i, int32_t& tile, int32_t& piece) {
    const FootprintCell* c = footprint_table_cell(side, i);
    if (c == nullptr) return false;
    const int32_t cx = x + c->x, cy = y + c->y;
    if (!map_rows.is_tile_in_play_area(cx, cy)) return false;
    tile = map_rows.tile_index(cx, cy);
    // The piece depends on how this machine's view is turned: rotations 0, 2, 4 and 6 pick entries
    // 0 to 3, and any other value falls back to entry 0. Only the preview uses the piece; placing
    // ignores it, so the placed map does not follow a player's view.
    const int32_t r = world_map.view_rotation;
    piece = c->piece[(r >= 0 && r <= 6 && r % 2 == 0) ? size_t(r / 2) : 0];
    return true;
}

bool item_cell_free(const WorldMap& w, int32_t tile) {
    return !(w.logic_layer[size_t(tile)] & (LOGIC_OFF_MAP | LOGIC_STRUCTURE_BLOCK)) &&
           w.veg_layer[size_t(tile)] == 0;
}

// Whether the whole footprint lies on free map cells.
bool item_fits(const WorldMap& w, int32_t x, int32_t y, int32_t side) {
    for (int32_t i = 0; i < side * side; ++i) {
        int32_t tile = 0, piece = 0;
        // item_cell must come first: it sets the tile only when it succeeds, and item_cell_free
        // indexes the layers with it.
        if (!item_cell(x, y, side, i, tile, piece) || !item_cell_free(w, tile)) return false;
    }
    return true;
}

// Visits the brush area of a size around (x, y): f(tile, row) returns false to end the walk.
template <typename F>
void walk_brush(WorldMap& w, int32_t x, int32_t y, int32_t size, F&& f) {
    // A size outside the table or a centre outside the play area visits nothing, so callers get a
    // quiet no-op.
    if (size < 0 || size >= int32_t(kBrushCells.size())) return;
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    // Both variables go to next_brush_tile by address and keep their values from one cell to the
    // next, so the walk must start them at the centre. A cell it refuses is skipped, while a false
    // from f ends the whole walk.
    int32_t at = map_rows.tile_index(x, y), at_row = y;
    for (int32_t cell = 0; cell < kBrushCells[size_t(size)]; ++cell) {
        if (!w.next_brush_tile(kBrushAreaWalk, cell, &at, &at_row, x, y)) continue;
        if (!f(at, at_row)) return;
    }
}

bool is_keep_type(int32_t type) {
    return type >= STRUCT_KEEP1 && type <= STRUCT_KEEP3;
}

// A keep and its goods yard go together: neither stays without the other.
void remove_with_partner(WorldMap& w, int32_t row) {
    StructureTable& st = structure_table;
    const int32_t owner = st.owner(row), type = st.structure_type(row);
    // The owner indexes the players, so a row whose owner is outside 1 to kPlayerRows - 1 has no
    // partner looked up and is removed alone.
    if (owner >= 1 && owner < kPlayerRows) {
        const auto& slots = players[owner].key_structures;
        const int32_t keep = slots[size_t(kKeepSlot)].structure;
        const int32_t yard = slots[size_t(kGoodsYardSlot)].structure;
        int32_t partner = 0;
        // The keep is recognised by its slot in the owner's key structures, the goods yard by its
        // type. The partner's type is checked as well, so a slot that holds some other building
        // does not bring that building down.
        if (row == keep && st.structure_type(yard) == STRUCT_GOODS_YARD) partner = yard;
        if (type == STRUCT_GOODS_YARD && is_keep_type(st.structure_type(keep))) partner = keep;
        if (partner != 0 && partner != row && st.state(partner) != 0) {
            w.removal_leaves_no_wreck = 1;
            st.remove_structure_group(partner);
        }
    }
    // The state is read only after the partner's removal, so a row that is already free by then is
    // not removed a second time.
    if (st.state(row) == 0) return;
    w.removal_leaves_no_wreck = 1;
    st.remove_structure_group(row);
}

// The three passes of the eraser; `stop_at_edge` ends each pass at the first tile off the map.
void erase_area(WorldMap& w, int32_t x, int32_t y, int32_t size, bool stop_at_edge) {
    // Without stop_at_edge this is true for every tile, so the passes cross off-map tiles instead
    // of ending at them.
    const auto on_map = [&](int32_t t) {
        return !stop_at_edge || !(w.logic_layer[size_t(t)] & LOGIC_OFF_MAP);
    };
    walk_brush(w, x, y, size, [&](int32_t t, int32_t row) {
        if (!on_map(t)) return false;
        // One layer holds both kinds of object: values from 1 to kVegRows - 1 are rows of the veg
        // table, and values from kSmallVegBase up are small objects with the base added, which has
        // to come off before the row is used.
        const int32_t veg = w.veg_layer[size_t(t)];
        if (veg >= kSmallVegBase) {
            w.remove_small_object(veg - kSmallVegBase);
            map_search.passability_dirty = 1;
        } else if (veg > 0 && veg < kVegRows) {
            // The footprint flags must be cleared while the veg row is still there, because
            // mark_veg_area reads the plant's type, value and position from it to find the cells.
            w.mark_veg_area(veg, 1);
            veg_table.remove_veg(veg);
            map_search.mark_changed_area(kVegChangedRadius, map_rows.tile_x_in_row(t, row), row);
            map_search.passability_dirty = 1;
        }
        return true;
    });
    walk_brush(w, x, y, size, [&](int32_t t, int32_t row) {
        if (!on_map(t)) return false;
        // The test answers through site_refused and found_structure, so both must be read before
        // the next tile's test.
        w.test_removable_structure(0, map_rows.tile_x_in_row(t, row), row);
        if (w.site_refused == 0 && w.found_structure != 0)
            remove_with_partner(w, w.found_structure);
        return true;
    });
    walk_brush(w, x, y, size, [&](int32_t t, int32_t) {
        if (!on_map(t)) return false;
        int32_t c = w.chimp_head_layer[size_t(t)];
        // People on a tile form a chain from the head layer. Each is only marked for removal here,
        // and the guard ends the walk after kChimpRows steps even if the chain loops.
        for (int32_t guard = 0; c > 0 && c < kChimpRows && guard < kChimpRows; ++guard) {
            chimp_table[c].status = CHIMP_STATUS_REMOVE;
            c = chimp_table.next_chimp(c);
        }
        return true;
    });
}

}  // namespace

void WorldMap::place_map_item(int32_t x, int32_t y, int32_t variant) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    if (logic_layer[size_t(map_rows.tile_index(x, y))] & LOGIC_OFF_MAP) return;
    const int32_t side = item_side(variant);
    // Everything that can refuse the item comes before the first write to the layers, so a refused
    // placement leaves the map's cells as they were.
    if (!item_fits(*this, x, y, side)) return;
    int32_t lowest = 1000, highest = 0;
    for (int32_t i = 0; i < side * side; ++i) {
        int32_t tile = 0, piece = 0;
        // The result can be ignored here and in the loop below, since item_fits has just found
        // every cell of this footprint on the map.
        item_cell(x, y, side, i, tile, piece);
        lowest = std::min<int32_t>(lowest, height_layer[size_t(tile)]);
        highest = std::max<int32_t>(highest, height_layer[size_t(tile)]);
    }
    // The item stands level, halfway between its lowest and highest cell and rounded down: heights
    // 10 and 15 give 10 + 5 / 2 = 12.
    const int32_t ground = lowest + (highest - lowest) / 2;
    // Types are the variants moved up by one, which leaves 0 for a variant out of range: variant 5
    // becomes type 6.
    const int32_t type = variant >= 0 && variant < kMapItemVariants ? variant + 1 : 0;
    const int32_t row = veg_table.create_small_veg(x, y, type, side, editor_item_variant);
    if (row == 0) return;
    constexpr uint32_t kCleared = LOGIC_SEA | LOGIC_PITCH | LOGIC_UNUSED_40 | LOGIC_STONE |
                                  LOGIC_ROCKS | LOGIC_IRON | LOGIC_WATER | LOGIC_FORD |
                                  LOGIC_DARK_GROUND | LOGIC_MOAT | LOGIC_PITCH_GROUND;
    for (int32_t i = 0; i < side * side; ++i) {
        int32_t tile = 0, piece = 0;
        item_cell(x, y, side, i, tile, piece);
        const size_t t = size_t(tile);
        height_layer[t] = base_height_layer[t] = uint8_t(ground);
        logic_layer[t] = (logic_layer[t] & ~kCleared) | LOGIC_SMALL_VEG;
        logic2_layer[t] = 0;
        // Every cell of the footprint points to the same row, with the base added so that the
        // eraser can tell it from a tree.
        veg_layer[t] = int16_t(kSmallVegBase + row);
    }
    map_search.mark_changed_area(kItemChangedRadius, x, y);
    map_search.passability_dirty = 1;
}

void WorldMap::preview_map_item(int32_t x, int32_t y, int32_t variant) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    site_refused = 0;
    if (variant < 0 || variant >= kMapItemVariants) return;
    // The item's own turn and the view's rotation add up and wrap at 8: 3 + 6 = 9 becomes 1.
    // Halving the turn below leaves four looks, so turns 0 and 1 share one.
    const int32_t turn = editor_tool_group == kUnturnedGroup
                             ? view_rotation
                             : (editor_item_variant + view_rotation) & 7;
    const int32_t side = item_side(variant);
    if (!item_fits(*this, x, y, side)) return;
    const int32_t first = sprite_bank.first_image[size_t(kMapItemGm1)];
    for (int32_t i = 0; i < side * side; ++i) {
        int32_t tile = 0, piece = 0;
        item_cell(x, y, side, i, tile, piece);
        // Each variant has four looks of side * side pictures, and the bases count from 1, hence
        // the - 1. Variant 4 has side 2 and base 465, so piece 1 at turn 2 shows first + 1 + 1 * 4
        // + 465 - 1 = first + 469.
        preview_layer[size_t(tile)] = uint16_t(first + piece + (turn / 2) * side * side +
                                               kItemPictureBase[size_t(variant)] - 1);
    }
}

void WorldMap::brush_plant_veg(int32_t x, int32_t y, int32_t item) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    const int32_t centre = map_rows.tile_index(x, y);
    if (logic_layer[size_t(centre)] & LOGIC_OFF_MAP) return;
    const int32_t type = VegTable::veg_type_from_editor_item(item);
    if (type == 0) return;
    const int32_t size = VegTable::planting_brush_size(type, kPlantingSize);
    // The centre is held to a stricter rule than the area around it. It may not lie under another
    // plant's footprint, while the area test lacks that flag, so the footprints of neighbouring
    // plants may overlap.
    constexpr uint32_t kCentreRefused =
        LOGIC_SEA | LOGIC_UNUSED_4 | LOGIC_OFF_MAP | LOGIC_SMALL_VEG | LOGIC_WALL |
        LOGIC_STRUCTURE_BLOCK | LOGIC_VEG_FOOTPRINT | LOGIC_STONE | LOGIC_ROCKS | LOGIC_IRON |
        LOGIC_WATER | LOGIC_FORD | LOGIC_STRUCTURE | LOGIC_DARK_GROUND | LOGIC_MOAT;
    if (logic_layer[size_t(centre)] & kCentreRefused) return;
    constexpr uint32_t kAreaRefused =
        LOGIC_STRUCTURE | LOGIC_WATER | LOGIC_STRUCTURE_BLOCK | LOGIC_WALL | LOGIC_SMALL_VEG;
    bool blocked = false;
    walk_brush(*this, x, y, size, [&](int32_t t, int32_t) {
        // A border tile ends the walk without setting blocked, so a plant near the map's edge is
        // judged by the cells visited before it.
        if (logic_layer[size_t(t)] & LOGIC_BORDER) return false;
        if ((logic_layer[size_t(t)] & kAreaRefused) || veg_layer[size_t(t)] != 0) blocked = true;
        return !blocked;
    });
    if (blocked) return;
    const int32_t row = veg_table.create_veg(x, y, type, size, 0, 0, kPlantedStage);
    if (row == 0) return;
    logic_layer[size_t(centre)] = (logic_layer[size_t(centre)] & ~LOGIC_SMALL_VEG) | LOGIC_VEG;
    // Only the centre points to the veg row. The other cells of the plant get just the footprint
    // flag from mark_veg_area, which needs the row already created.
    veg_layer[size_t(centre)] = int16_t(row);
    mark_veg_area(row, 0);
    map_search.refresh_tile_moves_around(y, centre);
    map_search.passability_dirty = 1;
}

void WorldMap::mark_veg_area(int32_t veg_row, int32_t clear) {
    if (veg_row <= 0 || veg_row >= kVegRows) return;
    const Veg& v = veg_table.rows[size_t(veg_row)];
    const int32_t size = VegTable::planting_brush_size(v.type, v.value);
    walk_brush(*this, v.tile_x, v.tile_y, size, [&](int32_t t, int32_t) {
        uint32_t& logic = logic_layer[size_t(t)];
        if (logic & LOGIC_BORDER) return false;
        // These cells never take or lose the footprint flag, but the walk goes on past them,
        // whereas a border cell ends it.
        if (logic & (LOGIC_SEA | LOGIC_DARK_GROUND | LOGIC_MOAT)) return true;
        logic = clear ? logic & ~LOGIC_VEG_FOOTPRINT : logic | LOGIC_VEG_FOOTPRINT;
        return true;
    });
    map_search.mark_changed_area(kCanopyChangedRadius, v.tile_x, v.tile_y);
}

void WorldMap::brush_erase(int32_t x, int32_t y, int32_t size) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    // Unlike clear_area, the player's eraser does nothing from a centre off the map and ends each
    // pass at the first off-map tile.
    if (logic_layer[size_t(map_rows.tile_index(x, y))] & LOGIC_OFF_MAP) return;
    erase_area(*this, x, y, size, true);
}

void WorldMap::clear_area(int32_t x, int32_t y, int32_t size) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    // Only the fly bound to the centre tile is ended, whatever the size of the area cleared.
    fly_table.end_tile_bound_fly(map_rows.tile_index(x, y));
    erase_area(*this, x, y, size, false);
}

bool WorldMap::tile_flies_near_mode0(int32_t player, int32_t x, int32_t y) const {
    return map_search.remove_tile_flies_near(player, x, y, kTileObjectReach, 0);
}

void WorldMap::tile_flies_near_mode1(int32_t player, int32_t x, int32_t y) {
    map_search.remove_tile_flies_near(player, x, y, kTileObjectReach, 1);
}
