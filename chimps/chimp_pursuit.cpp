// The pursuit: an owned chimp measures its way to the enemies its player has listed and, when
// its tribe's stance lets it, chases the enemy that suits it best within its range, then comes
// back to the point it guarded.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// Starting value for the minimum searches. The returned distance is capped at kMaxEnemyDistance,
// but nearest_fighter_distance keeps this value when no fighter was measured.
constexpr int32_t kNoEnemy = 100000;
// Both ranges are in pixels at eight to a tile, so a guard looks five tiles out.
constexpr int32_t kGuardRange = 40, kAggressiveRange = 200;
constexpr int32_t kTargetChimp = 4, kTargetPoint = 5, kTargetLost = 3;
constexpr int32_t kFreeNeighbourHeight = 16;
constexpr std::array<int16_t, 10> kScoreSpread = {0, 50, 100, 150, 200, 250, 300, 350, 400, 450};
// The order only decides how soon a free side is found; the answer is the same in any order.
constexpr std::array<int8_t, 8> kNeighbourOrder = {0, 4, 2, 6, 1, 3, 7, 5};

bool is_melee_troop(int32_t t) {
    return (t >= CHIMP_SPEARMAN && t <= CHIMP_LADDERMAN) || t == CHIMP_MONK ||
           (t >= CHIMP_SLAVE && t <= CHIMP_ASSASSIN) || t == CHIMP_ARAB_SWORDSMAN;
}

bool is_shooter(int32_t t) {
    return t == CHIMP_ARCHER || t == CHIMP_XBOWMAN || t == CHIMP_ARAB_ARCHER ||
           t == CHIMP_HORSE_ARCHER || t == CHIMP_GRENADIER;
}

bool is_engine_crew(int32_t t) {
    return t == CHIMP_ENGINEER || (t >= CHIMP_CATAPULT && t <= CHIMP_MANGONEL) ||
           (t >= CHIMP_SIEGE_TOWER && t <= CHIMP_BALLISTA) || t == CHIMP_ARAB_BALLISTA;
}

// Weighs an enemy's score by what it is: peasants are poor prey, troops fair, the lord best.
int32_t weigh_by_type(int32_t t, int32_t score) {
    // The lowest score wins the chase. A score of 100 becomes 1000 for a peasant, 300 for a melee
    // troop, 125 for engine crew and 25 for a lord.
    if (t == CHIMP_PEASANT) return score * 8 + 200;
    if (is_shooter(t)) return score;
    if (is_melee_troop(t)) return 2 * score + 100;
    if (is_engine_crew(t)) return score + 25;
    if (t == CHIMP_LORD) return score / 4;
    return score * 4 + 200;
}

// A free tile beside the enemy to stand on: no chimp on it, its top within reach.
bool has_free_neighbour(const Chimp& e) {
    const int32_t top = world_map.tile_top_height(e.tile_index);
    for (int8_t d : kNeighbourOrder) {
        const int32_t x = e.tile_x + DIR_OFFSETS[d].dx, y = e.tile_y + DIR_OFFSETS[d].dy;
        // Tiles off the diamond must be dropped before their index is used on the map layers.
        if (!is_on_diamond(x, y)) continue;
        const int32_t t = map_rows.tile_index(x, y);
        if (world_map.chimp_head_layer[size_t(t)] != 0) continue;
        if (std::abs(world_map.tile_top_height(t) - top) <= kFreeNeighbourHeight) return true;
    }
    return false;
}

}  // namespace

int32_t ChimpTable::pursue_enemies(int32_t row) {
    Chimp& c = rows[size_t(row)];
    nearest_fighter_distance = kNoEnemy;
    const int32_t p = std::clamp<int32_t>(c.player, 0, 8);

    // The chase range comes from the tribe's stance.
    int32_t range = 0;
    // A chimp already walking after prey keeps its range even when pursuit is not allowed; for a
    // non-fighter it stays 0.
    if ((c.pursuit_allowed || (c.prey && c.ai_status == AI_STATUS_WALK)) && c.fighter) {
        const int32_t stance = tribe_table.stance(c.tribe);
        range = stance == 1 ? kGuardRange : stance == 2 ? kAggressiveRange : 0;
    }
    // A chimp sent after a chimp or to a point keeps that order before any chase.
    bool held = false;
    if (c.target_type == kTargetChimp && chimp_type_has(c.type, CHIMP_FLAG_TRIBE_MOVES)) {
        const int32_t followed = tribe_table.target_chimp(c.tribe);
        // A row can be taken over by another chimp, so the serial must match too, or the order
        // counts as lost.
        if (valid_row(followed) &&
            rows[size_t(followed)].serial == tribe_table.target_serial(c.tribe)) {
            held = true;
        } else {
            c.target_type = kTargetLost;
        }
    }
    if (c.target_type == kTargetPoint && is_melee_troop(c.type) && c.look_4_enemy == 0 &&
        c.ai_status != AI_STATUS_STRIKE) {
        if (c.tile_x == c.stand_x && c.tile_y == c.stand_y) {
            c.target_type = 0;
        } else {
            held = true;
            c.ai_status = AI_STATUS_WALK;
            chimp_move_to(row, c.stand_x, c.stand_y, 0);
            // Reads the length of the route just laid, so it must follow the move. A route of 160
            // steps gives -80, one of 60 gives -50; while the value is not zero the walk is not
            // ordered again.
            c.look_4_enemy = int16_t(std::min(-(c.route_length / 2), -50));
        }
    }

    const PlayerRecord& owner = players[p];
    const int32_t count = players.enemy_list_count(p);
    // The fewer enemies listed, the less chance sways the choice: the largest spread of 450
    // shrinks to 90 below five enemies and to 225 below fifteen.
    const int32_t spread = count < 5 ? 5 : count < 15 ? 2 : 1;
    const bool from_guard =
        range == kGuardRange && (c.guard_x || c.guard_y) && tribe_table.route_mode(c.tribe) == 0;
    const int32_t from_x = from_guard ? c.guard_x * 8 + 4 : c.pixel_x;
    const int32_t from_y = from_guard ? c.guard_y * 8 + 4 : c.pixel_y;
    const bool may_chase = range > 0 && c.look_4_enemy == 0 && !held;
    int32_t best = kNoEnemy, chosen = 0, chosen_score = 0, chosen_distance = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t e = owner.enemy_list[size_t(i)];
        if (!valid_row(e) || rows[size_t(e)].status == CHIMP_STATUS_FREE ||
            rows[size_t(e)].serial != enemy_serial(p, i)) {
            continue;
        }
        const Chimp& t = rows[size_t(e)];
        const int32_t d = chimp_distance(t.pixel_x - c.pixel_x, t.pixel_y - c.pixel_y);
        // Taken before the chase filters, so the returned distance also counts dying and ambient
        // enemies, and is measured even when no chase is allowed.
        best = std::min(best, d);
        if (c.type == CHIMP_ASSASSIN && t.fighter)
            nearest_fighter_distance = std::min(nearest_fighter_distance, d);
        if (!may_chase) continue;
        // A guard judges reach from its guarded point, not from where it stands, so a chase cannot
        // draw it ever further away.
        const int32_t reach =
            from_guard ? std::max(std::abs(t.pixel_x - from_x), std::abs(t.pixel_y - from_y)) : d;
        if (reach > range || t.dying) continue;
        if (t.ambient && t.type != CHIMP_WOLF && t.type != CHIMP_RELEASED_BEAST) continue;
        int32_t score = reach + kScoreSpread[size_t(uint32_t(c.random + e) % 10)] / spread;
        if (t.ai_status == AI_STATUS_STRIKE && t.attacked_by > 2) continue;
        // With reach 30 and spread 30, one attacker gives (60 + 50) * 2 = 220. Two hunters add
        // 100, a melee troop makes it 740, and being the present prey halves it to 370.
        score = (score + t.attacked_by * 50) * 2;
        if (t.hunted_by > 1) {
            if (t.hunted_by > 2 && c.prey != e) continue;
            score += t.hunted_by * 50;
        }
        score = weigh_by_type(t.type, score);
        if (c.prey == e) score /= 2;
        // On a tie the enemy earlier in the list stays chosen. The neighbour search comes last, so
        // it runs only for an enemy that would win.
        if (chosen && score >= chosen_score) continue;
        if (!has_free_neighbour(t)) continue;
        chosen = e, chosen_score = score, chosen_distance = reach;
    }
    const int32_t result = std::min(best, kMaxEnemyDistance);
    if (range > 0) {
        if (c.look_4_enemy < 0 || held) return result;
        const Chimp* t = chosen ? &rows[size_t(chosen)] : nullptr;
        const int32_t own_region = world_map.region_layer[size_t(c.tile_index)];
        if (t && map_search.next_region_on_route(
                     c.player, own_region, world_map.region_layer[size_t(t->tile_index)], 0)) {
            c.ai_status = AI_STATUS_WALK;
            c.anim_frame_no = 0;
            // The guarded point is saved only when none is held, so a second chase does not
            // overwrite the place to come back to.
            if (!c.guard_x && !c.guard_y) {
                c.guard_x = c.destination_x;
                c.guard_y = c.destination_y;
            }
            world_map.pick_side_two_tiles_out(c.tile_x, c.tile_y, t->tile_x, t->tile_y);
            chimp_move_to(row, world_map.side_pick_x, world_map.side_pick_y, 0);
            c.sloth = 0;
            c.look_4_enemy = int16_t(std::min(-(chosen_distance + 30), -50));
            if (c.prey != chosen) ++rows[size_t(chosen)].hunted_by;
            c.prey = int16_t(chosen);
            return result;
        }
        // No enemy was chosen or no way leads to it: wait briefly before looking again.
        c.look_4_enemy = -8;
        c.prey = 0;
    }
    // When the look delay has run out the chimp lets its prey go and comes back.
    if (c.look_4_enemy == 0 || (range > 0 && !chosen)) {
        c.prey = 0;
        if (c.ai_status == AI_STATUS_WALK && (c.guard_x || c.guard_y)) {
            c.sloth = 0;
            chimp_move_to(row, c.guard_x, c.guard_y, 0);
            // Cleared only after the move has read it; the next chase then saves a new point.
            c.guard_x = c.guard_y = 0;
        }
    }
    return result;
}
