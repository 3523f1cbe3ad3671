// The tribes of invaders and computer players carry a task code and a delay; each tick the tribe
// code hands them here, and the task makes the tribe march, gather, wait, take a station or send
// its members after the points of the siege finders. The engines out of siege tents get their
// tribes here too.
#include <algorithm>

#include "ai/siege_ai.h"
#include "ai/siege_map.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int16_t kInvaderTask = 6;
constexpr int32_t kDefaultInvader = 2;
constexpr int16_t kAggressive = 2;
constexpr int32_t kBlockedCheck = 30;
constexpr int32_t kNearRoute = 25;
constexpr int32_t kEscortReach = 96;
constexpr int32_t kAssaultPlaces = 49;

// Null when the tribe has no valid leader row, so callers test the result before use.
Chimp* leader_of(const Tribe& t) {
    return ChimpTable::valid_row(t.leader) ? &chimp_table[t.leader] : nullptr;
}

// A target outside the play area is dropped without a word, and the tribe goes on with what it was
// doing.
void move(int32_t tribe, int32_t x, int32_t y) {
    if (map_rows.is_tile_in_play_area(x, y)) tribe_table.move_tribe_to(tribe, x, y, 0, 0, 0);
}

// The searches answer 0 or less when they find nothing; such a result gives no march at all.
void move_to_tile(int32_t tribe, int32_t tile) {
    if (tile > 0 && tile < kTileCount)
        move(tribe, siege_map::tile_x(tile), siege_map::tile_y(tile));
}

// A one-shot action: the delay is set and the step has reached it; both start over.
bool at_delay(Tribe& t) {
    if (task_delay(t) == 0 || task_step(t) < task_delay(t)) return false;
    task_delay(t) = 0;
    task_step(t) = 0;
    return true;
}

// A repeating action, every time the step reaches the delay (0 included).
bool every_delay(Tribe& t) {
    if (task_step(t) < task_delay(t)) return false;
    task_step(t) = 0;
    return true;
}

// The result indexes tables by entry, hence the clamp to 0 to 7. A group outside the invasion
// slots falls back to entry 0.
int32_t slot_entry_of(const Tribe& t) {
    const int32_t slot = t.attack_group;
    if (slot < 0 || slot >= kInvasionSlots) return 0;
    return std::clamp<int32_t>(siege_ai.slots.slot_entry[size_t(slot)], 0, 7);
}

// Gives the tribe the first assault place that nobody holds. The third word of a place is the
// holder's tribe number, with 0 for free, and it is written before the march so that the next
// tribe takes another place.
void take_assault_place(int32_t tribe) {
    SiegeAi& ai = siege_ai;
    const int32_t n = std::clamp<int32_t>(ai.assault_count, 0, kAssaultPlaces);
    for (int32_t i = 0; i < n; ++i) {
        auto& p = ai.assault_places[size_t(i)];
        if (p[2] != 0) continue;
        p[2] = tribe;
        move(tribe, p[0], p[1]);
        return;
    }
    // Every place is held: the tribe makes for the home point itself.
    const int32_t local = net_session.local_slot;
    if (local < 1 || local >= kPlayerRows) return;
    const KeyStructureSlot& home = players.records[size_t(local)].key_structures[8];
    if (home.structure > 0) move(tribe, home.x, home.y);
}

void seek(int32_t tribe, int32_t code) {
    tribe_table.seek_ai_task_targets(tribe, code);
}

// The raiders look for open ground of the castle's outer classes, the gates forced open for the
// search so that a closed gate does not hide the ground behind it.
template <typename Search>
int32_t search_with_gates_open(Search search) {
    structure_table.set_all_gates(1);
    int32_t tile = 0;
    for (const int32_t limit : {12, 30, 50}) {
        tile = search(limit);
        if (tile >= 1) break;
    }
    structure_table.set_all_gates(0);
    return tile;
}

}  // namespace

// Whose troops an invasion slot brings; the second player's when the slot names nobody.
int32_t SiegeAi::invader_of(int32_t slot) const {
    const int32_t p = slot > 0 && slot < kInvasionSlots ? slots.invasion_player[size_t(slot)] : 0;
    return p != 0 ? p : kDefaultInvader;
}

// Founds a tribe for one chimp and puts him in it. When no tribe row is to be had, the chimp is
// left as he was.
void SiegeAi::put_chimp_in_new_tribe(int32_t chimp, int32_t slot, int32_t kind, int32_t player) {
    const bool lords = net_session.net_mode != NET_MODE_SINGLE;
    // A player's own tent names no invasion slot: its engine stays with the player.
    const int32_t owner = lords || slot <= 0 ? player : invader_of(slot);
    const int32_t row =
        lords ? tribe_table.alloc_tribe_from_top(owner) : tribe_table.alloc_tribe(owner);
    Tribe* t = tribe_table.row_at(row);
    if (row == 0 || !t) return;
    // run_tribe_task does nothing for this task, so the new tribe waits until it is given another.
    if (!lords) t->task = kInvaderTask;
    t->kind = int16_t(kind);
    t->attack_group = int16_t(slot);
    t->siege_round = 0;
    tribe_table.add_chimp_to_tribe(chimp, row);
}

// Runs one tick of one tribe. Tribes the siege code does not steer are passed on at once; for the
// others it updates the slot counts and the step counter and then acts on the task. A case that
// ends a phase stores the next task code, which takes effect on the next call.
void SiegeAi::run_tribe_task(int32_t tribe) {
    Tribe* tp = tribe_table.in_use(tribe);
    if (!tp) return;
    Tribe& t = *tp;
    // The one who plays a single map holds no session id; his tribes are his own.
    if (!siege_steers_player(t.player)) {
        tribe_table.update_player_tribe(tribe);
        return;
    }
    // A tribe left over from an earlier invasion joins the current one: group 3 becomes 5 when
    // slot 5 is current. Group 0 belongs to no invasion and stays 0.
    if (t.attack_group != 0 && t.attack_group < current_slot)
        t.attack_group = int16_t(current_slot);
    if (t.attack_group > 0 && t.attack_group < kInvasionSlots) {
        const size_t g = size_t(t.attack_group);
        // Adds this tribe to its slot's tally, and to the ready tally too once its gathering word
        // has run down to 0. Both stop at the limit of their type, because wrapping round would
        // make a crowded slot look empty.
        if (slots.invasion_active[g] < INT8_MAX) ++slots.invasion_active[g];
        if (gathering_word(t) <= 0 && slots.invasion_ready[g] < UINT8_MAX)
            ++slots.invasion_ready[g];
    }
    // Raised before the switch, so the delay tests below see this tick already counted. It stops
    // at the top, as a negative step would keep a waiting task from firing.
    if (task_step(t) < INT16_MAX) ++task_step(t);
    Chimp* leader = leader_of(t);

    switch (t.task) {
        case 1:
            if (task_step(t) >= kBlockedCheck) {
                task_step(t) = 0;
                if (tribe_table.tribe_member_blocked_by_other(tribe))
                    tribe_table.move_tribe_to_nearby_tile(tribe);
            }
            return;
        case 3:
            // Tried again on each tick until the walkers can be stopped; only then does the tribe
            // set off for its gathering tile.
            if (tribe_table.stop_tribe_walkers(tribe)) {
                const auto& gather = gather_tiles[size_t(slot_entry_of(t))];
                // The spawn index spreads the tribes over the tiles round the gathering point, and
                // the clamp keeps it inside that table.
                const size_t i = size_t(std::clamp<int32_t>(spawn_index(t), 0, kSpreadTiles - 1));
                move(tribe, gather[i].x, gather[i].y);
                t.task = 4;
            }
            return;
        // These tasks wait or let a march run on. Nothing here ends them, so another part of the
        // planner has to set the next task.
        case 4:
        case 6:
        case SIEGE_TASK_LEAVE:
            return;
        case 5:
            if (every_delay(t)) {
                const size_t i = size_t(std::clamp<int32_t>(spawn_index(t), 0, kSpreadTiles - 1));
                move(tribe, approach_tiles[i].x, approach_tiles[i].y);
                t.task = 6;
            }
            return;
        case 7:
            if (every_delay(t)) {
                take_assault_place(tribe);
                t.task = 8;
            }
            return;
        case 8:
            // The tribe turns aggressive once less than 25 steps of the leader's route remain, so
            // it is not drawn into fights early in the march.
            if (leader && leader->route_length < kNearRoute) t.stance = kAggressive;
            return;
        case SIEGE_TASK_HACK:
        case SIEGE_TASK_TOWN:
        case SIEGE_TASK_GATE:
        case SIEGE_TASK_WIDE:
        case SIEGE_TASK_TOWER:
            // Set on each tick, not just when the delay fires, so these tribes stay passive even
            // while they wait.
            t.stance = 0;
            if (at_delay(t)) seek(tribe, t.task);
            return;
        case SIEGE_TASK_SCALE:
            // Called for its effect on the counters alone; when the delay is up, no search
            // follows.
            at_delay(t);
            return;
        case SIEGE_TASK_SCALE_CLIMB:
        case SIEGE_TASK_MOAT:
        case SIEGE_TASK_LORD:
            if (at_delay(t)) seek(tribe, t.task);
            return;
        case SIEGE_TASK_HIGH:
        case SIEGE_TASK_ARCH:
            if (at_delay(t)) {
                const int32_t stand =
                    t.task == SIEGE_TASK_HIGH ? find_high_point(tribe) : find_arch_point(tribe);
                // The finder leaves the place in finder_result, which is read only after it has
                // reported success.
                if (stand > 0) move(tribe, finder_result[0], finder_result[1]);
            }
            return;
        case SIEGE_TASK_PEOPLE:
            if (at_delay(t)) {
                t.stance = kAggressive;
                seek(tribe, t.task);
            }
            return;
        case SIEGE_TASK_ARCHER_STATION:
            if (at_delay(t)) {
                // From the third archer wave on, the tribe gets stance 1.
                t.stance = archer_waves > 2 ? 1 : 0;
                // While the countdown runs the tribe stays put. at_delay has cleared the delay by
                // then, so the move is not tried again until a new delay is set.
                if (t.fire_countdown <= 0) send_tribe_to_archer_slot(tribe);
            }
            return;
        case SIEGE_TASK_CHARGE:
            // Drops whatever delay was still running, so a later task does not inherit it.
            task_step(t) = 0;
            task_delay(t) = 0;
            t.stance = kAggressive;
            return;
        case SIEGE_TASK_WITHDRAW:
            if (every_delay(t)) {
                const TilePoint32 edge = players.edge_point(slot_entry_of(t), 0);
                move(tribe, edge.x, edge.y);
                // SIEGE_TASK_LEAVE does nothing above, so the march to the edge is ordered once
                // and not broken off here.
                t.task = SIEGE_TASK_LEAVE;
            }
            return;
        case SIEGE_TASK_ESCORT_ENGINES:
            t.stance = kAggressive;
            // The route is built afresh at each halt, because the engines move and run out of
            // shot. The tribe then goes on to the next engine in turn: with 3 waypoints, index 2
            // is followed by 0.
            if (tribe_table.tribe_all_settled(tribe)) {
                task_step(t) = 0;
                escort_engines_route(tribe);
                // An empty route would make the remainder a division by zero.
                if (t.route_length > 0)
                    t.route_index = int16_t((t.route_index + 1) % t.route_length);
                // With a single engine the tribe stays where it is, and it also stays when the
                // leader's enemyD is 96 or less, so it does not walk away from a fight.
                if (t.route_length > 1 && leader && leader->enemyD > kEscortReach) {
                    const TribePoint p = t.waypoints[size_t(t.route_index)];
                    move(tribe, p.x, p.y);
                }
            }
            return;
        case SIEGE_TASK_ESCORT_LADDERS:
            if (every_delay(t)) {
                escort_laddermen(tribe);
                // When no ladder tribe was found, the first waypoint still holds the last place,
                // and the tribe makes for that.
                if (t.fire_countdown <= 0) move(tribe, t.waypoints[0].x, t.waypoints[0].y);
            }
            return;
        case SIEGE_TASK_SHIELD: {
            Tribe* followed = tribe_table.in_use(followed_tribe(t));
            // The serial shows whether the row still holds the tribe that was followed. If it has
            // died or the row was given to another, the shield falls back to task 1.
            if (!followed || followed->serial != followed_serial(t)) {
                t.task = 1;
                return;
            }
            if (!every_delay(t)) return;
            const Chimp* fl = leader_of(*followed);
            if (!fl) return;
            // The search starts at the leader of the followed tribe and uses his target player, so
            // the shield stands by those it covers and not by itself.
            const int32_t tile =
                map_search.search_best_marked_tile(2, fl->tile_x, fl->tile_y, fl->ai_target_player);
            if (tile <= 0 || tile >= kTileCount) return;
            move_to_tile(tribe, tile);
            // Faces the way from the followed leader to the chosen tile, so the shield looks
            // outward from him.
            t.heading = int16_t(math_helper.direction8(
                fl->tile_x, fl->tile_y, siege_map::tile_x(tile), siege_map::tile_y(tile)));
            return;
        }
        case SIEGE_TASK_SUPPORT_STATION:
            if (at_delay(t) && t.fire_countdown <= 0) {
                // A moat tribe found by the finder leaves its position in finder_result, and the
                // support station is sought near it. Without one, the tribe takes an archer
                // station.
                if (find_moat_tribe())
                    send_tribe_to_support_slot(finder_result[0], finder_result[1], tribe);
                else
                    send_tribe_to_archer_slot(tribe);
            }
            return;
        case SIEGE_TASK_KEEP:
            // Written out in place of at_delay, which would clear the delay before the walkers are
            // known to have stopped. Here a failed stop leaves both words alone, and the next tick
            // tries again.
            if (task_delay(t) != 0 && task_step(t) >= task_delay(t) &&
                tribe_table.stop_tribe_walkers(tribe)) {
                task_step(t) = 0;
                task_delay(t) = 0;
                int32_t x = 0, y = 0;
                if (siege_map::keep_stand_tile(net_session.local_slot, x, y)) {
                    move(tribe, x, y);
                    t.stance = kAggressive;
                }
            }
            return;
        case SIEGE_TASK_RAID:
            // Comes round again at each delay, while SIEGE_TASK_RAID_NEAR below strikes once and
            // then rests.
            if (every_delay(t)) raid_open_ground(tribe);
            return;
        case SIEGE_TASK_GRENADIER:
            if (at_delay(t)) grenadier_strike(tribe);
            return;
        case SIEGE_TASK_ASSASSIN_GATE:
            if (at_delay(t)) assassin_to_gate(tribe);
            return;
        case SIEGE_TASK_ASSASSIN_TROOP:
            if (at_delay(t)) assassin_to_troop(tribe);
            return;
        case SIEGE_TASK_RAID_NEAR:
            if (at_delay(t)) raid_open_ground_near(tribe);
            return;
        default:
            tribe_table.update_player_tribe(tribe);
            return;
    }
}

// Rebuilds the waypoints from the engines that still have ammunition, in order of tribe row, up to
// kTribeWaypoints. A waypoint is a free tile near the engine's leader, so the escort does not
// crowd onto his own tile. Engines of all the players steered by the siege code are taken, not
// just those of the escort's player.
void SiegeAi::escort_engines_route(int32_t tribe) {
    Tribe* t = tribe_table.in_use(tribe);
    if (!t) return;
    t->route_length = 0;
    for (int32_t row = 1; row < kTribeRows && t->route_length < kTribeWaypoints; ++row) {
        const Tribe* e = tribe_table.in_use(row);
        if (!e || !siege_steers_player(e->player) || (e->kind != 22 && e->kind != 23)) continue;
        const Chimp* l = leader_of(*e);
        if (!l || l->ammunition <= 0) continue;
        // The search leaves its answer in result_a_x and result_a_y, which must be read before
        // another search runs.
        map_search.find_free_tile_near(-1, l->tile_x, l->tile_y);
        t->waypoints[size_t(t->route_length++)] = {int16_t(map_search.result_a_x),
                                                   int16_t(map_search.result_a_y)};
    }
    // The new route may be shorter than the old one, so an index beyond its end starts again at 0.
    if (t->route_index < 0 || t->route_index >= t->route_length) t->route_index = 0;
}

void SiegeAi::escort_laddermen(int32_t tribe) {
    Tribe* t = tribe_table.in_use(tribe);
    if (!t) return;
    int32_t n = 0;
    for (int32_t row = 0; row < kTribeRows; ++row) {
        const Tribe& l = tribe_table.rows[size_t(row)];
        if (l.state != TRIBE_STATE_IN_USE || l.kind != 4 || !siege_steers_player(l.player))
            continue;
        // The ordinal picks which ladder tribe to guard, counted from 0: an escort with ordinal 2
        // takes the third match. Escorts with different ordinals thus spread over the ladders.
        if (n++ != task_ordinal(*t)) continue;
        const Chimp* lead = leader_of(l);
        if (!lead) return;
        map_search.find_free_tile_near(-1, lead->tile_x, lead->tile_y);
        t->waypoints[0] = {int16_t(map_search.result_a_x), int16_t(map_search.result_a_y)};
        return;
    }
}

namespace {

// The shared body of both raids, which differ only in the penalty passed to the search. The search
// is centred on the leader, so a tribe without one does nothing.
void raid(int32_t tribe, int32_t penalty) {
    const Tribe* t = tribe_table.in_use(tribe);
    const Chimp* l = t ? leader_of(*t) : nullptr;
    if (!l) return;
    const int32_t tile = search_with_gates_open([&](int32_t limit) {
        return map_search.find_class_tile_11_to_16_steps(l->tile_x, l->tile_y, t->player, limit,
                                                         penalty);
    });
    move_to_tile(tribe, tile);
}

}  // namespace

void SiegeAi::raid_open_ground(int32_t tribe) {
    raid(tribe, 1);
}

void SiegeAi::raid_open_ground_near(int32_t tribe) {
    raid(tribe, 0);
}

// Attacks a structure or a chimp near the leader, or else moves on toward ground of the castle's
// classes.
void SiegeAi::grenadier_strike(int32_t tribe) {
    const Tribe* t = tribe_table.in_use(tribe);
    const Chimp* l = t ? leader_of(*t) : nullptr;
    if (!l) return;
    const int32_t s =
        map_search.find_enemy_structure_to_attack(t->player, l->tile_x, l->tile_y, 15);
    const int32_t c = map_search.find_enemy_chimp_near(t->player, l->tile_x, l->tile_y, 10);
    // One random bit decides for both targets. When it is even the tribe moves on even with an
    // enemy beside it; when it is odd a structure comes before a chimp.
    const bool odd = (random_table.secondary_value & 1) != 0;
    if (structure_table.is_row(s) && odd) {
        tribe_table.order_tribe(
            {tribe, TRIBE_ORDER_ATTACK_STRUCTURE, s, structure_table[s].serial, 0});
        return;
    }
    if (ChimpTable::valid_row(c) && odd) {
        tribe_table.order_tribe({tribe, TRIBE_ORDER_ATTACK_CHIMP, c, chimp_table[c].serial, 0});
        return;
    }
    // The hold order replaces any attack given earlier, and comes before the march so that the
    // march is the last word.
    tribe_table.order_tribe({tribe, TRIBE_ORDER_HOLD, 0, 0, 0});
    structure_table.set_all_gates(1);
    int32_t tile = 0;
    // Widens the search as the raids do, but starts at 6. The gates are switched back before the
    // tribe is sent off.
    for (const int32_t limit : {6, 30, 50}) {
        tile = map_search.find_class_tile_7_to_10_steps(l->tile_x, l->tile_y, t->player, limit);
        if (tile >= 1) break;
    }
    structure_table.set_all_gates(0);
    move_to_tile(tribe, tile);
}

// Looks for an enemy gate within 80 first and within 200 only if that fails. The tribe makes for
// the gate's access tile, not for the tile the structure is placed on.
void SiegeAi::assassin_to_gate(int32_t tribe) {
    const Tribe* t = tribe_table.in_use(tribe);
    const Chimp* l = t ? leader_of(*t) : nullptr;
    if (!l) return;
    int32_t gate = map_search.find_enemy_gate_near(t->player, l->tile_x, l->tile_y, 80);
    if (!structure_table.is_row(gate))
        gate = map_search.find_enemy_gate_near(t->player, l->tile_x, l->tile_y, 200);
    if (!structure_table.is_row(gate)) return;
    const Structure& g = structure_table[gate];
    tribe_table.order_tribe({tribe, TRIBE_ORDER_HOLD, 0, 0, 0});
    move(tribe, g.access_x, g.access_y);
}

// Works like assassin_to_gate, with a troop as the goal. With no troop in either reach it returns
// before the hold order, so the tribe keeps the order it had.
void SiegeAi::assassin_to_troop(int32_t tribe) {
    const Tribe* t = tribe_table.in_use(tribe);
    const Chimp* l = t ? leader_of(*t) : nullptr;
    if (!l) return;
    int32_t troop = map_search.find_enemy_troop_near(t->player, l->tile_x, l->tile_y, 80);
    if (!ChimpTable::valid_row(troop))
        troop = map_search.find_enemy_troop_near(t->player, l->tile_x, l->tile_y, 200);
    if (!ChimpTable::valid_row(troop)) return;
    tribe_table.order_tribe({tribe, TRIBE_ORDER_HOLD, 0, 0, 0});
    // The march goes to where the troop stands at this moment; the tribe does not follow him if he
    // moves.
    move(tribe, chimp_table[troop].tile_x, chimp_table[troop].tile_y);
}
