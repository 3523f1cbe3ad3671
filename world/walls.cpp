// Walls on the world map: a wall is a line of tiles raised above their base height, not a
// structure. The small tests the autotiler, the placement and the fighting behaviours ask about
// walls, the preview of a wall line, the owners of wall tiles, the test whether a cell may be
// built, and the table of footprint cells that the placement walks in drawing order.
#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/wall_lines.h"
#include "world/world_map.h"

namespace {

constexpr int32_t DIR_N = 0, DIR_E = 2, DIR_S = 4, DIR_W = 6;
constexpr int32_t kNoWallNeighbour = 15;
constexpr uint32_t kWallBits =
    LOGIC_WALL | LOGIC_CRENEL | LOGIC_STAIRS | LOGIC_WOODEN_WALL | LOGIC_MERLON;
// A wall worn down by this much may be built over.
constexpr int32_t kRebuildableDamage = 12;
// Ground a wall cell may not stand on.
constexpr uint32_t kNoWallGround = LOGIC_STRUCTURE_BLOCK | LOGIC_BORDER | LOGIC_UNUSED_4 |
                                   LOGIC_SEA | LOGIC_SMALL_VEG | LOGIC_WATER | LOGIC_FORD |
                                   LOGIC_DARK_GROUND | LOGIC_MOAT;
constexpr int32_t kUnitNearLimit = 5;
constexpr int32_t kEnemyStructureNearLimit = 2;
constexpr int32_t kWallRemovedFlood = 5;
constexpr int32_t kClearedTileFlood = 9;
constexpr uint16_t kClearedTileMark = 0x400;
constexpr int32_t kPlayerWallsFlood = 7;

// Preview marks, added to the placement interface's base picture.
constexpr int32_t kMarkRefused = 19;
constexpr int32_t kMarkRefusedCrenellated = 20;
constexpr int32_t kMarkStairs = 8;
// With this cap the stair marks run from 9 to 18, one short of the refusal mark 19.
constexpr int32_t kMaxStairsStep = 10;
// These two must stay equal to the builder's kStairBuildLowest and kStairFall, or the preview
// would show a different flight from the one that gets built.
constexpr int32_t kStairsLowestLevel = 24;
constexpr int32_t kStairsFall = 16;

// Attack kind 2 (a wall-like target) by structure type.
constexpr int32_t kWallLikeTypes[] = {9,  10, 11, 24, 25, 36, 37, 38, 40, 41,
                                      42, 45, 46, 60, 74, 75, 76, 77, 78, 106};

// Plain only in the sense of not being a wall part: crenellated cells, stairs and wooden walls all
// pass.
bool is_plain_wall(uint32_t logic) {
    return (logic & (LOGIC_WALL | LOGIC_WALL_PART)) == LOGIC_WALL;
}

// Player 1..8 from the owner byte.
int32_t owner_of(const WorldMap& w, int32_t tile) {
    return (w.owner_layer[size_t(tile)] & 7) + 1;
}

// The player must be 1 to 8, since 0 would wrap round to 8. The upper five bits of the byte are
// kept.
void set_owner(WorldMap& w, int32_t tile, int32_t player) {
    uint8_t& owner = w.owner_layer[size_t(tile)];
    owner = uint8_t((owner & ~7) | ((player - 1) & 7));
}

// The direction of a side seen from the current view; rotations out of the four give north.
int32_t view_side_dir(const WorldMap& w, int32_t side) {
    // Directions count eight round the compass, so side 4 at rotation 6 is (4 + 6) % 8 = 2, east.
    const int32_t r = w.view_rotation;
    if (r < 0 || r > 6 || r % 2 != 0) return DIR_N;
    return (side + r) % 8;
}

// Two opposite neighbours carry the crenel bit and the two across do not.
bool crenel_pattern(const WorldMap& w, int32_t tile, int32_t y, std::array<int32_t, 4> dirs) {
    // The first two entries of dirs must be crenellated, the last two must not. The tile needs all
    // four neighbours on the map, since the neighbour offsets are not guarded.
    auto crenel = [&](int32_t d) {
        return (w.logic_layer[size_t(w.neighbour(tile, y, d))] & LOGIC_CRENEL) != 0;
    };
    return crenel(dirs[0]) && crenel(dirs[1]) && !crenel(dirs[2]) && !crenel(dirs[3]);
}

}  // namespace

// Takes the wall down to bare ground. Damage, owner and unit moves are left alone, unlike in
// remove_player_walls, which resets the damage and refreshes the moves itself.
void WorldMap::remove_wall_tile(int32_t tile, int32_t x, int32_t y) {
    logic_layer[size_t(tile)] &= ~kWallBits;
    height_layer[size_t(tile)] = base_height_layer[size_t(tile)];
    fly_table.end_tile_bound_fly(tile);
    map_search.mark_changed_area(kWallRemovedFlood, x, y);
}

// Tile 0 counts as no tile. The mark bit goes in any case, but the wall is cleared only when no
// unit stands on the tile, so a wall under a unit stays whole.
void WorldMap::clear_tile(int32_t tile) {
    if (tile <= 0 || tile >= kTileCount) return;
    const size_t t = size_t(tile);
    tile_flags16_layer[t] &= uint16_t(~kClearedTileMark);
    if (chimp_head_layer[t] != 0) return;
    const int32_t y = map_rows.tile_row[t];
    const int32_t x = map_rows.tile_x_in_row(tile, y);
    height_layer[t] = base_height_layer[t];
    fly_table.end_tile_bound_fly(tile);
    logic_layer[t] &= ~kWallBits;
    fly_table.spawn_fly(0, 0, 0, x * 8, y * 8, base_height_layer[t], x * 8, y * 8,
                        base_height_layer[t], FLY_DUST, 0);
    ruin_type_layer[t] = 0;
    damage_layer[t] = 0;
    map_search.refresh_tile_moves_around(y, tile);
    map_search.mark_changed_area(kClearedTileFlood, x, y);
    minimap_refresh_request = 1;
    map_search.passability_dirty = 1;
}

// Sorts a tile as a target: 0 for nothing, 1 for an ordinary structure, 2 for a wall or a
// wall-like structure. The structure row outranks the wall bit, so a structure without hit points
// gives 0 even on a tile marked as wall.
int32_t WorldMap::tile_wall_kind(int32_t tile) const {
    const int32_t row = structure_layer[size_t(tile)];
    if (row == 0) return (logic_layer[size_t(tile)] & LOGIC_WALL) ? 2 : 0;
    if (!structure_table.is_live(row) || structure_table.hit_points(row) <= 0) return 0;
    const int32_t type = structure_table.structure_type(row);
    return std::find(std::begin(kWallLikeTypes), std::end(kWallLikeTypes), type) !=
                   std::end(kWallLikeTypes)
               ? 2
               : 1;
}

// The strict test: a neighbour that is crenellated or a wall part does not count, while stairs and
// wooden walls do. has_any_wall_neighbour accepts crenellated ones too, so a cell beside nothing
// but a crenellated wall fails here and passes there.
bool WorldMap::has_wall_neighbour(int32_t tile, int32_t y) const {
    for (int32_t d : {DIR_N, DIR_S, DIR_E, DIR_W}) {
        const uint32_t logic = logic_layer[size_t(neighbour(tile, y, d))];
        if ((logic & (LOGIC_WALL | LOGIC_CRENEL | LOGIC_WALL_PART)) == LOGIC_WALL) return true;
    }
    return false;
}

bool WorldMap::has_any_wall_neighbour(int32_t tile, int32_t y) const {
    for (int32_t d : {DIR_N, DIR_S, DIR_E, DIR_W}) {
        if (is_plain_wall(logic_layer[size_t(neighbour(tile, y, d))])) return true;
    }
    return false;
}

// True when at least one orthogonal neighbour has the wooden bit and none is a wall without it; a
// single stone wall beside the cell settles it as false.
bool WorldMap::wall_join_check(int32_t tile, int32_t y) const {
    bool wooden = false;
    for (int32_t d : {DIR_N, DIR_S, DIR_E, DIR_W}) {
        const uint32_t logic = logic_layer[size_t(neighbour(tile, y, d))];
        if (logic & LOGIC_WOODEN_WALL) {
            wooden = true;
        } else if (logic & LOGIC_WALL) {
            return false;
        }
    }
    return wooden;
}

int32_t WorldMap::first_wall_neighbour_dir(int32_t x, int32_t y) const {
    if (!map_rows.is_tile_in_play_area(x, y)) return kNoWallNeighbour;
    const int32_t tile = map_rows.tile_index(x, y);
    // Orthogonal directions come before diagonal ones, so a diagonal is returned only when no side
    // matches. A crenellated cell without a merlon still counts.
    for (int32_t d : {0, 4, 2, 6, 1, 7, 3, 5}) {
        const uint32_t logic = logic_layer[size_t(neighbour(tile, y, d))];
        if ((logic & (LOGIC_WALL | LOGIC_MERLON | LOGIC_WALL_PART)) == LOGIC_WALL) return d;
    }
    return kNoWallNeighbour;
}

bool WorldMap::crenel_run_along(int32_t tile, int32_t y, int32_t axis) const {
    if (axis == 0 || axis == 4) return crenel_pattern(*this, tile, y, {DIR_N, DIR_S, DIR_E, DIR_W});
    if (axis == 2 || axis == 6) return crenel_pattern(*this, tile, y, {DIR_E, DIR_W, DIR_N, DIR_S});
    // Any other axis asks the same neighbour both to have and to lack a crenel, which is always
    // false.
    return crenel_pattern(*this, tile, y, {DIR_N, DIR_N, DIR_N, DIR_N});
}

// The diagonal points to the outside of the corner: for 1, between north and east, the crenellated
// neighbours are south and west and the other two are bare.
bool WorldMap::crenel_corner_at(int32_t tile, int32_t y, int32_t diagonal) const {
    switch (diagonal) {
        case 1:
            return crenel_pattern(*this, tile, y, {DIR_S, DIR_W, DIR_N, DIR_E});
        case 3:
            return crenel_pattern(*this, tile, y, {DIR_N, DIR_W, DIR_S, DIR_E});
        case 5:
            return crenel_pattern(*this, tile, y, {DIR_N, DIR_E, DIR_S, DIR_W});
        case 7:
            return crenel_pattern(*this, tile, y, {DIR_S, DIR_E, DIR_N, DIR_W});
        default:
            return false;
    }
}

bool WorldMap::wall_pair_along(int32_t tile, int32_t y, int32_t axis) const {
    int32_t a, b;
    if (axis == 0 || axis == 4) {
        a = DIR_N, b = DIR_S;
    } else if (axis == 2 || axis == 6) {
        a = DIR_E, b = DIR_W;
    } else {
        return false;
    }
    const int32_t own = height_layer[size_t(tile)];
    // A neighbour may be up to 16 lower and still count: beside a height of 90, 74 holds and 73
    // does not. A damaged one holds at any height, so wear does not break the pair.
    auto holds = [&](int32_t d) {
        const size_t n = size_t(neighbour(tile, y, d));
        return is_plain_wall(logic_layer[n]) &&
               (height_layer[n] >= own - 16 || damage_layer[n] != 0);
    };
    return holds(a) && holds(b);
}

bool WorldMap::wall_toward_view(int32_t tile, int32_t y, int32_t side) const {
    if (side != 2 && side != 4) return false;
    return (logic_layer[size_t(neighbour(tile, y, view_side_dir(*this, side)))] & LOGIC_WALL) != 0;
}

bool WorldMap::stairs_up_toward_view(int32_t tile, int32_t y, int32_t side) const {
    const size_t n = size_t(neighbour(tile, y, view_side_dir(*this, side)));
    return height_layer[n] > height_layer[size_t(tile)] && (logic_layer[n] & LOGIC_STAIRS);
}

bool WorldMap::plain_wall_up_toward_view(int32_t tile, int32_t y, int32_t side) const {
    const size_t n = size_t(neighbour(tile, y, view_side_dir(*this, side)));
    return height_layer[n] > height_layer[size_t(tile)] && is_plain_wall(logic_layer[n]) &&
           !(logic_layer[n] & LOGIC_CRENEL);
}

// Writes the marks of the line into preview_layer and counts the cells to be priced. The ground is
// not checked here: wall_cell_refused, stairs_start_ok and stairs_start_level must be set before
// the call, and a refusal marks the whole line, not one cell.
void WorldMap::preview_wall_line(int32_t player, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int32_t kind) {
    if (!map_rows.is_tile_in_play_area(x1, y1) || !map_rows.is_tile_in_play_area(x2, y2)) return;
    wall_cells_counted = 0;
    const bool stairs = kind == BUILD_WALL_STAIRS;
    if (stairs && !stairs_start_ok) {
        preview_layer[size_t(map_rows.tile_index(x1, y1))] = uint16_t(preview_base + kMarkRefused);
        return;
    }
    int32_t level = stairs_start_level;
    int32_t x = x1, y = y1;
    for (;;) {
        const int32_t tile = map_rows.tile_index(x, y);
        const uint32_t logic = logic_layer[size_t(tile)];
        if (stairs && (level < kStairsLowestLevel || (logic & LOGIC_WALL))) break;
        if (wall_cells_counted >= placement_cell_limit) break;
        ++wall_cells_counted;
        bool marked = true;
        // A high wall over a crenellated one is shown but not counted, and any other undamaged
        // wall is neither.
        if ((logic & LOGIC_CRENEL) && kind == BUILD_WALL) {
            --wall_cells_counted;
        } else if ((logic & LOGIC_WALL) && damage_layer[size_t(tile)] == 0) {
            --wall_cells_counted;
            marked = false;
        }
        int32_t mark = kind == BUILD_WALL_WOODEN ? 1 : kind == BUILD_WALL_CRENELLATED ? 4 : 0;
        if (marked && stairs) {
            // Each mark stands for 8 units of height: level 74 over ground 0 gives 74 / 8 - 1 = 8,
            // so mark 16. Less than 16 above the ground leaves nothing to show and the cell is not
            // counted.
            const int32_t m =
                std::min((level - height_layer[size_t(tile)]) / 8 - 1, kMaxStairsStep);
            if (m <= 0) {
                --wall_cells_counted;
                marked = false;
            }
            mark = kMarkStairs + m;
        }
        if (wall_cell_refused) {
            mark = kind == BUILD_WALL_CRENELLATED ? kMarkRefusedCrenellated : kMarkRefused;
        }
        if (marked && kind != BUILD_WALL_LOW_CRENELLATED) {
            preview_layer[size_t(tile)] = uint16_t(preview_base + mark);
        }
        if (x == x2 && y == y2) break;
        const int32_t dx = x2 - x, dy = y2 - y;
        // Must step as step_toward does for the wall line builder, or the marked cells and the
        // built ones would part.
        if (!stairs) {
            x += (dx > 0) - (dx < 0);
            y += (dy > 0) - (dy < 0);
        } else if (std::abs(dx) > std::abs(dy)) {
            x += (dx > 0) - (dx < 0);
        } else {
            y += (dy > 0) - (dy < 0);
        }
        if (stairs && level > kStairsFall) level -= kStairsFall;
    }
    if (wall_cell_refused) wall_cells_counted = 0;
    if (wall_cost_quiet) return;
    if (wall_goods_kind(kind) == GOODS_WOOD) {
        structure_table.pay_wall_stone(player, 0, wall_cells_counted, 1);
    } else {
        structure_table.pay_wall_stone(player, wall_cells_counted, 0, 1);
    }
}

// A cell belonging to a structure is matched on the structure's new owner, every other on its
// owner byte. Calling this before the structures change hands would leave their cells behind.
void WorldMap::transfer_wall_owner(int32_t from, int32_t to) {
    for (int32_t t = 0; t < kTileCount; ++t) {
        if (!(logic_layer[size_t(t)] & LOGIC_WALL)) continue;
        const int32_t row = structure_layer[size_t(t)];
        // A gate's cells follow the gate, which is handed over first.
        if (row ? structure_table.owner(row) == to : owner_of(*this, t) == from) {
            set_owner(*this, t, to);
        }
    }
}

void WorldMap::swap_wall_owners(int32_t a, int32_t b) {
    for (int32_t t = 0; t < kTileCount; ++t) {
        if (!(logic_layer[size_t(t)] & LOGIC_WALL)) continue;
        // Read once before either write: with a fresh read the second test would turn a's cells
        // straight back.
        const int32_t owner = owner_of(*this, t);
        if (owner == a) set_owner(*this, t, b);
        if (owner == b) set_owner(*this, t, a);
    }
}

void WorldMap::remove_player_walls(int32_t player) {
    for (int32_t y = 0; y < kMapRows; ++y) {
        for (int32_t t = row_first_index(y); t < row_first_index(y) + row_length(y); ++t) {
            if (!(logic_layer[size_t(t)] & LOGIC_WALL) || owner_of(*this, t) != player) continue;
            fly_table.end_tile_bound_fly(t);
            logic_layer[size_t(t)] &= ~kWallBits;
            height_layer[size_t(t)] = base_height_layer[size_t(t)];
            damage_layer[size_t(t)] = 0;
            map_search.passability_dirty = 1;
            layout_changed = 1;
            map_search.refresh_tile_moves_around(y, t);
            map_search.mark_changed_area(kPlayerWallsFlood, map_rows.tile_x_in_row(t, y), y);
        }
    }
}

// Leaves its answer in wall_cell_refused, which starts at 1 and is cleared only when every test
// has passed. place_wall_cell, displace_chimp_for_wall_cell and the preview read it from there.
void WorldMap::wall_cell_blocked(int32_t player, int32_t x, int32_t y, int32_t) {
    wall_cell_refused = 1;
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    const int32_t tile = map_rows.tile_index(x, y);
    const uint32_t logic = logic_layer[size_t(tile)];
    if ((logic & LOGIC_WALL) && damage_layer[size_t(tile)] < kRebuildableDamage) return;
    if ((logic & kNoWallGround) || structure_layer[size_t(tile)] != 0) return;
    if (map_search.player_unit_near_tile(player, x, y, kUnitNearLimit)) return;
    if (map_search.enemy_structure_near_tile(player, x, y, kEnemyStructureNearLimit)) return;
    wall_cell_refused = 0;
}

// Returns 1 for blocked and 0 for free. It looks at the tile alone: units and enemy structures
// nearby are ignored, and a wall blocks however damaged it is.
int32_t WorldMap::test_wall_tile(int32_t x, int32_t y) const {
    if (!map_rows.is_tile_in_play_area(x, y)) return 1;
    const int32_t tile = map_rows.tile_index(x, y);
    const uint32_t logic = logic_layer[size_t(tile)];
    if (logic & (kNoWallGround | LOGIC_WALL)) return 1;
    return structure_layer[size_t(tile)] != 0 ? 1 : 0;
}

// A result of 0 means nobody has to go. Only the crenellated kinds displace, and a cell that is
// already wall never does.
int32_t WorldMap::chimp_displaced_by_wall_cell(int32_t x, int32_t y, int32_t kind) const {
    if (kind != BUILD_WALL_CRENELLATED && kind != BUILD_WALL_LOW_CRENELLATED) return 0;
    if (!map_rows.is_tile_in_play_area(x, y)) return 0;
    const int32_t tile = map_rows.tile_index(x, y);
    if (logic_layer[size_t(tile)] & LOGIC_WALL) return 0;
    return chimp_head_layer[size_t(tile)];
}

void WorldMap::displace_chimp_for_wall_cell(int32_t x, int32_t y, int32_t kind) {
    if (wall_cell_refused) return;
    // Removed by the next chimp tick: a crenellated top has no room to stand in.
    if (const int32_t chimp = chimp_displaced_by_wall_cell(x, y, kind)) {
        chimp_table.set_status(chimp, CHIMP_STATUS_REMOVE);
    }
}

FootprintCell WorldMap::footprint_cell_at(int32_t n, int32_t i) const {
    const FootprintCell* cell = footprint_table_cell(n, i);
    return cell ? *cell : FootprintCell{};
}

// Each footprint cell holds one piece per view: rotations 0, 2, 4 and 6 pick entries 0 to 3, and
// anything else picks 0. A missing cell gives rank 0 as well, so that value alone does not tell
// whether the cell exists.
int32_t WorldMap::footprint_rank(int32_t n, int32_t i) const {
    const int32_t r = view_rotation;
    const size_t field = (r >= 0 && r <= 6 && r % 2 == 0) ? size_t(r / 2) : 0;
    const FootprintCell* cell = footprint_table_cell(n, i);
    return cell ? cell->piece[field] : 0;
}
