// Moving a tribe: the regions on the way are checked first, then one flood from the target
// hands every member that may move a tile of its own in a loose grid around it, nearest first,
// and only then are the walks planned (planning a walk reuses the search queue the grid is
// read from). The direct move and the rally are the fallbacks and the controllers' shortcut.
#include <algorithm>
#include <cstdlib>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kFloodStep = 500;
constexpr int32_t kFloodEnd = 80400;
// Toward a wall or structure, or out of a moat, a tribe that is not all reached soon is not
// worth a bigger flood.
constexpr int32_t kShortFloodEnd = 8000;
constexpr int32_t kLeaderFloodBudget = 100000;
constexpr int32_t kMostStandTiles = 4000;
// Assassins take wall tiles up to this many steps (plus the picker's own 12) from the target.
constexpr int32_t kAssassinWallReach = 20;
constexpr int32_t kRallyReach = 4;
constexpr int16_t kMarkerTicks = 16;
constexpr int16_t kTargetMove = 3;
constexpr int16_t kWallExitWalk = 122;

constexpr uint32_t kBuilt = LOGIC_WALL | LOGIC_STRUCTURE;

enum class Flood { plain, wall_aware, moat };

bool live(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && c.dying == 0;
}

// Calls f(row) for every member in row order, through the record's own walk.
template <typename F>
void for_each_member(const Tribe& t, F f) {
    t.for_each_member([&](int32_t row) {
        f(row);
        return true;
    });
}

template <typename F>
void for_each_live_member(const Tribe& t, F f) {
    for_each_member(t, [&](int32_t row) {
        if (live(chimp_table[row])) f(row, chimp_table[row]);
    });
}

// The crew an engine needs before it moves with its tribe; 0 for an engine that never moves,
// -1 for a chimp that is no engine.
int32_t crew_to_move(int32_t type) {
    switch (type) {
        case CHIMP_CATAPULT:
        case CHIMP_ARAB_BALLISTA:
            return 2;
        case CHIMP_SIEGE_TOWER:
        case CHIMP_BATTERING_RAM:
            return 4;
        case CHIMP_PORTABLE_SHIELD:
            return 1;
        case CHIMP_TREBUCHET:
        case CHIMP_MANGONEL:
        case CHIMP_BALLISTA:
            return 0;
        default:
            return -1;
    }
}

// Whether a move of its tribe takes the member along.
bool moves_with_tribe(const Chimp& c) {
    if (!live(c) || c.using_teleport || c.on_rope || c.ai_status == AI_STATUS_CHASE_PREY ||
        c.tribe_hold || c.underground || !c.obeys_tribe_moves) {
        return false;
    }
    const int32_t crew = crew_to_move(c.type);
    return crew < 0 || (crew > 0 && c.crew >= crew);
}

// Calls f(row, chimp) for the members a move takes along, at most as many as it hands tiles.
template <typename F>
void for_each_mover(const Tribe& t, F f) {
    int32_t n = 0;
    for_each_member(t, [&](int32_t row) {
        Chimp& c = chimp_table[row];
        if (moves_with_tribe(c) && n++ < kMostStandTiles) f(row, c);
    });
}

int32_t region_of(int32_t x, int32_t y) {
    return world_map.region_layer[size_t(map_rows.tile_index(x, y))];
}

uint32_t logic_of(int32_t tile) {
    return world_map.logic_layer[size_t(tile)];
}

// The engineer's mark that he carries his pot on; a move puts it down.
uint8_t& engineer_pot_mark(Chimp& c) {
    return c.behaviour_962[2];
}

// What the checks before the flood settle for one move.
struct Move {
    int32_t row, x, y;
    int32_t leader;
    // Nobody in the tribe is alive yet (troops made this tick): nobody stands in a moat, every
    // live member is an assassin, any flood reaches them all and nobody moves, so the member
    // walks that could only say so are left out.
    bool nobody_live;
    bool leader_in_moat;
    bool assassins;
    bool onto_built;                // the target is a wall or structure tile
    int32_t exit_tile, exit_value;  // a cut-off leader's step off his wall, 0 when none
};

bool run_flood(Flood kind, const Move& m, int32_t gx, int32_t gy, int32_t limit, int32_t resume) {
    switch (kind) {
        case Flood::wall_aware:
            return map_search.search_path_wall_aware(m.x, m.y, gx, gy, limit, resume);
        case Flood::moat:
            return map_search.search_moat_path_to_tile(m.x, m.y, gx, gy, limit, resume);
        case Flood::plain:
            break;
    }
    return map_search.search_path_to_tile(m.x, m.y, gx, gy, limit, resume);
}

bool any_live_member(const Tribe& t) {
    bool any = false;
    t.for_each_member([&](int32_t row) {
        any = live(chimp_table[row]);
        return !any;
    });
    return any;
}

bool all_reached(const Tribe& t) {
    bool all = true;
    for_each_live_member(
        t, [&](int32_t, const Chimp& c) { all = all && map_search.is_stamped(c.tile_index); });
    return all;
}

// Floods from the target until every live member stands on a reached tile, and leaves each
// member's distance for the ranking. When the members lie beyond the flood's end, one long
// flood toward the leader gives the grid instead and the members keep their joining order.
bool flood_to_members(const Move& m, Tribe& t) {
    // With nobody alive there are no distances to keep: the flood would only fill the search's
    // scratch layers.
    if (m.nobody_live) return true;
    const Flood kind = m.assassins        ? Flood::wall_aware
                       : m.leader_in_moat ? Flood::moat
                                          : Flood::plain;
    const int32_t end = (m.leader_in_moat || m.onto_built) ? kShortFloodEnd : kFloodEnd;
    run_flood(kind, m, -1, -1, kFloodStep, 0);
    for (int32_t limit = kFloodStep + kFloodStep; !all_reached(t); limit += kFloodStep) {
        const int32_t read = map_search.queue_read, written = map_search.queue_write;
        if (limit >= end) {
            if (!map_search.route_needs_ladder) {
                const Chimp& l = chimp_table[m.leader];
                if (!run_flood(kind, m, l.tile_x, l.tile_y, kLeaderFloodBudget, 0)) return false;
            }
            tribe_table.reset_tribe_member_distances(m.row);
            return true;
        }
        run_flood(kind, m, -1, -1, limit, 1);
        // A flood that took nothing more has run dry: a bigger limit would change nothing.
        if (map_search.queue_read == read && map_search.queue_write == written)
            limit = end - kFloodStep;
    }
    tribe_table.store_tribe_member_distances(m.row);
    return true;
}

int32_t grid_spacing(const Move& m, const Tribe& t, const Chimp& c) {
    if (t.wide_spacing) return 3;
    if (m.onto_built || m.leader_in_moat) return 1;
    return crew_to_move(c.type) > 0 ? 4 : 2;
}

// Picks the next tile of the flood for a member with spacing a into the table's pick words:
// the assassins' pickers while they find any, then the plain grid.
void pick_tile(const Move& m, int32_t a, bool& special_picker) {
    if (special_picker) {
        const int32_t tile =
            m.onto_built ? map_search.next_grid_tile_on_walls(1, m.x, m.y, kAssassinWallReach)
                         : map_search.next_grid_tile_on_ground(3, m.x, m.y);
        special_picker = tile != 0;
    }
    if (!special_picker) map_search.next_grid_tile(a, m.x, m.y);
    ++tribe_table.pick_cursor;
}

// Hands out the stand tiles from the flood just run, one queue position per member, so no two
// members share a tile while the flood has tiles left.
void hand_out_tiles(const Move& m, Tribe& t) {
    tribe_table.pick_cursor = 0;
    bool special_picker = m.assassins;
    for_each_mover(t, [&](int32_t, Chimp& c) {
        pick_tile(m, grid_spacing(m, t, c), special_picker);
        if (c.type == CHIMP_ENGINEER) engineer_pot_mark(c) = 0;
        c.stand_x = int16_t(tribe_table.pick_x);
        c.stand_y = int16_t(tribe_table.pick_y);
    });
}

// The path finder's flags for one member's walk.
void set_walk_flags(const Move& m) {
    if (m.assassins) {
        map_search.wall_mode = 1;
    } else {
        map_search.force_full_search = !m.leader_in_moat && fly_table.fire_count == 0;
    }
}

void clear_walk_flags() {
    map_search.wall_mode = 0;
    map_search.force_full_search = 0;
}

void start_walk(Chimp& c) {
    if (c.ai_status == AI_STATUS_STRIKE) c.order_wait = int16_t(-4 * c.base_move_delay);
    c.ai_status = AI_STATUS_WALK;
    c.prey = 0;
    c.target_tile = 0;
    c.guard_x = c.guard_y = 0;
}

// Sends one member to its stand tile; a member whose walk cannot be planned stays as it was,
// unless it stands cut off on a wall and the leader's step off it is known.
void send_member(const Move& m, int32_t row, int32_t marker) {
    Chimp& c = chimp_table[row];
    bool walks = c.stand_x == c.tile_x && c.stand_y == c.tile_y && c.step_state == STEP_IDLE;
    if (!walks) {
        set_walk_flags(m);
        walks = chimp_table.chimp_move_to(row, c.stand_x, c.stand_y, 0) != 0;
        clear_walk_flags();
    }
    if (walks) {
        start_walk(c);
    } else if (m.exit_tile != 0 && (logic_of(c.tile_index) & kBuilt)) {
        const int32_t y = map_rows.tile_row[size_t(m.exit_tile)];
        if (chimp_table.chimp_move_to(row, map_rows.tile_x_in_row(m.exit_tile, y), y, 0)) {
            start_walk(c);
            c.ai_status = kWallExitWalk;
            c.target_serial = m.exit_value;
        }
    }
    if (walks && marker != 0) c.countdown = kMarkerTicks;
}

void record_route(Tribe& t, int32_t order_value, int32_t leader, int32_t x, int32_t y) {
    const Chimp& l = chimp_table[leader];
    t.route_mode = int16_t(order_value);
    t.waypoints[0] = {l.tile_x, l.tile_y};
    t.waypoints[1] = {int16_t(x), int16_t(y)};
    t.route_index = 1;
    t.route_length = 2;
    t.small_prey = 0;
}

enum class Way { refused, direct, flood };

// The regions on the way: whether the tribe can go at all, and whether it must go straight.
Way check_regions(Move& m, const Tribe& t) {
    const Chimp& l = chimp_table[m.leader];
    const int32_t goal = region_of(m.x, m.y);
    int32_t from = 0;
    m.leader_in_moat = !m.nobody_live && tribe_table.tribe_member_in_moat(m.row) == m.leader;
    if (m.leader_in_moat) {
        from = map_search.find_exit_from_moat(t.player, goal, l.tile_x, l.tile_y);
        if (from == 0) return Way::direct;
    } else {
        from = region_of(l.tile_x, l.tile_y);
        if (from == 0) return Way::direct;
    }
    if (goal <= 0) return Way::refused;
    m.assassins = m.nobody_live || tribe_table.tribe_all_assassins(m.row);
    if (m.assassins || from == goal) return Way::flood;
    const int32_t next =
        map_search.next_region_on_route(t.player, from, goal, tribe_table.tribe_has_climber(m.row));
    if (next == 0) {
        // Cut off on a wall: the step off it toward the target is the members' way out.
        if (!map_search.region_is_all_wall(m.leader) ||
            !map_search.find_region_exit_toward(m.leader, m.x, m.y)) {
            return Way::refused;
        }
        m.exit_tile = map_search.result_a_tile;
        m.exit_value = map_search.result_c_tile;
        return Way::flood;
    }
    return map_search.choose_region_link(m.leader, from, next) != 0 ? Way::flood : Way::refused;
}

}  // namespace

int32_t TribeTable::move_tribe_to(int32_t row, int32_t x, int32_t y, int32_t order_value,
                                  int32_t record, int32_t marker) {
    Tribe* t = in_use(row);
    if (!t || (x == 0 && y == 0) || !map_rows.is_tile_in_play_area(x, y)) return 0;
    const int32_t target = map_rows.tile_index(x, y);
    if (logic_of(target) & LOGIC_OFF_MAP) return 0;
    const int32_t leader = tribe_leader(row);
    if (leader == 0) return 0;
    map_search.route_needs_ladder = 0;
    ++move_orders;

    const bool nobody_live = !any_live_member(*t);
    Move m{row, x, y, leader, nobody_live, false, false, (logic_of(target) & kBuilt) != 0, 0, 0};
    switch (check_regions(m, *t)) {
        case Way::refused:
            return 0;
        case Way::direct:
            return move_tribe_direct(row, x, y, order_value, record);
        case Way::flood:
            break;
    }
    if (record) record_route(*t, order_value, leader, x, y);
    pick_cursor = 0;
    if (!flood_to_members(m, *t)) return 0;
    if (!m.nobody_live) {
        hand_out_tiles(m, *t);
        for_each_mover(*t, [&](int32_t member, Chimp&) {
            send_member(m, member, marker);
            // A long move must not starve the connection.
            if (net_session.in_network_game()) net_session.receive_packets();
        });
    }
    // Nearest the target first, ties in row order; a big tribe simply in row order.
    rank_tribe_members(row, false);
    t->target_chimp = 0;
    if (m.nobody_live) return 1;
    for_each_mover(*t, [](int32_t, Chimp& c) {
        c.walk_countdown_654 = 0;
        c.sloth = 0;
        c.shoot_mode = 0;
        c.target_type = kTargetMove;
    });
    return 1;
}

int32_t TribeTable::move_tribe_without_marker(int32_t row, int32_t x, int32_t y,
                                              int32_t order_value, int32_t record) {
    return move_tribe_to(row, x, y, order_value, record, 0);
}

int32_t TribeTable::move_tribe_direct(int32_t row, int32_t x, int32_t y, int32_t order_value,
                                      int32_t record) {
    Tribe* t = row_at(row);
    if (!t) return 1;
    t->target_chimp = 0;
    if (record && tribe_leader(row) != 0) record_route(*t, order_value, tribe_leader(row), x, y);
    for_each_live_member(*t, [&](int32_t member, Chimp& c) {
        if (c.using_teleport || c.ai_status == AI_STATUS_STRIKE || !c.obeys_tribe_moves ||
            c.underground) {
            return;
        }
        c.stand_x = int16_t(x);
        c.stand_y = int16_t(y);
        c.ai_status = AI_STATUS_WALK;
        c.target_type = kTargetMove;
        c.guard_x = c.guard_y = 0;
        c.sloth = 0;
        c.walk_countdown_654 = 0;
        // A direct walk traces the search just run, so each member's own search comes first.
        map_search.search_path_to_tile(c.tile_x, c.tile_y, x, y, kLeaderFloodBudget, 0);
        chimp_table.chimp_move_to(member, x, y, 1);
    });
    return 1;
}

int32_t TribeTable::rally_tribe_to(int32_t row, int32_t x, int32_t y, int32_t with_engines) {
    Tribe* t = in_use(row);
    if (!t) return 0;
    bool anyone = false;
    for_each_live_member(*t, [&](int32_t, Chimp& c) {
        const bool shooting = c.shot_target > 0 && c.shot_target < kChimpRows &&
                              chimp_table.serial(c.shot_target) == c.shot_target_serial &&
                              t->fire_countdown > 0 && c.type != CHIMP_HORSE_ARCHER;
        const bool engine = c.type == CHIMP_SIEGE_TOWER || c.type == CHIMP_BATTERING_RAM ||
                            c.type == CHIMP_PORTABLE_SHIELD || c.type == CHIMP_ARAB_BALLISTA ||
                            c.type == CHIMP_CATAPULT;
        const bool held =
            c.order_pending || !c.fighter ||
            std::max(std::abs(c.tile_x - x), std::abs(c.tile_y - y)) <= kRallyReach ||
            (c.prey > 0 && c.prey < kChimpRows && live(chimp_table[c.prey])) || shooting ||
            c.ai_status == AI_STATUS_STRIKE || (!with_engines && engine) ||
            (c.tribe_word_1070 && (c.engineer_task == 0 || engineer_pot_mark(c) != 0));
        c.tribe_hold = held ? 1 : 0;
        anyone = anyone || !held;
    });
    if (!anyone) return 0;
    if (with_engines) t->run = 0;
    move_tribe_to(row, x, y, 0, 0, 0);
    return 1;
}
