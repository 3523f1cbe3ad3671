// Hits on the map: a missile, a blow, a burning structure or a falling tunnel wears down the
// wall or the structure on a tile, or on the nine tiles around one. Walls lose height point by
// point and fall at their base height; structures lose hit points and, used up, are pulled
// down, towers leaving their ruins. Every machine makes the same hits, so the outcome is alike.
#include <algorithm>
#include <array>

#include "ai/lord_messages.h"
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "net/net_session.h"
#include "rules/advisor.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "ui/local_view.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// A wall tile that abuts a structure counts as joined to it, so a wall running into a gate is not
// treated as a loose end.
constexpr uint32_t kWallNeighbourBits = LOGIC_WALL | LOGIC_STRUCTURE;
// A structure tile carrying any of these four logic bits takes no damage from either kind of hit.
constexpr uint32_t kFieldBits = 0x0F000000;
// These go together when a wall falls, so no crenel, stair or merlon flag outlives the wall that
// carried it.
constexpr uint32_t kFallenWallBits =
    LOGIC_WALL | LOGIC_CRENEL | LOGIC_STAIRS | LOGIC_WOODEN_WALL | LOGIC_MERLON;
constexpr int32_t kHighWallAbove = 60;
constexpr int32_t kFirstHitChip = 20;
// The damage layer is signed 8-bit but read back through uint8_t, so 200 survives the round trip,
// and the cap keeps the count from wrapping to 0, which would mark the wall as untouched.
constexpr int32_t kMaxWallDamage = 200;
constexpr int32_t kNoisePerPoint = 10;
constexpr int32_t kTileChange = 7, kAreaChange = 9;
constexpr int32_t kAreaCells = 9;
constexpr int32_t kMaxBridges = 2;
constexpr int32_t kFxGateFalls = 150, kFxStructureFalls = 170, kFxSmelterBlast = 122;
constexpr int32_t kBigBlastPitch = 5;
constexpr int32_t kTunnellerDigging = 9;
constexpr int8_t kUndrawnShade = 32;

// Points an attacker earns for pulling down a structure of the type, a row per score.
struct ScoreRange {
    int32_t points, first, last;
};
// Type ranges are inclusive and do not overlap, so their order is free. The unfilled slots are
// zeroed and match only type 0, which scores 0 anyway.
constexpr std::array<ScoreRange, 32> kDestroyScores = {{
    {20, 106, 107}, {10, 11, 11}, {10, 19, 19}, {5, 12, 16},  {5, 24, 25}, {5, 45, 48},
    {5, 60, 61},    {5, 74, 78},  {3, 5, 6},    {3, 8, 9},    {3, 17, 18}, {3, 20, 20},
    {3, 22, 23},    {3, 26, 28},  {3, 34, 38},  {3, 49, 49},  {3, 70, 70}, {1, 1, 4},
    {1, 7, 7},      {1, 30, 33},  {1, 62, 68},  {1, 91, 105},
}};

bool is_stone_gate(int32_t type) {
    return type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER;
}

// Relies on the five tower types being consecutive; pull_down uses the same offset from
// STRUCT_TOWER1 to index its ruin tables.
bool is_tower(int32_t type) {
    return type >= STRUCT_TOWER1 && type <= STRUCT_TOWER5;
}

// The fifth tower's ruin sits apart from the other four in the type numbering, hence the separate
// test.
bool is_tower_ruin(int32_t type) {
    return type == STRUCT_TOWER5_RUIN || (type >= STRUCT_TOWER1_RUIN && type <= STRUCT_TOWER4_RUIN);
}

bool valid_player(int32_t p) {
    return p >= 0 && p < kPlayerRows;
}

// A negated attacker spares his own team unless a human holds his slot.
struct Attacker {
    int32_t player;
    bool spares_allies;
    bool spares(int32_t owner) const { return spares_allies && players.same_team(player, owner); }
};

// The sign is stripped here, so everything later uses a plain player number. With -3, the result
// is player 3, sparing allies only if no human holds slot 3; with 3, it is player 3 sparing
// nobody.
Attacker resolve_attacker(int32_t attacker) {
    if (attacker >= 0) return {attacker, false};
    return {-attacker, !net_session.slot_has_human(-attacker)};
}

void note_defence_attacker(int32_t owner, int32_t attacker) {
    if (valid_player(owner)) players[owner].last_defence_attacker = int16_t(attacker);
}

// A troop that keeps hitting his own side's walls is told apart from one at work on the enemy.
void note_friendly_hit(int32_t source, int32_t owner, int32_t attacker) {
    if (!ChimpTable::valid_row(source)) return;
    Chimp& c = chimp_table[source];
    // A single hit on another team's property resets the count, so it measures an unbroken run of
    // hits on his own side.
    c.friendly_hits = players.same_team(owner, attacker) ? int16_t(c.friendly_hits + 1) : 0;
}

// Lowers a wall by the points; true when it fell. A wall brought exactly to its base height
// stands until the next point.
bool lower_wall(int32_t tile, int32_t points) {
    // Each point first tests for the fall, then lowers. With base 10 and height 12, two points
    // leave the wall standing at 10, and a third brings it down and returns true. Zero points
    // never fell a wall, even one already at its base.
    WorldMap& w = world_map;
    const size_t t = size_t(tile);
    for (int32_t i = 0; i < points; ++i) {
        if (w.height_layer[t] <= w.base_height_layer[t]) {
            fly_table.end_tile_bound_fly(tile);
            w.logic_layer[t] &= ~kFallenWallBits;
            w.height_layer[t] = w.base_height_layer[t];
            w.damage_layer[t] = 0;
            // The tile has just lost its wall bits, so passability worked out earlier no longer
            // holds.
            map_search.passability_dirty = 1;
            return true;
        }
        --w.height_layer[t];
        const int32_t taken = uint8_t(w.damage_layer[t]);
        if (taken < kMaxWallDamage) w.damage_layer[t] = int8_t(taken + 1);
    }
    return false;
}

// True for any tile without a structure, bare ground included; callers must still test LOGIC_WALL
// themselves.
bool is_wall_tile(int32_t tile) {
    const WorldMap& w = world_map;
    return !(w.logic_layer[size_t(tile)] & (LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK)) &&
           w.structure_layer[size_t(tile)] == 0;
}

void mark_removed(int32_t row) {
    // The flag is shared world state, so it is set afresh for this row before the removal is
    // marked.
    world_map.removal_leaves_no_wreck =
        structure_type_props(structure_table[row].type).wreck == 0 ? 1 : 0;
    structure_table.mark_structure_removed(row);
}

// A blow on a gate brings down the drawbridges before it.
void knock_down_drawbridges(int32_t gate) {
    StructureTable& st = structure_table;
    const Structure& g = st[gate];
    int32_t bridge = 0;
    for (int32_t n = 0; n < kMaxBridges; ++n) {
        // The bridge just found goes back into the search, so the second pass can find a different
        // one. An unfinished bridge is left alone but still uses up one of the two passes.
        bridge =
            st.find_adjacent_structure(0, g.tile_x, g.tile_y, g.size, STRUCT_DRAWBRIDGE, bridge);
        if (bridge == 0) break;
        if (st[bridge].state == STRUCT_STATE_FINISHED) mark_removed(bridge);
    }
}

void count_loss(const Structure& s, int32_t attacker, bool with_score) {
    // Both player numbers index arrays below, so they are checked first. Clearing away a ruin
    // counts for nobody, as the tower was already counted when it fell.
    if (is_tower_ruin(s.type) || !valid_player(attacker) || !valid_player(s.owner)) return;
    ++net_session.structures_destroyed[size_t(attacker)];
    if (with_score) net_session.destroy_score[size_t(attacker)] += structure_destroy_score(s.type);
    ++net_session.structures_lost[size_t(s.owner)];
    ++players[s.owner].losses_by_player[size_t(attacker)].losses_by_attacker;
}

void lord_speaks_of_loss(const Structure& s, int32_t attacker) {
    if (s.type == STRUCT_OIL_SMELTER || is_stone_gate(s.type) || is_tower(s.type))
        lord_say_anger_at_loss(s.owner, attacker);
    else
        lord_say_gloat(s.owner, attacker);
}

// The advisor cheers the local player's blows against other teams in multiplayer games.
bool advisor_cheers(const Structure& s, int32_t attacker) {
    const int32_t local = net_session.local_slot;
    return net_session.net_mode != NET_MODE_SINGLE && attacker == local &&
           !players.same_team(s.owner, local) && local_view.speech_flag;
}

void cut_tunnel(const Structure& s) {
    const int32_t c = s.linked_chimp;
    if (!ChimpTable::valid_row(c)) return;
    Chimp& t = chimp_table[c];
    // A tunneller past the digging stage has his route cut to the point he has reached before the
    // collapse runs along it. One still digging has no collapse, but he dies either way.
    if (t.ai_status != kTunnellerDigging) {
        t.route_length = t.route_index;
        chimp_table.collapse_tunnel_along_path(c);
    }
    t.ai_status = AI_STATUS_DEAD;
    t.shade = kUndrawnShade;
    t.state_counter = kUndrawnShade;
}

// The advisor's remarks on a structure the local player pulled down.
void advisor_on_destroyed(const Structure& s, int32_t attacker) {
    if (!advisor_cheers(s, attacker)) return;
    if (s.type == STRUCT_GRANARY || s.type == STRUCT_ARMOURY)
        fx_manager.play_speech_file("Genie_23.wav");
    else if (s.type == STRUCT_BARRACKS || s.type == STRUCT_BARRACKS2)
        fx_manager.play_speech_file("Genie_24.wav");
}

// What a destroyed structure leaves; 0 for a tower, which its ruin replaces, else 1. Only a
// single-tile hit sounds the fall of a tower.
int32_t pull_down(int32_t row, int32_t x, int32_t y, int32_t attacker, bool tile_hit) {
    StructureTable& st = structure_table;
    Structure& s = st[row];
    // These are copied out because the branches below still need them after the row has been
    // removed.
    const int32_t type = s.type, owner = s.owner;
    const int32_t ox = s.tile_x, oy = s.tile_y;
    const int32_t ground = world_map.height_layer[size_t(s.tile_index)];
    const int32_t pitch = s.goods[GOODS_PITCH];
    // A smelter with no pitch skips the blast and falls through to the ordinary removal at the
    // end.
    if (type == STRUCT_OIL_SMELTER && pitch > 0) {
        s.leaves_wreck = 0;
        st.remove_structure(row);
        // Tiles become finer units, eight to a tile, with an offset of two tiles: origin 10 gives
        // 96.
        const int32_t fx = ox * 8 + 16, fy = oy * 8 + 16;
        const bool big = pitch >= kBigBlastPitch;
        fly_table.spread_fire_default(owner, fx, fy, ground, big ? 5 : 3);
        if (big) fly_table.spawn_fly(0, owner, 0, fx, fy, ground, fx, fy, ground, FLY_SMOKE, 0);
        fx_manager.play_fx_at(kFxSmelterBlast, x, y);
        return 1;
    }
    if (is_stone_gate(type)) {
        knock_down_drawbridges(row);
        // Wounding looks up chimps by the structure's row, so it comes before the removal.
        st.wound_chimps_on_structure(row, 50);
        mark_removed(row);
        fx_manager.play_fx_at(kFxGateFalls, x, y);
        return 1;
    }
    if (type == STRUCT_SIEGE_TOWER_BRIDGE) {
        const int32_t c = s.linked_chimp;
        // The serial must match as well as the row, or a chimp that has since taken over the slot
        // would be killed in the siege tower's place.
        if (ChimpTable::valid_row(c) && chimp_table.serial(c) == s.linked_chimp_serial) {
            Chimp& tower = chimp_table[c];
            tower.ai_status = AI_STATUS_DEAD;
            tower.shade = 0;
            tower.state_counter = 0;
            tower.work_structure = 0;
        }
        s.leaves_wreck = 0;
        st.remove_structure(row);
        return 1;
    }
    if (is_tower(type)) {
        st.wound_chimps_on_structure(row, type == STRUCT_TOWER1 ? 25 : 50);
        s.leaves_wreck = 0;
        st.remove_structure(row);
        static constexpr int32_t kRuinKind[] = {115, 116, 117, 118, 119};
        static constexpr int32_t kRuinSide[] = {3, 4, 5, 6, 6};
        // The offset picks both the ruin's build kind and its side: STRUCT_TOWER3 gives 2, so kind
        // 117 with side 5.
        const size_t k = size_t(type - STRUCT_TOWER1);
        world_map.place_ruin(owner, ox, oy, kRuinKind[k], kRuinSide[k]);
        if (tile_hit) fx_manager.play_fx_at(kFxGateFalls, x, y);
        return 0;
    }
    if (type == STRUCT_TUNNEL_ENTRANCE) cut_tunnel(s);
    mark_removed(row);
    fx_manager.play_fx_at(kFxStructureFalls, x, y);
    advisor_on_destroyed(s, attacker);
    return 1;
}

}  // namespace

int32_t structure_destroy_score(int32_t type) {
    for (const ScoreRange& r : kDestroyScores) {
        if (type >= r.first && type <= r.last) return r.points;
    }
    return 0;
}

// Returns 1 when there was nothing to wear down or the target fell, and 0 when it still stands,
// was spared, is a wall part or was a tower now replaced by its ruin.
int32_t WorldMap::damage_tile(int32_t tile, int32_t x, int32_t y, int32_t damage,
                              int32_t no_wall_damage, int32_t attacker, int32_t melee,
                              int32_t source_chimp) {
    // The unsigned cast turns a negative tile into a huge number, so one comparison rejects both
    // ends.
    if (uint32_t(tile) >= uint32_t(kTileCount)) return 1;
    const Attacker by = resolve_attacker(attacker);
    const size_t t = size_t(tile);
    const uint32_t logic = logic_layer[t];
    if (is_wall_tile(tile)) {
        if (!(logic & LOGIC_WALL)) {
            map_search.mark_changed_area(kTileChange, x, y);
            return 1;
        }
        if (logic & LOGIC_WALL_PART) return 0;
        // The low three bits hold the owner less one, so the result runs from 1 to 8.
        const int32_t owner = (owner_layer[t] & 7) + 1;
        if (by.spares(owner)) return 0;
        note_defence_attacker(owner, by.player);
        note_friendly_hit(source_chimp, owner, by.player);
        // A lone wall end crumbles fastest, a junction holds best.
        count_orthogonal_flag_neighbours(tile, y, kWallNeighbourBits);
        // With damage 5, a wall with at most one neighbour loses 7 points, with two it loses 5,
        // and with more it loses 2. Integer halving means a damage of 1 takes no points from a
        // junction.
        int32_t points = orthogonal_count <= 1   ? damage + damage / 2
                         : orthogonal_count == 2 ? damage
                                                 : damage / 2;
        // The hit still counts for the siege AI and the attacker notes; it only takes no height
        // and makes no noise.
        if (no_wall_damage) points = 0;
        ++siege_ai.wall_hits;
        game_session.combat_noise += kNoisePerPoint * points;
        if (!no_wall_damage && !(logic & LOGIC_WOODEN_WALL) && damage_layer[t] == 0 &&
            height_layer[t] > base_height_layer[t] + kHighWallAbove)
            height_layer[t] = uint8_t(height_layer[t] - kFirstHitChip);
        const int32_t result = lower_wall(tile, points) ? 1 : 0;
        map_search.refresh_tile_moves_around(y, tile);
        map_search.mark_changed_area(kTileChange, x, y);
        return result;
    }
    StructureTable& st = structure_table;
    const int32_t row = structure_layer[t];
    if (!st.is_row(row)) return 1;
    Structure& s = st[row];
    // A structure already used up or being removed is ignored, so its loss is not counted twice.
    if (s.state == STRUCT_STATE_FREE || s.state == STRUCT_STATE_REMOVING || s.hit_points <= 0)
        return 1;
    // Noise is added before the damageable test, so blows on an indestructible structure are still
    // heard. The area hit adds it only after its checks.
    game_session.combat_noise += kNoisePerPoint * damage;
    if (!structure_type_props(s.type).damageable || (logic & kFieldBits)) return 1;
    const int32_t owner = s.owner, type = s.type;
    if (by.spares(owner)) return 0;
    // The floor keeps a huge hit from wrapping into positive 16-bit hit points.
    s.hit_points = int16_t(std::max(s.hit_points - damage, -32768));
    // Any melee blow on a stone gate does this, even when the gate itself survives.
    if (melee && is_stone_gate(type)) knock_down_drawbridges(row);
    if (is_stone_gate(type) || is_tower(type)) note_defence_attacker(owner, by.player);
    note_friendly_hit(source_chimp, owner, by.player);
    if (s.hit_points > 0) {
        // A siege tower's bridge shares the tower's wounds.
        const int32_t c = s.linked_chimp;
        if (type == STRUCT_SIEGE_TOWER_BRIDGE && ChimpTable::valid_row(c) &&
            chimp_table.serial(c) == s.linked_chimp_serial && s.max_hit_points != 0) {
            Chimp& tower = chimp_table[c];
            // Scaled by proportion: a bridge at 150 of 200 puts a tower with a maximum of 1000 at
            // 750. The product is taken in 64 bits so that it cannot overflow.
            tower.hps = int32_t(int64_t(s.hit_points) * tower.max_hps / s.max_hit_points);
        }
        map_search.mark_changed_area(kTileChange, x, y);
        return 0;
    }
    // All the bookkeeping and speech reads the structure's fields, so it must come before
    // pull_down removes the row.
    if (owner == net_session.local_slot) advisor_add_structure_loss(1);
    if (melee && valid_player(owner)) players[owner].lost_structure_in_melee = 1;
    count_loss(s, by.player, true);
    lord_speaks_of_loss(s, by.player);
    const bool warn_type = type == STRUCT_TOWER4 || type == STRUCT_TOWER5 ||
                           type == STRUCT_GATE_MAIN || type == STRUCT_CHURCH2 ||
                           type == STRUCT_CHURCH3;
    if (warn_type && advisor_cheers(s, by.player) && !sound_system.is_speech_playing())
        fx_manager.play_speech_file("Genie_36.wav");
    const int32_t result = pull_down(row, x, y, by.player, true);
    map_search.mark_changed_area(kTileChange, x, y);
    return result;
}

// Unlike damage_tile, walls take the full damage whatever their neighbours, with no first-hit
// chip, and a destroyed structure earns no score.
void WorldMap::damage_area_3x3(int32_t tile, int32_t x, int32_t y, int32_t damage, int32_t attacker,
                               int32_t source_chimp) {
    if (uint32_t(tile) >= uint32_t(kTileCount)) return;
    const Attacker by = resolve_attacker(attacker);
    StructureTable& st = structure_table;
    int32_t at = tile, at_row = y;
    for (int32_t cell = 0; cell < kAreaCells; ++cell) {
        // The brush moves the tile and its row together through the pointers, while x and y stay
        // at the centre. Cells it rejects are skipped.
        if (!next_brush_tile(0, cell, &at, &at_row, x, y)) continue;
        const size_t t = size_t(at);
        const uint32_t logic = logic_layer[t];
        if (is_wall_tile(at)) {
            if (!(logic & LOGIC_WALL) || (logic & LOGIC_WALL_PART)) continue;
            const int32_t owner = (owner_layer[t] & 7) + 1;
            if (by.spares(owner)) continue;
            note_defence_attacker(owner, by.player);
            note_friendly_hit(source_chimp, owner, by.player);
            game_session.combat_noise += kNoisePerPoint * damage;
            // Moves are refreshed only when the wall falls, whereas damage_tile refreshes them
            // after every wall hit.
            if (lower_wall(at, damage)) map_search.refresh_tile_moves_around(at_row, at);
            continue;
        }
        const int32_t row = structure_layer[t];
        if (!st.is_row(row)) continue;
        // A structure is hit once for each of its tiles under the brush: one covering all nine
        // takes 90 from a damage of 10. Once its hit points run out, the test below skips its
        // remaining tiles.
        Structure& s = st[row];
        if (s.state == STRUCT_STATE_FREE || s.state == STRUCT_STATE_REMOVING || s.hit_points <= 0 ||
            !structure_type_props(s.type).damageable || (logic & (kFieldBits | LOGIC_WALL_PART)) ||
            by.spares(s.owner))
            continue;
        s.hit_points = int16_t(std::max(s.hit_points - damage, -32768));
        game_session.combat_noise += kNoisePerPoint * damage;
        if (is_stone_gate(s.type) || is_tower(s.type)) note_defence_attacker(s.owner, by.player);
        note_friendly_hit(source_chimp, s.owner, by.player);
        if (s.hit_points > 0) continue;
        count_loss(s, by.player, false);
        lord_speaks_of_loss(s, by.player);
        // The brush yields only a tile and its row, so the column is worked out here for placing
        // the sound.
        pull_down(row, map_rows.tile_x_in_row(at, at_row), at_row, by.player, false);
    }
    // One mark around the centre serves all nine cells, and it is made even if nothing was hit.
    map_search.mark_changed_area(kAreaChange, x, y);
}
