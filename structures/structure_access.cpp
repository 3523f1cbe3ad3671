// Access tiles: the tile beside a footprint where workers, carriers and customers stand, found
// at creation and checked again before use, and the ring walks around footprints.
#include <cstdlib>

#include "ai/castle_builder.h"
#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr uint32_t kAccessBlocking = 0x50501481;
constexpr int32_t kHeightTolerance = 16;
constexpr int32_t kQuarryTolerance = 32;
constexpr int16_t kNoVariant = 15;
constexpr int32_t kOxenBaseStart = 9;

struct Offset {
    int32_t x;
    int32_t y;
};

// The first cell of a ring lies on its top side at this x offset.
int32_t ring_start_x(int32_t side, bool outer) {
    if (side <= 4) return outer || side > 1 ? 1 : 0;
    return (side - 1) / 2;
}

// p modulo n, never negative. The ring walks ask for positions just past the ring's length far
// more often than for any other, and a division per cell is most of a walk's cost.
int32_t wrap(int32_t p, int32_t n) {
    if (p >= 0 && p < n) return p;
    if (p >= n && p < 2 * n) return p - n;
    return (p % n + n) % n;
}

// Cell i of the clockwise ring of tiles sharing an edge with a side by side square (edge
// ring), or of the ring around it with its corners (outer ring).
Offset ring_cell(int32_t side, int32_t index, bool outer) {
    const int32_t k = side;
    if (k < 1) return {0, 0};
    if (!outer) {
        const int32_t n = 4 * k;
        const int32_t p = wrap(index + ring_start_x(k, false), n);
        if (p < k) return {p, -1};
        if (p < 2 * k) return {k, p - k};
        if (p < 3 * k) return {k - 1 - (p - 2 * k), k};
        return {-1, k - 1 - (p - 3 * k)};
    }
    const int32_t n = 4 * k + 4;
    const int32_t p = wrap(index + ring_start_x(k, true) + 1, n);
    if (p < k + 2) return {p - 1, -1};
    if (p < 2 * k + 3) return {k, p - (k + 2)};
    if (p < 3 * k + 4) return {k - 1 - (p - (2 * k + 3)), k};
    return {-1, k - 1 - (p - (3 * k + 4))};
}

// The tile index of (x, y), or -1 off the diamond.
int32_t tile_at(int32_t x, int32_t y) {
    return is_on_diamond(x, y) ? row_start(y) + x : -1;
}

// Ground height plus the top of any structure standing on the tile.
int32_t standing_height(int32_t tile) {
    const int32_t ground = world_map.height_layer[size_t(tile)];
    const int32_t row = world_map.structure_layer[size_t(tile)];
    // Most tiles beside a footprint carry no structure, and row 0's top is the ground.
    return row == 0 ? ground : ground + structure_table.get_structure_top_height(row);
}

bool is_open_tile(int32_t tile) {
    return tile >= 0 && (world_map.logic_layer[size_t(tile)] & kAccessBlocking) == 0;
}

bool reaches(int32_t owner, int32_t from, int32_t to) {
    return map_search.next_region_on_route(owner, from, to, 0) != 0;
}

struct AccessSearch {
    int32_t row;
    int32_t reference;    // region the people come from, 0 any
    bool allow_unneeded;  // types that need no access tile take any region
};

int32_t search_access(const AccessSearch& a, int32_t wanted, int32_t d) {
    StructureTable& st = structure_table;
    Structure& s = st[a.row];
    const int32_t side = s.size + 2 * d, n = 4 * side;
    if (side < 1) return 0;
    const int32_t start =
        s.access_start >= 0 && s.access_start < n ? s.access_start : s.access_start % n;
    s.access_start = int16_t(start);
    s.access_x = s.access_y = 0;
    const int32_t h = s.base_height;
    const int32_t ox = s.tile_x - d, oy = s.tile_y - d;
    // Only a search from a region asks whether the type needs its tile at all.
    const bool unneeded =
        a.allow_unneeded && a.reference != 0 && structure_type_props(s.type).no_access_needed;
    int32_t accepted = 0;
    const int32_t need = wanted < 1 ? 1 : wanted;
    auto try_pass = [&](bool outer, int32_t tolerance, bool any_region) {
        const int32_t count = outer ? n + 4 : n;
        for (int32_t i = 0; i < count; ++i) {
            const Offset c = ring_cell(side, start + i, outer);
            const int32_t x = ox + c.x, y = oy + c.y;
            const int32_t tile = tile_at(x, y);
            if (!is_open_tile(tile) || std::abs(standing_height(tile) - h) > tolerance) continue;
            const int32_t region = world_map.region_layer[size_t(tile)];
            const bool ok = any_region ? region != 0
                                       : a.reference == 0 || region == a.reference || unneeded ||
                                             reaches(s.owner, a.reference, region);
            if (!ok || ++accepted < need) continue;
            s.access_x = int16_t(x);
            s.access_y = int16_t(y);
            return true;
        }
        return false;
    };
    const int32_t tolerance = s.type == STRUCT_QUARRY ? kQuarryTolerance : kHeightTolerance;
    if (try_pass(false, tolerance, false)) return 1;
    if (try_pass(true, kHeightTolerance, false)) return 1;
    if (try_pass(false, kHeightTolerance, true)) return 2;
    return 0;
}

int32_t check_access(int32_t row, int32_t wanted, int32_t reference, bool from_tile, int32_t x,
                     int32_t y) {
    StructureTable& st = structure_table;
    if (!st.is_row(row)) return 0;
    Structure& s = st[row];
    const int32_t tile = tile_at(s.access_x, s.access_y);
    // The access tile is measured against the ground the structure stands on: its own top,
    // tall for keeps, gates and towers, would put every tile beside them out of reach and send
    // each check into a fresh search.
    bool usable = (s.access_x != 0 || s.access_y != 0) && is_open_tile(tile) &&
                  std::abs(standing_height(tile) - world_map.height_layer[size_t(s.tile_index)]) <=
                      kHeightTolerance;
    if (usable && reference != 0 && !structure_type_props(s.type).no_access_needed) {
        const int32_t region = world_map.region_layer[size_t(tile)];
        usable = region == reference || reaches(s.owner, reference, region);
    }
    s.access_checked = 1;
    if (usable) return 1;
    st.set_access_start(row, 0);
    const int32_t found = from_tile ? st.find_access_tile_from(row, wanted, 0, x, y)
                                    : st.find_access_tile(row, wanted, 0);
    if (found == 0) s.access_checked = 0;
    return found;
}

int32_t region_at(int32_t x, int32_t y) {
    const int32_t tile = tile_at(x, y);
    return tile < 0 ? 0 : world_map.region_layer[size_t(tile)];
}

}  // namespace

void StructureTable::get_ring_cell(int32_t side, int32_t, int32_t index, int32_t) {
    const Offset c = ring_cell(side, index, false);
    result_x = c.x;
    result_y = c.y;
}

void StructureTable::get_outer_ring_cell(int32_t side, int32_t, int32_t index, int32_t) {
    const Offset c = ring_cell(side, index, true);
    result_x = c.x;
    result_y = c.y;
}

void StructureTable::set_access_start(int32_t row, int32_t distance) {
    Structure& s = rows[size_t(row)];
    const int32_t side = s.size + 2 * distance;
    int32_t number;
    if (s.variant == kNoVariant) {
        number = s.type == STRUCT_TUNNEL_ENTRANCE || s.type == STRUCT_TUNNEL_CONSTRUCTION ? 1 : 2;
    } else {
        number = ((s.variant + 4) % 8) / 2;  // the side opposite the facing
    }
    s.access_start = int16_t(s.type == STRUCT_OXEN_BASE ? kOxenBaseStart : number * side);
}

int32_t StructureTable::find_access_tile(int32_t row, int32_t wanted, int32_t distance) {
    if (!is_row(row)) return 0;
    return search_access({row, players.home_region(rows[size_t(row)].owner), true}, wanted,
                         distance);
}

int32_t StructureTable::find_access_tile_from(int32_t row, int32_t wanted, int32_t distance,
                                              int32_t x, int32_t y) {
    if (!is_row(row)) return 0;
    return search_access({row, region_at(x, y), false}, wanted, distance);
}

int32_t StructureTable::check_access_tile(int32_t row, int32_t wanted) {
    return check_access(row, wanted, is_row(row) ? players.home_region(rows[size_t(row)].owner) : 0,
                        false, 0, 0);
}

int32_t StructureTable::check_access_tile_from(int32_t row, int32_t wanted, int32_t x, int32_t y) {
    return check_access(row, wanted, region_at(x, y), true, x, y);
}

void StructureTable::recheck_all_access() {
    for (int32_t row = 1; row < row_limit; ++row) {
        const int16_t state = rows[size_t(row)].state;
        if (state != STRUCT_STATE_FREE && state != STRUCT_STATE_REMOVING) check_access_tile(row, 0);
    }
}

// The computer lords give up structures their people cannot walk to.
void StructureTable::recheck_player_access(int32_t owner) {
    for (int32_t row = 1; row < row_limit; ++row) {
        Structure& s = rows[size_t(row)];
        if (s.state == STRUCT_STATE_FREE || s.state == STRUCT_STATE_REMOVING || s.owner != owner ||
            structure_type_props(s.type).no_access_needed) {
            continue;
        }
        const int32_t found = check_access_tile(row, 0);
        if (found != 0 && found != 2) continue;
        s.state = STRUCT_STATE_REMOVING;
        // The castle builder keeps off the cell: a building there would be cut off as well.
        ai_castle_builder.mark_grid_cell_built(s.tile_x, s.tile_y);
    }
}

void StructureTable::mark_wall_sides(int32_t row) {
    Structure& s = rows[size_t(row)];
    s.wall_sides.fill(0);
    const int32_t k = s.size;
    if (k < 4 || k > 6) return;
    const int32_t start = k == 4 ? 4 * k - 1 : 4 * k - 2;
    for (int32_t i = 0; i < 4 * k; ++i) {
        const Offset c = ring_cell(k, start + i, false);
        const int32_t tile = tile_at(s.tile_x + c.x, s.tile_y + c.y);
        if (tile < 0) continue;
        const uint32_t logic = world_map.logic_layer[size_t(tile)];
        if ((logic & LOGIC_WALL) && !(logic & (LOGIC_WALL_PART | LOGIC_CRENEL)))
            s.wall_sides[size_t(i / k)] = 1;
    }
}

int32_t StructureTable::view_wall_side1(int32_t row) const {
    static constexpr int32_t kSide[4] = {1, 2, 3, 0};
    const int32_t r = world_map.view_rotation;
    if (r < 0 || r > 6 || r % 2) return 0;
    return rows[size_t(row)].wall_sides[size_t(kSide[r / 2])] != 0;
}

int32_t StructureTable::view_wall_side2(int32_t row) const {
    static constexpr int32_t kSide[4] = {2, 3, 0, 1};
    const int32_t r = world_map.view_rotation;
    if (r < 0 || r > 6 || r % 2) return 0;
    return rows[size_t(row)].wall_sides[size_t(kSide[r / 2])] != 0;
}

int32_t StructureTable::find_adjacent_structure(int32_t, int32_t x, int32_t y, int32_t side,
                                                int32_t type, int32_t exclude) const {
    for (int32_t i = 0; i < 4 * side; ++i) {
        const Offset c = ring_cell(side, i, false);
        const int32_t tile = tile_at(x + c.x, y + c.y);
        if (tile < 0) continue;
        const int32_t row = world_map.structure_layer[size_t(tile)];
        if (row != 0 && row != exclude && is_row(row) &&
            rows[size_t(row)].state == STRUCT_STATE_FINISHED && rows[size_t(row)].type == type)
            return row;
    }
    return 0;
}

int32_t StructureTable::has_adjacent_structure(int32_t owner, int32_t x, int32_t y, int32_t side,
                                               int32_t type) const {
    for (int32_t i = 0; i < 4 * side; ++i) {
        const Offset c = ring_cell(side, i, false);
        const int32_t tile = tile_at(x + c.x, y + c.y);
        if (tile < 0) continue;
        const int32_t row = world_map.structure_layer[size_t(tile)];
        if (is_row(row) && is_finished_of(row, owner, type)) return 1;
    }
    return 0;
}

int32_t StructureTable::region_beside_footprint(int32_t x, int32_t y, int32_t side) const {
    for (int32_t i = 0; i < 4 * side; ++i) {
        const Offset c = ring_cell(side, i, false);
        const int32_t region = region_at(x + c.x, y + c.y);
        if (region != 0) return region;
    }
    return 0;
}

int32_t StructureTable::is_attack_target(int32_t row, int32_t tile) const {
    if (!is_row(row)) return 0;
    const Structure& s = rows[size_t(row)];
    const bool walled = s.type == STRUCT_GATE_MAIN || s.type == STRUCT_GATE_INNER ||
                        (s.type >= STRUCT_TOWER1 && s.type <= STRUCT_TOWER5);
    if (!walled) return structure_type_props(s.type).damageable;
    if (uint32_t(tile) >= uint32_t(kTileCount)) return 0;
    const int32_t inside = region_at(s.tile_x + 1, s.tile_y + 1);
    // Whether the local player's own troops can walk in decides it: the answer only steers his
    // order cursor.
    return map_search.next_region_on_route(net_session.local_slot,
                                           world_map.region_layer[size_t(tile)], inside, 0) == 0;
}

namespace {

bool tile_in_map(int32_t tile) {
    return tile > 0 && tile < kTileCount;
}

// Whether the chimp could walk to the tile: for a band of assassins only, the tile connection
// test from his own tile; for anyone else a region route in the band's route mode.
bool chimp_reaches_tile(const Chimp& c, int32_t tile, int32_t route_mode, bool assassins_only) {
    if (assassins_only) return map_search.tiles_connected(c.tile_index, tile);
    const int32_t from =
        tile_in_map(c.tile_index) ? world_map.region_layer[size_t(c.tile_index)] : 0;
    const int32_t to = world_map.region_layer[size_t(tile)];
    if (from == 0) return false;
    return from == to || map_search.next_region_on_route(c.player, from, to, route_mode) != 0;
}

}  // namespace

int32_t StructureTable::can_chimp_reach_structure(int32_t row, int32_t chimp, int32_t route_mode,
                                                  bool assassins_only) const {
    if (row <= 0 || row >= kStructureRows || !ChimpTable::valid_row(chimp)) return 0;
    const Structure& s = rows[size_t(row)];
    const int32_t origin = tile_at(s.tile_x, s.tile_y);
    if (origin < 0) return 0;
    // Measured against the ground the structure stands on, as its access tile is.
    const int32_t base = world_map.height_layer[size_t(origin)];
    const Chimp& c = chimp_table[chimp];
    for (int32_t i = 0; i < 4 * s.size + 4; ++i) {
        const Offset o = ring_cell(s.size, i, true);
        const int32_t tile = tile_at(s.tile_x + o.x, s.tile_y + o.y);
        if (tile < 0 || std::abs(standing_height(tile) - base) >= kHeightTolerance) continue;
        if (world_map.region_layer[size_t(tile)] == 0) continue;
        if (chimp_reaches_tile(c, tile, route_mode, assassins_only)) return 1;
    }
    return 0;
}

int32_t StructureTable::is_tile_reachable_from_neighbour(int32_t tile, int32_t chimp,
                                                         int32_t route_mode,
                                                         bool assassins_only) const {
    if (assassins_only || !tile_in_map(tile) || !ChimpTable::valid_row(chimp)) return 0;
    const int32_t y = map_rows.tile_row[size_t(tile)];
    const int32_t x = map_rows.tile_x_in_row(tile, y);
    const int32_t height = standing_height(tile);
    const Chimp& c = chimp_table[chimp];
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t n = (dx || dy) ? tile_at(x + dx, y + dy) : -1;
            if (n < 0 || std::abs(standing_height(n) - height) > kHeightTolerance) continue;
            if (world_map.region_layer[size_t(n)] == 0) continue;
            if (chimp_reaches_tile(c, n, route_mode, false)) return 1;
        }
    }
    return 0;
}
