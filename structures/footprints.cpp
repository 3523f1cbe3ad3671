// Footprint geometry shared by placement, drawing, damage and clearing: the cells of an n by n
// footprint with their picture pieces per view rotation, the anchor marks by which the map view
// finds a structure's drawing cells, and the lifting of a structure off the world map's layers.
#include <algorithm>
#include <array>

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/footprint_walk.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

using footprint_walk::for_each_cell;
using footprint_walk::tile_at;

namespace {

// Side 0 counts as a side of its own, so sides 0 to kMaxFootprintSide take one entry more than the
// largest side.
static_assert(kFootprintSides == kMaxFootprintSide + 1);

constexpr uint16_t kMainAnchor = 0x8;
constexpr uint16_t kSecondAnchor = 0x4;
constexpr uint16_t kWreckInner = 0x4000;
constexpr uint16_t kWreckEdge = 0x2000;
constexpr uint16_t kRaisedCell = 0x20;
constexpr uint32_t kReservedSquare = 0x4;
constexpr uint32_t kLiftedBits = LOGIC_STRUCTURE | LOGIC_MERLON | LOGIC_WALL | LOGIC_CRENEL |
                                 LOGIC_STRUCTURE_BLOCK | LOGIC_STAIRS;
constexpr uint8_t kRefreshMark = 2;

void show_chimps_on_tile(int32_t tile) {
    // The guard ends the walk after kMaxTileList men, so a list whose links run in a circle cannot
    // hang the game.
    int32_t guard = 0;
    for (int32_t c = world_map.chimp_head_layer[size_t(tile)];
         ChimpTable::valid_row(c) && guard < kMaxTileList; c = chimp_table[c].next_chimp) {
        ++guard;
        chimp_table[c].vanish = 0;
        chimp_table[c].passage_count = 0;
    }
}

// For these types mark_structure_anchors exchanges the two marked cells, so the corner takes the
// second mark and the cell diagonally inside it the main one.
bool swaps_anchors(int32_t type) {
    switch (type) {
        case 5:
        case 6:
        case 7:
        case 13:
        case 18:
        case 28:
        case 35:
        case 40:
        case 43:
        case 44:
        case 50:
        case 54:
        case 65:
            return true;
        default:
            return type >= 80 && type <= 85;
    }
}

// Their main cell becomes -1, an index no cell has, so the walk sets the second mark alone.
bool has_no_main_anchor(int32_t type) {
    return type == STRUCT_GALLOWS || type == STRUCT_GIBBET;
}

bool is_farm(int32_t type) {
    return type >= STRUCT_WHEATFARM && type <= STRUCT_CATTLEFARM;
}

// Types whose tiles carry neither structure bit but that can still be pulled down.
bool removable_without_bits(int32_t type) {
    switch (type) {
        case 45:
        case 46:
        case 47:
        case 48:
        case 49:
        case 51:
        case 53:
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
        case 67:
        case 73:
            return true;
        default:
            return false;
    }
}

}  // namespace

// A side outside 0..13 has no cells, so callers' loops stay inside the table.
void WorldMap::footprint_cell(int32_t index, int32_t side) {
    if (side < 0 || side > kMaxFootprintSide) {
        footprint_cell_count = 0;
        return;
    }
    // The count is set before the cell is looked up, so a call with index 0 is enough to learn how
    // far to loop. Count, offset and piece are one set shared by the whole world map: a walk
    // started inside another walk's callback overwrites them, so read the offset first.
    footprint_cell_count = side * side;
    const FootprintCell* c = footprint_table_cell(side, index);
    // An index the table has no cell for leaves the offset and piece of the previous call in
    // place.
    if (c == nullptr) return;
    footprint_cell_x = c->x;
    footprint_cell_y = c->y;
    // Rotations 0, 2, 4 and 6 pick pieces 0 to 3; with another value the piece stays as it was.
    if (view_rotation >= 0 && view_rotation <= 6 && view_rotation % 2 == 0)
        footprint_cell_piece = c->piece[size_t(view_rotation / 2)];
}

int32_t WorldMap::is_footprint_edge_cell(int32_t index, int32_t side) const {
    // A side of 1 or 2 has no inner cells. For larger sides the index is read as row * side +
    // column: with side 5, 0 to 4 and 20 to 24 are the outer rows, 5 and 9 lie on the outer
    // columns, and 12 is inside.
    if (side < 3) return 1;
    return index < side || index >= side * (side - 1) || index % side == 0 ||
           index % side == side - 1;
}

void WorldMap::begin_site_check(int32_t x, int32_t y, int32_t side) {
    // The start values are the wrong way round on purpose of the min and max below: a corner
    // outside the play area leaves 1000 and 0, a minimum above the maximum. Cells outside the play
    // area are left out of the range, and nothing is refused here.
    site_min_height = 1000;
    site_max_height = 0;
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    footprint_cell(0, side);
    for (int32_t i = 0; i < footprint_cell_count; ++i) {
        footprint_cell(i, side);
        const int32_t cx = x + footprint_cell_x, cy = y + footprint_cell_y;
        if (!map_rows.is_tile_in_play_area(cx, cy)) continue;
        const int32_t h = height_layer[size_t(map_rows.tile_index(cx, cy))];
        site_min_height = std::min(site_min_height, h);
        site_max_height = std::max(site_max_height, h);
    }
}

// The verdict goes into site_refused and the row into found_structure. Player 0 stands for no
// particular owner and skips the ownership test on structures.
void WorldMap::test_removable_structure(int32_t player, int32_t x, int32_t y) {
    site_refused = 0;
    found_structure = 0;
    const int32_t tile = tile_at(x, y);
    if (tile < 0) {
        site_refused = 1;
        return;
    }
    const int32_t s = structure_layer[size_t(tile)];
    // A tile without a row is refused only for now, because the wall test below can still allow
    // it.
    if (s == 0 || (player != 0 && structure_table.owner(s) != player)) site_refused = 1;
    const uint32_t logic = logic_layer[size_t(tile)];
    // A wall without a structure row has its owner in the low three bits of owner_layer, counted
    // from 0: a stored 2 is player 3. The sum runs from 1 to 8, so player 0 matches no such wall
    // and leaves with the refusal standing.
    if ((logic & LOGIC_WALL) && s == 0) {
        if ((owner_layer[size_t(tile)] & 7) + 1 != player) return;
        site_refused = 0;
    }
    // This test comes last and can refuse again what passed above.
    if (!(logic & (LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK)) &&
        !removable_without_bits(structure_table.structure_type(s))) {
        site_refused = 1;
    }
    // The row is reported even when the site is refused, so callers must look at site_refused as
    // well.
    found_structure = s;
}

void WorldMap::mark_structure_anchors(int32_t row) {
    StructureTable& st = structure_table;
    if (!st.is_row(row)) return;
    Structure& s = st[row];
    // Without anchor_marks the tiles' flags are left exactly as they are.
    if (s.anchor_marks == 0) return;
    const int32_t n = s.size, r = (view_rotation / 2) & 3, type = s.type;
    if (n < 1 || n > kMaxFootprintSide) return;
    const bool two_cell = type == STRUCT_GALLOWS || type == STRUCT_GIBBET;
    // Small structures get the second mark on their own tile and return here, so neither
    // mark_value nor mark_value2 is written for them.
    if (n <= 2 && !two_cell) {
        tile_flags16_layer[size_t(s.tile_index)] |= kSecondAnchor;
        return;
    }
    // The second mark sits one step diagonally inside the main corner. For n = 5 the rotations 0,
    // 2, 4 and 6 give main cells 24, 20, 0 and 4 with second cells 18, 16, 6 and 8; for n = 3 the
    // second is cell 4, the middle, in all four.
    static constexpr int32_t kSecondX[4] = {-2, 1, 1, -2};  // negative: counted from n
    static constexpr int32_t kSecondY[4] = {-2, -2, 1, 1};
    static constexpr int32_t kSecondOfTwo[4] = {3, 2, 0, 1};
    const int32_t mains[4] = {n * n - 1, n * (n - 1), 0, n - 1};
    int32_t main = mains[r];
    int32_t second = n == 2 ? kSecondOfTwo[r]
                            : (kSecondY[r] < 0 ? n + kSecondY[r] : kSecondY[r]) * n +
                                  (kSecondX[r] < 0 ? n + kSecondX[r] : kSecondX[r]);
    int32_t both = -1;
    if (swaps_anchors(type)) std::swap(main, second);
    // The drawbridge keeps its corner as main cell but replaces the second and adds a cell with
    // both marks. At rotation 0 that is main 24, second 19 and both 6. This must follow the swap,
    // or the table's second cell could be exchanged away.
    if (type == STRUCT_DRAWBRIDGE) {
        static constexpr int32_t kBridge[4][2] = {{19, 6}, {21, 8}, {5, 18}, {3, 16}};
        second = kBridge[r][0];
        both = kBridge[r][1];
    }
    if (has_no_main_anchor(type)) main = -1;
    const bool every_cell = type == STRUCT_GRANARY || type == STRUCT_ARMOURY;
    for_each_cell(s.tile_x, s.tile_y, n, [&](int32_t i, int32_t tile) {
        uint16_t& flags = tile_flags16_layer[size_t(tile)];
        // Old marks come off each cell before new ones go on, so calling this again after the view
        // has turned leaves no marks from the former rotation.
        flags &= uint16_t(~(kMainAnchor | kSecondAnchor));
        // With the main mark on every cell no single tile stands out, so mark_value is not written
        // for these types.
        if (every_cell) {
            flags |= kMainAnchor;
        } else if (i == main) {
            flags |= kMainAnchor;
            s.mark_value = tile;
        }
        if (i == second) {
            flags |= kSecondAnchor;
            s.mark_value2 = tile;
        }
        // Cells are visited in rising index order, so mark_value2 ends as the later of the second
        // and the both cell: 19 at rotation 0, where both is 6, but 18 at rotation 4, where second
        // is 5.
        if (i == both) {
            flags |= kMainAnchor | kSecondAnchor;
            s.mark_value2 = tile;
        }
    });
}

// A flag or brazier standing on a structure that goes goes with it.
void WorldMap::clear_structure_anchors(int32_t row, int32_t end_flies) {
    const Structure& s = structure_table[row];
    for_each_cell(s.tile_x, s.tile_y, s.size, [&](int32_t, int32_t tile) {
        tile_flags16_layer[size_t(tile)] &= uint16_t(~(kMainAnchor | kSecondAnchor));
        if (end_flies) fly_table.end_tile_bound_fly(tile);
    });
}

// Reserving also strips anchor marks, and release_footprint does not put them back; it takes off
// the reserved bit alone.
void WorldMap::reserve_footprint(int32_t x, int32_t y, int32_t side) {
    for_each_cell(x, y, side, [&](int32_t, int32_t tile) {
        logic_layer[size_t(tile)] |= kReservedSquare;
        tile_flags16_layer[size_t(tile)] &= uint16_t(~(kMainAnchor | kSecondAnchor));
    });
}

void WorldMap::release_footprint(int32_t x, int32_t y, int32_t side) {
    for_each_cell(x, y, side,
                  [&](int32_t, int32_t tile) { logic_layer[size_t(tile)] &= ~kReservedSquare; });
}

// Men half hidden in a gatehouse passage that goes are in the open again, their passage over.
void WorldMap::lift_footprint(int32_t x, int32_t y, int32_t side, bool wreck, bool reset_chimps) {
    for_each_cell(x, y, side, [&](int32_t i, int32_t tile) {
        const size_t t = size_t(tile);
        logic_layer[t] &= ~kLiftedBits;
        // Only cells flagged as raised go back to the base height, and the flag goes with it.
        // Other cells keep their height, unlike in lift_small_footprint, which resets every cell.
        if (tile_flags16_layer[t] & kRaisedCell) {
            tile_flags16_layer[t] &= uint16_t(~kRaisedCell);
            height_layer[t] = base_height_layer[t];
        }
        structure_layer[t] = 0;
        // A wreck keeps its ruin type and is told apart by edge and inner flags; without one the
        // ruin type is wiped so that nothing of it remains on the tile.
        if (wreck) {
            tile_flags16_layer[t] |= is_footprint_edge_cell(i, side) ? kWreckEdge : kWreckInner;
        } else {
            ruin_type_layer[t] = 0;
        }
        refresh_mark_layer[t] = kRefreshMark;
        if (reset_chimps) show_chimps_on_tile(tile);
    });
}

// The side is fixed at 2 because a goods yard is lifted one piece at a time. The wall part bit
// goes too, and the ruin type is left alone.
void WorldMap::lift_small_footprint(int32_t x, int32_t y) {
    for_each_cell(x, y, 2, [&](int32_t, int32_t tile) {
        const size_t t = size_t(tile);
        logic_layer[t] &= ~(kLiftedBits | LOGIC_WALL_PART);
        structure_layer[t] = 0;
        height_layer[t] = base_height_layer[t];
        refresh_mark_layer[t] = kRefreshMark;
    });
}

void WorldMap::fill_footprint_region(int32_t x, int32_t y, int32_t side) {
    // The region is looked up once, before any cell is filled, and cells that already have a
    // region keep it.
    const int32_t region = structure_table.region_beside_footprint(x, y, side);
    for_each_cell(x, y, side, [&](int32_t, int32_t tile) {
        if (region_layer[size_t(tile)] == 0) region_layer[size_t(tile)] = int16_t(region);
    });
}

// Moat sites under a moat-site tile are the moat rules' to free; the bit goes with the cell.
void WorldMap::refresh_structure_pathing(int32_t row) {
    const Structure& s = structure_table[row];
    for_each_cell(s.tile_x, s.tile_y, s.size, [&](int32_t, int32_t tile) {
        // The tile's map row is the structure's row plus the offset the walk has just left in
        // footprint_cell_y.
        map_search.refresh_tile_moves_around(s.tile_y + footprint_cell_y, tile);
        logic_layer[size_t(tile)] &= ~LOGIC_MOAT_SITE;
    });
    if (s.type >= STRUCT_GATE_MAIN && s.type <= STRUCT_GATE_WOOD)
        map_search.refresh_gate_passage(row);
    if (s.type >= STRUCT_KEEP2 && s.type <= STRUCT_KEEP5) map_search.open_structure_doorway(row);
    if (s.type == STRUCT_SIEGE_TOWER_BRIDGE) map_search.open_gate_tiles(row);
}

void WorldMap::clear_structure_tile(int32_t tile) {
    // As an unsigned number a negative tile becomes very large, so one comparison rejects both
    // ends.
    if (uint32_t(tile) >= uint32_t(kTileCount)) return;
    const size_t t = size_t(tile);
    logic_layer[t] &= ~(LOGIC_PITCH | LOGIC_WALL | LOGIC_CRENEL | LOGIC_STAIRS | LOGIC_WOODEN_WALL |
                        LOGIC_MERLON);
    height_layer[t] = base_height_layer[t];
    damage_layer[t] = 0;
    // Shrubs and cacti give way to what is built; trees and the orchards' apple trees stay.
    if (logic_layer[t] & LOGIC_VEG) {
        // veg_layer must hold a valid row wherever LOGIC_VEG is set. The plant is only marked for
        // removal here; its row and the tile's bit stay for now.
        const int32_t veg = veg_layer[t];
        const int32_t kind = veg_table.veg_type(veg);
        if ((kind >= VEG_FIRST_SHRUB && kind <= VEG_LAST_SHRUB) ||
            (kind >= VEG_FIRST_CACTUS && kind <= VEG_LAST_CACTUS)) {
            veg_table.rows[size_t(veg)].state = VEG_STATE_TO_REMOVE;
        }
    }
    if (logic_layer[t] & (LOGIC_MOAT | LOGIC_MOAT_SITE)) {
        remove_moat_sites_at(map_rows.tile_x_in_row(tile, map_rows.tile_row[t]),
                             map_rows.tile_row[t]);
        logic_layer[t] &= ~(LOGIC_MOAT | LOGIC_MOAT_SITE);
    }
    // Bits 6 to 9 go; the anchor, raised and wreck flags lie outside this mask and survive.
    tile_flags16_layer[t] &= uint16_t(~0x3c0);
}

// Works in a fixed order: test whether the structure may go, lift it in the way its kind needs,
// fill in the region, refresh the moves, then report the changed area. A refusal returns before
// any layer is touched. The structure's row itself is not freed here.
void WorldMap::clear_structure_footprint(int32_t row) {
    const Structure& s = structure_table[row];
    const int32_t x = s.tile_x, y = s.tile_y, n = s.size, type = s.type;
    if (type != STRUCT_KILLING_PIT) {
        // Asked in the owner's own name, so the test turns on what the anchor tile still carries.
        // It overwrites site_refused and found_structure, which a caller may be holding.
        test_removable_structure(s.owner, x, y);
        if (site_refused) return;
    }
    const bool wreck = s.leaves_wreck != 0;
    if (type == STRUCT_GOODS_YARD) {
        // The cross belongs to the whole yard, so only piece 1 takes it away, while each piece
        // lifts its own 2 by 2 square.
        if (s.placed_piece == 1) clear_goods_yard_cross(x, y);
        lift_small_footprint(x, y);
    } else if (is_farm(type)) {
        // Both tables are indexed by the distance from STRUCT_WHEATFARM, so the four farm types
        // must keep consecutive numbers in this order. The first farm has a 9 by 9 square and up
        // to 36 field tiles, the last a 10 by 10 square and up to 27.
        static constexpr int32_t kFieldSquare[4] = {9, 9, 11, 10};
        static constexpr int32_t kFieldTiles[4] = {36, 24, 8, 27};
        lift_footprint(x, y, n, wreck);
        clear_structure_anchors(row, 1);
        clear_farm_fields(row, kFieldTiles[type - STRUCT_WHEATFARM]);
        const int32_t square = kFieldSquare[type - STRUCT_WHEATFARM];
        // The reserved square is larger than the farm building, so it is released and given its
        // region over the full square, not over n.
        release_footprint(x, y, square);
        fill_footprint_region(x, y, square);
    } else if (type == STRUCT_DRAWBRIDGE) {
        clear_drawbridge_span(x, y);
        clear_structure_anchors(row, 1);
    } else if (type == STRUCT_SIEGE_TOWER_BRIDGE) {
        // The first call restores heights, refreshes the moves and ends a docked tower; the second
        // adds what it leaves out, the wreck flags or cleared ruin type and the redraw marks.
        lift_footprint_type69(x, y, n);
        lift_footprint(x, y, n, wreck);
        clear_structure_anchors(row, 1);
    } else {
        // Men on the tiles of a tent or siege engine keep their vanish and passage_count values;
        // for other structures here they are reset.
        const bool engine = type == STRUCT_SIEGE_TENT ||
                            (type >= STRUCT_CATAPULT && type <= STRUCT_PORTABLE_SHIELD);
        lift_footprint(x, y, n, wreck, !engine);
        clear_structure_anchors(row, 1);
    }
    if (!is_farm(type)) fill_footprint_region(x, y, n);
    // The bridge's moves were already refreshed tile by tile, and refresh_structure_pathing would
    // open gate tiles for a bridge that is going.
    if (type != STRUCT_SIEGE_TOWER_BRIDGE) refresh_structure_pathing(row);
    map_search.mark_changed_area(is_farm(type) ? 12 : n + 6, x, y);
    map_search.passability_dirty = 1;
}

// The computer lords clear gatherers and farms from a site before they build there; the
// removal goes through the structure table like every other, so group mates, an oxen base's ox
// and the counts go with the row.
int32_t WorldMap::check_footprint_cells(int32_t player, int32_t x, int32_t y, int32_t,
                                        int32_t side) {
    // Returns 1 only when something was removed. A 0 means either an unusable site or one with
    // nothing to clear, and the height range found here stays behind in both cases.
    begin_site_check(x, y, side);
    // An invalid side has no cells, so the loops below would find nothing wrong with it; it has to
    // be ruled out here.
    bool usable = side >= 0 && side <= kMaxFootprintSide;
    for_each_cell(x, y, side, [&](int32_t, int32_t tile) {
        const uint32_t logic = logic_layer[size_t(tile)];
        if ((logic & (LOGIC_OFF_MAP | LOGIC_SEA | LOGIC_WATER)) != 0) usable = false;
    });
    // This loop is written out because for_each_cell passes over cells off the map, and such a
    // cell must make the site unusable.
    footprint_cell(0, side);
    for (int32_t i = 0; usable && i < footprint_cell_count; ++i) {
        footprint_cell(i, side);
        if (!map_rows.is_tile_in_play_area(x + footprint_cell_x, y + footprint_cell_y))
            usable = false;
    }
    // Every cell has been checked by now, so an unusable site loses none of its structures.
    if (!usable) return 0;
    int32_t removed = 0;
    StructureTable& st = structure_table;
    for_each_cell(x, y, side, [&](int32_t, int32_t tile) {
        const int32_t row = structure_layer[size_t(tile)];
        if (!st.is_live(row)) return;
        const int32_t type = st[row].type;
        const bool gatherer = type == STRUCT_WOODCUTTERS_HUT || type == STRUCT_OXEN_BASE ||
                              type == STRUCT_IRON_MINE || type == STRUCT_QUARRY || is_farm(type);
        if (!gatherer) return;
        // The refund works from the row, so it has to come before the removal.
        st.refund_structure_cost(row, player, 50);
        removal_leaves_no_wreck = 1;
        st.remove_structure_group(row);
        removed = 1;
    });
    return removed;
}

// ---- Sides found for placement ---------------------------------------------------------------

namespace {

// Real sides run from 0 to 7 and their offsets from 0 to 112 in steps of 16, so 8 and 128 are the
// next values after them and cannot be mistaken for a side.
constexpr int32_t kNoSide = 8;
constexpr int32_t kNoSideOffset = 128;

bool is_plain_wall(int32_t x, int32_t y) {
    if (!map_rows.is_tile_in_play_area(x, y)) return false;
    const uint32_t logic = world_map.logic_layer[size_t(map_rows.tile_index(x, y))];
    return (logic & LOGIC_WALL) && !(logic & (LOGIC_WALL_PART | LOGIC_STAIRS));
}

// True when the four tiles from (x, y) in steps of (dx, dy) are all plain wall.
bool full_wall(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    for (int32_t i = 0; i < 4; ++i) {
        if (!is_plain_wall(x + i * dx, y + i * dy)) return false;
    }
    return true;
}

}  // namespace

// A workshop asks again for the wall beside it without disturbing a pending placement verdict.
void WorldMap::probe_wall_side(int32_t x, int32_t y) {
    // find_wall_side gives up when site_refused is set, so the verdict is put aside for the call
    // and restored afterwards.
    const int32_t refused = site_refused;
    site_refused = 0;
    find_wall_side(x, y);
    site_refused = refused;
}

void WorldMap::find_wall_side(int32_t x, int32_t y) {
    placement_side_offset = kNoSideOffset;
    placement_side = kNoSide;
    if (site_refused) return;
    // The site is 4 by 4 with its corner at (x, y), and each strip lies just outside one edge. For
    // (10, 20) north is (10..13, 19) and east is (14, 20..23).
    const bool north = full_wall(x, y - 1, 1, 0), east = full_wall(x + 4, y, 0, 1);
    const bool south = full_wall(x, y + 4, 1, 0), west = full_wall(x - 1, y, 0, 1);
    // Corners are tried before single sides, or two adjoining walls would be taken for one.
    // Opposite walls form no corner: north with south gives 0, east with west gives 2.
    if (north && west)
        placement_side = 7;
    else if (north && east)
        placement_side = 1;
    else if (south && west)
        placement_side = 5;
    else if (south && east)
        placement_side = 3;
    else if (north)
        placement_side = 0;
    else if (east)
        placement_side = 2;
    else if (south)
        placement_side = 4;
    else if (west)
        placement_side = 6;
    // placement_side is a map direction, while the offset is relative to the view. Side 1 at
    // rotation 6 gives -5, then 3, then 48; adding 8 is needed because the remainder of a negative
    // number is negative.
    if (placement_side != kNoSide)
        placement_side_offset = (((placement_side - view_rotation) % 8 + 8) % 8) * 16;
}

void WorldMap::find_gate_facing(int32_t x, int32_t y) {
    if (site_refused) return;
    // The site counts as refused until a side passes every test, and placement_side is written
    // only then.
    site_refused = 1;
    // Offsets run from the middle of the 5 tile edge outwards, so the first five cover 0 to 4 and
    // the first seven cover -1 to 5. This lets the needed count below simply take a prefix.
    static constexpr int32_t kAlong[9] = {2, 1, 3, 0, 4, -1, 5, -2, 6};
    for (int32_t d = 0; d < 4; ++d) {
        // A break leaves the remaining entries at 0, which cannot match a gate's row, so a strip
        // cut short too early fails the comparison.
        std::array<int32_t, 9> rows{};
        for (int32_t i = 0; i < 9; ++i) {
            const int32_t a = kAlong[i];
            const int32_t tx = d == 0 || d == 2 ? x + a : (d == 1 ? x + 5 : x - 1);
            const int32_t ty = d == 1 || d == 3 ? y + a : (d == 0 ? y - 1 : y + 5);
            if (!map_rows.is_tile_in_play_area(tx, ty)) break;
            const int32_t tile = map_rows.tile_index(tx, ty);
            if (logic_layer[size_t(tile)] & LOGIC_OFF_MAP) break;
            rows[size_t(i)] = structure_layer[size_t(tile)];
        }
        const StructureTable& st = structure_table;
        const int32_t gate = rows[0];
        if (!st.is_row(gate) || st[gate].state != STRUCT_STATE_FINISHED) continue;
        const int32_t type = st[gate].type, variant = st[gate].variant;
        if (type != STRUCT_GATE_MAIN && type != STRUCT_GATE_INNER) continue;
        // Variant 81 is accepted only on sides 0 and 2, north and south of the site, and variant
        // 80 only on sides 1 and 3.
        if ((variant == 81 && d % 2 == 1) || (variant == 80 && d % 2 == 0)) continue;
        const int32_t needed = type == STRUCT_GATE_MAIN ? 7 : 5;
        bool whole = true;
        for (int32_t i = 0; i < needed; ++i)
            whole = whole && rows[size_t(i)] == gate;
        if (!whole) continue;
        placement_side = d * 2;
        placement_side_offset = d * 50;
        site_refused = 0;
        return;
    }
}

int32_t WorldMap::piece_frame_for_rotation(int32_t code) const {
    const int32_t r = view_rotation;
    // The result 0 also stands for an odd or outside rotation and for an unknown code, though it
    // is a real frame for codes 80 and 81 as well.
    if (r < 0 || r > 6 || r % 2) return 0;
    static constexpr struct {
        int32_t code;
        int32_t frames[4];
    } kFrames[] = {{80, {1, 0, 1, 0}}, {81, {0, 1, 0, 1}}, {1, {2, 5, 4, 3}},
                   {3, {3, 2, 5, 4}},  {5, {4, 3, 2, 5}},  {7, {5, 4, 3, 2}}};
    // For codes 1 to 7 the frame depends on code minus rotation: code 3 at rotation 2 gives 2, the
    // same as code 1 at rotation 0.
    for (const auto& f : kFrames) {
        if (f.code == code) return f.frames[r / 2];
    }
    return 0;
}

// A man on any deck cell counts, including the edges outside the span; only the rails are passed
// over. The row must be valid, as it is not checked.
int32_t WorldMap::drawbridge_deck_occupied(int32_t row) const {
    const Structure& s = structure_table[row];
    for (int32_t cy = 0; cy < 5; ++cy) {
        for (int32_t cx = 0; cx < 5; ++cx) {
            if (!is_drawbridge_deck_cell(s.facing, cx, cy)) continue;
            const int32_t tile = tile_at(s.tile_x + cx, s.tile_y + cy);
            if (tile >= 0 && chimp_head_layer[size_t(tile)] != 0) return 1;
        }
    }
    return 0;
}

void WorldMap::clear_keep_site(int32_t x, int32_t y, int32_t keep_type, int32_t side) {
    struct KeySite {
        int32_t cells[3][2];
        int32_t area7[2];
        int32_t area5[2];
    };
    // All offsets count from the keep's corner (x, y): three single cells, then the corners of a 7
    // by 7 and a 5 by 5 area. The rows follow the keep types in order, so those types must stay
    // consecutive.
    static constexpr KeySite kSites[5] = {
        {{{2, 7}, {3, 7}, {4, 7}}, {0, 8}, {7, 2}},
        {{{2, 7}, {3, 7}, {4, 7}}, {0, 8}, {7, 2}},
        {{{4, 11}, {5, 11}, {6, 11}}, {2, 12}, {11, 6}},
        {{{0, 8}, {8, 0}, {0, -8}}, {7, 2}, {1, 3}},
        {{{7, 2}, {2, -5}, {-5, 0}}, {7, 2}, {1, 4}},
    };
    if (keep_type < STRUCT_KEEP1 || keep_type > STRUCT_KEEP5) return;
    const KeySite& k = kSites[keep_type - STRUCT_KEEP1];
    StructureTable& st = structure_table;
    auto mark = [&](int32_t, int32_t tile) {
        const int32_t row = structure_layer[size_t(tile)];
        if (!st.is_live(row)) return;
        removal_leaves_no_wreck = 1;
        st.mark_structure_removed(row);
    };
    for_each_cell(x, y, side, mark);
    for (const auto& c : k.cells)
        for_each_cell(x + c[0], y + c[1], 1, mark);
    for_each_cell(x + k.area7[0], y + k.area7[1], 7, mark);
    for_each_cell(x + k.area5[0], y + k.area5[1], 5, mark);
    // Structures are only marked during the walks and removed here, once per row however many
    // cells they cover. The sweep takes every row in the removing state, including rows marked
    // before this call.
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (st[row].state == STRUCT_STATE_REMOVING) st.remove_structure(row);
    }
}
