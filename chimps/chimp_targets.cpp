// Move orders toward targets: the walk to an attack position beside a wall, gate or structure,
// the arrival tests against the target tile, freeing a stuck chimp, the workplace tests and the
// side a siege tower docks on.
#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr uint32_t kTargetBits = LOGIC_WALL | LOGIC_STRUCTURE;
constexpr int32_t kLargeStopShort = 2;

bool tile_in_map(int32_t tile) {
    return tile >= 0 && tile < kTileCount;
}

int32_t tile_y_of(int32_t tile) {
    return map_rows.tile_row[size_t(tile)];
}

int32_t tile_x_of(int32_t tile) {
    return map_rows.tile_x_in_row(tile, tile_y_of(tile));
}

int32_t larger_axis(int32_t dx, int32_t dy) {
    return std::max(std::abs(dx), std::abs(dy));
}

// Coordinates off the diamond count as having no wall, and the short circuit keeps them from
// reaching tile_index.
bool wall_at(int32_t x, int32_t y) {
    return is_on_diamond(x, y) &&
           (world_map.logic_layer[size_t(map_rows.tile_index(x, y))] & LOGIC_WALL) != 0;
}

}  // namespace

// Returns 1 once the search has given both a place to stand and a tile to attack, without looking
// at whether chimp_move_to succeeded. On 0 the chimp's stand, target and status fields keep their
// old values.
int32_t ChimpTable::route_chimp_through_gate(int32_t row, int32_t side) {
    Chimp& c = rows[size_t(row)];
    if (!tile_in_map(c.target_tile) || !tile_in_map(c.tile_index)) return 0;
    const int32_t region = world_map.region_layer[size_t(c.tile_index)];
    // The target joins the chimp's region, so that the search may stand beside it.
    world_map.region_layer[size_t(c.target_tile)] = int16_t(region);
    map_search.collect_attack_positions(c.target_tile, 1, region, c.player, side, c.facing);
    // The first search result carries a pair: tile is where the chimp will stand, value is the
    // tile it attacks from there. A zero in either counts as nothing found.
    const int32_t stand = map_search.tribe_targets[0].tile;
    const int32_t target = map_search.tribe_targets[0].value;
    if (!tile_in_map(stand) || !tile_in_map(target) || stand == 0 || target == 0) return 0;
    c.stand_x = int16_t(tile_x_of(stand));
    c.stand_y = int16_t(tile_y_of(stand));
    c.target_type = 0;
    c.ai_status = AI_STATUS_WALK;
    chimp_move_to(row, c.stand_x, c.stand_y, 0);
    if (c.large) cut_chimp_path(row, kLargeStopShort);
    // The attacked tile may differ from the one the order named, so the target fields are
    // rewritten to match the stand just chosen.
    c.target_tile = target;
    c.target_x = int16_t(tile_x_of(target));
    c.target_y = int16_t(tile_y_of(target));
    return 1;
}

// Returns 1 when the chimp stands ready beside its target, -1 when no wall, moat or structure is
// left on the target tile, and 0 while it should carry on. A chimp on the target tile itself has
// distance 0 and also gets 0.
int32_t ChimpTable::check_chimp_tile_gate(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (c.target_tile <= 0 || !tile_in_map(c.target_tile)) return 0;
    const uint32_t logic = world_map.logic_layer[size_t(c.target_tile)];
    const int32_t dx = tile_x_of(c.target_tile) - c.tile_x;
    const int32_t dy = tile_y_of(c.target_tile) - c.tile_y;
    if (larger_axis(dx, dy) != 1) return 0;
    const bool wall = (logic & LOGIC_WALL) != 0;
    if (wall && dx != 0 && dy != 0) return 0;  // walls are reached square on
    if (!wall && !(logic & LOGIC_MOAT) && world_map.structure_layer[size_t(c.target_tile)] == 0)
        return -1;
    // A chimp on a ladder tile is not halted there. For a wall it gets a fresh attack position
    // instead, and the answer stays 0.
    if (ladder_on_tile(c.tile_index)) {
        if (wall) route_chimp_through_gate(row, 0);
        return 0;
    }
    // The path is stopped first and success is reported only at the tile centre, so a chimp
    // between tiles gets 0 now and 1 on a later call.
    stop_chimp_path(row);
    if (c.sub_step != kAtTileCentre) return 0;
    c.destination_x = c.tile_x;
    c.destination_y = c.tile_y;
    return 1;
}

// The counterpart for large chimps, which may halt one or two tiles away, diagonals included: an
// offset of (2, 1) measures 2 and passes, while (3, 0) and (0, 0) give 0. A target with neither
// wall nor structure gives -1.
int32_t ChimpTable::check_chimp_at_target_tile(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (!c.large || c.target_tile <= 0 || !tile_in_map(c.target_tile)) return 0;
    const int32_t d =
        larger_axis(tile_x_of(c.target_tile) - c.tile_x, tile_y_of(c.target_tile) - c.tile_y);
    if (d < 1 || d > 2) return 0;
    if (!(world_map.logic_layer[size_t(c.target_tile)] & kTargetBits)) return -1;
    stop_chimp_path(row);
    return c.sub_step == kAtTileCentre ? 1 : 0;
}

// Returns 1 only when a walk to a free tile was ordered. Lifting a chimp back from an off-map tile
// moves it at once and still returns 0.
int32_t ChimpTable::unstick_chimp(int32_t row) {
    Chimp& c = rows[size_t(row)];
    if (!tile_in_map(c.tile_index)) return 0;
    const uint32_t logic = world_map.logic_layer[size_t(c.tile_index)];
    if (logic & LOGIC_OFF_MAP) {
        if (map_search.has_open_tile_near(c.tile_x, c.tile_y)) {
            const int32_t t = map_search.result_c_tile;
            put_chimp_on_tile(row, map_search.result_c_x, map_search.result_c_y,
                              tile_in_map(t) ? world_map.height_layer[size_t(t)] : c.z);
        }
        return 0;
    }
    // The chimp at the head of the tile's list keeps its place, so when several share a tile the
    // others move away and one stays.
    if (world_map.chimp_head_layer[size_t(c.tile_index)] == row) return 0;
    // The search results are shared members. Without this reset, a position left by an earlier
    // search would pass the test below as a new find.
    map_search.result_c_x = map_search.result_c_y = 0;
    if (logic & LOGIC_WALL) {
        map_search.find_free_wall_tile_near(row, c.tile_x, c.tile_y);
    } else {
        map_search.find_unstick_tile(row, c.tile_x, c.tile_y);
    }
    if (map_search.result_c_x <= 0 && map_search.result_c_y <= 0) return 0;
    c.ai_status = AI_STATUS_WALK;
    return chimp_move_to(row, map_search.result_c_x, map_search.result_c_y, 0) ? 1 : 0;
}

bool ChimpTable::chimp_beside_workplace(int32_t row) const {
    const Chimp& c = rows[size_t(row)];
    // Zero in the structure layer means no structure, so a chimp without a workplace would
    // otherwise match empty ground beside it.
    if (c.work_structure <= 0) return false;
    for (const auto& d : DIR_OFFSETS) {
        const int32_t x = c.tile_x + d.dx, y = c.tile_y + d.dy;
        if (is_on_diamond(x, y) &&
            world_map.structure_layer[size_t(map_rows.tile_index(x, y))] == c.work_structure) {
            return true;
        }
    }
    return false;
}

// The serial shows whether the row still holds the structure the chimp was hired to. On failure
// the old work_x and work_y stay.
int32_t ChimpTable::refresh_chimp_work_entry(int32_t row, int32_t mode) {
    Chimp& c = rows[size_t(row)];
    const int32_t s = c.work_structure;
    if (!structure_table.matches(s, c.work_serial)) return 0;
    if (!structure_table.check_access_tile(s, mode)) return 0;
    c.work_x = structure_table[s].access_x;
    c.work_y = structure_table[s].access_y;
    return 1;
}

// Returns the docking tile, or 0 if no side fits. For a target at (50, 50) the north side proposes
// (50, 48), needs walls at (49, 50) and (51, 50), and needs the block x 49 to 51, y 47 to 49 to be
// clear.
int32_t ChimpTable::find_side_tile_near_target(int32_t row, int32_t target) const {
    if (!valid_row(row) || !tile_in_map(target)) return 0;
    const Chimp& c = rows[size_t(row)];
    if (!tile_in_map(c.tile_index)) return 0;
    const int32_t tx = tile_x_of(target), ty = tile_y_of(target);
    const int32_t own_region = world_map.region_layer[size_t(c.tile_index)];
    struct Side {
        int8_t dx, dy;
    };
    // N, E, S, W: the candidate two out, and the block beyond runs away from the target.
    constexpr std::array<Side, 4> kSides = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    int32_t best = 0, best_distance = 0;
    for (const Side& s : kSides) {
        const int32_t cx = tx + 2 * s.dx, cy = ty + 2 * s.dy;
        if (!is_on_diamond(cx, cy)) continue;
        const int32_t candidate = map_rows.tile_index(cx, cy);
        const int32_t region = world_map.region_layer[size_t(candidate)];
        // A side whose region cannot be routed to from the chimp's own region is dropped before
        // the costlier tile tests.
        if (map_search.next_region_on_route(c.player, own_region, region, 0) == 0) continue;
        // The wall runs across the approach.
        const bool across = s.dx == 0 ? wall_at(tx - 1, ty) && wall_at(tx + 1, ty)
                                      : wall_at(tx, ty - 1) && wall_at(tx, ty + 1);
        if (!across) continue;
        bool clear = true;
        for (int32_t along = 1; clear && along <= 3; ++along) {
            for (int32_t side = -1; clear && side <= 1; ++side) {
                const int32_t x = tx + s.dx * along + (s.dx == 0 ? side : 0);
                const int32_t y = ty + s.dy * along + (s.dy == 0 ? side : 0);
                // Tiles outside the play area are passed over, so they do not spoil a side near
                // the map edge.
                if (!map_rows.is_tile_in_play_area(x, y)) continue;
                const int32_t t = map_rows.tile_index(x, y);
                const uint32_t logic = world_map.logic_layer[size_t(t)];
                const int32_t st = world_map.structure_layer[size_t(t)];
                // A killing pit is the one structure type that may lie in the block.
                clear = !(logic & (LOGIC_WALL | LOGIC_BLOCKED)) &&
                        (st == 0 || structure_table.structure_type(st) == STRUCT_KILLING_PIT);
            }
        }
        if (!clear) continue;
        const int32_t d = larger_axis(cx - c.tile_x, cy - c.tile_y);
        // The strict comparison lets the earlier side in the order N, E, S, W win a tie.
        if (best == 0 || d < best_distance) {
            best = candidate;
            best_distance = d;
        }
    }
    return best;
}
