// The orders of each stage of a lord's attack to his attack groups: where they gather, who
// marches where, which siege task each group takes up, and how the army is called home.
#include <algorithm>
#include <cstdlib>

#include "ai/ai_lords.h"
#include "ai/lord_army.h"
#include "ai/lord_attack_siege.h"
#include "ai/siege_ai.h"
#include "chimps/chimp.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Calls f(slot, tribe) for every valid group of the list in its order.
template <size_t N, typename F>
void for_each_group(int32_t player, const std::array<SlotRun, N>& list, F&& f) {
    // Each slot is looked up just before its call, so what f does to one group is already in
    // effect when the next slot is tested. A slot whose lookup gives 0 is passed over.
    for (const SlotRun& run : list)
        for (int32_t slot = run.first; slot < run.first + run.count; ++slot)
            if (const int32_t row = lord_slot_row(player, slot)) f(slot, row);
}

// A row that is not in use is ignored, so callers need no check of their own before setting a
// stance.
void set_stance(int32_t tribe, int32_t stance) {
    if (Tribe* t = tribe_table.in_use(tribe)) t->stance = int16_t(stance);
}

// The next entry of the player's position list, in turn; the gathering point when the list is
// empty.
TilePoint32 next_position(int32_t player, int32_t& cursor) {
    // The clamp keeps the index inside the array whatever the stored count says. The cursor
    // belongs to the caller and grows by one per call: with n = 3 successive calls give entries 0,
    // 1, 2 and then 0 again. An empty list leaves the cursor alone.
    const int32_t n = std::clamp(players.spread_tile_counts[size_t(player)], 0, kSpreadTiles);
    const auto& g = players[player].ai_gather_point;
    if (n == 0) return {g.x, g.y};
    return players.spread_tiles[size_t(player)][size_t(cursor++ % n)];
}

// Tile 0 and tiles outside the map are ignored, and a plant is removed only when the layer value
// lies in 1 to 1999.
void remove_tree_on(int32_t tile) {
    if (tile <= 0 || tile >= kTileCount) return;
    const int32_t veg = world_map.veg_layer[size_t(tile)];
    if (veg >= 1 && veg < 2000) veg_table.remove_veg(veg);
}

// A path search from the gathering point that leaves its queue for the position recorders.
bool search_from_gathering_point(int32_t player, int32_t budget) {
    const auto& g = players[player].ai_gather_point;
    // Tile 0 means that no gathering point was chosen. Returning false tells the caller to record
    // nothing, since the queue would then hold some other search's tiles.
    if (g.tile == 0) return false;
    remove_tree_on(g.tile);
    map_search.search_path_to_tile(g.x, g.y, -1, -1, budget, 0);
    return true;
}

// Stance and task number are written to the group before its targets are sought. A slot without a
// valid group is a no-op, so the stage routines below can name a slot without checking it first.
void siege_task(int32_t player, int32_t slot, int32_t stance, int32_t task) {
    const int32_t row = lord_slot_row(player, slot);
    if (row == 0) return;
    set_stance(row, stance);
    tribe_table.rows[size_t(row)].task = int16_t(task);
    tribe_table.seek_ai_task_targets(row, task);
}

// Numbers handed to seek_ai_task_targets. siege_task also stores them in the group's task field,
// while the tower, gate and wide numbers are passed for an engine's own tribe without being stored
// here.
constexpr int32_t kTaskHack = 1010, kTaskScale = 1012, kTaskMoat = 1015, kTaskPeople = 1019;
constexpr int32_t kTaskGate = 1014, kTaskWide = 1043, kTaskTower = 1044;
constexpr int32_t kTaskEngine = 1040, kTaskTunnel = 1045;
// The tent_mark value by which the chimp scans below pick out the engines they handle.
constexpr uint8_t kLordTentEngine = 3;

// Returns 0 and leaves x and y untouched when the player has no keep. A rally point of (0, 0) also
// counts as none, but one zero coordinate is accepted, such as (0, 40).
int32_t keep_rally_tile(int32_t player, int32_t& x, int32_t& y) {
    const KeyStructureSlot& keep = players[player].key_structures[kKeepSlot];
    if (keep.structure == 0) return 0;
    const Structure& s = structure_table[keep.structure];
    x = s.rally_x;
    y = s.rally_y;
    return x > 0 || y > 0;
}

bool on_diamond_tile(int32_t x, int32_t y) {
    return is_on_diamond(x, y);
}

}  // namespace

// ---- Helpers the home groups share ----

void rally_tribe_to_keep(int32_t tribe, int32_t player) {
    int32_t x = 0, y = 0;
    // Without a usable rally point no order is given, and the tribe carries on with what it was
    // doing.
    if (keep_rally_tile(player, x, y)) tribe_table.rally_tribe_to(tribe, x, y, 0);
}

// Despite the name, the destination comes from campground_of and not from the keep's rally point,
// and the last argument is 1 instead of 0.
void rally_tribe_to_keep_position(int32_t tribe, int32_t player) {
    int32_t x = 0, y = 0;
    if (campground_of(player, x, y)) tribe_table.rally_tribe_to(tribe, x, y, 1);
}

// ---- Stage routines ----

void AiLords::choose_gathering_point(int32_t player) {
    PlayerRecord& r = players[player];
    // Cleared first, so that every early return below leaves tile 0, which
    // search_from_gathering_point takes as no point.
    r.ai_gather_point = {0, 0, 0};
    // This call has to come first: it rebuilds the distances and the search queue that the loop
    // below reads. A depth of 0 means the target player is not in 1 to 8, and returning then also
    // protects the map lookup by target.
    const int32_t depth = map_siege_distances(player, 1);
    int32_t cx = 0, cy = 0;
    if (depth <= 0 || !campground_of(player, cx, cy)) return;
    const int32_t home_region = world_map.region_layer[size_t(map_rows.tile_index(cx, cy))];
    const auto& distances = world_map.player_tile_maps[size_t(r.ai_target_player)];
    int32_t best = 0, best_cost = 100000, listed = 0;
    // Candidates are the queued tiles lying exactly at the siege depth. The scan ends after 1000
    // accepted ones, which bounds the work on large maps.
    for (int32_t i = 0; i < map_search.queue_write && listed < 1000; ++i) {
        const int32_t t = map_search.queued_tile(i);
        if (distances[size_t(t)] != depth) continue;
        const int32_t region = world_map.region_layer[size_t(t)];
        // A tile is of use only if its region has a route to the campground's region; otherwise
        // the army could not walk there.
        if (region == 0 || map_search.next_region_on_route(player, region, home_region, 1) == 0)
            continue;
        ++listed;
        const int32_t y = map_rows.tile_row[size_t(t)];
        const int32_t x = map_rows.tile_x_in_row(t, y);
        // The larger of the two axis distances from the campground, plus the depth. With the camp
        // at (100, 100), a tile at (130, 110) and depth 50 the cost is 30 + 50 = 80. Depth is the
        // same for all candidates, so the nearest to the camp wins, and on a tie the one queued
        // first.
        const int32_t cost = std::max(std::abs(x - cx), std::abs(y - cy)) + depth;
        if (cost < best_cost) best_cost = cost, best = t;
    }
    if (best == 0) return;
    const int32_t y = map_rows.tile_row[size_t(best)];
    r.ai_gather_point = {best, y, map_rows.tile_x_in_row(best, y)};
    remove_tree_on(best);
    // This new search replaces the queue scanned above, so the best tile must already be stored.
    // The recorder then works from the tiles around the gathering point.
    if (search_from_gathering_point(player, 2000))
        map_search.record_queued_tiles_for_player(player);
}

void AiLords::march_to_gathering_point(int32_t player) {
    // One cursor is shared by all groups of the call, so they spread over successive positions. If
    // there are more groups than positions the list wraps round and some share a tile.
    int32_t cursor = 0;
    for_each_group(player, kMarchList, [&](int32_t, int32_t row) {
        set_stance(row, 1);
        const TilePoint32 p = next_position(player, cursor);
        tribe_table.move_tribe_to(row, p.x, p.y, 0, 0, 0);
    });
}

// Rebuilds the castle area and attack distance maps for the player's current target. The result is
// the depth used, which is 0 for an invalid target and also whenever full is 0, so a caller that
// needs a depth must pass full.
int32_t AiLords::map_siege_distances(int32_t player, int32_t full) {
    PlayerRecord& r = players[player];
    const int32_t target = r.ai_target_player;
    if (target < 1 || target > 8) return 0;
    if (AttackPointSet* set = siege_ai.set_of(player)) set->target_player = target;
    // The old area is wiped before the flood, so nothing of an earlier target's castle stays in
    // the map. The distance map is built last, after both steps.
    world_map.castle_area_map.fill(0);
    map_search.flood_castle_area(target, 0);
    int32_t depth = 0;
    if (full) {
        const int32_t home = players[target].ai_home_area;
        // A larger home area puts the siege line further out: an area of 130 gives 98, 100 gives
        // 70, and exactly 90 still gives 50.
        depth = home > 120 ? 98 : home > 90 ? 70 : 50;
    }
    int32_t cx = 0, cy = 0;
    // Without a campground the distance map is built with region 0.
    const int32_t region = campground_of(player, cx, cy)
                               ? world_map.region_layer[size_t(map_rows.tile_index(cx, cy))]
                               : 0;
    map_search.build_attack_distance_map(110, depth, region, player);
    return depth;
}

void AiLords::record_approach_positions(int32_t player) {
    // Without a gathering point nothing is recorded, and the position list stays as the previous
    // stage left it.
    if (search_from_gathering_point(player, 4000))
        map_search.record_class_tiles_72_75(player, players[player].ai_target_player);
}

void AiLords::march_on_target(int32_t player) {
    int32_t cursor = 0;
    for_each_group(player, kMarchList, [&](int32_t slot, int32_t row) {
        // These groups return before next_position is called, so they use up no entry and the
        // marching groups take consecutive positions.
        if (slot == LORD_SLOT_ARCHERS || slot == LORD_SLOT_ENGINEERS || slot == LORD_SLOT_ESCORTS)
            return;
        // The low bit of the random value makes the stance 0 or 1.
        set_stance(row, random_table.secondary_value & 1);
        const TilePoint32 p = next_position(player, cursor);
        tribe_table.move_tribe_to(row, p.x, p.y, 0, 0, 0);
    });
}

void AiLords::record_siege_positions(int32_t player) {
    if (!search_from_gathering_point(player, 10000)) return;
    // The lower bound of the distance range to record. A reference distance of 60 gives 80, or 88
    // for SK_SULTAN. ai_lord is one higher than the SK_ numbers, hence the subtraction.
    int32_t low = siege_reference_distance(player) + 20;
    if (players[player].ai_lord - 1 == SK_SULTAN) low += 8;
    map_search.record_class_range_tiles(player, players[player].ai_target_player, low);
}

void AiLords::post_ranged_groups(int32_t player) {
    int32_t cursor = 0;
    // The three ranged slots share one cursor, and a missing group takes no position from the
    // list. Each group gets stance 0 before it moves.
    for (int32_t slot = LORD_SLOT_RANGED; slot < LORD_SLOT_RANGED + 3; ++slot) {
        const int32_t row = lord_slot_row(player, slot);
        if (row == 0) continue;
        set_stance(row, 0);
        const TilePoint32 p = next_position(player, cursor);
        tribe_table.move_tribe_to(row, p.x, p.y, 0, 0, 0);
    }
}

void AiLords::send_people_hunters(int32_t player) {
    siege_task(player, LORD_SLOT_HUNTERS, 2, kTaskPeople);
}

void AiLords::send_wall_climbers(int32_t player) {
    // The ladder group is sent with stance 1, where the other siege_task callers use 2.
    siege_task(player, LORD_SLOT_LADDERMEN, 1, kTaskScale);
}

void AiLords::hack_with_escorts(int32_t player) {
    siege_task(player, LORD_SLOT_ESCORTS, 2, kTaskHack);
    siege_task(player, LORD_SLOT_ESCORTS + 1, 2, kTaskHack);
}

void AiLords::fill_moat(int32_t player) {
    // With no moat points listed the group keeps its present stance and task.
    if (siege_points_listed(player, SiegePointKind::moat) == 0) return;
    siege_task(player, LORD_SLOT_KIND11, 2, kTaskMoat);
}

void AiLords::hack_with_main_groups(int32_t player) {
    // Runs from the first main slot to the end of the slot table; siege_task passes over the empty
    // ones.
    for (int32_t slot = LORD_SLOT_MAIN; slot < LORD_SLOTS; ++slot)
        siege_task(player, slot, 2, kTaskHack);
}

void AiLords::hack_with_kind13(int32_t player) {
    siege_task(player, LORD_SLOT_KIND13, 2, kTaskHack);
}

void AiLords::hack_with_assassins(int32_t player) {
    siege_task(player, LORD_SLOT_ASSASSINS, 2, kTaskHack);
}

void AiLords::advance_kind13_group(int32_t player) {
    const int32_t row = lord_slot_row(player, LORD_SLOT_KIND13);
    const int32_t leader = tribe_table.tribe_leader(row);
    if (row == 0 || leader == 0) return;
    set_stance(row, 2);
    const Chimp& l = chimp_table[leader];
    // The search starts at the leader, so the queue that find_queued_marked_tile looks through is
    // centred on the group and not on the gathering point.
    map_search.search_path_to_tile(l.tile_x, l.tile_y, -1, -1, 10000, 0);
    const int32_t map = players[player].ai_target_player;
    // The values are tried from 200 down to 50 and the first one that yields a tile decides the
    // move. If none does, the group has its new stance but no new destination.
    for (const int32_t step : {200, 150, 100, 50}) {
        if (!map_search.find_queued_marked_tile(map, step)) continue;
        tribe_table.move_tribe_to(row, map_search.result_a_x, map_search.result_a_y, 0, 0, 0);
        return;
    }
}

void AiLords::send_assassins(int32_t player) {
    const int32_t row = lord_slot_row(player, LORD_SLOT_ASSASSINS);
    const int32_t leader = tribe_table.tribe_leader(row);
    if (row == 0 || leader == 0) return;
    set_stance(row, 0);
    // The walkers are halted before a target is looked for, so if neither a gate nor a troop is
    // found the group stays where it is with stance 0.
    tribe_table.stop_tribe_walkers(row);
    const Chimp& l = chimp_table[leader];
    // A gate is preferred to a troop at either limit: both gate searches, 80 and then 200, run
    // before the first troop search. The first find ends the routine.
    for (const int32_t limit : {80, 200}) {
        const int32_t gate = map_search.find_enemy_gate_near(player, l.tile_x, l.tile_y, limit);
        if (gate == 0) continue;
        // The serial goes with the row number because rows can be reused; together they identify
        // this particular structure.
        tribe_table.order_tribe(
            {row, TRIBE_ORDER_ATTACK_STRUCTURE, gate, structure_table[gate].serial, 0});
        return;
    }
    for (const int32_t limit : {80, 200}) {
        const int32_t enemy = map_search.find_enemy_troop_near(player, l.tile_x, l.tile_y, limit);
        if (enemy == 0) continue;
        tribe_table.order_tribe(
            {row, TRIBE_ORDER_ATTACK_CHIMP, enemy, chimp_table[enemy].serial, 0});
        return;
    }
}

void AiLords::order_siege_engines(int32_t player) {
    std::array<int32_t, 3> shield_groups{};
    int32_t listed = 0;
    // The rows are packed without gaps. If just the first and third ranged groups exist, listed is
    // 2 and at most two shields are paired.
    for (int32_t slot = LORD_SLOT_RANGED; slot < LORD_SLOT_RANGED + 3; ++slot)
        if (const int32_t row = lord_slot_row(player, slot)) shield_groups[size_t(listed++)] = row;
    int32_t shields = 0;
    const int32_t end = chimp_table.scan_end();
    for (int32_t row = 1; row < end; ++row) {
        const Chimp& c = chimp_table[row];
        // Field engines, engines without a tribe and units that are not live get no siege orders
        // here.
        if (c.tent_mark != kLordTentEngine || c.ai_role == LORD_GROUP_FIELD_ENGINE ||
            c.tribe <= 0 || !unit_is_live(row))
            continue;
        // Only the attacker's own engines take his orders: another player's engine of the same
        // origin is his to steer.
        if (c.player != player) continue;
        // A tower gets targets only if wide points are listed; otherwise its present orders stand.
        if (c.type == CHIMP_SIEGE_TOWER) {
            if (siege_points_listed(player, SiegePointKind::wide) > 0)
                tribe_table.seek_ai_task_targets(c.tribe, kTaskTower);
        } else if (c.type == CHIMP_BATTERING_RAM) {
            // A ram prefers gates and turns to the wide points when no gate is listed. With
            // neither, it gets no order.
            if (siege_points_listed(player, SiegePointKind::gate) > 0)
                tribe_table.seek_ai_task_targets(c.tribe, kTaskGate);
            else if (siege_points_listed(player, SiegePointKind::wide) > 0)
                tribe_table.seek_ai_task_targets(c.tribe, kTaskWide);
        } else if (c.type == CHIMP_PORTABLE_SHIELD && shields < 3 && shields < listed) {
            // The shield and its ranged group are made to point at each other: the group at the
            // shield, the shield's tribe at the group's leader. The counter moves on even if the
            // group has no leader, so that group is not offered a second shield in this pass.
            const int32_t group = shield_groups[size_t(shields++)];
            const int32_t leader = tribe_table.tribe_leader(group);
            Tribe& g = tribe_table.rows[size_t(group)];
            Tribe& s = tribe_table.rows[size_t(c.tribe)];
            g.target_chimp = int16_t(row);
            g.target_serial = c.serial;
            s.target_chimp = int16_t(leader);
            s.target_serial = leader ? chimp_table[leader].serial : 0;
            if (leader == 0) continue;
            const Chimp& l = chimp_table[leader];
            // The shield heads for the leader's destination and not his present tile, so it ends
            // up where the group is going.
            tribe_table.move_tribe_to(c.tribe, l.destination_x, l.destination_y, 0, 0, 0);
            // The heading needs a valid destination tile, so it is set only for coordinates on the
            // map diamond. It runs from the leader's present tile towards that destination.
            if (on_diamond_tile(l.destination_x, l.destination_y))
                s.heading = int16_t(math_helper.direction_between_tiles(
                    l.tile_index, map_rows.tile_index(l.destination_x, l.destination_y)));
        }
    }
}

void AiLords::escort_siege_engines(int32_t player) {
    for (int32_t slot = LORD_SLOT_ESCORTS; slot < LORD_SLOT_ESCORTS + 2; ++slot) {
        const int32_t row = lord_slot_row(player, slot);
        if (row == 0) continue;
        set_stance(row, 2);
        // A group still on the move is left to finish; a new leg is chosen only once all its
        // members have settled.
        if (!tribe_table.tribe_all_settled(row)) continue;
        Tribe& t = tribe_table.rows[size_t(row)];
        t.step = 0;
        // The route is rebuilt on each visit because engines move and are lost. route_index
        // survives from the last visit and may now be too large, so it is put back in range before
        // it advances. With three engines index 2 becomes 3 and wraps to 0; with one engine it is
        // always 0.
        record_engine_positions(player, row);
        if (t.route_index < 0 || t.route_index >= t.route_length) t.route_index = 0;
        if (++t.route_index >= t.route_length) t.route_index = 0;
        if (t.route_length == 0) continue;
        const TribePoint p = t.waypoints[size_t(t.route_index)];
        const int32_t leader = tribe_table.tribe_leader(row);
        if (leader == 0) continue;
        const Chimp& l = chimp_table[leader];
        const bool far = std::max(std::abs(l.tile_x - p.x), std::abs(l.tile_y - p.y)) > 5;
        // With several engines the group goes on to the next one only while the leader's enemyD is
        // above 96. With a single engine it moves only if the leader is more than 5 tiles away on
        // either axis, which avoids orders to a spot it already holds.
        if ((t.route_length > 1 && l.enemyD > 96) || (t.route_length == 1 && far))
            tribe_table.move_tribe_to(row, p.x, p.y, 0, 0, 0);
    }
}

void AiLords::record_engine_positions(int32_t player, int32_t tribe) {
    Tribe& t = tribe_table.rows[size_t(tribe)];
    int32_t n = 0;
    const int32_t end = chimp_table.scan_end();
    // The scan stops one short of the array size, so the last waypoint entry is never written.
    for (int32_t row = 1; row < end && n < kTribeWaypoints - 1; ++row) {
        const Chimp& c = chimp_table[row];
        const bool shooter =
            c.type == CHIMP_CATAPULT || c.type == CHIMP_TREBUCHET || c.type == CHIMP_ARAB_BALLISTA;
        if (!shooter || c.tent_mark != kLordTentEngine || !unit_is_live(row)) continue;
        // Unlike order_siege_engines, this also takes engines of players who are not enemies, so
        // the escorts may guard an ally's engine too.
        if (c.player != player && players.are_enemies(player, c.player)) continue;
        // The waypoint is a free tile near the engine. The search leaves it in result_a_x and
        // result_a_y, which must be read before the next search.
        map_search.find_free_tile_near(-1, c.tile_x, c.tile_y);
        t.waypoints[size_t(n++)] = {int16_t(map_search.result_a_x), int16_t(map_search.result_a_y)};
    }
    // Entries past n keep their old values; the length is what marks them as unused.
    t.route_length = int16_t(n);
}

// Sends one group at the enemy lord and spreads the others over raid targets and positions in his
// home. The result is false only when the move towards the lord was refused.
bool AiLords::storm_keep(int32_t player) {
    const int32_t target = players[player].ai_target_player;
    const int32_t lord = target >= 1 && target <= 8 ? chimp_table.find_lord_chimp(target) : 0;
    bool first = true;
    int32_t stand = 0;
    bool failed = false;
    for_each_group(player, kStormList, [&](int32_t slot, int32_t row) {
        // The group loop cannot be broken off from inside, so after a failure the remaining groups
        // are skipped by this test.
        if (failed || slot == LORD_SLOT_ENGINEERS || slot == LORD_SLOT_TUNNELERS ||
            slot == LORD_SLOT_LADDERMEN)
            return;
        tribe_table.rows[size_t(row)].for_each_member([](int32_t m) {
            chimp_table[m].pursuit_allowed = 1;
            return true;
        });
        // The first group to pass these tests gets the lord and takes no part in the raid. If no
        // lord was found, every group goes on to the steps below.
        if (first && slot != LORD_SLOT_RANGED && lord != 0) {
            first = false;
            const Chimp& l = chimp_table[lord];
            if (tribe_table.move_tribe_to(row, l.tile_x, l.tile_y, 0, 0, 0) == 0) failed = true;
            return;
        }
        // A group with a structure to attack needs no standing position. The others get task 8,
        // and their members' pursuit_allowed is raised from 1 to 2.
        if (attack_structure_near(row, slot)) return;
        Tribe& t = tribe_table.rows[size_t(row)];
        t.task = 8;
        t.for_each_member([](int32_t m) {
            chimp_table[m].pursuit_allowed = 2;
            return true;
        });
        const int32_t n =
            std::clamp(players.home_search_counts[size_t(target)], 0, kHomeSearchTiles);
        if (n == 0) return;
        const auto& entry = players.home_search[size_t(target)][size_t(stand % n)];
        // A ranged group moves the counter on by 4 and other groups by 1, leaving more room after
        // the ranged ones. With 10 entries, a ranged group at entry 1 sends the next group to
        // entry 5.
        stand += slot >= LORD_SLOT_RANGED && slot < LORD_SLOT_RANGED + 3 ? 4 : 1;
        const int32_t leader = tribe_table.tribe_leader(row);
        if (leader == 0) return;
        const Chimp& l = chimp_table[leader];
        // A group whose leader is within 4 tiles of its entry is left alone, so repeated calls do
        // not restart its march.
        if (std::max(std::abs(l.tile_x - entry[0]), std::abs(l.tile_y - entry[1])) > 4)
            tribe_table.move_tribe_to(row, entry[0], entry[1], 0, 0, 0);
    });
    return !failed;
}

// True means the group has a structure to attack, whether remembered or newly picked. The slots
// listed first never raid and always get false.
bool AiLords::attack_structure_near(int32_t tribe, int32_t slot) {
    if (slot == LORD_SLOT_LADDERMEN || slot == LORD_SLOT_TUNNELERS || slot == LORD_SLOT_ENGINEERS ||
        slot == LORD_SLOT_RANGED)
        return false;
    Tribe& t = tribe_table.rows[size_t(tribe)];
    const int32_t remembered = t.target_structure;
    // The serial shows whether the row still holds the same structure. While it does and is not
    // being removed, the old order stands and is not given again.
    if (remembered > 0 && structure_table.matches(remembered, t.target_structure_serial) &&
        structure_table.state(remembered) != STRUCT_STATE_REMOVING)
        return true;
    const int32_t s = pick_raid_target(players[t.player].ai_target_player);
    if (s == 0) return false;
    // Every machine steps the lords alike in the same tick, so the order is given here and not
    // sent as a chore: sent, it would come back once from each machine.
    chimp_table.order_tribe_args(tribe, TRIBE_ORDER_ATTACK_STRUCTURE, s, structure_table[s].serial,
                                 0);
    // Remembering row and serial is what lets the next call return early instead of picking a new
    // target.
    t.target_structure = int16_t(s);
    t.target_structure_serial = structure_table[s].serial;
    return true;
}

// If the ally can be reached the groups rally inside his castle; otherwise they all walk to one
// tile beside his gate.
void AiLords::help_ally(int32_t player, int32_t ally) {
    PlayerRecord& r = players[player];
    int32_t gate_x = 0, gate_y = 0;
    const bool reach = players.can_reach_player(player, ally);
    if (!reach) {
        int32_t cx = 0, cy = 0;
        campground_of(player, cx, cy);
        const int32_t tile = map_search.find_tile_beside_player_gate(ally, cx, cy);
        if (tile == 0) {
            // With no tile to stand on beside the gate, the ally order is cancelled and no group
            // is moved.
            r.ai_ally_order = ALLY_ORDER_NONE;
            return;
        }
        gate_y = map_rows.tile_row[size_t(tile)];
        gate_x = map_rows.tile_x_in_row(tile, gate_y);
    }
    for_each_group(player, kMarchList, [&](int32_t slot, int32_t row) {
        set_stance(row, 2);
        if (!reach)
            tribe_table.move_tribe_to(row, gate_x, gate_y, 0, 0, 0);
        else if (slot == LORD_SLOT_ESCORTS || tribe_table.tribe_has_mounted(row))
            rally_tribe_to_keep_position(row, ally);
        else
            rally_tribe_to_keep(row, ally);
    });
}

void AiLords::rally_attack_groups_home(int32_t player) {
    for_each_group(player, kMarchList, [&](int32_t slot, int32_t row) {
        set_stance(row, 2);
        // The same split as in help_ally, but for the player's own castle and with the ladder
        // group also sent to the campground.
        if (slot == LORD_SLOT_ESCORTS || slot == LORD_SLOT_LADDERMEN ||
            tribe_table.tribe_has_mounted(row))
            rally_tribe_to_keep_position(row, player);
        else
            rally_tribe_to_keep(row, player);
    });
}

void AiLords::refresh_attack_groups(int32_t player) {
    // Gives no order and changes no stance; it just clears the move mark on the members of each
    // valid group.
    for_each_group(player, kMarchList,
                   [](int32_t, int32_t row) { tribe_table.clear_tribe_members_move_mark(row); });
}

// for_each_group skips slots without a valid group, and those are the ones wanted here, so the
// runs are walked by hand. A slot is stale if it still names a tribe but lord_slot_row gives 0.
// The engineers' slot is handled in gather_engineers_for_attack.
void AiLords::clear_stale_attack_groups(int32_t player) {
    const PlayerRecord& r = players[player];
    for (const SlotRun& run : kStormList) {
        for (int32_t slot = run.first; slot < run.first + run.count; ++slot) {
            if (slot == LORD_SLOT_ENGINEERS) continue;
            if (r.ai_group_tribes[size_t(slot)] != 0 && lord_slot_row(player, slot) == 0)
                clear_lord_slot(player, slot);
        }
    }
}

void AiLords::find_retreat_point(int32_t player) {
    PlayerRecord& r = players[player];
    int32_t leader = 0;
    for_each_group(player, kMarchList, [&](int32_t, int32_t row) {
        // The first leader found in list order stands for the whole army, and the search for a
        // tile beside the castle starts from him.
        if (leader == 0) leader = tribe_table.tribe_leader(row);
    });
    int32_t tile = 0;
    if (leader != 0) {
        const Chimp& l = chimp_table[leader];
        tile = map_search.find_tile_beside_own_castle(player, l.tile_x, l.tile_y);
    }
    if (tile == 0) {
        // A zero point makes retreat_attack_groups do nothing, so an old retreat point is never
        // used again.
        r.ai_retreat_point = {0, 0, 0};
        return;
    }
    const int32_t y = map_rows.tile_row[size_t(tile)];
    r.ai_retreat_point = {tile, map_rows.tile_x_in_row(tile, y), y};
}

void AiLords::retreat_attack_groups(int32_t player) {
    const auto& p = players[player].ai_retreat_point;
    if (p.tile == 0) return;
    for_each_group(player, kMarchList, [&](int32_t, int32_t row) {
        set_stance(row, 1);
        // A result of 0 means the move was refused; the group cannot get home, so its members are
        // removed.
        if (tribe_table.move_tribe_to(row, p.x, p.y, 0, 0, 0) == 0)
            tribe_table.remove_tribe_members(row);
    });
}

void AiLords::regroup_engineers(int32_t player) {
    const int32_t end = chimp_table.scan_end();
    for (int32_t row = 1; row < end; ++row) {
        const Chimp& c = chimp_table[row];
        // Engineers with a work structure are left at their work; just the live, free ones with
        // the engineers' role are put into group 10.
        if (c.player != player || c.type != CHIMP_ENGINEER || c.ai_role != LORD_GROUP_ENGINEERS ||
            c.work_structure != 0 || !unit_is_live(row))
            continue;
        put_chimp_in_group(row, 10);
    }
}

void AiLords::regroup_tunnelers(int32_t player) {
    const int32_t end = chimp_table.scan_end();
    for (int32_t row = 1; row < end; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.player != player || c.type != CHIMP_TUNNELER || c.ai_role != 15 || !unit_is_live(row))
            continue;
        // A tunneler leaves his present tribe before joining group 15, so that he is not a member
        // of two at once.
        if (c.tribe > 0) tribe_table.remove_chimp_from_tribe(row, c.tribe);
        put_chimp_in_group(row, 15);
    }
}

void AiLords::gather_engineers_for_attack(int32_t player) {
    if (players[player].ai_army_counts[0] <= 0) return;
    // A stale slot is emptied before the regrouping, so the engineers are not assigned while it
    // still names a tribe that is no longer valid.
    if (players[player].ai_group_tribes[LORD_SLOT_ENGINEERS] != 0 &&
        lord_slot_row(player, LORD_SLOT_ENGINEERS) == 0)
        clear_lord_slot(player, LORD_SLOT_ENGINEERS);
    regroup_engineers(player);
}
