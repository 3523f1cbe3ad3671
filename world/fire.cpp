// Fire: a `FLY_FIRE` fly standing on a tile. Starting, renewing, spreading to the four side
// neighbours, burning what stands in it, and the two missiles that start fires where they land.
#include <algorithm>
#include <cstdlib>

#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/fly_handlers.h"
#include "world/fly_table.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

constexpr uint32_t kNoFireBits = 0x10300131;    // water, edge, wall, structure, ford
constexpr uint32_t kNoSpreadBits = 0x1a7001b1;  // as above, and stone, fields, small veg
constexpr uint32_t kNoBurningChimpBits = 0xba7001b1;
constexpr int32_t kFireGm1 = 118, kFireGm1Second = 144;
constexpr int32_t FX_OIL_LANDS = 101;

struct Offset {
    int8_t dx, dy;
};

// Where a new fire settles around its point: eight runs of eight offsets in eighths of a tile.
constexpr std::array<Offset, 64> make_fire_offsets() {
    std::array<Offset, 64> o{};
    constexpr int8_t dirs[8][2] = {{1, 0}, {-1, 0},  {0, 1},  {0, -1},
                                   {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    for (int32_t run = 0; run < 8; ++run) {
        const int32_t first = run % 2 == 0 ? 0 : 1;  // runs toward + start at 0, toward - at 1
        for (int32_t k = 0; k < 8; ++k) {
            o[size_t(run * 8 + k)] = {int8_t(dirs[run][0] * (first + k)),
                                      int8_t(dirs[run][1] * (first + k))};
        }
    }
    return o;
}
constexpr std::array<Offset, 64> kFireOffsets = make_fire_offsets();
static_assert(kFireOffsets[8].dx == -1 && kFireOffsets[15].dx == -8 && kFireOffsets[47].dy == -8);
static_assert(kFireOffsets[63].dx == 8 && kFireOffsets[63].dy == -8 && kFireOffsets[55].dx == -7);

// The settled point of a new fire and its tile; false when it falls outside the play area.
bool settle_point(int32_t& x, int32_t& y, int32_t& tile) {
    const uint32_t s = random_table.secondary_value;
    random_table.next_secondary();
    x += kFireOffsets[s & 63].dx;
    y += kFireOffsets[s & 63].dy;
    const int32_t tx = x >> 3, ty = y >> 3;
    if (!map_rows.is_tile_in_play_area(tx, ty)) return false;
    tile = map_rows.tile_index(tx, ty);
    return true;
}

// Renews a fire already burning on the tile; its row, or 0 when none burns there.
int32_t renew_fire(FlyTable& t, int32_t tile, int32_t strength) {
    const int32_t r = t.find_fire_on_tile(tile);
    if (!r) return 0;
    Fly& f = t.rows[size_t(r)];
    f.mode = 0;
    f.strength = int16_t(std::max<int32_t>(f.strength, strength));
    f.step = 0;
    return r;
}

// Sets the tile's veg alight. A tree that catches lights the ground around it, this tile among
// it, so the fire already burning here is renewed (its row returned) instead of doubled.
int32_t light_veg(FlyTable& t, int32_t tile, int32_t owner, int32_t strength) {
    if (!(world_map.logic_layer[size_t(tile)] & LOGIC_VEG)) return 0;
    if (!veg_table.set_veg_on_fire(tile, owner)) return 0;
    return renew_fire(t, tile, strength);
}

int32_t make_fire(FlyTable& t, int32_t owner, int32_t x, int32_t y, int32_t z, int32_t tile,
                  int32_t strength, int32_t pot_fire) {
    const int32_t r = t.spawn_fly(0, owner, 0, x, y, z, x, y, z, FLY_FIRE, 0);
    if (r) {
        t.rows[size_t(r)].strength = int16_t(strength);
        t.rows[size_t(r)].pot_fire = int16_t(pot_fire);
    }
    // Strong fires smoke on one tile in four.
    if (strength >= 3 && (world_map.tile_random_layer[size_t(tile)] & 3) == 0)
        t.spawn_fly(0, owner, 0, x, y, z, x, y, z, FLY_SMOKE, 0);
    return r;
}

int32_t structure_type_on(int32_t tile) {
    const int32_t s = world_map.structure_layer[size_t(tile)];
    return s ? structure_table.structure_type(s) : 0;
}

}  // namespace

int32_t FlyTable::start_fire(int32_t owner, int32_t x, int32_t y, int32_t z, int32_t strength) {
    int32_t tile;
    if (!settle_point(x, y, tile)) return 0;
    if (world_map.logic_layer[size_t(tile)] & kNoFireBits) return 0;
    if (const int32_t s = world_map.structure_layer[size_t(tile)]) {
        const int32_t type = structure_table.structure_type(s);
        if (type != 50 && type != 67 && type != 85) {
            structure_table.set_structure_on_fire(s, owner, 0);
            return 0;
        }
    }
    if (const int32_t r = renew_fire(*this, tile, strength)) return r;
    if (const int32_t r = light_veg(*this, tile, owner, strength)) return r;
    return make_fire(*this, owner, x, y, z, tile, strength, 0);
}

int32_t FlyTable::start_fire_by_player(int32_t owner, int32_t x, int32_t y, int32_t z,
                                       int32_t strength, int32_t pot_fire) {
    int32_t tile;
    if (!settle_point(x, y, tile)) return 0;
    if (world_map.logic_layer[size_t(tile)] & kNoFireBits) return 0;
    const int32_t type = structure_type_on(tile);
    if (type == 45 || type == 46 || (type >= 74 && type <= 78)) return 0;  // gates and towers
    if (const int32_t r = renew_fire(*this, tile, strength)) return r;
    if (const int32_t s = world_map.structure_layer[size_t(tile)])
        structure_table.set_structure_on_fire(s, owner, pot_fire);
    if (const int32_t r = light_veg(*this, tile, owner, strength)) return r;
    return make_fire(*this, owner, x, y, z, tile, strength, pot_fire);
}

void FlyTable::spread_fire(int32_t owner, int32_t x, int32_t y, int32_t z, int32_t strength,
                           int32_t pot_fire) {
    int32_t tile;
    if (!settle_point(x, y, tile)) return;
    if (renew_fire(*this, tile, strength)) return;
    const uint32_t logic = world_map.logic_layer[size_t(tile)];
    if (logic & kNoSpreadBits) return;
    if (const int32_t s = world_map.structure_layer[size_t(tile)]) {
        if (!structure_table.set_structure_on_fire(s, owner, pot_fire)) return;
    }
    if ((logic & LOGIC_VEG) && !veg_table.set_veg_on_fire(tile, owner)) return;
    // A caught tree lights its ring, which may already have put a fire on this tile.
    if (renew_fire(*this, tile, strength)) return;
    make_fire(*this, owner, x, y, z, tile, strength, pot_fire);
}

// ---- The fire's handler ------------------------------------------------------------------------

namespace {

struct Span {
    int16_t first, last;
};
using Sequence = std::array<Span, 3>;  // unused spans are {0, -1}

constexpr Span kNone = {0, -1};

// The frame sequence of a stage for a strength and picture set.
Sequence fire_sequence(int32_t stage, int32_t strength, bool second_set) {
    if (strength <= 1) return {Span{49, 64}, kNone, kNone};
    if (strength == 2) return {Span{33, 48}, kNone, kNone};
    if (second_set) {
        if (stage == 0) return {Span{1, 8}, kNone, kNone};
        if (stage == 1) return {Span{9, 41}, kNone, kNone};
        return {Span{42, 49}, kNone, kNone};
    }
    if (stage == 0) return {Span{17, 24}, kNone, kNone};
    if (stage == 1) return {Span{1, 16}, Span{25, 29}, Span{20, 24}};
    return {Span{25, 32}, kNone, kNone};
}

// The image at `step` of a sequence, or 0 past its end.
int32_t sequence_frame(const Sequence& seq, int32_t step) {
    for (const Span& s : seq) {
        const int32_t n = s.last - s.first + 1;
        if (step < n) return s.first + step;
        step -= std::max(n, 0);
    }
    return 0;
}

int32_t fire_fade(int32_t strength) {
    switch (strength) {
        case 5:
            return 8;
        case 4:
            return 9;
        case 3:
            return 12;
        case 2:
            return 14;
        default:
            return 16;
    }
}

// A fire whose sequence has ended moves on a stage.
void end_of_sequence(Fly& f) {
    f.step = 0;
    if (f.mode == 0) {
        f.mode = 1;
        return;
    }
    if (f.mode == 1) {
        f.impact_timer = int16_t(f.impact_timer + 2);
        if (f.impact_timer > 8) f.mode = 2;
        const int32_t s = world_map.structure_layer[size_t(f.tile)];
        if (s && structure_fire_class(structure_table.structure_type(s)) != 0) {
            if (structure_table.is_burning(s)) {
                // The fire burns on as long as its structure does.
                f.strength = int16_t(std::max<int32_t>(f.strength, 3));
                f.mode = 1;
                f.impact_timer = 0;
            } else {
                f.mode = 2;
            }
        }
        return;
    }
    f.state = FLY_STATE_TO_FREE;
}

void spread_to_side(FlyTable& t, Fly& f) {
    static constexpr int32_t kSides[4][2] = {{-8, 0}, {8, 0}, {0, 8}, {0, -8}};  // W, E, S, N
    const int32_t nx = f.x + kSides[f.spread_count][0], ny = f.y + kSides[f.spread_count][1];
    ++f.spread_count;
    const int32_t tx = nx >> 3, ty = ny >> 3;
    if (!map_rows.is_tile_in_play_area(tx, ty)) return;
    const int32_t here = world_map.height_layer[size_t(f.tile)];
    const int32_t there = world_map.tile_top_height(map_rows.tile_index(tx, ty));
    if (std::abs(there - here) < 25)
        t.start_fire_by_player(f.owner, nx, ny, f.z, f.strength - 1, f.pot_fire);
}

}  // namespace

void animate_fire() {
    FlyTable& t = fly_table;
    Fly& f = t.rows[size_t(current_fly_row)];
    f.fade = int16_t(fire_fade(f.strength));
    f.gm1 = kFireGm1;
    if (f.mode < 0) {
        f.fade = 32;
        ++f.mode;
        f.frame = 1;
        return;
    }
    const bool second_set = f.strength >= 3 && !(f.random & 0x80);
    if (second_set) f.gm1 = kFireGm1Second;
    int32_t frame = sequence_frame(fire_sequence(f.mode, f.strength, second_set), f.step);
    if (frame == 0) {
        end_of_sequence(f);
        if (f.state == FLY_STATE_TO_FREE) return;
        frame = sequence_frame(fire_sequence(f.mode, f.strength, second_set), 0);
    }
    f.frame = frame;
    // Once per start or renewal: the first tick of step 1.
    if (f.mode == 0 && f.step == 1 && f.delay_count == 1 && f.spread_count < 4 && f.strength > 1)
        spread_to_side(t, f);
    if (f.tile > 0 && !(world_map.logic_layer[size_t(f.tile)] & kNoBurningChimpBits))
        t.burn_chimps_on_tile(f.tile, f.owner, f.pot_fire);
}

void animate_boiling_oil() {
    FlyTable& t = fly_table;
    Fly& f = t.rows[size_t(current_fly_row)];
    int32_t frame = f.steps_done <= 13 ? 8 : std::min(16, 9 + (f.steps_done - 14) / 2);
    if ((f.random & 3) == 0) frame += 16;
    f.frame = frame;
    if (f.facing == FACING_NONE) {
        f.facing = FACING_N;
        f.state = FLY_STATE_TO_FREE;
        return;
    }
    if (!f.impact_timer) return;
    f.state = FLY_STATE_TO_FREE;
    if (!map_rows.is_tile_in_play_area(f.tile_x, f.tile_y)) return;
    const int32_t tile = map_rows.tile_index(f.tile_x, f.tile_y);
    t.start_fire(f.owner, f.x, f.y, world_map.height_layer[size_t(tile)] + 8, 5);
    fx_manager.play_fx_at(FX_OIL_LANDS, f.tile_x, f.tile_y);
}

void animate_fire_pot() {
    FlyTable& t = fly_table;
    Fly& f = t.rows[size_t(current_fly_row)];
    f.frame = f.first_frame;
    if (f.facing == FACING_NONE) {
        f.facing = FACING_N;
        f.state = FLY_STATE_FADING;
        return;
    }
    if (!f.impact_timer) return;
    f.state = FLY_STATE_FADING;
    if (!map_rows.is_tile_in_play_area(f.tile_x, f.tile_y)) return;
    const int32_t tile = map_rows.tile_index(f.tile_x, f.tile_y);
    t.spread_fire(f.owner, f.x, f.y, world_map.height_layer[size_t(tile)], 2, 1);
}
