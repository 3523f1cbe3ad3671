// Passability: which of its eight neighbours a unit standing on a tile may step to, derived
// from the logic words, heights, structures and wall damage of the tile and its neighbours.
#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

enum class TileClass { none, ground, structure, stairs, wall, gate_wall, ladder };

constexpr int32_t kStepRise = 16;    // the most a step may climb or drop
constexpr int32_t kBrokenWall = 20;  // damage above which a wall cell no longer joins
constexpr int32_t STRUCT_GATE_MAIN = 45, STRUCT_GATE_INNER = 46, STRUCT_GATE_WOOD = 47;

TileClass class_of(uint32_t l, int32_t structure_row) {
    if (l & LOGIC_LADDER) return TileClass::ladder;
    if (l & LOGIC_STRUCTURE) return TileClass::structure;
    if (l & (LOGIC_WALL_PART | LOGIC_FORD)) return TileClass::ground;
    if (l & LOGIC_STAIRS) return TileClass::stairs;
    if (l & LOGIC_MERLON) return TileClass::none;
    if (l & LOGIC_WALL) return structure_row ? TileClass::gate_wall : TileClass::wall;
    if (l & LOGIC_BLOCKED) return TileClass::none;
    return TileClass::ground;
}

// Structures whose blocked footprint cells stop a unit cutting the corner beside them.
bool is_obstacle_type(int32_t type) {
    return type == 8 || type == 9 || type == 11 || type == 34 || type == 36 ||
           (type >= 40 && type <= 48) || (type >= 70 && type <= 79) || type == 106;
}

int32_t standing_height(const WorldMap& w, size_t t) {
    int32_t h = w.height_layer[t];
    if (w.logic_layer[t] & LOGIC_STRUCTURE) {
        h += structure_table.get_structure_top_height(w.structure_layer[t]);
    }
    return h;
}

bool on_wall_class(TileClass c) {
    return c == TileClass::wall || c == TileClass::gate_wall || c == TileClass::stairs;
}

// The entry test of a step from a tile of class c and height h onto neighbour n.
bool may_enter(const WorldMap& w, TileClass c, size_t tile, int32_t h, size_t n) {
    const uint32_t nl = w.logic_layer[n];
    const bool own_wall_whole = w.damage_layer[tile] <= kBrokenWall;
    const bool its_wall_whole = w.damage_layer[n] <= kBrokenWall;
    if (nl & LOGIC_STRUCTURE) {
        if (c == TileClass::structure) return true;
        if (c == TileClass::wall || c == TileClass::gate_wall) return own_wall_whole;
        return false;
    }
    if ((nl & LOGIC_WALL) && (c == TileClass::structure || c == TileClass::gate_wall)) {
        return its_wall_whole;
    }
    if (on_wall_class(c) && (nl & LOGIC_WALL) && w.structure_layer[n] != 0) return own_wall_whole;
    const int32_t nh = w.height_layer[n];
    return nh >= h - kStepRise && nh <= h + kStepRise;
}

struct StepRule {
    bool allowed;
    bool obstacle;
};

StepRule step_rule(const WorldMap& w, TileClass c, size_t tile, int32_t h, size_t n) {
    const uint32_t nl = w.logic_layer[n];
    if (nl & LOGIC_FORD) return {may_enter(w, c, tile, h, n), false};
    if (nl & LOGIC_STAIRS) {
        if (c == TileClass::structure || w.damage_layer[n] > kBrokenWall) return {false, false};
        return {may_enter(w, c, tile, h, n), false};
    }
    if (nl & LOGIC_WALL_PART) {
        if (c == TileClass::structure ||
            ((nl & LOGIC_STRUCTURE_BLOCK) && w.structure_layer[n] != 0)) {
            return {false, false};
        }
        return {may_enter(w, c, tile, h, n), false};
    }
    if (nl & LOGIC_STRUCTURE_BLOCK) {
        return {false, is_obstacle_type(structure_table.structure_type(w.structure_layer[n]))};
    }
    if (nl & LOGIC_STRUCTURE) return {may_enter(w, c, tile, h, n), true};
    if (nl & LOGIC_MERLON) return {false, true};
    if (nl & LOGIC_WALL) return {may_enter(w, c, tile, h, n), true};
    if (nl & LOGIC_OFF_MAP) return {false, true};
    if (nl & LOGIC_BLOCKED) return {false, false};
    return {may_enter(w, c, tile, h, n), false};
}

constexpr uint32_t kWallish = LOGIC_WALL | LOGIC_STRUCTURE;

// A unit on open ground cannot cut the corner between two obstacles; one on a wall or a
// structure cannot step off the inside corner of two walls onto the ground.
uint8_t prune_diagonals(const WorldMap& w, TileClass c, int32_t tile, int32_t y, uint8_t flags,
                        uint8_t allowed, uint8_t obstacles) {
    for (int32_t d = 1; d < 8; d += 2) {
        const int32_t a = d - 1, b = (d + 1) & 7;
        if (c == TileClass::ground) {
            const auto blocked_obstacle = [&](int32_t o) {
                return !(allowed & (1 << o)) && (obstacles & (1 << o));
            };
            if (blocked_obstacle(a) && blocked_obstacle(b)) flags &= uint8_t(~(1 << d));
            continue;
        }
        const uint32_t la = w.logic_layer[size_t(w.neighbour(tile, y, a))];
        const uint32_t lb = w.logic_layer[size_t(w.neighbour(tile, y, b))];
        const uint32_t ld = w.logic_layer[size_t(w.neighbour(tile, y, d))];
        if ((la & kWallish) && (lb & kWallish) && !((la | lb) & LOGIC_STAIRS) &&
            !(ld & (kWallish | LOGIC_WALL_PART))) {
            flags &= uint8_t(~(1 << d));
        }
    }
    return flags;
}

// Bits of a logic word that give a tile or its neighbour more than the height rule: walls,
// structures and their blocks, stairs, ladders, fords, merlons, anything that blocks, the
// diamond's edges.
constexpr uint32_t kNotPlainGround = LOGIC_LADDER | LOGIC_STRUCTURE | LOGIC_WALL_PART | LOGIC_FORD |
                                     LOGIC_STAIRS | LOGIC_MERLON | LOGIC_WALL | LOGIC_BLOCKED |
                                     LOGIC_OFF_MAP | LOGIC_STRUCTURE_BLOCK;

// Plain ground among plain ground, most of every map: a step is allowed where the heights are
// within a step of each other, and no obstacle prunes a diagonal. False, with `flags` left
// alone, when the tile or a neighbour is anything else.
bool plain_ground_moves(const WorldMap& w, int32_t tile, int32_t y, uint8_t& flags) {
    if (w.logic_layer[size_t(tile)] & kNotPlainGround) return false;
    const int32_t h = w.height_layer[size_t(tile)];
    uint8_t allowed = 0;
    for (int32_t d = 0; d < 8; ++d) {
        const size_t n = size_t(w.neighbour(tile, y, d));
        if (w.logic_layer[n] & kNotPlainGround) return false;
        const int32_t nh = w.height_layer[n];
        if (nh >= h - kStepRise && nh <= h + kStepRise) allowed |= uint8_t(1 << d);
    }
    flags = allowed;
    return true;
}

bool is_passage_structure(int32_t type) {
    return type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER || type == STRUCT_GATE_WOOD ||
           (type >= 41 && type <= 44);
}

}  // namespace

bool MapSearch::refresh_tile_moves(int32_t y, int32_t tile) {
    WorldMap& w = world_map;
    const size_t t = size_t(tile);
    w.move_flags_layer[t] = 0;
    const bool passage = is_passage_structure(structure_table.structure_type(w.structure_layer[t]));
    if (uint8_t flags = 0; plain_ground_moves(w, tile, y, flags)) {
        w.move_flags_layer[t] = flags;
        return passage;
    }
    const uint32_t l = w.logic_layer[t];
    // Off-map tiles never move; their neighbours may lie outside the diamond.
    const TileClass c = (l & LOGIC_OFF_MAP) ? TileClass::none : class_of(l, w.structure_layer[t]);
    if (c == TileClass::none) return passage;
    const int32_t h = standing_height(w, t);
    uint8_t flags = 0, allowed = 0, obstacles = 0;
    for (int32_t d = 0; d < 8; ++d) {
        const StepRule r = step_rule(w, c, t, h, size_t(w.neighbour(tile, y, d)));
        if (r.allowed) allowed |= uint8_t(1 << d);
        if (r.obstacle) obstacles |= uint8_t(1 << d);
    }
    flags = prune_diagonals(w, c, tile, y, allowed, allowed, obstacles);
    w.move_flags_layer[t] = flags;
    return passage;
}

void MapSearch::refresh_all_tile_moves() {
    for (int32_t t = 0; t < kTileCount; ++t)
        refresh_tile_moves(map_rows.tile_row[size_t(t)], t);
}

void MapSearch::refresh_tile_moves_around(int32_t y, int32_t tile) {
    refresh_tile_moves(y, tile);
    if (world_map.logic_layer[size_t(tile)] & LOGIC_OFF_MAP) return;
    bool passages = false;
    for (int32_t d = 0; d < 8; ++d) {
        passages |= refresh_tile_moves(y + DIR_OFFSETS[d].dy, world_map.neighbour(tile, y, d));
    }
    if (passages) structure_table.passability_dirty = 1;
}

void MapSearch::mirror_tile_moves(int32_t tile, int32_t y) {
    WorldMap& w = world_map;
    if (w.logic_layer[size_t(tile)] & LOGIC_OFF_MAP) return;
    const uint8_t flags = w.move_flags_layer[size_t(tile)];
    for (int32_t d = 0; d < 8; ++d) {
        const size_t n = size_t(w.neighbour(tile, y, d));
        if (w.logic_layer[n] & LOGIC_BLOCKED) continue;  // includes the off-map bits
        const uint8_t back = uint8_t(1 << ((d + 4) & 7));
        w.move_flags_layer[n] = (flags & (1 << d)) ? w.move_flags_layer[n] | back
                                                   : w.move_flags_layer[n] & uint8_t(~back);
    }
}

// ---- Passages ---------------------------------------------------------------------------------

namespace {

constexpr int32_t kGateShut = 2, kGateOpening = 3;
constexpr int32_t kWestToEast = 80;

uint8_t* flags_at(int32_t x, int32_t y) {
    if (!is_on_diamond(x, y)) return nullptr;
    return &world_map.move_flags_layer[size_t(map_rows.tile_index(x, y))];
}

void set_bit(int32_t x, int32_t y, int32_t d) {
    if (uint8_t* f = flags_at(x, y)) *f |= uint8_t(1 << d);
}

void put_bit(int32_t x, int32_t y, int32_t d, bool on) {
    if (uint8_t* f = flags_at(x, y)) *f = on ? *f | uint8_t(1 << d) : *f & uint8_t(~(1 << d));
}

// One end of a gate's passage: the outside tile and the gate tile join both ways or not at all.
void gate_end(int32_t ox, int32_t oy, int32_t gx, int32_t gy, int32_t out_dir, bool base_both,
              bool shut) {
    if (!is_on_diamond(ox, oy) || !is_on_diamond(gx, gy)) return;
    const size_t o = size_t(map_rows.tile_index(ox, oy)), g = size_t(map_rows.tile_index(gx, gy));
    const WorldMap& w = world_map;
    const int32_t outside = base_both ? w.base_height_layer[o] : w.height_layer[o];
    const bool open = !(w.logic_layer[o] & LOGIC_BLOCKED) && !shut &&
                      std::abs(outside - int32_t(w.base_height_layer[g])) <= kStepRise;
    put_bit(ox, oy, (out_dir + 4) & 7, open);
    put_bit(gx, gy, out_dir, open);
}

}  // namespace

void MapSearch::set_gate_passage(int32_t x, int32_t y, int32_t side, int32_t orientation,
                                 bool shut) {
    const int32_t m = side / 2;
    if (orientation == kWestToEast) {
        gate_end(x - 1, y + m, x, y + m, 6, false, shut);
        gate_end(x + side, y + m, x + side - 1, y + m, 2, false, shut);
    } else {
        gate_end(x + m, y - 1, x + m, y, 0, true, shut);
        gate_end(x + m, y + side, x + m, y + side - 1, 4, true, shut);
    }
}

// The passage changes only once a gate is fully shut or fully open: an opening gate still bars
// the way and a closing one still lets through, so a passage put back (after a load) agrees
// with the one the game has kept.
bool gate_passage_shut(int32_t state) {
    return state == kGateShut || state == kGateOpening;
}

int32_t MapSearch::refresh_gate_passage(int32_t structure) {
    const StructureTable& s = structure_table;
    set_gate_passage(s.tile_x(structure), s.tile_y(structure), s.footprint_side(structure),
                     s.gate_orientation(structure), gate_passage_shut(s.gate_state(structure)));
    return 0;
}

void MapSearch::open_doorway(int32_t x, int32_t y, int32_t side, int32_t facing) {
    const int32_t m = side / 2;
    switch (facing) {
        case 4:
            set_bit(x + m, y - 1, 4), set_bit(x + m, y, 0);
            break;
        case 6:
            set_bit(x - 1, y + m, 2), set_bit(x, y + m, 6);
            break;
        case 2:
            set_bit(x + side - 1, y + m, 2), set_bit(x + side, y + m, 6);
            break;
        default:
            set_bit(x + m, y + side - 1, 4), set_bit(x + m, y + side, 0);
            break;
    }
}

void MapSearch::open_structure_doorway(int32_t structure) {
    const StructureTable& s = structure_table;
    open_doorway(s.tile_x(structure), s.tile_y(structure), s.footprint_side(structure),
                 s.facing(structure));
}

void MapSearch::open_cross_passage(int32_t x, int32_t y) {
    set_bit(x + 1, y - 1, 4);
    for (int32_t dy : {0, 1}) {
        set_bit(x + 1, y + dy, 0);
        set_bit(x + 1, y + dy, 4);
    }
    set_bit(x + 1, y + 2, 0);
    set_bit(x - 1, y + 1, 2);
    for (int32_t dx : {0, 2}) {
        set_bit(x + dx, y + 1, 2);
        set_bit(x + dx, y + 1, 6);
    }
    set_bit(x + 3, y + 1, 6);
}

void MapSearch::open_gate_tiles(int32_t structure) {
    open_cross_passage(structure_table.tile_x(structure), structure_table.tile_y(structure));
}

// ---- The step test ----------------------------------------------------------------------------

bool MapSearch::can_chimp_step(int32_t chimp, int32_t tile, int32_t y, int32_t dir, int32_t mode,
                               int32_t moat_flag) {
    WorldMap& w = world_map;
    if (w.logic_layer[size_t(tile)] & LOGIC_OFF_MAP) return false;  // its neighbours may be off
    const size_t n = size_t(w.neighbour(tile, y, dir));
    const uint32_t l = w.logic_layer[size_t(tile)], nl = w.logic_layer[n];
    if (mode == 1) return !(nl & (LOGIC_OFF_MAP | LOGIC_SEA));
    if (mode != 0) return true;
    if (w.move_flags_layer[size_t(tile)] & (1 << dir)) {
        if (fly_table.fire_count > 0 && !chimp_table.fire_refused(chimp)) {
            const bool fire_ahead = fly_table.type(w.fly_head_layer[n]) == FLY_FIRE;
            const bool fire_here = fly_table.type(w.fly_head_layer[size_t(tile)]) == FLY_FIRE;
            if (fire_ahead && !fire_here) {
                chimp_table.refuse_step_for_fire(chimp);
                return false;
            }
            return true;
        }
        chimp_table.clear_fire_refusals(chimp);
        return true;
    }
    if (moat_flag &&
        ((nl & LOGIC_MOAT) || ((l & LOGIC_MOAT) && !(nl & (LOGIC_BLOCKED | LOGIC_WALL))))) {
        return true;
    }
    if (chimp_table.type(chimp) != CHIMP_ASSASSIN || (nl & LOGIC_BLOCKED) ||
        !((l ^ nl) & LOGIC_WALL)) {
        return false;
    }
    const bool up = (nl & LOGIC_WALL) != 0;
    const int32_t rise = up ? w.height_layer[n] - w.height_layer[size_t(tile)]
                            : w.height_layer[size_t(tile)] - w.height_layer[n];
    chimp_table.start_climb(chimp, up, std::max(rise, 0), (w.owner_layer[n] & 7) + 1);
    return true;
}
