// The tribe orders that send troops into a fight: at a chimp, a structure, a wall tile, or up
// ladders. Each order sorts the members by type: shooters and engines are given the target and
// shoot from where they stand, while the fighters who must close in are counted, the map search
// lists that many stand tiles round the target, and each fighter walks to the next tile of the
// list. Once the list runs out the members left over keep what they were doing.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "chimps/tribe_order_members.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/logic_bits.h"
#include "world/map_search.h"

namespace tribe_orders {
namespace {

constexpr int16_t kShotAtStructure = TRIBE_ORDER_ATTACK_STRUCTURE;
constexpr int16_t kLobbedAtChimp = 5;  // a lobbing engine throws at the target's tile
constexpr int16_t kLobbedAtChimpFlag = 11;
constexpr int16_t kNoEnemySearch = -50;  // a fighter on its way looks for no other enemy
constexpr int16_t kClimbToWall = AI_STATUS_SIEGE_WALK;
constexpr int32_t kPitchDitch = 68;
constexpr int32_t kRecheckFloor = 8;
constexpr int32_t kUnreached = 10000000;
constexpr int32_t kSortBudget = 100000;
constexpr int32_t kTicksPerPace = 4;

bool is_gate(int32_t structure_type) {
    return structure_type >= 45 && structure_type <= 48;
}
bool is_tower(int32_t structure_type) {
    return structure_type >= 74 && structure_type <= 78;
}

// A network game set up to spare walls and towers lets no one but rams fight them.
bool walls_spared() {
    return net_session.in_network_game() && players.game_state.wall_sparing_option != 0;
}

// The tribe's leader with the region and facing the attack is planned from.
struct Leader {
    int32_t row = 0;
    int32_t region = 0;
    int32_t facing = 0;
};

Leader leader_of(int32_t tribe) {
    Leader l;
    l.row = tribe_table.tribe_leader(tribe);
    if (!ChimpTable::valid_row(l.row)) return {};
    const Chimp& c = chimp_table[l.row];
    l.region = region_at(c.tile_x, c.tile_y);
    l.facing = c.facing;
    return l;
}

// The stand tiles the map search listed, taken one by one. The list ends at its marker: a
// member that finds no tile left is not sent anywhere.
class Places {
public:
    // The next entry; with needs_target set entries that face no target are passed over.
    const TribeTarget* take(bool needs_target = false) {
        const auto& list = map_search.tribe_targets;
        while (next_ < kTribeTargets) {
            const TribeTarget& e = list[size_t(next_)];
            if (e.tile == 0) return nullptr;
            ++next_;
            if (!needs_target || e.value != 0) return &e;
        }
        return nullptr;
    }

private:
    int32_t next_ = 0;
};

// A fighter's walk to its place: planned with care, or over walls for a tribe of assassins
// only. False when no walk could be planned; the member then keeps its state.
bool walk_to_place(int32_t member, int32_t x, int32_t y, bool climbers) {
    if (climbers) {
        map_search.wall_mode = 1;
    } else {
        map_search.force_full_search = 1;
    }
    const bool walks = chimp_table.chimp_move_to(member, x, y, 0) != 0;
    map_search.wall_mode = 0;
    map_search.force_full_search = 0;
    return walks;
}

void start_walk(Chimp& c) {
    if (c.ai_status == AI_STATUS_STRIKE) c.order_wait = int16_t(-4 * c.base_move_delay);
    c.ai_status = AI_STATUS_WALK;
    c.prey = 0;
}

// Gives a shooter its target chimp: it stops and shoots from where it stands.
void shoot_at_chimp(int32_t member, const TribeOrder& o) {
    Chimp& c = chimp_table[member];
    end_gathering(c);
    c.target_type = TRIBE_ORDER_ATTACK_CHIMP;
    c.target_chimp = int16_t(o.target);
    c.target_serial = o.second;
    if (o.kind == TRIBE_ORDER_ATTACK_CHIMP) c.shot_target = int16_t(o.target);
    soldier::order_noticed(c) = 0;
    chimp_table.stop_chimp_path(member);
}

bool shoots_at_chimps(int32_t type, int32_t kind) {
    if (is_ranged(type)) return true;
    if (type == CHIMP_UNUSED_38) return kind != TRIBE_ORDER_ATTACK_CHIMP;
    return is_aimed_engine(type) &&
           (kind == TRIBE_ORDER_ATTACK_CHIMP || kind == TRIBE_ORDER_ENGAGE_CHIMP);
}

// Kind 4 leaves out fighters striking already when told to; a deer is hunted by shooters only.
bool closes_in_on_chimp(const Chimp& c, const TribeOrder& o, const Chimp& target) {
    switch (o.kind) {
        case TRIBE_ORDER_ATTACK_CHIMP:
            return target.type != CHIMP_DEER && !(o.flag == 1 && c.ai_status == AI_STATUS_STRIKE);
        case TRIBE_ORDER_ENGAGE_CHIMP:
            return true;
        default:
            return false;
    }
}

// The fighters take their places round the meeting point; the longest walk sets when the tribe
// looks at its target again.
void close_in_on_chimp(int32_t tribe, const std::vector<int32_t>& fighters, const TribeOrder& o,
                       bool climbers) {
    Places places;
    int32_t longest = 0;
    for (int32_t m : fighters) {
        Chimp& c = chimp_table[m];
        const TribeTarget* e = places.take(c.type == CHIMP_LORD);
        if (!e) break;
        const int32_t x = tile_x_of(e->tile), y = tile_y_of(e->tile);
        if (!walk_to_place(m, x, y, climbers)) continue;
        c.target_type = e->value != 0 ? TRIBE_ORDER_ATTACK_CHIMP : 0;
        if (e->value != 0) {
            c.target_chimp = int16_t(o.target);
            c.target_serial = o.second;
        }
        c.stand_x = int16_t(x);
        c.stand_y = int16_t(y);
        c.target_tile = 0;
        start_walk(c);
        if (o.kind == TRIBE_ORDER_ENGAGE_CHIMP) {
            c.prey = int16_t(o.target);
            ++chimp_table[o.target].hunted_by;
            c.sloth = 0;
        }
        c.look_4_enemy = kNoEnemySearch;
        longest = std::max<int32_t>(longest, c.route_length);
    }
    Tribe& t = *tribe_table.in_use(tribe);
    t.target_recheck = int16_t(std::max(longest / 2 * 8, kRecheckFloor));
}

// Where the first full ram of an assault stands, and the tile it batters from there; 0 when
// it cannot get beside the target.
struct RamPlace {
    int32_t stand = 0;
    int32_t target = 0;
};

// The places of an assault, nearest first, those beside the target before the rest. Sorted by
// distance alone, the wider rings on the near side come before the tiles beside the target, and
// a small company would stand there with nothing to strike; the rings hold the members left
// over once every place beside the target is taken.
class AssaultPlaces {
public:
    AssaultPlaces() {
        const auto& list = map_search.tribe_targets;
        std::vector<int32_t> further;
        for (int32_t i = 0; i < kTribeTargets && list[size_t(i)].tile != 0; ++i)
            (list[size_t(i)].value != 0 ? order_ : further).push_back(i);
        order_.insert(order_.end(), further.begin(), further.end());
    }
    const TribeTarget* take() {
        if (next_ >= order_.size()) return nullptr;
        return &map_search.tribe_targets[size_t(order_[next_++])];
    }

private:
    std::vector<int32_t> order_;
    size_t next_ = 0;
};

// The members that close in take their places: the first full ram a tile of its own beside the
// target, every other member the next place, with the wall or structure cell beside it as its
// target tile.
template <typename RamTile>
void take_assault_places(const std::vector<int32_t>& members, bool climbers, RamTile ram_tile) {
    AssaultPlaces places;
    bool ram_asked = false;
    for (int32_t m : members) {
        Chimp& c = chimp_table[m];
        if (is_full_ram(c) && !ram_asked) {
            ram_asked = true;
            const RamPlace p = ram_tile(m);
            if (p.stand != 0 && walk_to_place(m, tile_x_of(p.stand), tile_y_of(p.stand), false)) {
                c.target_tile = p.target;
                c.ai_status = AI_STATUS_WALK;
                c.prey = 0;
            }
            continue;
        }
        const TribeTarget* e = places.take();
        if (!e) break;
        const int32_t x = tile_x_of(e->tile), y = tile_y_of(e->tile);
        if (!walk_to_place(m, x, y, climbers)) continue;
        c.target_type = 0;
        c.stand_x = int16_t(x);
        c.stand_y = int16_t(y);
        start_walk(c);
        c.target_tile = e->value;
        if (tile_on_map(e->value)) {
            c.target_x = int16_t(tile_x_of(e->value));
            c.target_y = int16_t(tile_y_of(e->value));
        }
    }
}

// What an assault on a structure or a wall counts while it sorts the members.
struct Assault {
    std::vector<int32_t> closing_in;  // in row order
    bool heavy = false;               // knights, horse archers or rams: they keep to the ground
};

// A shooter at a structure aims at the middle of its footprint from where it stands.
void shoot_at_structure(int32_t member, const TribeOrder& o) {
    const Structure& s = structure_table.rows[size_t(o.target)];
    end_gathering(chimp_table[member]);
    aim_member_at(member, s.tile_x * 8 + s.size * 4, s.tile_y * 8 + s.size * 4,
                  structure_table.height_word(o.target), o.target, o.second, kShotAtStructure);
}

Assault sort_structure_assault(int32_t tribe, const TribeOrder& o, int32_t structure_type) {
    Assault a;
    const bool ditch = structure_type == kPitchDitch;
    const bool storm = o.kind == TRIBE_ORDER_STORM_STRUCTURE;
    for (int32_t m : members_of(tribe)) {
        Chimp& c = chimp_table[m];
        if (!usable(c)) continue;
        clear_return_tile(c);
        if (is_melee(c.type)) {
            if (!ditch) a.closing_in.push_back(m);
            if (c.type == CHIMP_KNIGHT) a.heavy = true;
        } else if (is_ranged(c.type)) {
            if (storm) continue;
            if (c.type == CHIMP_HORSE_ARCHER) a.heavy = true;
            const bool shot_at = is_gate(structure_type) || is_tower(structure_type);
            if (o.kind == TRIBE_ORDER_ASSAULT_STRUCTURE && !shot_at) {
                a.closing_in.push_back(m);
            } else {
                shoot_at_structure(m, o);
            }
        } else if (is_lobbing_engine(c.type) || is_aimed_engine(c.type)) {
            if (storm || ditch) continue;
            c.target_object = int16_t(o.target);
            c.target_serial = o.second;
            c.target_type = kShotAtStructure;
            chimp_table.stop_chimp_path(m);
            reload_delay(c) = kShotDelay;
        } else if (is_full_ram(c) && !ditch && !storm) {
            a.closing_in.push_back(m);
            a.heavy = true;
        }
    }
    return a;
}

// A siege tower docks at the wall from a side tile two out, when it can get there.
void dock_siege_tower(int32_t member, const TribeOrder& o) {
    Chimp& c = chimp_table[member];
    const int32_t side = chimp_table.find_side_tile_near_target(member, o.target);
    if (!tile_on_map(side) || side == 0) return;
    if (!chimp_table.chimp_move_to(member, tile_x_of(side), tile_y_of(side), 0)) return;
    c.ai_status = AI_STATUS_WALK;
    c.target_type = TRIBE_ORDER_ATTACK_WALL;
    c.target_tile = o.target;
    c.moat_site = side;
    c.target_x = int16_t(tile_x_of(o.target));
    c.target_y = int16_t(tile_y_of(o.target));
}

Assault sort_wall_assault(int32_t tribe, const TribeOrder& o) {
    Assault a;
    std::vector<int32_t> rams;
    const bool storm = o.kind == TRIBE_ORDER_STORM_WALL;
    const bool assault = o.kind == TRIBE_ORDER_ASSAULT_WALL;
    for (int32_t m : members_of(tribe)) {
        Chimp& c = chimp_table[m];
        if (!usable(c)) continue;
        clear_return_tile(c);
        if (c.type == CHIMP_KNIGHT) {
            a.closing_in.push_back(m);
            a.heavy = true;
        } else if (c.type == CHIMP_ASSASSIN || is_ranged(c.type)) {
            // Shooters and assassins join only an assault; horse archers slow the walk anyway.
            if (c.type == CHIMP_HORSE_ARCHER) a.heavy = true;
            if (assault) a.closing_in.push_back(m);
        } else if (is_melee(c.type)) {
            a.closing_in.push_back(m);
        } else if (storm) {
            continue;
        } else if (is_lobbing_engine(c.type) || is_aimed_engine(c.type)) {
            c.target_tile = o.target;
            c.target_serial = o.second;
            c.target_x = int16_t(tile_x_of(o.target));
            c.target_y = int16_t(tile_y_of(o.target));
            c.target_type = TRIBE_ORDER_ATTACK_WALL;
            chimp_table.stop_chimp_path(m);
            reload_delay(c) = kShotDelay;
        } else if (c.type == CHIMP_SIEGE_TOWER) {
            dock_siege_tower(m, o);
        } else if (is_full_ram(c)) {
            a.closing_in.push_back(m);
            rams.push_back(m);
            a.heavy = true;
        }
    }
    if (walls_spared()) a.closing_in = rams;
    return a;
}

}  // namespace

int32_t order_attack_chimp(int32_t tribe, const TribeOrder& o) {
    Tribe& t = *tribe_table.in_use(tribe);
    if (o.kind == TRIBE_ORDER_ATTACK_CHIMP) t.route_mode = 0;
    if (chimp_table.serial(o.target) != o.second) return 0;
    const Chimp& target = chimp_table[o.target];
    const bool engage = o.kind != TRIBE_ORDER_ATTACK_CHIMP;
    std::vector<int32_t> fighters;
    for (int32_t m : members_of(tribe)) {
        Chimp& c = chimp_table[m];
        if (!usable(c) || (engage && c.ai_status == AI_STATUS_STRIKE)) continue;
        if (!engage) {
            clear_return_tile(c);
        } else if (c.guard_x == 0 && c.guard_y == 0) {
            c.guard_x = c.destination_x;
            c.guard_y = c.destination_y;
        }
        if (is_melee(c.type)) {
            if (closes_in_on_chimp(c, o, target)) fighters.push_back(m);
        } else if (shoots_at_chimps(c.type, o.kind)) {
            if (is_aimed_engine(c.type)) reload_delay(c) = kShotDelay;
            shoot_at_chimp(m, o);
            if (target.type == CHIMP_RABBIT) t.small_prey = 1;
        } else if (is_lobbing_engine(c.type) && o.kind != TRIBE_ORDER_ENGAGE_CHIMP_RANGED) {
            order_byte(c) = kLobbedAtChimp;
            c.target_type = kLobbedAtChimp;
            c.target_x = target.tile_x;
            c.target_y = target.tile_y;
            order_flag(c) = kLobbedAtChimpFlag;
            reload_delay(c) = kShotDelay;
        }
    }
    if (fighters.empty()) return 1;
    const Leader leader = leader_of(tribe);
    if (leader.row == 0) return 1;
    int32_t x = 0, y = 0;
    tribe_table.predict_meeting_point(leader.row, o.target, x, y);
    map_search.collect_spread_positions(tribe, x, y, int32_t(fighters.size()), leader.region,
                                        t.player);
    t.target_chimp = int16_t(o.target);
    t.target_serial = o.second;
    t.target_tile = target.tile_index;
    t.target_destination = chase_destination_tile(target);
    close_in_on_chimp(tribe, fighters, o, tribe_table.tribe_all_assassins(tribe));
    return 1;
}

int32_t order_attack_structure(int32_t tribe, const TribeOrder& o) {
    Tribe& t = *tribe_table.in_use(tribe);
    const int32_t s = o.target;
    t.target_structure = int16_t(s);
    t.target_structure_serial = o.second;
    t.route_mode = 0;
    const int32_t type = structure_table.structure_type(s);
    const Assault a = sort_structure_assault(tribe, o, type);
    if (walls_spared() && is_tower(type)) return 1;
    if (a.closing_in.empty()) return 1;
    const Leader leader = leader_of(tribe);
    if (leader.row == 0) return 1;
    map_search.collect_positions_around_structure(tribe, s, int32_t(a.closing_in.size()),
                                                  leader.region, t.player);
    tribe_table.sort_candidates_by_distance(tribe, a.heavy);
    take_assault_places(a.closing_in, tribe_table.tribe_all_assassins(tribe), [&](int32_t ram) {
        RamPlace p;
        p.stand = map_search.find_position_beside_structure(ram, s, &p.target);
        return p;
    });
    return 1;
}

int32_t order_attack_wall(int32_t tribe, const TribeOrder& o) {
    Tribe& t = *tribe_table.in_use(tribe);
    t.route_mode = 0;
    const Assault a = sort_wall_assault(tribe, o);
    if (a.closing_in.empty()) return 1;
    const Leader leader = leader_of(tribe);
    if (leader.row == 0) return 1;
    map_search.collect_attack_positions(o.target, int32_t(a.closing_in.size()), leader.region,
                                        t.player, 0, leader.facing);
    tribe_table.sort_candidates_by_distance(tribe, a.heavy);
    take_assault_places(a.closing_in, false, [&](int32_t ram) {
        return RamPlace{map_search.tile_if_reachable_by_chimp(ram, o.target), o.target};
    });
    return 1;
}

int32_t order_place_ladders(int32_t tribe, const TribeOrder& o) {
    Tribe& t = *tribe_table.in_use(tribe);
    t.route_mode = 0;
    std::vector<int32_t> laddermen;
    for (int32_t m : members_of(tribe)) {
        Chimp& c = chimp_table[m];
        if (!live(c) || c.type != CHIMP_LADDERMAN) continue;
        clear_return_tile(c);
        laddermen.push_back(m);
    }
    if (laddermen.empty()) return 1;
    const Leader leader = leader_of(tribe);
    if (leader.row == 0) return 1;
    map_search.collect_group_positions(o.target, int32_t(laddermen.size()), leader.region,
                                       t.player);
    tribe_table.sort_candidates_by_distance(tribe, false);
    Places places;
    for (int32_t m : laddermen) {
        const TribeTarget* e = places.take();
        if (!e) break;
        if (!walk_to_place(m, tile_x_of(e->tile), tile_y_of(e->tile), false)) continue;
        Chimp& c = chimp_table[m];
        // A ladderman beside a wall climbs to put his ladder up against it.
        c.ai_status = e->value != 0 ? kClimbToWall : int16_t(AI_STATUS_WALK);
        c.target_tile = e->value;
    }
    return 1;
}

}  // namespace tribe_orders

namespace {

// Ticks one tile takes a chimp, by its tribe's pace and its own gait.
int32_t paced(int32_t ticks, const Chimp& c) {
    if (c.extra_steps > 0) return ticks / 2;
    if (c.type == CHIMP_KNIGHT && c.tribe_pace == 0) return ticks / 3;
    if (c.type == CHIMP_SWORDSMAN) return ticks / 2;
    return ticks;
}

int32_t tribe_pace_of(const Chimp& c) {
    const Tribe* t = tribe_table.in_use(c.tribe);
    return std::max<int32_t>(1, t ? t->pace_min : 0);
}

}  // namespace

void TribeTable::predict_meeting_point(int32_t attacker, int32_t target, int32_t& x, int32_t& y) {
    const Chimp& a = chimp_table[attacker];
    const Chimp& t = chimp_table[target];
    x = t.tile_x;
    y = t.tile_y;
    if (t.step_state != STEP_WALKING) return;
    const int32_t g = paced(paced(tribe_orders::kTicksPerPace * tribe_pace_of(a), a), t);
    const int32_t o = tribe_orders::kTicksPerPace * tribe_pace_of(t);
    // The attacker's time to within two tiles of a point.
    const auto time_to = [&](int32_t px, int32_t py) {
        return g * (std::max(std::abs(px - a.tile_x), std::abs(py - a.tile_y)) - 2);
    };
    if (time_to(x, y) < 0) return;
    const int32_t end = std::clamp<int32_t>(t.route_length, 0, kMaxRouteSteps);
    int32_t elapsed = 0;
    for (int32_t i = std::max<int32_t>(0, t.route_index); i < end; ++i) {
        const int32_t d = t.route_step(i) & 7;
        x += DIR_OFFSETS[d].dx;
        y += DIR_OFFSETS[d].dy;
        elapsed += o;
        if (time_to(x, y) < elapsed) return;
    }
}

void TribeTable::sort_candidates_by_distance(int32_t row, bool heavy) {
    auto& list = map_search.tribe_targets;
    const int32_t leader = tribe_leader(row);
    if (!ChimpTable::valid_row(leader)) return;
    const Chimp& l = chimp_table[leader];
    if (heavy) {
        map_search.search_ground_path_to_tile(l.tile_x, l.tile_y, -1, -1,
                                              tribe_orders::kSortBudget);
    } else if (tribe_all_assassins(row)) {
        map_search.search_path_wall_aware(l.tile_x, l.tile_y, -1, -1, tribe_orders::kSortBudget, 0);
    } else {
        map_search.search_path_to_tile(l.tile_x, l.tile_y, -1, -1, tribe_orders::kSortBudget, 0);
    }
    int32_t n = 0;
    for (; n < kTribeTargets && list[size_t(n)].tile != 0; ++n) {
        TribeTarget& e = list[size_t(n)];
        e.third = uint32_t(e.tile) < uint32_t(kTileCount) && map_search.is_stamped(e.tile)
                      ? world_map.step_distance_layer[size_t(e.tile)]
                      : tribe_orders::kUnreached;
    }
    // Nearest first, equal distances in the order listed; the unreached sort last and go.
    std::stable_sort(list.begin(), list.begin() + n,
                     [](const TribeTarget& a, const TribeTarget& b) { return a.third < b.third; });
    const auto reached = std::find_if(list.begin(), list.begin() + n, [](const TribeTarget& e) {
        return e.third >= tribe_orders::kUnreached;
    });
    *reached = {0, 0, 0};
}
