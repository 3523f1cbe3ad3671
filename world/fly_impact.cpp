// Where a fly is: its tile, its chain, and what it hits there; bounces and shattering stones;
// the fly tick that moves every row.
#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/world_map.h"

namespace {

constexpr uint32_t kWaterBits = LOGIC_SEA | LOGIC_WATER | LOGIC_MOAT;
constexpr uint32_t kFieldBits = 0xf000000;  // the farm fields: missiles pass over them
// A cow that comes down on a tile with one of these bits gets a timer of 1 and releases no disease
// clouds.
constexpr uint32_t kCowSplashBits = 0x401000b1;
constexpr uint32_t kStoneBreakBits = LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK;
constexpr uint16_t kTileBoundMark = 0x1000;
constexpr int32_t CHIMP_FIRE_BALLISTA = 77;
// Flies other than the stones and disease are tested against chimps only above this speed; exactly
// 80 does not count.
constexpr int32_t kChimpHitSpeed = 80;
constexpr int32_t kBrazierBuildKind = 148;
// light_pitch takes a ditch from ready to burning and refuses it in every other state.
constexpr int32_t kPitchReady = 1, kPitchBurning = 2;

enum Sound : int32_t {
    FX_SPLASH_ARROW = 8,
    FX_SPLASH_CHIPS = 9,
    FX_BOUNCE = 64,
    FX_STONE_HITS = 113,
    FX_STONE_LANDS = 114,
    FX_PITCH_LIT = 122,
    FX_COW_LANDS = 166,
    FX_STONE_SPLASH = 176,
    FX_DISEASE = 189,
};

// The shift rounds down where a division would round toward zero: -1 >> 3 is -1 but -1 / 8 is 0. A
// fly just off the low edge therefore gets tile -1 and fails the range tests instead of landing on
// tile 0.
int32_t floor8(int32_t v) {
    return v >> 3;
}

void play_at(int32_t group, const Fly& f) {
    fx_manager.play_fx_at(group, f.tile_x, f.tile_y);
}

// Team 0 means no team, so two different players who both have 0 are not allies. Ids outside 0 to
// 8 match only themselves, which also keeps them from indexing the team table.
bool same_team(int32_t a, int32_t b) {
    if (a == b) return true;
    if (a < 0 || a > 8 || b < 0 || b > 8) return false;
    const int32_t ta = players.game_state.team_of_player[size_t(a)];
    return ta != 0 && ta == players.game_state.team_of_player[size_t(b)];
}

bool in_types(int32_t t, int32_t lo, int32_t hi) {
    return t >= lo && t <= hi;
}

int32_t structure_type_on(int32_t tile) {
    const int32_t s = world_map.structure_layer[size_t(tile)];
    return s ? structure_table.structure_type(s) : 0;
}

// Rows in the effect, fading and to-free states do not count as alive, so offer_chimps stops as
// soon as a hit moves the fly out of the two flying states.
bool is_alive(const Fly& f) {
    return f.state == FLY_STATE_NEW || f.state == FLY_STATE_ACTIVE;
}

// The tile of (x, y) in tiles when it lies on the map's play area, else -1.
int32_t play_tile(int32_t tx, int32_t ty) {
    return map_rows.is_tile_in_play_area(tx, ty) ? map_rows.tile_index(tx, ty) : -1;
}

// Lights the ready pitch ditch on a tile; true when there was one.
bool light_pitch(FlyTable& t, const Fly& f, int32_t tile, int32_t tx, int32_t ty) {
    // Record 0 means there is no ditch on the tile.
    const int32_t d = world_map.find_pitch_ditch(tile);
    if (!d) return false;
    PitchDitch& p = world_map.pitch_ditches[size_t(d)];
    if (p.state != kPitchReady) return false;
    // Tiles are 8 units wide, so the fire starts at the middle of the tile: tile 10 gives 10 * 8 +
    // 4 = 84.
    t.spread_fire_default(f.owner, tx * 8 + 4, ty * 8 + 4, world_map.height_layer[size_t(tile)], 3);
    // Once the state is burning, a second fly on the same ditch gets false and starts no further
    // fire.
    p.state = kPitchBurning;
    return true;
}

// The ends of a fly that has hit a chimp: a cow lands, anything else ends.
enum class Hit { none, ended, landed };

}  // namespace

// ---- Chimps under a fly ------------------------------------------------------------------------

namespace {

// Offers every chimp on a tile to the fly; the first that accepts decides its end.
Hit offer_chimps(FlyTable& t, int32_t row, int32_t tile, int32_t mode) {
    Fly& f = t.rows[size_t(row)];
    int32_t c = world_map.chimp_head_layer[size_t(tile)];
    for (int32_t n = 0; c > 0 && c < kChimpRows && n < kChimpRows && is_alive(f); ++n) {
        // The link is read before the hit, because the hit may change the chimp's place in the
        // chain.
        const int32_t next = chimp_table.next_chimp(c);
        if (chimp_table.hit_chimp_with_fly(c, row, mode)) {
            if (f.type == FLY_COW) {
                // A cow is put on top of the tile and its row stays live, since update_fly_tile
                // still has to run cow_impact on it. Other types are ended here, and the caller
                // must stop working on them.
                f.z = int16_t(world_map.tile_top_height(tile));
                return Hit::landed;
            }
            t.end_fly(row);
            return Hit::ended;
        }
        // A chimp linked to itself would be offered over and over; the count against kChimpRows
        // stops longer loops in the same way.
        if (next == c) break;
        c = next;
    }
    return Hit::none;
}

// Offers only the tiles whose larger distance in x or y equals the radius, so radius 1 covers 8
// tiles and radius 2 the 16 around those. The fly's own tile must already be known to lie in the
// play area, because it is indexed without a test.
Hit offer_ring(FlyTable& t, int32_t row, int32_t radius, int32_t mode) {
    const Fly& f = t.rows[size_t(row)];
    const int32_t own_top = world_map.tile_top_height(map_rows.tile_index(f.tile_x, f.tile_y));
    for (int32_t dy = -radius; dy <= radius; ++dy) {
        for (int32_t dx = -radius; dx <= radius; ++dx) {
            if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
            const int32_t n = play_tile(f.tile_x + dx, f.tile_y + dy);
            // Tiles whose top is 120 or more above or below the fly's own tile are left out, so a
            // hit does not carry up or down a tall drop.
            if (n < 0 || std::abs(world_map.tile_top_height(n) - own_top) >= 120) continue;
            const Hit h = offer_chimps(t, row, n, mode);
            if (h != Hit::none) return h;
        }
    }
    return Hit::none;
}

// Tries the fly's own tile first and then widens: stones and fast flies reach the four straight
// neighbours, disease reaches two full rings. The mode passed on grows with the distance, 0 for
// the own tile, then 1, then 2 for the outer ring. Arrows of sub kind 2 skip chimps altogether.
Hit test_chimp_hits(FlyTable& t, int32_t row, int32_t tile) {
    const Fly& f = t.rows[size_t(row)];
    if (f.type == FLY_ARROW && f.sub_kind == 2) return Hit::none;
    const bool stone = in_types(f.type, FLY_CATAPULT_STONE, FLY_MANGONEL_STONE);
    const bool fast = f.speed > kChimpHitSpeed;
    if (!stone && f.type != FLY_DISEASE && !fast) return Hit::none;
    if (Hit h = offer_chimps(t, row, tile, 0); h != Hit::none) return h;
    if (stone || fast) {
        for (int32_t d : {DIR_N, DIR_E, DIR_S, DIR_W}) {
            const int32_t n = play_tile(f.tile_x + DIR_OFFSETS[d].dx, f.tile_y + DIR_OFFSETS[d].dy);
            if (n < 0) continue;
            if (Hit h = offer_chimps(t, row, n, 1); h != Hit::none) return h;
        }
    }
    if (f.type == FLY_DISEASE) {
        if (Hit h = offer_ring(t, row, 1, 1); h != Hit::none) return h;
        if (Hit h = offer_ring(t, row, 2, 2); h != Hit::none) return h;
    }
    return Hit::none;
}

}  // namespace

// ---- Impacts by type ---------------------------------------------------------------------------

namespace {

// Arrows, bolts, ballista bolts, sling stones and fire pots under the top of their tile.
int32_t missile_impact(FlyTable& t, int32_t row, int32_t tile) {
    // Returns 1 when the missile flies on and 0 when the impact has been dealt with. The order of
    // the tests matters: neighbouring pitch comes before the half-way rule, and water, walls and
    // pitch come before ordinary structures.
    Fly& f = t.rows[size_t(row)];
    WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    if (f.type == FLY_ARROW && f.sub_kind == 2) {
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t nx = f.tile_x + DIR_OFFSETS[d].dx, ny = f.tile_y + DIR_OFFSETS[d].dy;
            const int32_t n = play_tile(nx, ny);
            if (n < 0 || !(w.logic_layer[size_t(n)] & LOGIC_PITCH)) continue;
            // A ditch that is missing or already burning does not stop the search; the next
            // direction is tried.
            if (!light_pitch(t, f, n, nx, ny)) continue;
            play_at(FX_PITCH_LIT, f);
            f.impact_timer = 1;
            return 0;
        }
    }
    // In the first half of its path a missile ignores what it is under, so it can leave the place
    // it was shot from. With a path length of 20, steps 0 to 10 pass and step 11 is the first that
    // can hit.
    if (f.steps_done <= f.path_length / 2) return 1;
    if (logic & kWaterBits) {
        t.spawn_fly(1, 0, 0, f.x, f.y, w.height_layer[size_t(tile)] + 2, f.x, f.y, 0, FLY_SPLASH,
                    0);
        play_at(FX_SPLASH_ARROW, f);
        // The row is only marked here; step_state frees it on a later pass, and update_fly_tile
        // does not link it to the tile again.
        f.state = FLY_STATE_TO_FREE;
        return 0;
    }
    const int32_t stype = structure_type_on(tile);
    if ((logic & (LOGIC_STRUCTURE | LOGIC_WALL)) || in_types(stype, 41, 44)) {
        if ((f.pitch < 3 && f.angle < 0) || f.hit_flag || f.clearance > 0) return 1;
        // The bounce sets steps_done back to 0, so the half-way rule above also lets the missile
        // get clear of the wall before it can strike again.
        t.bounce_fly(row);
        return 0;
    }
    if (logic & LOGIC_PITCH) {
        if (f.type == FLY_ARROW && f.sub_kind == 2 && light_pitch(t, f, tile, f.tile_x, f.tile_y))
            play_at(FX_PITCH_LIT, f);
        f.impact_timer = 1;
        return 0;
    }
    const int32_t s = w.structure_layer[size_t(tile)];
    if (s) {
        // Structures of types 74 to 78, structures with no hit points left and farm fields do not
        // stop a missile.
        if (in_types(stype, 74, 78) || structure_table.hit_points(s) <= 0 || (logic & kFieldBits))
            return 1;
        if (chimp_table.type(f.source) == CHIMP_FIRE_BALLISTA) {
            w.damage_tile(tile, f.tile_x, f.tile_y, 10, 0, f.owner, 0, f.source);
            // The layer is read after the damage has been dealt, so the fire depends on the state
            // this shot leaves behind.
            if (w.damage_layer[size_t(tile)] <= 49)
                t.spread_fire_default(f.owner, f.x, f.y, f.z, 3);
        } else {
            const int32_t damage = f.type == FLY_BALLISTA_BOLT ? 2 : 1;
            w.damage_tile(tile, f.tile_x, f.tile_y, damage, 0, f.owner, 0, f.source);
        }
        f.impact_timer = 1;
        return 0;
    }
    f.impact_timer = 40;  // the missile sticks in the ground
    return 0;
}

// Chips start 8 above where the stone came down, so they fly before they land.
void fling_chips(FlyTable& t, const Fly& f, int32_t count, int32_t source) {
    // low_impact gives a water splash only to chips whose source is 0. The callers here pass 2 on
    // open ground and 1 on water, where stone_impact spawns its own splash.
    for (int32_t i = 0; i < count; ++i)
        t.spawn_fly(source, f.owner, 0, f.x, f.y, f.z + 8, f.x, f.y, f.z, FLY_CHIPS, 0);
}

// A stone either breaks on a wall or structure or lands on the ground. Only the second way is
// counted as a landed shot and flings chips from here; when it breaks, shatter_stone makes the
// chips.
int32_t stone_impact(FlyTable& t, int32_t row, int32_t tile) {
    Fly& f = t.rows[size_t(row)];
    WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    const uint32_t rnd = uint32_t(f.random);
    // The short timer holds for every case except open ground, which raises it to 40 below.
    f.impact_timer = 1;
    if (logic & kWaterBits) play_at(FX_STONE_SPLASH, f);
    const int32_t s = w.structure_layer[size_t(tile)];
    if ((logic & LOGIC_WALL) || (logic & kStoneBreakBits) || s) {
        t.shatter_stone(row);
        // The first number goes to the tile struck and the second to the 3x3 area: 60 and 30 for a
        // trebuchet, 20 and 10 for a catapult, 5 and 0 for a mangonel.
        int32_t on_tile = 10, on_area = 10;
        if (f.type == FLY_TREBUCHET_STONE) on_tile = 60, on_area = 30;
        if (f.type == FLY_CATAPULT_STONE) on_tile = 20, on_area = 10;
        if (f.type == FLY_MANGONEL_STONE) on_tile = 5, on_area = 0;
        const int32_t victim = s ? structure_table.owner(s) : w.owner_layer[size_t(tile)];
        // A stone on the owner's or an ally's building still shatters and sounds, but deals no
        // damage.
        if (!same_team(victim, f.owner)) {
            // A mangonel stone hands its owner on negated, so player 3 goes to the damage calls as
            // -3.
            const int32_t attacker = f.type == FLY_MANGONEL_STONE ? -f.owner : f.owner;
            w.damage_tile(tile, f.tile_x, f.tile_y, on_tile, 0, attacker, 0, f.source);
            w.damage_area_3x3_default(tile, f.tile_x, f.tile_y, on_area, attacker);
        }
        play_at(FX_STONE_HITS, f);
        return 0;
    }
    chimp_table.count_landed_shot(f.source);
    if (!(logic & LOGIC_BLOCKED)) {
        play_at(FX_STONE_LANDS, f);
        f.impact_timer = 40;
        // The low three bits give 0 to 7, so 5 to 12 chips fly up; the water case below uses four
        // bits for 10 to 25.
        fling_chips(t, f, int32_t(rnd & 7) + 5, 2);
    } else if (logic & kWaterBits) {
        fling_chips(t, f, int32_t(rnd & 15) + 10, 1);
        t.spawn_fly(0, 0, 0, f.x, f.y, w.height_layer[size_t(tile)], f.x, f.y, 0, FLY_SPLASH, 0);
    }
    return 0;
}

int32_t cow_impact(FlyTable& t, int32_t row, int32_t tile) {
    Fly& f = t.rows[size_t(row)];
    // The flag makes the landing happen once; while the timer runs, further calls leave without
    // new sounds or clouds.
    if (f.hit_flag) return 0;
    play_at(FX_COW_LANDS, f);
    f.hit_flag = 1;
    if (world_map.logic_layer[size_t(tile)] & kCowSplashBits) {
        f.impact_timer = 1;
        return 0;
    }
    f.impact_timer = 40;
    // The game's damage tally (raised by 500 here) joins with the structures' damage.
    const int32_t clouds = 10 - int32_t(uint32_t(random_table.secondary_value) % 5);
    // The remainder is 0 to 4, so 6 to 10 clouds appear: a random value of 7 leaves 2 and gives 8.
    for (int32_t i = 0; i < clouds; ++i)
        t.spawn_fly(0, f.owner, 0, f.x, f.y, f.z, f.x, f.y, f.z, FLY_DISEASE, 0);
    play_at(FX_DISEASE, f);
    return 0;
}

// The fly is under the top of its tile but perhaps still above its base, so chips and debris test
// the base height themselves. The result is 1 throughout; an ending shows only in impact_timer.
int32_t low_impact(FlyTable& t, int32_t row, int32_t tile) {
    Fly& f = t.rows[size_t(row)];
    WorldMap& w = world_map;
    const uint32_t logic = w.logic_layer[size_t(tile)];
    const int32_t base = w.base_height_layer[size_t(tile)];
    switch (f.type) {
        case FLY_BOILING_OIL:
            if (std::abs(f.z - f.target_z) < 20 || f.z <= 8) f.impact_timer = 1;
            return 1;
        case FLY_CHIPS:
            if (f.z <= base) {
                f.impact_timer = 1;
                if ((logic & kWaterBits) && f.source == 0) {
                    t.spawn_fly(1, 0, 0, f.x, f.y, w.height_layer[size_t(tile)], f.x, f.y, 0,
                                FLY_SPLASH, 0);
                    play_at(FX_SPLASH_CHIPS, f);
                }
            }
            return 1;
        case FLY_DEBRIS:
            if (f.z < base) {
                f.impact_timer = 1;
                // Debris burns only on ground without walls or structures that lies less than 50
                // above its start. With a start height of 100, a base of 149 takes fire and 150
                // does not.
                if (!(logic & (LOGIC_STRUCTURE | LOGIC_WALL)) && base < f.start_z + 50)
                    t.start_fire_by_player_default(f.owner, f.x, f.y,
                                                   w.height_layer[size_t(tile)] - 8, 2);
                if ((logic & LOGIC_PITCH) && light_pitch(t, f, tile, f.tile_x, f.tile_y))
                    play_at(FX_PITCH_LIT, f);
            }
            return 1;
        default:
            return 1;
    }
}

int32_t impact_below_top(FlyTable& t, int32_t row, int32_t tile) {
    switch (t.rows[size_t(row)].type) {
        case FLY_ARROW:
        case FLY_BOLT:
        case FLY_BALLISTA_BOLT:
        case FLY_SLING_STONE:
        case FLY_FIRE_POT:
            return missile_impact(t, row, tile);
        case FLY_CATAPULT_STONE:
        case FLY_TREBUCHET_STONE:
        case FLY_MANGONEL_STONE:
            return stone_impact(t, row, tile);
        case FLY_COW:
            return cow_impact(t, row, tile);
        default:
            return low_impact(t, row, tile);
    }
}

// Tile-bound flies stand on walls, towers and the tiles they were placed on.
int32_t settle_tile_bound(FlyTable& t, int32_t row, int32_t tile) {
    Fly& f = t.rows[size_t(row)];
    WorldMap& w = world_map;
    const size_t i = size_t(tile);
    // The mark is set before the fly is checked, so a tile keeps it even when the fly is ended
    // below.
    w.tile_flags16_layer[i] = uint16_t(w.tile_flags16_layer[i] | kTileBoundMark);
    const uint32_t logic = w.logic_layer[i];
    if (f.type == FLY_BRAZIER || f.type == FLY_HEADS) {
        const int32_t stype = structure_type_on(tile);
        if (in_types(stype, 41, 46) || in_types(stype, 74, 78)) {
            f.z = int16_t(w.tile_top_height(tile));
        } else if (logic & LOGIC_WALL) {
            f.z = int16_t(w.height_layer[i] + (w.damage_layer[i] ? 15 : 0));
        } else {
            // A brazier with nothing to stand on is gone; in the editor's test play its gold
            // goes back to the player trying the map.
            t.end_fly(row);
            if (f.type == FLY_BRAZIER && game_session.game_mode == GAME_MODE_EDITOR_PLAY) {
                int32_t stone = 0, gold = 0;
                structure_table.get_build_kind_costs(kBrazierBuildKind, stone, gold);
                // Only the gold is given back; the stone cost is fetched because the call fills
                // both values.
                if (gold > 0) structure_table.store_goods(net_session.local_slot, GOODS_GOLD, gold);
            }
        }
    } else if (logic != 0) {
        if (w.damage_layer[i] != 0) {
            // The lift applies only where the damage layer is not zero. A merlon wins over a
            // crenel when both bits are set.
            const int32_t lift = (logic & LOGIC_MERLON) ? 20 : (logic & LOGIC_CRENEL) ? 10 : 0;
            f.z = int16_t(w.height_layer[i] + lift);
        } else {
            f.z = int16_t(w.height_layer[i]);
        }
    } else if (w.structure_layer[i] == 0) {
        // Nothing is left on the tile for the flag or banner to stand on.
        t.end_fly(row);
    }
    return 1;
}

}  // namespace

// Works out the tile from the position, applies whatever the fly meets there and links it into the
// tile's chain. A caller that has moved a linked row must unlink it first, because the link is
// made only while f.tile is 0. Returns 0 when the fly is off the map or an impact has been dealt
// with.
int32_t FlyTable::update_fly_tile(int32_t row) {
    Fly& f = rows[size_t(row)];
    WorldMap& w = world_map;
    const int32_t tx = floor8(f.x), ty = floor8(f.y);
    f.tile_x = int16_t(tx);
    f.tile_y = int16_t(ty);
    // The range is tested before any index is formed from the position.
    if (f.type == FLY_CIRCLING) {
        if (!is_on_diamond(tx, ty)) return f.tile = 0, 0;
        const int32_t tile = map_rows.tile_index(tx, ty);
        if ((w.logic_layer[size_t(tile)] & LOGIC_OFF_MAP) || f.z <= 0) return f.tile = 0, 0;
        link_fly_to_tile(row);
        return 1;
    }
    if (!map_rows.is_tile_in_play_area(tx, ty)) {
        f.state = FLY_STATE_TO_FREE;
        return 0;
    }
    const int32_t tile = map_rows.tile_index(tx, ty);
    const uint32_t logic = w.logic_layer[size_t(tile)];
    if (logic & LOGIC_OFF_MAP) {
        end_fly(row);
        return 0;
    }
    int32_t result = 1;
    if (in_types(f.type, FLY_FLAG_1, FLY_HEADS)) {
        result = settle_tile_bound(*this, row, tile);
    } else {
        const Hit hit = test_chimp_hits(*this, row, tile);
        // end_fly has already run for this row, so it must not go on to the impacts or the link
        // below.
        if (hit == Hit::ended) return 0;
        if (f.type == FLY_FIRE && (logic & LOGIC_PITCH)) light_pitch(*this, f, tile, tx, ty);
        int32_t top = w.tile_top_height(tile);
        const int32_t stype = structure_type_on(tile);
        // On these structures, flies with this random bit set meet the top 20 higher than the
        // others, so shots at the same place do not all strike at one height.
        if ((stype == 61 || in_types(stype, 74, 78)) && (f.random & 4)) top += 20;
        // A cow that hit a chimp was set exactly at the tile's top, where the height test below
        // could miss it, so its landing is called directly.
        if (hit == Hit::landed)
            result = cow_impact(*this, row, tile);
        else if (f.z < top)
            result = impact_below_top(*this, row, tile);
    }
    if (f.state != FLY_STATE_TO_FREE && f.tile == 0) link_fly_to_tile(row);
    return result;
}

// ---- Bounces and shattering --------------------------------------------------------------------

namespace {

enum class Mirror { x, y, back, none };

// The mirror a fly takes off a wall, from its facing, its place in its tile and the walls
// beside it.
Mirror choose_mirror(const Fly& f, uint32_t walls) {
    // The place within the tile, 0 to 7 on each axis.
    const int32_t xs = f.x & 7, ys = f.y & 7;
    // Direction 0 is the highest bit of the mask, so direction 2 is tested with 0x20.
    auto side = [walls](int32_t d) { return (walls & (0x80u >> d)) != 0; };
    struct Row {
        int32_t l, r, a, b;
        Mirror neither;
    };
    Row row;
    switch (f.facing) {
        // Straight facings go back the way they came, whatever the walls are.
        case 60:
        case 64:
        case 68:
        case 72:
            return Mirror::back;
        case 61:
        case 62:
            row = {xs, 7 - ys, DIR_W, DIR_S, Mirror::y};
            break;
        case 63:
            row = {xs, 7 - ys, DIR_W, DIR_S, Mirror::x};
            break;
        case 65:
        case 66:
            row = {xs, ys, DIR_N, DIR_W, Mirror::y};
            break;
        case 67:
            row = {xs, ys, DIR_N, DIR_W, Mirror::x};
            break;
        case 69:
        case 70:
            row = {7 - xs, ys, DIR_E, DIR_N, Mirror::y};
            break;
        case 71:
            row = {7 - xs, ys, DIR_E, DIR_N, Mirror::x};
            break;
        case 73:
            row = {7 - xs, 7 - ys, DIR_E, DIR_S, Mirror::x};
            break;
        case 74:
        case 75:
            row = {7 - xs, 7 - ys, DIR_E, DIR_S, Mirror::y};
            break;
        default:
            return Mirror::none;
    }
    // The facing picks two distances to compare, and the walls matter only on a tie. At facing 61,
    // x = 21 and y = 30 give 5 against 7 - 6 = 1, so Mirror::x; x = 19 and y = 28 give 3 against
    // 3, so the walls decide.
    if (row.l < row.r) return Mirror::y;
    if (row.l > row.r) return Mirror::x;
    const bool a = side(row.a), b = side(row.b);
    // Walls on both sides form a corner, which sends the fly straight back.
    if (a && b) return Mirror::back;
    if (a) return Mirror::x;
    if (b) return Mirror::y;
    return row.neither;
}

void mirrored_target(const Fly& f, int32_t& tx, int32_t& ty) {
    switch (choose_mirror(f, world_map.structure_neighbour_mask(f.tile_x, f.tile_y))) {
        case Mirror::x:
            // For a start at (100, 40) and a hit at (120, 60) this gives (140, 40): the fly
            // carries on in x and turns back in y. Mirror::y gives (100, 80) instead.
            tx = 2 * f.x - f.start_x, ty = f.start_y;
            return;
        case Mirror::y:
            tx = f.start_x, ty = 2 * f.y - f.start_y;
            return;
        case Mirror::back:
            tx = f.start_x, ty = f.start_y;
            return;
        case Mirror::none:
            tx = ty = 0;
            return;
    }
}

}  // namespace

// Turns the row into a new, slow flight from where it is. The line to the new target must be set
// before the angle is taken from it, and the angle and speed must be final before the two speed
// parts are computed.
void FlyTable::bounce_fly(int32_t row) {
    Fly& f = rows[size_t(row)];
    int32_t tx, ty;
    mirrored_target(f, tx, ty);
    f.target_x = int16_t(tx), f.target_y = int16_t(ty);
    f.facing = math_helper.facing16(f.x, f.y, tx, ty);
    set_line(f, tx, ty);
    f.angle = int16_t(std::max<int32_t>(f.flight_angle, -80));
    // The division drops the fraction, so 100 becomes 12, which is also too slow to hit chimps.
    f.speed = int16_t(f.speed / 8);
    f.base_z = f.z;
    f.flight_time = 0.0f;
    f.steps_done = 0;
    f.trail_kind = 0;
    f.speed_h = float(double(f.speed) * cos_degrees(f.angle));
    f.speed_v = float(double(f.speed) * sin_degrees(f.angle));
    f.pitch = int16_t(pitch_class(f.angle));
    fx_manager.play_fx_at(FX_BOUNCE, f.tile_x, f.tile_y);
}

// Spawns 5 to 12 chips toward the mirrored target and one dust cloud. The stone's own row is left
// alone; stone_impact has already set its timer. The fly is copied so that the spawns cannot
// change the values the loop reads.
void FlyTable::shatter_stone(int32_t row) {
    const Fly f = rows[size_t(row)];
    int32_t tx, ty;
    mirrored_target(f, tx, ty);
    const int32_t count = int32_t(uint32_t(f.random) & 7) + 5;
    for (int32_t i = 0; i < count; ++i)
        spawn_fly(0, f.owner, 0, f.x, f.y, f.z + 8, tx, ty, f.z, FLY_CHIPS, 0);
    spawn_fly(0, f.owner, 0, f.x, f.y, f.z, f.x, f.y, f.z, FLY_DUST, 0);
}

// ---- The fly tick ------------------------------------------------------------------------------

namespace {

// Here angle and speed are not a direction and a pace but the number of steps between sideways
// moves, with the sign giving the way. As moves happen only on odd steps, an angle of -3 shifts x
// by -1 at steps 3, 9 and 15, and an even period never shifts it.
void drift_steam(FlyTable& t, int32_t row) {
    Fly& f = t.rows[size_t(row)];
    if (!(f.step & 1)) return;
    t.unlink_fly_from_tile(row);
    ++f.z;
    if (f.angle && f.step % f.angle == 0) f.x = int16_t(f.x + (f.angle > 0 ? 1 : -1));
    if (f.speed && f.step % f.speed == 0) f.y = int16_t(f.y + (f.speed > 0 ? 1 : -1));
    t.update_fly_tile(row);
    t.set_fly_picture_direction(row);
}

void drift_disease(FlyTable& t, int32_t row) {
    Fly& f = t.rows[size_t(row)];
    // For disease, speed is a tick counter, so a cloud moves one offset every 31 ticks.
    if (++f.speed > 30) {
        t.unlink_fly_from_tile(row);
        // flight_angle counts the moves left on the present heading. A counter that arrives at
        // exactly 1000 moves the cloud without using one up.
        if (f.speed != 1000 && --f.flight_angle <= 0) {
            const uint32_t s = random_table.secondary_value;
            // A value of 0x1234 gives 0x12 = 18 moves on heading 3.
            f.flight_angle = int16_t((s >> 8) & 63);
            f.angle = int16_t(((s & 0xff) >> 4) & 7);
            random_table.next_secondary();
        }
        // This must be cleared before update_fly_tile, whose chimp test reads speed and would take
        // 1000 for a fast fly.
        f.speed = 0;
        const DirOffset d = DIR_OFFSETS[size_t(f.angle & 7)];
        f.x = int16_t(f.x + d.dx);
        f.y = int16_t(f.y + d.dy);
        t.update_fly_tile(row);
        t.set_fly_picture_direction(row);
    }
    // The cloud follows the ground every tick, 20 above it. The test is needed because the move
    // may have carried it out of the play area.
    if (map_rows.is_tile_in_play_area(f.tile_x, f.tile_y))
        f.z = int16_t(world_map.height_layer[size_t(map_rows.tile_index(f.tile_x, f.tile_y))] + 20);
}

void fly_on(FlyTable& t, int32_t row) {
    Fly& f = t.rows[size_t(row)];
    int32_t dir = f.facing - 60 - 2 * world_map.view_rotation;
    // Facing 62 with view rotation 2 gives 62 - 60 - 4 = -2, which wraps to 14. A single wrap is
    // enough only while the rotation is at most 8.
    if (dir < 0) dir += 16;
    f.picture_dir = int16_t(dir);
    // No trail is left before the first step of a flight, nor once the fly has struck something.
    if (f.flight_time != 0.0f && f.trail_kind && !f.impact_timer) {
        if (f.trail_kind == 3)
            t.spawn_ghost(f.x, f.y, f.z, FLY_GHOST, t.rows[size_t(row)].gm1,
                          t.rows[size_t(row)].frame);
        else
            t.spawn_puff(f.x, f.y, f.z, FLY_PUFF, t.rows[size_t(row)].trail_kind);
    }
    if (!t.rows[size_t(row)].impact_timer) t.step_flight(row);
}

// The move of one live row by its type.
void move_row(FlyTable& t, int32_t row) {
    Fly& f = t.rows[size_t(row)];
    switch (f.type) {
        case FLY_FIRE:
            return;
        case FLY_FLAG_1:
        case FLY_FLAG_2:
        case FLY_FLAG_3:
        case FLY_BANNER:
        case FLY_BRAZIER:
        case FLY_HEADS:
            // These flies do not move, but settling them again each tick lets them follow changes
            // to the wall below, or end when it is gone.
            t.unlink_fly_from_tile(row);
            t.update_fly_tile(row);
            return;
        case FLY_STEAM:
            drift_steam(t, row);
            return;
        case FLY_DISEASE:
            drift_disease(t, row);
            return;
        case FLY_SMOKE:
        case FLY_MARKER_KEEP:
        case FLY_MARKER_CAMP:
        case FLY_MARKER_TRADE:
        case FLY_MARKER_TRADE_2:
            ++f.z;
            return;
        default:
            fly_on(t, row);
            return;
    }
}

// The state step of a row; false when the row is done for this tick.
bool step_state(FlyTable& t, int32_t row) {
    // A new row becomes active and still moves in the same tick. Plain fading stops the row's tick
    // here, while a fading, moving row goes on to its move and handler.
    Fly& f = t.rows[size_t(row)];
    switch (f.state) {
        case FLY_STATE_NEW:
            f.state = FLY_STATE_ACTIVE;
            return true;
        case FLY_STATE_NEW_EFFECT:
            f.state = FLY_STATE_EFFECT;
            return true;
        case FLY_STATE_TO_FREE:
            t.free_fly(row);
            return false;
        case FLY_STATE_RESTART:
            t.restart_fly(row);
            return true;
        case FLY_STATE_FADING:
            t.fade_fly(row);
            return false;
        case FLY_STATE_FADING_MOVING:
            t.fade_fly(row);
            return true;
        default:
            return true;
    }
}

}  // namespace

namespace {

// Most rows in use each tick move on their tile (the mist drifting, the flags settling): their
// tile's chain head, logic word and play-area byte are read from three layers the drawing has
// pushed out of the cache since the last tick. They are asked for a few rows ahead.
constexpr int32_t kRowsAhead = 12;

// This only warms the cache and changes no game state. The tile is the one from the row's last
// update, so the checks keep free and unlinked rows from forming an address.
void ask_for_tile_lines(const Fly& f) {
    if (f.state == FLY_STATE_FREE || f.tile <= 0 || f.tile >= kTileCount) return;
    __builtin_prefetch(&world_map.fly_head_layer[size_t(f.tile)]);
    __builtin_prefetch(&world_map.logic_layer[size_t(f.tile)]);
    // The casts turn a negative coordinate into a very large number, so one comparison tests both
    // ends of the range.
    if (uint32_t(f.tile_x) < uint32_t(kMapWidth) && uint32_t(f.tile_y) < uint32_t(kMapRows))
        __builtin_prefetch(&map_rows.play_area_mask[size_t(f.tile_y * kMapWidth + f.tile_x)]);
}

}  // namespace

void FlyTable::update_flies() {
    if (game_session.turn % 10 == 0) free_hint = kReservedFlyRows;
    active_count = 0;
    int32_t new_high = 0;
    // Row 0 is left out because 0 marks the end of a chain. high_water is read again on each
    // round, so a rise during the loop is followed in the same tick.
    for (int32_t row = 1; row < high_water && row < kFlyRows; ++row) {
        current_fly_row = row;
        Fly& f = rows[size_t(row)];
        if (row + kRowsAhead < high_water && row + kRowsAhead < kFlyRows)
            ask_for_tile_lines(rows[size_t(row + kRowsAhead)]);
        if (f.state == FLY_STATE_FREE) continue;
        ++active_count;
        // A row freed further down still counts here, so high_water and active_count drop one tick
        // late.
        new_high = row + 1;
        if (!step_state(*this, row)) continue;
        if (f.next == row) {
            f.next = 0;  // a self-link would loop every walk of the chain
            free_fly(row);
            continue;
        }
        // With a frame_delay of 3, step goes up once every 3 ticks.
        if (f.delay_count >= f.frame_delay) {
            ++f.step;
            f.delay_count = 0;
        }
        ++f.delay_count;
        // Effect rows stay where they are, but their type handler still runs.
        if (f.state != FLY_STATE_EFFECT) move_row(*this, row);
        // The handlers take no arguments, so current_fly_row must name this row when they are
        // called.
        if (f.type >= 0 && f.type < FLY_TYPE_COUNT) fly_type_handlers[size_t(f.type)]();
        if (f.type == FLY_CIRCLING && f.source > 0 && f.source < kCirclingRecords)
            update_circling_fly(f.source);
    }
    high_water = new_high;
    // Outside the tick the current row points past the last one, so it names no fly.
    current_fly_row = kFlyRows;
}
