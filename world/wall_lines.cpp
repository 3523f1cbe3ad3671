// Wall lines: the check of a dragged line of wall cells and its building, run by the
// build-wall-line chore on every machine. A wall is not a structure: its cells are tiles raised
// above their base height, marked as wall and owned by the builder.
#include "world/wall_lines.h"

#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Ground no wall cell may stand on.
constexpr uint32_t kNoWallGround = LOGIC_SEA | LOGIC_UNUSED_4 | LOGIC_BORDER |
                                   LOGIC_STRUCTURE_BLOCK | LOGIC_STRUCTURE | LOGIC_DARK_GROUND |
                                   LOGIC_MOAT | LOGIC_WATER | LOGIC_FORD | LOGIC_SMALL_VEG;
// Bits a built cell loses before its own are set.
constexpr uint32_t kWallMaterialBits = LOGIC_WOODEN_WALL | LOGIC_STONE | LOGIC_ROCKS | LOGIC_IRON;
constexpr int32_t kWallHeight = 90, kCrenelHeight = 98, kJoinedCrenelHeight = 68,
                  kWoodenHeight = 60;
// Unlike the raises above, these are absolute levels. The check gives up below 17 and the builder
// below 24. A stair is laid 16 under the running level, so 24 is the lowest level that still
// builds and leaves a step at height 8.
constexpr int32_t kStairFall = 16, kStairLowest = 17, kStairBuildLowest = 24;
constexpr int32_t kChangedRadius = 7;
constexpr int32_t kSinglePlayerRadius = 30, kNetUnitRadius = 15, kNetBuildingRadius = 7;
constexpr int32_t kEnemyStructureRadius = 2, kEditorBuildingRadius = 7;
constexpr int32_t kSignpostExtraSteps = 5;
// Heights above base of the single cells the castle builder lays, and of its layout stairs.
constexpr int32_t kLowCrenelHeight = 68;
constexpr int32_t kLayoutStairHeights[5] = {80, 64, 48, 32, 16};
// Kinds 181 to 185 index the table above, so kind 183 raises its cell by 48. Kind 186 lies just
// past it and raises nothing.
constexpr int32_t kFirstLayoutStair = 181, kLayoutGround = 186;

bool is_tree(int32_t veg_type) {
    return (veg_type >= 1 && veg_type <= 4) || veg_type == 15;
}

// A shrub, cactus or the like under a new wall cell goes; trees refuse the cell instead.
void remove_veg_under(const WorldMap& w, int32_t tile, bool trees_too) {
    const int32_t row = w.veg_layer[size_t(tile)];
    const int32_t type = veg_table.veg_type(row);
    if (type == 0 || (!trees_too && is_tree(type))) return;
    veg_table.rows[size_t(row)].state = VEG_STATE_TO_REMOVE;
}

int32_t veg_type_at(const WorldMap& w, int32_t tile) {
    return veg_table.veg_type(w.veg_layer[size_t(tile)]);
}

// One step of the line walk from (x, y) toward (x1, y1): stairs along the longer remaining axis
// (y when equal), every other kind diagonally first, then straight.
void step_toward(int32_t kind, int32_t& x, int32_t& y, int32_t x1, int32_t y1) {
    // Stairs move on one axis at a time, so each step shares an edge with the one before: from
    // (0,0) to (3,1) the cells are (1,0), (2,0), (2,1), (3,1). Must not be called for stairs
    // already at the target, since two distances of zero still move y; the callers test for the
    // end first.
    const int32_t dx = x1 - x, dy = y1 - y;
    if (kind == BUILD_WALL_STAIRS) {
        if (std::abs(dx) > std::abs(dy))
            x += dx > 0 ? 1 : -1;
        else
            y += dy > 0 ? 1 : -1;
        return;
    }
    x += (dx > 0) - (dx < 0);
    y += (dy > 0) - (dy < 0);
}

bool editor_mode() {
    const int32_t m = game_session.game_mode;
    return m == GAME_MODE_MAP_EDITOR || m == GAME_MODE_EDITOR_PLAY;
}

}  // namespace

int32_t wall_goods_kind(int32_t build_kind) {
    return build_kind == BUILD_WALL_WOODEN ? GOODS_WOOD : GOODS_STONE;
}

// Gives the absolute height of the tallest orthogonal neighbour that stairs can lean on, or 0 when
// there is none. Crenellated cells and wall parts do not count, but existing stairs do, so a
// flight can be continued from its last step. Each neighbour is tested against the play area
// before its index is used.
int32_t WorldMap::highest_wall_beside(int32_t tile, int32_t row) const {
    int32_t best = 0;
    const int32_t x = map_rows.tile_x_in_row(tile, row);
    constexpr int32_t kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const auto& s : kSteps) {
        const int32_t nx = x + s[0], ny = row + s[1];
        if (!map_rows.is_tile_in_play_area(nx, ny)) continue;
        const size_t n = size_t(map_rows.tile_index(nx, ny));
        const uint32_t logic = logic_layer[n];
        if ((logic & LOGIC_WALL) && !(logic & (LOGIC_WALL_PART | LOGIC_CRENEL)))
            best = std::max<int32_t>(best, height_layer[n]);
    }
    return best;
}

// Walks the line without building anything and leaves its verdict in members: wall_line_blocked
// for the whole line, wall_line_started for an accepted first cell, site_refusal for the reason
// where one is given. place_wall_line runs it first and then reads stair_top_height as well.
void WorldMap::check_wall_line(int32_t player, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               int32_t kind) {
    const bool net = net_session.net_mode != 0;
    const int32_t unit_radius = net ? kNetUnitRadius : kSinglePlayerRadius;
    const int32_t building_radius = net ? kNetBuildingRadius : kSinglePlayerRadius;
    site_refused = 0;
    site_refusal = 0;  // read below to tell a keep refusal from an enemy's building
    // Blocked until proven otherwise: every early return below leaves the line refused, and only
    // the end of the walk clears this.
    wall_line_blocked = 1;
    wall_line_started = 0;
    if (!map_rows.is_tile_in_play_area(x0, y0) || !map_rows.is_tile_in_play_area(x1, y1)) {
        site_refused = 1;
        return;
    }
    wall_line_start_tile = map_rows.tile_index(x0, y0);
    wall_line_start_row = y0;
    // The first stair needs a wall beside it, and that wall's height becomes the level the flight
    // descends from. If the wall is missing or too low, the line is refused before
    // wall_line_started is set.
    if (kind == BUILD_WALL_STAIRS) {
        if (!has_wall_neighbour(wall_line_start_tile, y0)) return;
        stair_top_height = highest_wall_beside(wall_line_start_tile, y0);
        if (stair_top_height < kStairLowest) return;
    } else if (kind == BUILD_WALL_CRENELLATED &&
               !has_any_wall_neighbour(wall_line_start_tile, y0)) {
        site_refusal = 19;
        return;
    }
    wall_line_started = 1;
    int32_t stair = stair_top_height;
    const int32_t keep_distance = keep_distance_for_map_size();
    for (int32_t x = x0, y = y0;; step_toward(kind, x, y, x1, y1)) {
        if (!map_rows.is_tile_in_play_area(x, y)) return;
        const int32_t tile = map_rows.tile_index(x, y);
        const uint32_t logic = logic_layer[size_t(tile)];
        // Running into a wall or out of height ends a flight early as a success: the break leads
        // to the line being unblocked, where a return would refuse it. From a top of 90 the level
        // goes 74, 58, 42, 26, 10 and the walk stops at 10.
        if (kind == BUILD_WALL_STAIRS && ((logic & LOGIC_WALL) || stair < kStairLowest)) break;
        if ((logic & kNoWallGround) || structure_layer[size_t(tile)] != 0 ||
            is_tree(veg_type_at(*this, tile)))
            return;
        // A unit on open ground refuses the cell, except a chicken, which the builder removes. On
        // an existing wall units are no obstacle.
        const int32_t chimp = chimp_head_layer[size_t(tile)];
        if (!(logic & LOGIC_WALL) && ChimpTable::valid_row(chimp) &&
            chimp_table[chimp].type != CHIMP_CHICKEN)
            return;
        if (!editor_mode() && map_search.player_unit_near_tile(player, x, y, unit_radius)) {
            site_refusal = 17;
            return;
        }
        if (net) {
            // The search also refuses a cell clear of the builder's keep and his teammates'
            // keeps, and then leaves the too-far-from-the-keep refusal for the player to read.
            if (map_search.enemy_building_near_tile(player, x, y, building_radius, keep_distance)) {
                if (site_refusal != 18) site_refusal = 19;
                return;
            }
        }
        if (game_session.game_mode == GAME_MODE_MAP_EDITOR &&
            map_search.enemy_building_near_tile(player, x, y, kEditorBuildingRadius, -1)) {
            site_refusal = 17;
            return;
        }
        if (map_search.enemy_structure_near_tile(player, x, y, kEnemyStructureRadius)) {
            site_refusal = 17;
            return;
        }
        // The distance follows the clearing radius of the current game: with a radius of 30 the
        // search covers 35, with 7 it covers 12.
        if (map_search.signpost_near_tile(
                x, y, players.game_state.keep_clearing_radius + kSignpostExtraSteps)) {
            site_refusal = 21;
            return;
        }
        // Nothing of the line has been built yet, so its own earlier cells do not count: every
        // cell of a crenellated line needs a wall already on the map beside it.
        if (kind == BUILD_WALL_CRENELLATED && !has_any_wall_neighbour(tile, y)) {
            site_refusal = 19;
            return;
        }
        if (kind == BUILD_WALL_STAIRS && stair > kStairFall) stair -= kStairFall;
        if (x == x1 && y == y1) break;
    }
    wall_line_blocked = 0;
}

// Runs the check again before touching the map, then walks the same cells and raises, marks and
// claims them. Payment is made once at the end, for the cells counted in built.
void WorldMap::place_wall_line(int32_t player, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               int32_t kind, int32_t max_cells) {
    check_wall_line(player, x0, y0, x1, y1, kind);
    if (wall_line_blocked) return;
    const int32_t affordable = players.wall_pieces_affordable(player, wall_goods_kind(kind));
    // The local player may take the line back: the cells it builds are saved as they were.
    const bool local = player == net_session.local_slot;
    if (local) placement_undo.begin_wall_line();
    int32_t stair = stair_top_height;
    int32_t visited = 0, built = 0;
    for (int32_t x = x0, y = y0;; step_toward(kind, x, y, x1, y1)) {
        if (visited >= max_cells || built > affordable) break;
        const int32_t tile = map_rows.tile_index(x, y);
        const size_t t = size_t(tile);
        uint32_t& logic = logic_layer[t];
        if (kind == BUILD_WALL_STAIRS && (stair < kStairBuildLowest || (logic & LOGIC_WALL))) break;
        ++visited;
        bool changed = false;
        if ((logic & LOGIC_WALL) && damage_layer[t] == 0) {
            // An undamaged wall stays as it is, except that a high wall drawn over a crenellated
            // one raises it again, free of charge.
            if (kind == BUILD_WALL && (logic & LOGIC_CRENEL)) {
                logic &= ~(LOGIC_CRENEL | LOGIC_MERLON);
                height_layer[t] = uint8_t(std::min(base_height_layer[t] + kWallHeight, 255));
                changed = true;
            }
        } else {
            const uint8_t was_damage = uint8_t(damage_layer[t]), was_height = height_layer[t];
            const uint32_t was_logic = logic;
            if (logic & LOGIC_WALL) height_layer[t] = base_height_layer[t];
            // A joined cell has a neighbour with the wooden bit, no wall neighbour without it, and
            // none that is wall without being crenellated or a wall part. It is laid at 68 instead
            // of 98 and gets the wooden bit itself, so the next cell along a row or column can
            // join it in turn.
            const bool joined = kind == BUILD_WALL_CRENELLATED && wall_join_check(tile, y) &&
                                !has_wall_neighbour(tile, y);
            int32_t raise = 0;
            uint32_t bits = 0;
            switch (kind) {
                case BUILD_WALL:
                    raise = kWallHeight;
                    break;
                case BUILD_WALL_CRENELLATED:
                    raise = joined ? kJoinedCrenelHeight : kCrenelHeight;
                    // Merlons stand on cells whose x + y is odd: (4,7) gets one, (5,7) does not.
                    // They alternate along a row or column, while on a diagonal the parity never
                    // changes and all cells are alike.
                    bits = LOGIC_CRENEL | ((x + y) % 2 ? LOGIC_MERLON : 0) |
                           (joined ? LOGIC_WOODEN_WALL : 0);
                    break;
                case BUILD_WALL_STAIRS:
                    // The base is subtracted because it is added back below, so the step lands at
                    // an absolute height: level 90 gives 74 whatever the ground, which on a base
                    // of 8 is a raise of 66.
                    raise = stair - kStairFall - base_height_layer[t];
                    bits = LOGIC_STAIRS;
                    break;
                case BUILD_WALL_WOODEN:
                    raise = kWoodenHeight;
                    bits = LOGIC_WOODEN_WALL;
                    break;
                default:
                    break;
            }
            if (kind == BUILD_WALL_STAIRS && base_height_layer[t] + raise <= height_layer[t]) {
                // Stairs lower than the ground they stand on are left unbuilt.
            } else {
                if (local) placement_undo.record_wall_cell(tile, was_damage, was_height, was_logic);
                if (logic & LOGIC_PITCH) {
                    // The ditch had lowered the ground.
                    logic &= ~LOGIC_PITCH;
                    height_layer[t] = uint8_t(std::min(height_layer[t] + 4, 255));
                }
                // Clearing must come before setting, as the wooden bit is in both sets and would
                // otherwise be stripped from a new wooden wall.
                logic &= ~kWallMaterialBits;
                logic |= LOGIC_WALL | bits;
                height_layer[t] =
                    uint8_t(std::clamp(int32_t(base_height_layer[t]) + raise, 0, 255));
                damage_layer[t] = 0;
                // The low three bits hold the player as 0 to 7 and the other five are kept: 0x48
                // for player 3 becomes 0x4A.
                owner_layer[t] = uint8_t((owner_layer[t] & ~7) | ((player - 1) & 7));
                clear_moat_site_tile(tile);
                const int32_t chimp = chimp_head_layer[t];
                if (ChimpTable::valid_row(chimp) && chimp_table[chimp].type == CHIMP_CHICKEN)
                    chimp_table.set_status(chimp, CHIMP_STATUS_REMOVE);
                remove_veg_under(*this, tile, false);
                ++built;
                changed = true;
            }
        }
        if (changed) {
            display_height_layer[t] = uint8_t(display_height_table[height_layer[t]]);
            map_search.refresh_tile_moves_around(y, tile);
            map_search.mark_changed_area(kChangedRadius, x, y);
        }
        if (kind == BUILD_WALL_STAIRS && stair >= kStairFall) stair -= kStairFall;
        if (x == x1 && y == y1) break;
    }
    if (built == 0) return;
    if (wall_goods_kind(kind) == GOODS_WOOD)
        structure_table.pay_wall_stone(player, 0, built, 0);
    else
        structure_table.pay_wall_stone(player, built, 0, 0);
    map_search.passability_dirty = 1;
    minimap_refresh_request = 1;
    layout_changed = 1;
}

// Lays one cell after asking wall_cell_blocked, which also lets it build over a badly worn wall.
// Unlike the line, it takes trees away instead of refusing them and records nothing for undo.
void WorldMap::place_wall_cell(int32_t player, int32_t x, int32_t y, int32_t kind) {
    wall_cell_blocked(player, x, y, kind);
    if (wall_cell_refused) return;
    const int32_t tile = map_rows.tile_index(x, y);
    const size_t t = size_t(tile);
    uint32_t& logic = logic_layer[t];
    int32_t raise = 0;
    uint32_t bits = 0;
    const uint32_t merlon = (x + y) % 2 ? LOGIC_MERLON : 0;
    switch (kind) {
        case BUILD_WALL:
            raise = kWallHeight;
            break;
        case BUILD_WALL_CRENELLATED:
            raise = kCrenelHeight;
            bits = LOGIC_CRENEL | merlon;
            break;
        case BUILD_WALL_LOW_CRENELLATED:
            raise = kLowCrenelHeight;
            bits = LOGIC_CRENEL | merlon;
            break;
        case BUILD_WALL_WOODEN:
            raise = kWoodenHeight;
            bits = LOGIC_WOODEN_WALL;
            break;
        default:
            // Kinds outside this range, the layout ground among them, keep a raise of 0 and no
            // extra bits; the cell still becomes wall and changes owner.
            if (kind >= kFirstLayoutStair && kind < kLayoutGround) {
                raise = kLayoutStairHeights[kind - kFirstLayoutStair];
                bits = LOGIC_STAIRS;
            }
            break;
    }
    damage_layer[t] = 0;
    // Back to the base first, because the raise is added to the current height below: a worn high
    // wall of height 60 on base 10 becomes 100, not 150.
    height_layer[t] = base_height_layer[t];
    if (logic & LOGIC_PITCH) {
        // The ditch had lowered the ground.
        logic &= ~LOGIC_PITCH;
        height_layer[t] = uint8_t(std::min(height_layer[t] + 4, 255));
    }
    logic &= ~kWallMaterialBits;
    logic |= LOGIC_WALL | bits;
    height_layer[t] = uint8_t(std::clamp(int32_t(height_layer[t]) + raise, 0, 255));
    display_height_layer[t] = uint8_t(display_height_table[height_layer[t]]);
    owner_layer[t] = uint8_t((owner_layer[t] & ~7) | ((player - 1) & 7));
    // wall_cell_blocked does not look at trees, so whatever grows here has to go now.
    remove_veg_under(*this, tile, true);
    map_search.refresh_tile_moves_around(y, tile);
    clear_moat_site_tile(tile);
    map_search.mark_changed_area(kChangedRadius, x, y);
    // The castle builder's layout stairs and ground come with the layout, free.
    if (kind < kFirstLayoutStair || kind > kLayoutGround) {
        if (wall_goods_kind(kind) == GOODS_WOOD)
            structure_table.pay_wall_stone(player, 0, 1, 0);
        else
            structure_table.pay_wall_stone(player, 1, 0, 0);
    }
    map_search.passability_dirty = 1;
    minimap_refresh_request = 1;
    layout_changed = 1;
}
