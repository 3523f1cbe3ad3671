// Footprint operations of particular kinds of structure: the drawbridge's span over its moat,
// the towers' corner marks, the siege tower's bridge, the goods yard's cross of walkway tiles
// and the farms' fields.
#include <array>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "structures/footprint_walk.h"
#include "structures/structure_hooks.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

using footprint_walk::for_each_cell;
using footprint_walk::tile_at;

namespace {

constexpr int32_t kDrawbridgeSide = 5;
constexpr int32_t kDryGround = 8;  // the height a drawbridge's span leaves when it goes
constexpr uint16_t kWreckInner = 0x4000;
constexpr uint8_t kRefreshMark = 2;
constexpr uint32_t kLiftedBits = LOGIC_STRUCTURE | LOGIC_MERLON | LOGIC_WALL | LOGIC_CRENEL |
                                 LOGIC_STRUCTURE_BLOCK | LOGIC_STAIRS;
constexpr uint32_t kFieldBits =
    LOGIC_WHEATFARM_FIELD | LOGIC_HOPSFARM_FIELD | LOGIC_APPLEFARM_FIELD | LOGIC_CATTLEFARM_FIELD;
constexpr int16_t kMoatSiteCovered = 2;

// A drawbridge crosses the moat away from its gate: facing north or south (facing / 2 even)
// the span is its three middle rows, facing east or west its three middle columns. The square's
// two other edges are its towers and abutments.
bool is_drawbridge_span(int32_t facing, int32_t cx, int32_t cy) {
    const bool across = (facing / 2) % 2 == 1;
    return across ? cx >= 1 && cx <= 3 : cy >= 1 && cy <= 3;
}

template <typename F>
void for_each_span_cell(const Structure& s, F&& f) {
    for (int32_t cy = 0; cy < kDrawbridgeSide; ++cy) {
        for (int32_t cx = 0; cx < kDrawbridgeSide; ++cx) {
            if (!is_drawbridge_span(s.facing, cx, cy)) continue;
            const int32_t tile = tile_at(s.tile_x + cx, s.tile_y + cy);
            if (tile >= 0) f(tile, s.tile_x + cx, s.tile_y + cy);
        }
    }
}

// After the span changed: its pictures, its passage and the routes around it.
void refresh_drawbridge(int32_t row) {
    WorldMap& w = world_map;
    const Structure& s = structure_table[row];
    w.refresh_structure_tiles(row);
    w.refresh_structure_pathing(row);
    map_search.mark_changed_area(s.size + 6, s.tile_x, s.tile_y);
    map_search.passability_dirty = 1;
}

}  // namespace

bool WorldMap::is_drawbridge_span_cell(int32_t facing, int32_t cx, int32_t cy) {
    return cx >= 0 && cy >= 0 && cx < kDrawbridgeSide && cy < kDrawbridgeSide &&
           is_drawbridge_span(facing, cx, cy);
}

// The deck a man on the bridge stands on: the whole square but the span's ends beside the
// towers, its rails.
bool WorldMap::is_drawbridge_deck_cell(int32_t facing, int32_t cx, int32_t cy) {
    if (cx < 0 || cy < 0 || cx >= kDrawbridgeSide || cy >= kDrawbridgeSide) return false;
    const bool across = (facing / 2) % 2 == 1;
    const int32_t along = across ? cy : cx;
    const bool rail = is_drawbridge_span(facing, cx, cy) && (along == 0 || along == 4);
    return !rail;
}

void WorldMap::raise_drawbridge_span(int32_t row) {
    if (!structure_table.is_row(row)) return;
    for_each_span_cell(structure_table[row], [&](int32_t tile, int32_t, int32_t) {
        if (find_moat_site(tile) == 0) return;
        logic_layer[size_t(tile)] |= LOGIC_MOAT;
        set_moat_site_state(tile, kMoatSiteCovered);
    });
    refresh_drawbridge(row);
}

void WorldMap::lower_drawbridge_span(int32_t row) {
    if (!structure_table.is_row(row)) return;
    const Structure& s = structure_table[row];
    for_each_span_cell(s, [&](int32_t tile, int32_t x, int32_t y) {
        add_moat_site(s.owner, x, y, 1);
        logic_layer[size_t(tile)] &= ~LOGIC_MOAT;
        set_moat_site_state(tile, 0);
        height_layer[size_t(tile)] = 0;
    });
    refresh_drawbridge(row);
}

// A drawbridge that leaves no wreck leaves dry ground where its span was; a wrecked one leaves
// the moat open.
void WorldMap::clear_drawbridge_span(int32_t x, int32_t y) {
    for_each_cell(x, y, kDrawbridgeSide, [&](int32_t, int32_t tile) {
        const size_t t = size_t(tile);
        const int32_t cx = footprint_cell_x, cy = footprint_cell_y;
        const int32_t row = structure_layer[t];
        logic_layer[t] &= ~LOGIC_STRUCTURE_BLOCK;
        const bool has_row = structure_table.is_row(row);
        const int32_t facing = has_row ? structure_table[row].facing : 0;
        const bool wreck = has_row && structure_table[row].leaves_wreck != 0;
        const int32_t site = find_moat_site(tile);
        if (site != 0 && is_drawbridge_span(facing, cx, cy)) {
            if (wreck) {
                logic_layer[t] |= LOGIC_MOAT;
            } else {
                free_moat_site(site);
                logic_layer[t] &= ~LOGIC_MOAT;
                height_layer[t] = kDryGround;
            }
        }
        if (!(logic_layer[t] & LOGIC_MOAT)) {
            logic2_layer[t] |= LOGIC2_PLAIN;
            ruin_type_layer[t] = 0;
        }
        structure_layer[t] = 0;
        refresh_mark_layer[t] = kRefreshMark;
    });
}

void WorldMap::reset_drawbridge_footprint(int32_t x, int32_t y) {
    for_each_cell(x, y, kDrawbridgeSide, [&](int32_t, int32_t tile) {
        const size_t t = size_t(tile);
        logic_layer[t] &= ~LOGIC_MOAT;
        height_layer[t] = kDryGround;
        if (const int32_t site = find_moat_site(tile)) free_moat_site(site);
        structure_layer[t] = 0;
        ruin_type_layer[t] = 0;
        refresh_mark_layer[t] = kRefreshMark;
    });
}

// A tower's corners carry the building bit and its inside the structure bit, so that its top
// can be walked on and its corners cannot.
void WorldMap::reapply_tower_footprint(int32_t row) {
    if (!structure_table.is_row(row)) return;
    const Structure& s = structure_table[row];
    const int32_t last = s.size - 1;
    for_each_cell(s.tile_x, s.tile_y, s.size, [&](int32_t, int32_t tile) {
        const size_t t = size_t(tile);
        const bool corner = (footprint_cell_x == 0 || footprint_cell_x == last) &&
                            (footprint_cell_y == 0 || footprint_cell_y == last);
        logic_layer[t] &= ~LOGIC_STRUCTURE_BLOCK;
        logic_layer[t] |= corner ? LOGIC_STRUCTURE_BLOCK : LOGIC_STRUCTURE;
    });
    refresh_structure_pathing(row);
}

// The siege tower docked at the bridge goes with it.
void WorldMap::lift_footprint_type69(int32_t x, int32_t y, int32_t side) {
    for_each_cell(x, y, side, [&](int32_t, int32_t tile) {
        const size_t t = size_t(tile);
        logic_layer[t] &= ~kLiftedBits;
        structure_layer[t] = 0;
        height_layer[t] = base_height_layer[t];
        map_search.refresh_tile_moves_around(y + footprint_cell_y, tile);
        const int32_t chimp = chimp_head_layer[t];
        if (ChimpTable::valid_row(chimp) && chimp_table.type(chimp) == CHIMP_SIEGE_TOWER)
            chimp_table.rows[size_t(chimp)].ai_status = AI_STATUS_DEAD;
    });
}

void WorldMap::clear_goods_yard_cross(int32_t x, int32_t y) {
    for (const auto& c : footprint_walk::kGoodsYardCross) {
        const int32_t tile = tile_at(x + c[0], y + c[1]);
        if (tile < 0) continue;
        const size_t t = size_t(tile);
        logic_layer[t] &= ~(LOGIC_WALL | LOGIC_WALL_PART);
        height_layer[t] = base_height_layer[t];
        const int32_t row = overlay_chain_layer[t];
        if (structure_table.is_row(row) && structure_table[row].leaves_wreck != 0) {
            tile_flags16_layer[t] |= kWreckInner;
        } else {
            ruin_type_layer[t] = 0;
        }
        overlay_chain_layer[t] = 0;
        refresh_mark_layer[t] = kRefreshMark;
    }
}

// An orchard's trees stand on its field tiles and go with the farm.
void WorldMap::clear_farm_fields(int32_t row, int32_t count) {
    if (!structure_table.is_row(row)) return;
    const Structure& s = structure_table[row];
    const bool wreck = s.leaves_wreck != 0;
    for (int32_t i = 0; i < count && i < int32_t(s.work_tiles.size()); ++i) {
        const int32_t tile = s.work_tiles[size_t(i)];
        if (tile <= 0 || tile >= kTileCount) continue;
        const size_t t = size_t(tile);
        const int32_t veg = veg_layer[t];
        if ((logic_layer[t] & LOGIC_APPLEFARM_FIELD) && veg > 0 && veg < kVegRows)
            veg_table.remove_veg(veg);
        logic_layer[t] &= ~(kFieldBits | LOGIC_STRUCTURE_BLOCK);
        damage_layer[t] = 0;
        structure_layer[t] = 0;
        if (!wreck) ruin_type_layer[t] = 0;
        refresh_mark_layer[t] = kRefreshMark;
        map_search.refresh_tile_moves_around(map_rows.tile_row[t], tile);
    }
}

namespace {

constexpr int32_t kRingCount = 8;
constexpr int32_t kRingMaxCells = 40;
constexpr int32_t kRingFile = 172;
constexpr int32_t kRingFrame = 229;
constexpr int32_t kRingScreenX = 16, kRingScreenY = 14;
constexpr int32_t kRingFlags = 0x100021;
constexpr uint32_t kRingSkipped = LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK | LOGIC_WALL;

struct Ring {
    int32_t count;
    int8_t cells[kRingMaxCells][2];  // offsets from (x - k, y - k), row by row
};

// Ring k is the outline of the disc of squared radius k * k + 1 (just k * k for ring 1, whose
// four cells would otherwise fill out to a square) about the middle of a 2k + 1 square: the disc
// cells with a side neighbour outside it. That gives 1, 4, 12, 16, 20, 28, 32 and 40 dots.
constexpr Ring make_ring(int32_t k) {
    Ring r{};
    const int32_t limit = k == 1 ? 1 : k * k + 1;
    const auto inside = [&](int32_t dx, int32_t dy) { return dx * dx + dy * dy <= limit; };
    for (int32_t dy = -k; dy <= k; ++dy) {
        for (int32_t dx = -k; dx <= k; ++dx) {
            if (!inside(dx, dy)) continue;
            const bool edge = k == 0 || !inside(dx + 1, dy) || !inside(dx - 1, dy) ||
                              !inside(dx, dy + 1) || !inside(dx, dy - 1);
            if (!edge) continue;
            r.cells[r.count][0] = int8_t(dx + k);
            r.cells[r.count][1] = int8_t(dy + k);
            ++r.count;
        }
    }
    return r;
}

constexpr std::array<Ring, kRingCount> kRings = {make_ring(0), make_ring(1), make_ring(2),
                                                 make_ring(3), make_ring(4), make_ring(5),
                                                 make_ring(6), make_ring(7)};
static_assert(kRings[2].count == 12 && kRings[3].count == 16 && kRings[4].count == 20 &&
              kRings[5].count == 28 && kRings[6].count == 32 && kRings[7].count == 40);

}  // namespace

// Every other cell of the ring gets a dot, skipping built tiles; the frame runs with the
// preview's turning phase and the cell, so the dots walk around the ring.
void WorldMap::show_range_ring(int32_t x, int32_t y, int32_t diameter) const {
    const int32_t k = diameter / 2;
    if (k < 0 || k >= kRingCount) return;
    const Ring& ring = kRings[size_t(k)];
    const int32_t ox = x - k, oy = y - k;
    for (int32_t i = 0; i < ring.count; i += 2) {
        const int32_t dx = ring.cells[i][0], dy = ring.cells[i][1];
        const int32_t tile = footprint_walk::tile_at(ox + dx, oy + dy);
        if (tile < 0 || (logic_layer[size_t(tile)] & kRingSkipped)) continue;
        const int32_t frame = kRingFrame + (preview.phase + dx + dy + i + ox + oy - 1) % 16;
        structure_hooks.add_tile_overlay(kRingFile, frame, kRingScreenX, kRingScreenY, tile,
                                         kRingFlags);
    }
}
