// Placing a build item on the world map: the site is checked again, the ground under the
// footprint is cleared in every layer, the records are created by the item's placement routine
// and written into the layers, the cost is charged and the refreshers are asked to catch up.
// Every machine runs it at a chore's turn, so it draws only from the shared random table.
#include <algorithm>
#include <array>

#include "ai/ai_lords.h"
#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/tutorial.h"
#include "structures/farm_layouts.h"
#include "structures/footprint_walk.h"
#include "structures/placement_preview.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

void (*show_placement_tip)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
void (*speak_tunneler_acknowledgement)() = nullptr;

namespace {

constexpr uint8_t kRefreshMark = 2;
constexpr int32_t kFirstSmallVeg = 2000;
constexpr uint32_t kClearedBits =
    LOGIC_PITCH | LOGIC_WALL | LOGIC_CRENEL | LOGIC_STAIRS | LOGIC_WOODEN_WALL | LOGIC_MERLON;
static_assert(~kClearedBits == 0xffbef4f7);
constexpr uint16_t kClearedFlags16 = 0x3c0;
constexpr uint16_t kGateTileFlag = 0x20;
constexpr uint16_t kMiddleDoorFlag = 0x4;
constexpr int32_t kGateRaise = 90;
constexpr int32_t kYardRaise = 10;
constexpr int32_t kNoFacing = 15;
constexpr int32_t kPileKind = 109;
constexpr int32_t kPileRings = 9;
constexpr int32_t kTipDelay = 100;
constexpr int32_t kTipTimeOut = 6000;
constexpr int32_t kTipPopularity = 5000;
constexpr int32_t kTutorialPlacing = 2;
constexpr int32_t kTutorialPlaced = 7;

struct Place {
    int32_t player, x, y, type, side, facing, height, group;
};

int32_t tile_at(int32_t x, int32_t y) {
    if (uint32_t(x) >= uint32_t(kMapWidth) || uint32_t(y) >= uint32_t(kMapRows)) return -1;
    return map_rows.is_tile_in_play_area(x, y) ? map_rows.tile_index(x, y) : -1;
}

template <typename F>
void for_each_cell(int32_t x, int32_t y, int32_t side, F&& f) {
    WorldMap& w = world_map;
    w.footprint_cell(0, side);
    const int32_t cells = w.footprint_cell_count;
    for (int32_t i = 0; i < cells; ++i) {
        w.footprint_cell(i, side);
        const int32_t cx = w.footprint_cell_x, cy = w.footprint_cell_y;
        const int32_t tile = tile_at(x + cx, y + cy);
        if (tile >= 0) f(i, tile, cx, cy);
    }
}

// The low three bits of the owner layer name the player less one.
void set_owner(int32_t tile, int32_t player) {
    uint8_t& owner = world_map.owner_layer[size_t(tile)];
    owner = uint8_t((owner & ~7) | ((player - 1) & 7));
}

int32_t facing_index(int32_t facing) {
    return facing == kNoFacing ? 0 : (facing / 2) & 3;
}

int32_t next_group() {
    const int32_t serial = players_saved_state.serial_counter;
    return serial == 0 ? 1 : serial;
}

bool leaves_chimps(int32_t type) {
    switch (type) {
        case 45:
        case 46:
        case 49:
        case 51:
        case 53:
        case 67:
        case 68:
        case 69:
            return true;
        default:
            return (type >= 55 && type <= 59) || (type >= 74 && type <= 78);
    }
}

// Rows the item's routine creates; placement stops before anything changes without them.
int32_t records_needed(int32_t type) {
    switch (type) {
        case STRUCT_KEEP1:
        case STRUCT_KEEP2:
        case STRUCT_KEEP3:
            return 9;  // keep, three doors, campground, four yard parts
        case STRUCT_GOODS_YARD:
        case STRUCT_BARRACKS:
        case STRUCT_BARRACKS2:
            return 4;
        case STRUCT_ENGINEERS_GUILD:
        case STRUCT_TUNNELLERS_GUILD:
        case STRUCT_OIL_SMELTER:
        case STRUCT_QUARRY:
            return 2;
        default:
            return 1;
    }
}

int32_t free_rows() {
    int32_t count = 0;
    for (int32_t row = 1; row < kStructureRows; ++row)
        count += structure_table[row].state == STRUCT_STATE_FREE;
    return count;
}

// Row 0 of the ditch table is never used, so it does not count as room.
bool has_free_ditch_row() {
    for (int32_t row = 1; row < kPitchDitchRows; ++row)
        if (world_map.pitch_ditches[size_t(row)].player == 0) return true;
    return false;
}

// Step 4 of placing: the ground under one footprint cell is made ready for a building.
void clear_cell(const Place& p, int32_t tile) {
    WorldMap& w = world_map;
    const size_t t = size_t(tile);
    if (game_session.game_mode == GAME_MODE_EDITOR_PLAY && (w.logic_layer[t] & LOGIC_WALL) &&
        p.player >= 1 && p.player < kPlayerRows)
        ++players[p.player].pending_goods[GOODS_STONE];
    const int32_t x = p.x + w.footprint_cell_x, y = p.y + w.footprint_cell_y;
    if ((w.logic_layer[t] & LOGIC_SMALL_VEG) && w.veg_layer[t] >= kFirstSmallVeg) {
        // Whole: its cells outside the footprint would go on naming a freed row.
        w.remove_small_object(w.veg_layer[t] - kFirstSmallVeg);
        map_search.mark_changed_area(8, x, y);
    }
    w.logic_layer[t] &= ~kClearedBits;
    w.height_layer[t] = w.base_height_layer[t];
    w.damage_layer[t] = 0;
    if ((w.logic_layer[t] & LOGIC_VEG) && w.veg_layer[t] >= 1 && w.veg_layer[t] < kFirstSmallVeg) {
        veg_table.remove_veg(w.veg_layer[t]);
        w.logic_layer[t] &= ~(LOGIC_VEG | LOGIC_VEG_FOOTPRINT);
        w.veg_layer[t] = 0;
        map_search.mark_changed_area(3, p.x, p.y);
    }
    if (w.chimp_head_layer[t] != 0 && !leaves_chimps(p.type))
        chimp_table.remove_chimp(w.chimp_head_layer[t]);
    if (w.logic_layer[t] & (LOGIC_MOAT | LOGIC_MOAT_SITE)) {
        w.remove_moat_sites_at(x, y);
        w.logic_layer[t] &= ~(LOGIC_MOAT | LOGIC_MOAT_SITE);
    }
    w.tile_flags16_layer[t] &= uint16_t(~kClearedFlags16);
    map_search.passability_dirty = 1;
}

int32_t middle_height(int32_t x, int32_t y, int32_t side) {
    int32_t low = 1000, high = 0;
    for_each_cell(x, y, side, [&](int32_t, int32_t tile, int32_t, int32_t) {
        low = std::min<int32_t>(low, world_map.height_layer[size_t(tile)]);
        high = std::max<int32_t>(high, world_map.height_layer[size_t(tile)]);
    });
    return low > high ? 0 : low + (high - low) / 2;
}

// Ground painted around the cells of keeps, camps and farms as they are written.
struct Brush {
    int32_t kind = 0;  // 0: none
    int32_t size = 0;
};

// The standard cell write: work tile, height, the logic bit, the rows and the refresh mark.
void write_cells(int32_t row, int32_t x, int32_t y, int32_t side, int32_t height, uint32_t bits,
                 int32_t type_in_layer, bool work_tiles = true, Brush brush = {}) {
    WorldMap& w = world_map;
    Structure& s = structure_table[row];
    for_each_cell(x, y, side, [&](int32_t i, int32_t tile, int32_t, int32_t cy) {
        const size_t t = size_t(tile);
        if (work_tiles && i < int32_t(s.work_tiles.size())) s.work_tiles[size_t(i)] = tile;
        w.height_layer[t] = uint8_t(height);
        w.logic_layer[t] |= bits;
        w.structure_layer[t] = int16_t(row);
        if (type_in_layer >= 0) w.ruin_type_layer[t] = uint8_t(type_in_layer);
        if (brush.kind) w.brush_terrain_kind(s.owner, tile, y + cy, brush.size, 0, brush.kind);
        w.refresh_mark_layer[t] = kRefreshMark;
    });
}

void finish_record(int32_t row) {
    world_map.mark_structure_anchors(row);
    world_map.refresh_structure_pathing(row);
}

int32_t create(const Place& p, int32_t x, int32_t y, int32_t type, int32_t side, int32_t height,
               int32_t variant) {
    const int32_t row =
        structure_table.create_structure(p.player, x, y, height, type, side, p.player, variant);
    world_map.last_placed_structure = row;
    if (row) structure_table[row].group = p.group;
    return row;
}

void copy_house_look(const Place& p, int32_t row) {
    if (p.player < 1 || p.player >= kPlayerRows) return;
    int32_t& look = players[p.player].house_look;
    structure_table[row].house_word = int16_t(look);
    if (p.type == STRUCT_HOUSE1) look = (look + 1) % 7;
}

// A new workplace the player has no idle peasants for, while housing or popularity keeps new
// ones away, earns the local player a hint.
void worker_tip(const Place& p, int32_t row) {
    if (!row || p.player != net_session.local_slot || p.player < 1 || p.player >= kPlayerRows)
        return;
    const PlayerRecord& pr = players[p.player];
    if (structure_table[row].workers_wanted <= pr.peasants_idle) return;
    if (pr.capacity > pr.pop && pr.popular >= kTipPopularity) return;
    if (show_placement_tip) show_placement_tip(1, 77, 1, 0, kTipDelay, kTipTimeOut);
}

int32_t place_plain(const Place& p) {
    const int32_t row = create(p, p.x, p.y, p.type, p.side, p.height, p.facing);
    if (!row) return 0;
    copy_house_look(p, row);
    write_cells(row, p.x, p.y, p.side, p.height, LOGIC_STRUCTURE_BLOCK, p.type);
    finish_record(row);
    worker_tip(p, row);
    return row;
}

int32_t place_bridge(const Place& p) {
    const int32_t row = create(p, p.x, p.y, p.type, p.side, p.height, p.facing);
    if (!row) return 0;
    write_cells(row, p.x, p.y, p.side, p.height, LOGIC_STRUCTURE, p.type);
    finish_record(row);
    return row;
}

int32_t place_siege_tent(const Place& p) {
    const int32_t row = create(p, p.x, p.y, p.type, p.side, p.height, p.facing);
    if (!row) return 0;
    write_cells(row, p.x, p.y, p.side, p.height, LOGIC_STRUCTURE_BLOCK, p.type);
    finish_record(row);
    worker_tip(p, row);
    return row;
}

// Decorations and ruins carry their variant from the build kind and leave the type layer alone.
int32_t place_decoration(const Place& p, int32_t variant) {
    const int32_t row = create(p, p.x, p.y, p.type, p.side, p.height, variant);
    if (!row) return 0;
    write_cells(row, p.x, p.y, p.side, p.height, LOGIC_STRUCTURE_BLOCK, -1);
    finish_record(row);
    if (p.type != STRUCT_RUINS) worker_tip(p, row);
    return row;
}

int32_t place_killing_pit(const Place& p) {
    const int32_t row = create(p, p.x, p.y, p.type, p.side, p.height, p.facing);
    if (!row) return 0;
    write_cells(row, p.x, p.y, p.side, p.height, 0, p.type);
    finish_record(row);
    worker_tip(p, row);
    return row;
}

int32_t place_tower(const Place& p) {
    const int32_t row = create(p, p.x, p.y, p.type, p.side, p.height, p.facing);
    if (!row) return 0;
    const int32_t n = p.side;
    write_cells(row, p.x, p.y, n, p.height, 0, p.type);
    for_each_cell(p.x, p.y, n, [&](int32_t i, int32_t tile, int32_t, int32_t) {
        const bool corner = i == 0 || i == n - 1 || i == n * (n - 1) || i == n * n - 1;
        world_map.logic_layer[size_t(tile)] |= corner ? LOGIC_STRUCTURE_BLOCK : LOGIC_STRUCTURE;
    });
    finish_record(row);
    return row;
}

int32_t place_gate(const Place& p) {
    const int32_t row = create(p, p.x, p.y, p.type, p.side, p.height, p.facing);
    if (!row) return 0;
    WorldMap& w = world_map;
    write_cells(row, p.x, p.y, p.side, p.height + kGateRaise, LOGIC_WALL, p.type);
    for_each_cell(p.x, p.y, p.side, [&](int32_t, int32_t tile, int32_t, int32_t) {
        set_owner(tile, p.player);
        w.tile_flags16_layer[size_t(tile)] |= kGateTileFlag;
    });
    const int32_t kind = p.type == STRUCT_GATE_MAIN ? 3 : 4;
    map_search.add_region_link(kind, row, 0, p.facing == 80 ? 2 : 0);
    finish_record(row);
    return row;
}

int32_t place_drawbridge(const Place& p) {
    const int32_t row = create(p, p.x, p.y, p.type, p.side, p.height, p.facing);
    if (!row) return 0;
    WorldMap& w = world_map;
    Structure& s = structure_table[row];
    // The one facing the bridge's span, pictures and deck follow from here on.
    s.facing = int16_t(facing_index(p.facing) * 2);
    for_each_cell(p.x, p.y, p.side, [&](int32_t i, int32_t tile, int32_t cx, int32_t cy) {
        const size_t t = size_t(tile);
        if (i < int32_t(s.work_tiles.size())) s.work_tiles[size_t(i)] = tile;
        w.structure_layer[t] = int16_t(row);
        w.ruin_type_layer[t] = uint8_t(p.type);
        w.refresh_mark_layer[t] = kRefreshMark;
        if (i == 0 || i == 4 || i == 20 || i == 24) w.logic_layer[t] |= LOGIC_STRUCTURE_BLOCK;
        const bool span = WorldMap::is_drawbridge_span_cell(s.facing, cx, cy);
        w.logic_layer[t] &= ~LOGIC_MOAT;
        if (span) {
            // The span keeps a moat site of its own so that the water under the raised bridge
            // stays part of the moat.
            w.add_moat_site(p.player, p.x + cx, p.y + cy, 1);
            w.set_moat_site_state(tile, 0);
            w.height_layer[t] = 0;
        }
    });
    finish_record(row);
    return row;
}

int32_t place_goods_yard(const Place& p, int32_t x, int32_t y, int32_t height) {
    static constexpr int32_t kParts[4][2] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}};
    Place yard = p;
    yard.group = next_group();
    WorldMap& w = world_map;
    const int32_t top = height + kYardRaise;
    int32_t row = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t px = x + kParts[k][0], py = y + kParts[k][1];
        row = create(yard, px, py, STRUCT_GOODS_YARD, 2, top, p.facing);
        if (!row) return 0;
        structure_table[row].placed_piece = int16_t(k + 1);
        write_cells(row, px, py, 2, top, LOGIC_STRUCTURE_BLOCK | LOGIC_WALL | LOGIC_WALL_PART,
                    STRUCT_GOODS_YARD);
        for_each_cell(px, py, 2,
                      [&](int32_t, int32_t tile, int32_t, int32_t) { set_owner(tile, p.player); });
        w.refresh_structure_pathing(row);
    }
    for (const auto& c : footprint_walk::kGoodsYardCross) {
        const int32_t tile = tile_at(x + c[0], y + c[1]);
        if (tile < 0) continue;
        const size_t t = size_t(tile);
        w.logic_layer[t] |= LOGIC_WALL | LOGIC_WALL_PART;
        w.height_layer[t] = uint8_t(top);
        w.overlay_chain_layer[t] = uint16_t(row);
        w.ruin_type_layer[t] = STRUCT_GOODS_YARD;
        set_owner(tile, p.player);
        w.refresh_mark_layer[t] = kRefreshMark;
    }
    // The cross is raised after the parts' pathing was refreshed: its steps and its neighbours'
    // steps onto it follow the new height only when they are worked out again.
    for (const auto& c : footprint_walk::kGoodsYardCross) {
        const int32_t tile = tile_at(x + c[0], y + c[1]);
        if (tile >= 0) map_search.refresh_tile_moves_around(y + c[1], tile);
    }
    w.last_placed_structure = row;
    worker_tip(p, row);
    return row;
}

// A parade ground or camp beside its building: cells cleared, then written without a logic
// bit except where a caller marks them.
int32_t place_attached(const Place& p, int32_t owner_row, int32_t x, int32_t y, int32_t type,
                       int32_t side, int32_t type_in_layer, int32_t variant, Brush brush = {}) {
    for_each_cell(x, y, side, [&](int32_t, int32_t tile, int32_t, int32_t) {
        world_map.clear_structure_tile(tile);
    });
    const int32_t row = create(p, x, y, type, side, p.height, variant);
    if (!row) return 0;
    structure_table[row].linked_structure = int16_t(owner_row);
    write_cells(row, x, y, side, p.height, 0, type_in_layer, true, brush);
    return row;
}

int32_t place_barracks(const Place& p) {
    static constexpr int32_t kOffsets[4][3][2] = {{{5, 0}, {0, 5}, {5, 5}},
                                                  {{0, -5}, {5, 0}, {5, -5}},
                                                  {{-5, 0}, {0, -5}, {-5, -5}},
                                                  {{0, 5}, {-5, 0}, {-5, 5}}};
    static constexpr int32_t kGrounds[3] = {STRUCT_PARADEGROUND_LGT, STRUCT_PARADEGROUND_HVY,
                                            STRUCT_PARADEGROUND_MISS};
    const int32_t main = create(p, p.x, p.y, p.type, p.side, p.height, kNoFacing);
    if (!main) return 0;
    copy_house_look(p, main);
    write_cells(main, p.x, p.y, p.side, p.height, LOGIC_STRUCTURE_BLOCK, p.type);
    finish_record(main);
    const auto& offsets = kOffsets[facing_index(p.facing)];
    int32_t row = 0;
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t gx = p.x + offsets[k][0], gy = p.y + offsets[k][1];
        row = place_attached(p, main, gx, gy, kGrounds[k], 5, p.type, kNoFacing);
        if (!row) return 0;
        const int32_t centre = tile_at(gx + 2, gy + 2);
        if (centre >= 0) world_map.logic_layer[size_t(centre)] |= LOGIC_STRUCTURE_BLOCK;
        finish_record(row);
        map_search.mark_changed_area(8, gx, gy);
    }
    if (p.type == STRUCT_BARRACKS)
        structure_table.link_parade_grounds_barracks(p.player);
    else
        structure_table.link_parade_grounds_barracks2(p.player);
    worker_tip(p, row);
    return main;
}

// A guild or the oil smelter with its one parade ground.
int32_t place_with_ground(const Place& p, int32_t ground_type, int32_t ground_side,
                          int32_t variant) {
    static constexpr int32_t kFive[4][2] = {{0, 5}, {5, 0}, {0, -5}, {-5, 0}};
    static constexpr int32_t kFour[4][2] = {{0, 4}, {4, 0}, {0, -4}, {-4, 0}};
    const int32_t main = create(p, p.x, p.y, p.type, p.side, p.height, variant);
    if (!main) return 0;
    copy_house_look(p, main);
    write_cells(main, p.x, p.y, p.side, p.height, LOGIC_STRUCTURE_BLOCK, p.type);
    finish_record(main);
    const auto& o = (ground_side == 5 ? kFive : kFour)[facing_index(p.facing)];
    const int32_t gx = p.x + o[0], gy = p.y + o[1];
    // The ground is a parade ground like the barracks', facing no way of its own.
    const int32_t row =
        place_attached(p, main, gx, gy, ground_type, ground_side, p.type, kNoFacing);
    if (!row) return 0;
    // The smelter's engineers wait on its ground: its sixteen tiles in their fixed order, which
    // the smelter's own row lists as its work tiles, before the ground's anchors are marked.
    if (p.type == STRUCT_OIL_SMELTER) {
        structure_table.set_fixed_work_tiles(row);
        structure_table[main].work_tiles = structure_table[row].work_tiles;
    }
    finish_record(row);
    map_search.mark_changed_area(8, gx, gy);
    if (p.type == STRUCT_ENGINEERS_GUILD) structure_table.build_engineer_places(p.player);
    if (p.type == STRUCT_TUNNELLERS_GUILD) structure_table.build_tunneller_places(p.player);
    worker_tip(p, main);
    return main;
}

// The first 2 by 2 site on the rings around the quarry, walked from a quarter of the way round;
// false when none of the rings has one.
bool find_pile_site(const Place& p, int32_t& pile_x, int32_t& pile_y) {
    WorldMap& w = world_map;
    StructureTable& st = structure_table;
    for (int32_t d = 1; d <= kPileRings; ++d) {
        const int32_t k = p.side + 2 * d, cells = 4 * k;
        for (int32_t i = 0; i < cells; ++i) {
            st.get_ring_cell(k, 0, (k + i) % cells, 0);
            const int32_t x = p.x - d + st.result_x, y = p.y - d + st.result_y;
            w.check_structure_site(p.player, x, y, kPileKind, 2);
            if (!w.site_refused) {
                pile_x = x;
                pile_y = y;
                return true;
            }
        }
    }
    return false;
}

int32_t place_quarry(const Place& p) {
    const int32_t quarry = create(p, p.x, p.y, p.type, p.side, p.height, p.facing);
    if (!quarry) return 0;
    write_cells(quarry, p.x, p.y, p.side, p.height, LOGIC_STRUCTURE_BLOCK, p.type, false);
    finish_record(quarry);
    int32_t px = 0, py = 0;
    if (!find_pile_site(p, px, py)) {
        // The search's verdicts are its own; the quarry itself was placed.
        world_map.site_refused = 0;
        worker_tip(p, quarry);
        return quarry;
    }
    const int32_t height = middle_height(px, py, 2);
    const int32_t pile = create(p, px, py, STRUCT_QUARRYPILE, 2, height, 0);
    if (!pile) return quarry;
    ai_castle_builder.count_grid_cell_use(px, py);
    structure_table[quarry].linked_structure = int16_t(pile);
    for_each_cell(px, py, 2, [&](int32_t, int32_t tile, int32_t, int32_t) {
        world_map.clear_structure_tile(tile);
    });
    write_cells(pile, px, py, 2, height, LOGIC_STRUCTURE_BLOCK, p.type);
    finish_record(pile);
    worker_tip(p, pile);
    return quarry;
}

// Where a keep lays out its three doors, its campground and its goods yard beside its footprint,
// by keep (the first keeps, the largest) and facing index.
struct KeepSites {
    int32_t doors[3][2];
    int32_t camp[2];
    int32_t yard[2];
};
constexpr KeepSites kKeepSites[2][4] = {
    {{{{2, 7}, {3, 7}, {4, 7}}, {0, 8}, {7, 2}},
     {{{7, 4}, {7, 3}, {7, 2}}, {8, 0}, {2, -5}},
     {{{4, -1}, {3, -1}, {2, -1}}, {0, -8}, {-5, 0}},
     {{{-1, 2}, {-1, 3}, {-1, 4}}, {-8, 0}, {0, 7}}},
    {{{{4, 11}, {5, 11}, {6, 11}}, {2, 12}, {11, 6}},
     {{{11, 6}, {11, 5}, {11, 4}}, {12, 2}, {6, -5}},
     {{{6, -1}, {5, -1}, {4, -1}}, {2, -12}, {-5, 0}},
     {{{-1, 4}, {-1, 5}, {-1, 6}}, {-12, 2}, {0, 11}}},
};
constexpr int32_t kKeepCampSide = 7, kKeepYardSide = 5;

int32_t place_keep(const Place& p) {
    static constexpr int32_t kDoorTypes[3] = {STRUCT_KEEPDOOR_LEFT, STRUCT_KEEPDOOR,
                                              STRUCT_KEEPDOOR_RIGHT};
    static constexpr int32_t kCampWork[24][2] = {{1, 3}, {5, 3}, {3, 5}, {5, 2}, {1, 4}, {4, 5},
                                                 {1, 2}, {5, 4}, {2, 5}, {6, 2}, {0, 4}, {2, 6},
                                                 {6, 4}, {0, 2}, {4, 6}, {3, 6}, {6, 3}, {0, 3},
                                                 {6, 1}, {1, 6}, {0, 5}, {6, 5}, {5, 6}, {0, 1}};
    WorldMap& w = world_map;
    if (w.keep_start_area_pending) {
        w.clear_keep_site(p.x, p.y, p.type, p.side);
        w.keep_start_area_pending = 0;
    }
    const KeepSites& k = kKeepSites[p.type == STRUCT_KEEP3][facing_index(p.facing)];
    // Grass around a keep built on grassland, plain ground elsewhere.
    const uint8_t ground = w.logic2_layer[size_t(tile_at(p.x, p.y))];
    const Brush brush = (ground & (LOGIC2_FERTILE_2 | LOGIC2_FERTILE_3))
                            ? Brush{LOGIC2_FERTILE_3, 3}
                            : Brush{LOGIC2_PLAIN, 6};
    const int32_t keep = create(p, p.x, p.y, p.type, p.side, p.height, kNoFacing);
    if (!keep) return 0;
    structure_table[keep].facing = int16_t(p.facing);
    players.set_key_structure(keep, p.player, 0);
    write_cells(keep, p.x, p.y, p.side, p.height,
                p.type == STRUCT_KEEP1 ? LOGIC_STRUCTURE_BLOCK : LOGIC_STRUCTURE, p.type, true,
                brush);
    finish_record(keep);
    for (int32_t d = 0; d < 3; ++d) {
        const int32_t dx = p.x + k.doors[d][0], dy = p.y + k.doors[d][1];
        const int32_t door = create(p, dx, dy, kDoorTypes[d], 1, p.height, kNoFacing);
        if (!door) return 0;
        Structure& s = structure_table[door];
        s.linked_structure = int16_t(keep);
        s.facing = int16_t(p.facing);
        s.door_graphic = p.type == STRUCT_KEEP3 ? 0 : (d == 1 ? 1 : 2);
        const int32_t tile = tile_at(dx, dy);
        if (tile < 0) continue;
        if (d == 1)
            w.tile_flags16_layer[size_t(tile)] |= kMiddleDoorFlag;
        else
            w.logic_layer[size_t(tile)] |= LOGIC_STRUCTURE_BLOCK;
        w.structure_layer[size_t(tile)] = int16_t(door);
        w.refresh_mark_layer[size_t(tile)] = kRefreshMark;
        map_search.refresh_tile_moves_around(dy, tile);
    }
    const int32_t cx = p.x + k.camp[0], cy = p.y + k.camp[1];
    const int32_t camp =
        place_attached(p, keep, cx, cy, STRUCT_CAMPGROUND, kKeepCampSide, -1, kNoFacing, brush);
    if (!camp) return 0;
    structure_table[camp].facing = int16_t(p.facing);
    players.set_key_structure(camp, p.player, 8);
    static constexpr int32_t kCampBlocks[5][2] = {{3, 3}, {3, 2}, {3, 4}, {2, 3}, {4, 3}};
    for (const auto& b : kCampBlocks) {
        const int32_t tile = tile_at(cx + b[0], cy + b[1]);
        if (tile >= 0) w.logic_layer[size_t(tile)] |= LOGIC_STRUCTURE_BLOCK;
    }
    Structure& c = structure_table[camp];
    c.work_tiles.fill(0);
    for (size_t i = 0; i < 24; ++i)
        c.work_tiles[i] = std::max(0, tile_at(cx + kCampWork[i][0], cy + kCampWork[i][1]));
    finish_record(camp);
    map_search.mark_changed_area(10, cx, cy);
    const int32_t yx = p.x + k.yard[0], yy = p.y + k.yard[1];
    for_each_cell(yx, yy, kKeepYardSide,
                  [&](int32_t, int32_t tile, int32_t, int32_t) { w.clear_structure_tile(tile); });
    return place_goods_yard(p, yx, yy, p.height) ? keep : 0;
}

// Farms: a 3 by 3 building and its fields, whose layout a per-player counter cycles.
int32_t place_farm(const Place& p) {
    WorldMap& w = world_map;
    const int32_t area = p.type == STRUCT_WHEATFARM || p.type == STRUCT_HOPSFARM ? 9 : 10;
    w.reserve_footprint(p.x, p.y, area);
    const int32_t row = create(p, p.x, p.y, p.type, 3, p.height, p.facing);
    if (!row) return 0;
    write_cells(row, p.x, p.y, 3, p.height, LOGIC_STRUCTURE_BLOCK, p.type, false,
                Brush{LOGIC2_FERTILE_3, 2});
    finish_record(row);
    PlayerRecord& pr = players[p.player];
    uint32_t bit = LOGIC_CATTLEFARM_FIELD;
    int32_t layout = pr.cattle_layout;
    if (p.type == STRUCT_WHEATFARM) {
        bit = LOGIC_WHEATFARM_FIELD;
        layout = pr.wheat_layout;
        pr.wheat_layout = (pr.wheat_layout + 1) % 2;
    } else if (p.type == STRUCT_HOPSFARM) {
        bit = LOGIC_HOPSFARM_FIELD;
        layout = pr.hops_layout;
        structure_table[row].placement_word = int16_t(pr.hops_layout == 0 ? 81 : 7);
        pr.hops_layout = (pr.hops_layout + 1) % 2;
    } else if (p.type == STRUCT_APPLEFARM) {
        bit = LOGIC_APPLEFARM_FIELD;
    } else {
        pr.cattle_layout = (pr.cattle_layout + 1) % 4;
    }
    std::array<FarmFieldCell, kMaxFarmFieldCells> fields{};
    const int32_t count = farm_field_cells(p.type, layout, fields);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t tile = tile_at(p.x + fields[size_t(i)].x, p.y + fields[size_t(i)].y);
        if (tile >= 0 && fields[size_t(i)].fence)
            w.damage_layer[size_t(tile)] = fields[size_t(i)].fence;
    }
    Structure& s = structure_table[row];
    s.work_tiles.fill(0);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t tile = tile_at(p.x + fields[size_t(i)].x, p.y + fields[size_t(i)].y);
        if (tile < 0) continue;
        s.work_tiles[size_t(i)] = tile;
        if (p.type != STRUCT_CATTLEFARM) w.clear_structure_tile(tile);
        if (p.type == STRUCT_CATTLEFARM && i < 4) continue;
        if (p.type == STRUCT_CATTLEFARM) {
            const int8_t piece = w.damage_layer[size_t(tile)];
            w.clear_structure_tile(tile);
            w.damage_layer[size_t(tile)] = piece;
        }
        w.logic_layer[size_t(tile)] |= bit;
        w.refresh_mark_layer[size_t(tile)] = kRefreshMark;
        if (p.type != STRUCT_APPLEFARM) {
            w.structure_layer[size_t(tile)] = int16_t(row);
            w.ruin_type_layer[size_t(tile)] = uint8_t(p.type);
        }
        if (p.type == STRUCT_HOPSFARM)
            map_search.refresh_tile_moves_around(p.y + fields[size_t(i)].y, tile);
        if (p.type == STRUCT_APPLEFARM)
            veg_table.attach_apple_tree(row, p.x + fields[size_t(i)].x, p.y + fields[size_t(i)].y);
    }
    worker_tip(p, row);
    return row;
}

// Variant numbers of the decorations and ruins: the build kind less the first kind of the set.
int32_t decoration_variant(int32_t type, int32_t kind) {
    switch (type) {
        case STRUCT_GARDEN:
            return kind - 160;
        case STRUCT_CESS_PIT:
            return kind - 301;
        case STRUCT_STATUE:
            return kind - 313;
        case STRUCT_SHRINE:
            return kind - 318;
        case STRUCT_POND:
            return kind - 325;
        default:
            return kind - 248;  // ruins
    }
}

// Returns the row the undo should name: the main building of a multi-record item.
int32_t dispatch(const Place& p, int32_t kind) {
    switch (p.type) {
        case STRUCT_BARRACKS:
        case STRUCT_BARRACKS2:
            return place_barracks(p);
        case STRUCT_GOODS_YARD:
            return place_goods_yard(p, p.x, p.y, p.height);
        case STRUCT_QUARRY:
            return place_quarry(p);
        case STRUCT_ENGINEERS_GUILD:
            return place_with_ground(p, STRUCT_PARADEGROUND_ENG, 5, kNoFacing);
        case STRUCT_TUNNELLERS_GUILD:
            return place_with_ground(p, STRUCT_PARADEGROUND_TUN, 5, kNoFacing);
        case STRUCT_OIL_SMELTER:
            return place_with_ground(p, STRUCT_PARADEGROUND_OIL, 4, p.facing);
        case STRUCT_WHEATFARM:
        case STRUCT_HOPSFARM:
        case STRUCT_APPLEFARM:
        case STRUCT_CATTLEFARM:
            return place_farm(p);
        case STRUCT_RUINS:
        case STRUCT_GARDEN:
        case STRUCT_CESS_PIT:
        case STRUCT_STATUE:
        case STRUCT_SHRINE:
        case STRUCT_POND:
            return place_decoration(p, decoration_variant(p.type, kind));
        case STRUCT_KEEP1:
        case STRUCT_KEEP2:
        case STRUCT_KEEP3:
            return place_keep(p);
        case STRUCT_GATE_MAIN:
        case STRUCT_GATE_INNER:
            return place_gate(p);
        case STRUCT_DRAWBRIDGE:
            return place_drawbridge(p);
        case STRUCT_KILLING_PIT:
            return place_killing_pit(p);
        case STRUCT_SIEGE_TOWER_BRIDGE:
            return place_bridge(p);
        case STRUCT_SIEGE_TENT:
        case STRUCT_CATAPULT:
        case STRUCT_TREBUCHET:
        case STRUCT_SIEGE_TOWER:
        case STRUCT_BATTERING_RAM:
        case STRUCT_PORTABLE_SHIELD:
            return place_siege_tent(p);
        default:
            if (p.type >= STRUCT_TOWER1 && p.type <= STRUCT_TOWER5) return place_tower(p);
            return place_plain(p);
    }
}

}  // namespace

void WorldMap::place_structure(int32_t player, int32_t x, int32_t y, int32_t build_kind,
                               int32_t side, int32_t facing) {
    const int32_t kind = build_kind & 0xffff;
    if (!skip_site_check) {
        placement_facing = facing == kNoFacing ? 0 : facing / 2;
        check_structure_site(player, x, y, kind, side);
        if (site_refused) return;
    }
    skip_site_check = 0;
    place_checked(player, x, y, kind, side, facing, true);
}

// A fallen tower's ruin takes its place whatever stands there now (its wounded men, say): no
// site check, no tutorial step, nothing charged and nothing to take back.
void WorldMap::place_ruin(int32_t player, int32_t x, int32_t y, int32_t build_kind, int32_t side) {
    skip_site_check = 0;
    place_checked(player, x, y, build_kind & 0xffff, side, kNoFacing, false);
}

void WorldMap::place_checked(int32_t player, int32_t x, int32_t y, int32_t kind, int32_t side,
                             int32_t facing, bool bought) {
    const int32_t type = build_kind_to_structure_type(kind);
    // An item that cannot be made, or finds no free rows for its records, is refused like a bad
    // site, before the ground is touched or anything is charged.
    const bool room =
        type == STRUCT_PITCH_DITCH ? has_free_ditch_row() : free_rows() >= records_needed(type);
    if (player < 0 || player >= kPlayerRows || side < 1 || side > kMaxFootprintSide ||
        tile_at(x, y) < 0 || !has_placement_routine(type) || !room) {
        site_refused = 1;
        return;
    }
    if (bought && game_session.game_mode == GAME_MODE_TUTORIAL) {
        if (!tutorial_check_step(kTutorialPlacing, type)) {
            tutorial_mark_event();
            return;
        }
        tutorial_note_action(kTutorialPlaced, type);
    }
    Place p{player, x, y, type, side, facing, 0, next_group()};
    for_each_cell(x, y, side,
                  [&](int32_t, int32_t tile, int32_t, int32_t) { clear_cell(p, tile); });
    p.height = middle_height(x, y, side);
    if (type == STRUCT_TUNNEL_ENTRANCE && player == net_session.local_slot &&
        speak_tunneler_acknowledgement)
        speak_tunneler_acknowledgement();
    last_placed_structure = 0;
    if (type == STRUCT_PITCH_DITCH) {
        const int32_t ditch = add_pitch_ditch(player, x, y);
        if (player == net_session.local_slot && ditch) placement_undo.record_ditch_cell(ditch);
    } else {
        const int32_t main = dispatch(p, kind);
        if (bought && player == net_session.local_slot && main)
            placement_undo.record_structure(main);
        if (structure_table.is_free_woodcutters_hut(player, type) && main)
            structure_table[main].placed_flags = 1;
    }
    // The free hut is judged before the charge, which counts the player's huts.
    if (bought) structure_table.pay_structure_cost(player, type, 0);
    minimap_refresh_request = 1;
    map_search.mark_changed_area(side > 5 ? side + 5 : 9, x, y);
    map_search.passability_dirty = 1;
    if (net_session.net_mode == NET_MODE_SINGLE) {
        terrain_blend_request = 1;
        terrain_blend_delay = 200;
    }
}

bool keep_laid_out_square(int32_t facing_index, int32_t n, SiteSquare& out) {
    const KeepSites& k = kKeepSites[0][size_t(facing_index & 3)];
    if (n >= 0 && n < 3) {
        out = {k.doors[n][0], k.doors[n][1], 1};
        return true;
    }
    if (n == 3) {
        out = {k.camp[0], k.camp[1], kKeepCampSide};
        return true;
    }
    if (n == 4) {
        out = {k.yard[0], k.yard[1], kKeepYardSide};
        return true;
    }
    return false;
}
