// The tribe orders: the dispatch with its checks of the order's target, and the orders that
// send troops to a job or hold them rather than into a fight: hold and stop, bombarding a point,
// diggers to a moat, engineers to a structure, an engine or a point, a tunneler to dig, an
// engine's crew off it, the special load, archers at a pitch ditch and disbanding. Each order
// writes what the members are to do into their rows and starts their walks; what a member does
// when it gets there is its behaviour's business. The fights are in tribe_attacks.cpp.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "chimps/tribe_order_members.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_search.h"

using namespace tribe_orders;

namespace {

constexpr int32_t kOilSmelter = 28;
constexpr int16_t kSmelterJob = 9, kWorkplaceJob = 8;  // the engineer's job steps
constexpr int16_t kEngineStands = 6;                   // an engine whose crew left it
constexpr int32_t kEngineHeightSpan = 16;
constexpr uint8_t kFadeIn = 254;

void stop_patrol(int32_t row) {
    if (Tribe* t = tribe_table.row_at(row)) t->route_mode = 0;
}

// Engineers sent to a job leave the selections: the job, not the player, leads them now.
void leave_selection(int32_t chimp) {
    Chimp& c = chimp_table[chimp];
    const int32_t player = c.shared_selection;
    tribe_table.remove_chimp_from_tribe(chimp);
    if (player >= 1 && player <= 8 && chimp_table.shared_selection_counts[size_t(player - 1)] > 0)
        --chimp_table.shared_selection_counts[size_t(player - 1)];
    c.shared_selection = 0;
    c.selected = 0;
}

bool region_route(int32_t player, int32_t from, int32_t to) {
    if (from == 0 || to == 0) return false;
    return from == to || map_search.next_region_on_route(player, from, to, 0) != 0;
}

bool is_digger(int32_t type) {
    switch (type) {
        case CHIMP_ARCHER:
        case CHIMP_SPEARMAN:
        case CHIMP_PIKEMAN:
        case CHIMP_MACEMAN:
        case CHIMP_ENGINEER:
        case CHIMP_SLAVE:
            return true;
        default:
            return false;
    }
}

// Kinds 6 and 7: the diggers walk to the tile (kind 7: to the first dry tile beyond the moat).
int32_t order_move(int32_t row, const TribeOrder& o) {
    int32_t x = o.target, y = o.second;
    const int32_t leader = tribe_table.tribe_leader(row);
    if (o.kind == TRIBE_ORDER_MOVE_OVER_MOAT && ChimpTable::valid_row(leader)) {
        const int32_t region = region_at(chimp_table[leader].tile_x, chimp_table[leader].tile_y);
        if (region != 0) {
            const int32_t owner = chimp_table[leader].player;
            if (map_search.find_exit_from_moat(owner, region, x, y) == 0) return 1;
            x = map_search.point_x;
            y = map_search.point_y;
        }
    }
    stop_patrol(row);
    tribe_table.move_tribe_without_marker(row, x, y, 0, 1);
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(c) || !is_digger(c.type)) continue;
        end_gathering(c);
        c.target_type = int16_t(o.kind);
        c.target_x = int16_t(x);
        c.target_y = int16_t(y);
        c.home_x = int16_t(o.target);
        c.home_y = int16_t(o.second);
        c.target_tile = 0;
        c.prey = 0;
        clear_return_tile(c);
    }
    return 1;
}

// Kind 15: engineers walk to a structure's entry to work it.
int32_t order_man_structure(int32_t row, const TribeOrder& o) {
    const int32_t s = o.target;
    if (!structure_table.is_live(s)) return 0;
    stop_patrol(row);
    const Structure& st = structure_table.rows[size_t(s)];
    if (!map_rows.is_tile_in_play_area(st.access_x, st.access_y)) return 0;
    const bool smelter = st.type == kOilSmelter;
    int32_t wanted = std::max(0, structure_table.engineers_still_needed(s));
    if (wanted == 0 && !smelter) return 1;
    const int32_t entry_region = region_at(st.access_x, st.access_y);
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(c) || c.type != CHIMP_ENGINEER || (c.ai_status >= 9 && c.ai_status <= 15))
            continue;
        clear_return_tile(c);
        if (!structure_table.check_access_tile_from(s, 1, c.tile_x, c.tile_y) ||
            !region_route(c.player, region_at(c.tile_x, c.tile_y), entry_region))
            continue;
        c.target_object = int16_t(s);
        c.target_serial = st.serial;
        chimp_table.chimp_move_to(m, st.access_x, st.access_y, 0);
        if (smelter) {
            c.ai_status = kSmelterJob;
            c.work_structure = int16_t(s);
            continue;
        }
        c.ai_status = kWorkplaceJob;
        c.load = 0;
        leave_selection(m);
        if (--wanted == 0) break;
    }
    return 1;
}

// Kind 16: engineers walk to the places round an engine that still lacks crew.
int32_t order_man_engine(int32_t row, const TribeOrder& o) {
    const int32_t e = o.target;
    stop_patrol(row);
    if (chimp_table[e].serial != o.second) return 1;
    int32_t missing = chimp_table.siege_engine_crew_missing(e);
    for (int32_t m : members_of(row)) {
        if (missing <= 0) break;
        Chimp& c = chimp_table[m];
        if (!live(c) || c.type != CHIMP_ENGINEER) continue;
        Chimp& engine = chimp_table[e];
        clear_return_tile(c);
        const int32_t height = engine.z + engine.jump;
        const int32_t from = region_at(c.tile_x, c.tile_y);
        int32_t x = engine.tile_x, y = engine.tile_y;
        for (int32_t tries = 0; tries < int32_t(kEngineCrewPlaces.size()); ++tries) {
            const auto& place = kEngineCrewPlaces[size_t(engine.behaviour_950 & 15)];
            engine.behaviour_950 = int16_t((engine.behaviour_950 + 1) & 15);
            x = engine.tile_x + place[0];
            y = engine.tile_y + place[1];
            if (!map_rows.is_tile_in_play_area(x, y)) continue;
            const int32_t tile = map_rows.tile_index(x, y);
            if (std::abs(world_map.tile_top_height(tile) - height) > kEngineHeightSpan) continue;
            if (region_route(engine.player, from, world_map.region_layer[size_t(tile)])) break;
        }
        c.ai_status = AI_STATUS_WALK;
        c.target_type = TRIBE_ORDER_MAN_ENGINE;
        c.target_chimp = int16_t(e);
        c.load = 0;
        chimp_table.chimp_move_to(m, x, y, 0);
        leave_selection(m);
        --missing;
    }
    return 1;
}

// Kind 17: the crew steps off the engine onto the tiles round it and fades in there.
int32_t order_dismount(const TribeOrder& o) {
    const int32_t start = random_table.primary_value % 16;
    random_table.next_secondary();
    const int32_t e = o.target;
    if (chimp_table[e].serial != o.second) return 1;
    Chimp& engine = chimp_table[e];
    engine.ai_status = kEngineStands;
    const bool gunners = engine.type == CHIMP_MANGONEL || engine.type == CHIMP_BALLISTA;
    const int32_t n = std::clamp<int32_t>(engine.crew, 0, int32_t(engine.crew_rows.size()));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t m = engine.crew_rows[size_t(i)];
        engine.crew_rows[size_t(i)] = 0;
        if (!ChimpTable::valid_row(m)) continue;
        Chimp& c = chimp_table[m];
        c.siege_aim_tile = 0;
        c.behaviour_960 = 0;
        c.anim_frame_no = 0;
        c.ai_status = AI_STATUS_CHANGE_TYPE;
        c.shade = 32;
        c.fade_step = kFadeIn;
        c.resume_status = int16_t(o.flag ? 16 : 0);
        if (gunners) c.order_pending = 1;
        c.state_counter = 0;
        c.fixed_facing = 1;
        c.route_length = 0;
        chimp_table.set_crew_down_beside_engine(e, m, start);
        c.gfx_base = 1;
        c.anim_mode = 16;
    }
    engine.crew = 0;
    chimp_table.stop_chimp_path(e);
    return 1;
}

// Kind 20: engineers take a point to work toward. The flag word is the way the first engineer
// busy with his pot was turned toward it (1..8), which the issuer worked out in his own view.
int32_t order_engineer_tile(int32_t row, const TribeOrder& o) {
    stop_patrol(row);
    bool turned = o.flag < 1 || o.flag > 8;
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(c) || c.type != CHIMP_ENGINEER) continue;
        if (!turned && c.engineer_task != 0) {
            c.facing_request = uint8_t(o.flag);
            turned = true;
        }
        c.target_type = TRIBE_ORDER_ENGINEER_TILE;
        c.target_x = c.stand_x = int16_t(o.target);
        c.target_y = c.stand_y = int16_t(o.second);
        leave_selection(m);
        clear_return_tile(c);
    }
    return 1;
}

// Kind 34: the archers aim fire arrows at the centre of a pitch ditch.
int32_t order_ignite_ditch(int32_t row, const TribeOrder& o) {
    stop_patrol(row);
    const PitchDitch& d = world_map.pitch_ditches[size_t(o.target)];
    if (d.player == 0 || d.serial != o.second) return 1;
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(c) || (c.type != CHIMP_ARCHER && c.type != CHIMP_ARAB_ARCHER)) continue;
        clear_return_tile(c);
        aim_member_at(m, d.x * 8 + 4, d.y * 8 + 4, world_map.height_layer[size_t(d.tile)], o.target,
                      o.second, TRIBE_ORDER_IGNITE_DITCH);
    }
    return 1;
}

// Kind 3: every member drops its target and stands; the tribe keeps its route.
int32_t order_hold(int32_t row) {
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(c)) continue;
        c.target_type = TRIBE_ORDER_HOLD;
        order_byte(c) = TRIBE_ORDER_HOLD;
        special_load(c) = 0;
    }
    return 1;
}

// Kind 31: as a hold, and the members stop where they are and forget whom they chased.
int32_t order_stop(int32_t row) {
    stop_patrol(row);
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!usable(c)) continue;
        c.target_type = TRIBE_ORDER_HOLD;
        special_load(c) = 0;
        chimp_table.stop_chimp_path(m);
        c.target_tile = 0;
        c.prey = 0;
    }
    return 1;
}

constexpr int16_t kLobbedShot = TRIBE_ORDER_BOMBARD;

// Kinds 5 and 22: the shooters and the crewed engines shoot at a point from where they stand;
// under kind 22 a catapult or trebuchet throws a cow there when its owner has one.
int32_t order_bombard(int32_t row, const TribeOrder& o) {
    stop_patrol(row);
    const int32_t owner = tribe_table.owner(row);
    const bool cows = owner >= 1 && owner < kPlayerRows && players[owner].cow_shots >= 1;
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(c)) continue;
        const bool lobs = is_lobbing_engine(c.type) && c.crew != 0;
        if (!lobs && !is_ranged(c.type) && !is_aimed_engine(c.type) && c.type != CHIMP_UNUSED_38)
            continue;
        end_gathering(c);
        c.target_type = int16_t(o.kind);
        soldier::order_noticed(c) = 0;
        order_byte(c) = uint8_t(o.kind);
        if (lobs && o.kind == TRIBE_ORDER_BOMBARD_LOAD) {
            if (cows) {
                c.aim_x = int16_t(o.target * 8);
                c.aim_y = int16_t(o.second * 8);
                c.aim_z = world_map.height_layer[size_t(map_rows.tile_index(o.target, o.second))];
            } else {
                order_byte(c) = kLobbedShot;
            }
        }
        c.target_x = int16_t(o.target);
        c.target_y = int16_t(o.second);
        order_flag(c) = int16_t(o.flag);
        clear_return_tile(c);
        chimp_table.stop_chimp_path(m);
        reload_delay(c) = kShotDelay;
    }
    return 1;
}

constexpr int16_t kTunnelerDigs = 7;  // the tunneler's job step on his way to dig

// Kind 21: the first tunneler who can get to the structure's entry goes to dig from it. A
// tunnel entrance no tunneler can reach goes again, leaving nothing behind.
int32_t order_dig_tunnel(int32_t row, const TribeOrder& o) {
    stop_patrol(row);
    const int32_t s = o.target;
    const Structure& st = structure_table.rows[size_t(s)];
    if (!map_rows.is_tile_in_play_area(st.access_x, st.access_y)) return 0;
    const int32_t entry_region = region_at(st.access_x, st.access_y);
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(c) || c.type != CHIMP_TUNNELER || !structure_table.check_access_tile(s, 1) ||
            !region_route(c.player, region_at(c.tile_x, c.tile_y), entry_region)) {
            continue;
        }
        c.work_structure = int16_t(s);
        c.target_object = int16_t(s);
        c.target_serial = st.serial;
        chimp_table.chimp_move_to(m, st.access_x, st.access_y, 0);
        c.ai_status = kTunnelerDigs;
        c.target_type = TRIBE_ORDER_DIG_TUNNEL;
        leave_selection(m);
        return 1;
    }
    world_map.removal_leaves_no_wreck = 1;
    structure_table.mark_structure_removed(s);
    return 1;
}

// Kind 26: the throwing engines take the special load next.
int32_t order_arm_load(int32_t row) {
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (live(c) && is_lobbing_engine(c.type)) special_load(c) = 1;
    }
    return 1;
}

bool disbands_to_peasant(int32_t type) {
    return type == CHIMP_TUNNELER || (type >= CHIMP_ARCHER && type <= CHIMP_ENGINEER) ||
           type == CHIMP_MONK || (type >= CHIMP_ARAB_ARCHER && type <= CHIMP_GRENADIER);
}

bool is_siege_engine(int32_t type) {
    return (type >= CHIMP_CATAPULT && type <= CHIMP_MANGONEL) ||
           (type >= CHIMP_SIEGE_TOWER && type <= CHIMP_BALLISTA) || type == CHIMP_ARAB_BALLISTA;
}

// The player's shared selection is lockstep state: every machine clears it alike.
void clear_shared_selection_of(int32_t player) {
    if (player < 1 || player > 8) return;
    chimp_table.shared_selection_counts[size_t(player - 1)] = 0;
    for (Chimp& c : chimp_table.rows)
        if (c.player == player) c.shared_selection = 0;
}

// Kind 30: the troops go home, the engines' crews step off and the engines are broken up (on a
// map played from the editor their price is paid back to their owner).
int32_t order_disband(int32_t row) {
    stop_patrol(row);
    const int32_t owner = tribe_table.owner(row);
    for (int32_t m : members_of(row)) {
        Chimp& c = chimp_table[m];
        if (!live(c)) continue;
        if (disbands_to_peasant(c.type)) {
            chimp_table.disband_chimp(m);
        } else if (is_siege_engine(c.type)) {
            order_dismount({row, TRIBE_ORDER_DISMOUNT, m, c.serial, 1});
            c.ai_status = AI_STATUS_DEAD;
            if (game_session.game_mode == GAME_MODE_EDITOR_PLAY)
                chimp_table.refund_recruit_price(m);
        }
    }
    // The selection on this screen is this machine's own: another player's disband leaves it.
    if (owner == net_session.local_slot) clear_local_selection();
    clear_shared_selection_of(owner);
    return 1;
}

// Whether the order's target is one its kind can name: a chimp or structure row inside its
// table, a tile on the map, a pitch ditch row.
bool target_in_range(const TribeOrder& o) {
    switch (o.kind) {
        case TRIBE_ORDER_ATTACK_CHIMP:
        case TRIBE_ORDER_MAN_ENGINE:
        case TRIBE_ORDER_DISMOUNT:
        case TRIBE_ORDER_ENGAGE_CHIMP:
        case TRIBE_ORDER_ENGAGE_CHIMP_RANGED:
            return ChimpTable::valid_row(o.target);
        case TRIBE_ORDER_ATTACK_STRUCTURE:
        case TRIBE_ORDER_MAN_STRUCTURE:
        case TRIBE_ORDER_DIG_TUNNEL:
        case TRIBE_ORDER_ASSAULT_STRUCTURE:
        case TRIBE_ORDER_STORM_STRUCTURE:
            return structure_table.is_row(o.target);
        case TRIBE_ORDER_BOMBARD:
        case TRIBE_ORDER_MOVE:
        case TRIBE_ORDER_MOVE_OVER_MOAT:
        case TRIBE_ORDER_ENGINEER_TILE:
        case TRIBE_ORDER_BOMBARD_LOAD:
            return map_rows.is_tile_in_play_area(o.target, o.second);
        case TRIBE_ORDER_ATTACK_WALL:
        case TRIBE_ORDER_PLACE_LADDERS:
        case TRIBE_ORDER_ASSAULT_WALL:
        case TRIBE_ORDER_STORM_WALL:
            return tile_on_map(o.target);
        case TRIBE_ORDER_IGNITE_DITCH:
            return o.target > 0 && o.target < kPitchDitchRows;
        default:
            return true;
    }
}

int32_t dispatch(const TribeOrder& o) {
    switch (o.kind) {
        case TRIBE_ORDER_HOLD:
            return order_hold(o.tribe);
        case TRIBE_ORDER_ATTACK_CHIMP:
        case TRIBE_ORDER_ENGAGE_CHIMP:
        case TRIBE_ORDER_ENGAGE_CHIMP_RANGED:
            return order_attack_chimp(o.tribe, o);
        case TRIBE_ORDER_BOMBARD:
        case TRIBE_ORDER_BOMBARD_LOAD:
            return order_bombard(o.tribe, o);
        case TRIBE_ORDER_MOVE:
        case TRIBE_ORDER_MOVE_OVER_MOAT:
            return order_move(o.tribe, o);
        case TRIBE_ORDER_ATTACK_STRUCTURE:
        case TRIBE_ORDER_ASSAULT_STRUCTURE:
        case TRIBE_ORDER_STORM_STRUCTURE:
            return order_attack_structure(o.tribe, o);
        case TRIBE_ORDER_MAN_STRUCTURE:
            return order_man_structure(o.tribe, o);
        case TRIBE_ORDER_MAN_ENGINE:
            return order_man_engine(o.tribe, o);
        case TRIBE_ORDER_DISMOUNT:
            return order_dismount(o);
        case TRIBE_ORDER_ENGINEER_TILE:
            return order_engineer_tile(o.tribe, o);
        case TRIBE_ORDER_DIG_TUNNEL:
            return order_dig_tunnel(o.tribe, o);
        case TRIBE_ORDER_ATTACK_WALL:
        case TRIBE_ORDER_ASSAULT_WALL:
        case TRIBE_ORDER_STORM_WALL:
            return order_attack_wall(o.tribe, o);
        case TRIBE_ORDER_PLACE_LADDERS:
            return order_place_ladders(o.tribe, o);
        case TRIBE_ORDER_ARM_LOAD:
            return order_arm_load(o.tribe);
        case TRIBE_ORDER_DISBAND:
            return order_disband(o.tribe);
        case TRIBE_ORDER_STOP:
            return order_stop(o.tribe);
        case TRIBE_ORDER_IGNITE_DITCH:
            return order_ignite_ditch(o.tribe, o);
        default:
            return 1;
    }
}

}  // namespace

void (*clear_local_selection)() = [] {
    for (Chimp& c : chimp_table.rows)
        c.selected = 0;
    chimp_table.selected_count = 0;
};

void (*deselect_local_chimp)(int32_t row) = [](int32_t row) {
    if (ChimpTable::valid_row(row)) chimp_table[row].selected = 0;
};

int32_t TribeTable::order_tribe(const TribeOrder& o) {
    Tribe* t = in_use(o.tribe);
    if (!t || !target_in_range(o)) return 0;
    t->target_chimp = 0;
    t->small_prey = 0;
    return dispatch(o);
}

void ChimpTable::order_tribe_args(int32_t tribe, int32_t kind, int32_t target, int32_t second,
                                  int32_t flag) {
    tribe_table.order_tribe({tribe, kind, target, second, flag});
}
