// Routes: the straight-line shortcut, the breadth-first path searches (plain, fire-avoiding,
// ground-only, moat-crossing, wall-climbing), the tracing of a found path back into steps, the
// request that chooses among them, the wandering route of roaming chimps and the approach
// tiles. A route is a list of direction codes packed two per byte, low nibble first.
#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/search_skeleton.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kNoGoal = -1;
constexpr int32_t kOffMapGoalBudget = 500;
constexpr int32_t kFullBudget = 100000;
constexpr int32_t kPlainStepCap = 800;
constexpr int32_t kMoatStepCap = 120;
constexpr int32_t kWallStepCap = 400;
constexpr int32_t kStraightTiles = 399;
constexpr int32_t kStepRise = 16;
constexpr int32_t kGateDrop = 90;  // a main or inner gate stands this high over its passage
constexpr uint16_t kLeftOutward = 0x8000;
constexpr uint16_t kLeftReturn = 0x4000;
constexpr uint16_t kStepBits = 0x3FFF;
constexpr std::array<int32_t, 5> kWanderBudgets = {80, 200, 500, 1000, 2000};
// West, east, north, north-west, north-east, south, south-west, south-east.
constexpr std::array<int32_t, 8> kPlainOrder = {6, 2, 0, 7, 1, 4, 5, 3};

bool is_diagonal(int32_t d) {
    return (d & 1) != 0;
}

int32_t type_on(size_t t) {
    return structure_table.structure_type(world_map.structure_layer[t]);
}
bool under_gate(size_t t) {
    const int32_t type = type_on(t);
    return type >= 45 && type <= 47;
}
bool under_main_gate(size_t t) {
    const int32_t type = type_on(t);
    return type == 45 || type == 46;
}

int32_t top_height(size_t t) {
    const int32_t row = world_map.structure_layer[t];
    return world_map.height_layer[t] + (row ? structure_table.get_structure_top_height(row) : 0);
}

bool within_rise(int32_t a, int32_t b) {
    return std::abs(a - b) <= kStepRise;
}

// The moat-crossing search's step that the move flags forbid.
bool moat_step(size_t from, size_t to) {
    const uint32_t lf = world_map.logic_layer[from], lt = world_map.logic_layer[to];
    if (lf & LOGIC_WALL) return false;
    const bool kind_ok = (lf & LOGIC_MOAT) ? (lt & (LOGIC_MOAT | LOGIC_STAIRS)) ||
                                                 !(lt & (LOGIC_BLOCKED | LOGIC_WALL))
                                           : (lt & LOGIC_MOAT) != 0;
    if (!kind_ok) return false;
    const int32_t hf = world_map.height_layer[from], ht = top_height(to);
    if (within_rise(hf, ht)) return true;
    if (under_main_gate(to)) return within_rise(hf, ht - kGateDrop);
    if (under_main_gate(from)) return within_rise(hf - kGateDrop, ht);
    return false;
}

// The wall-climbing search's orthogonal climb onto or off a wall.
bool climb_step(size_t from, size_t to) {
    const WorldMap& w = world_map;
    if ((w.logic_layer[to] & LOGIC_BLOCKED) || w.structure_layer[from] || w.structure_layer[to]) {
        return false;
    }
    return ((w.logic_layer[from] ^ w.logic_layer[to]) & LOGIC_WALL) != 0;
}

}  // namespace

// ---- Search frame ------------------------------------------------------------------------------

namespace {

struct Frame {
    int32_t start, goal;  // goal -1: none
    int32_t x1, y1;
};

// The common start of a path search: false when it cannot run. The goal becomes -1 when there
// is none (or, for the searches that allow it, when it is off the map).
bool open_frame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool allow_off_map_goal,
                int32_t& budget, Frame& f) {
    if (!map_rows.is_tile_in_play_area(x1, y1)) return false;
    f = {map_rows.tile_index(x1, y1), kNoGoal, x1, y1};
    if (x2 == kNoGoal) return true;
    if (map_rows.is_tile_in_play_area(x2, y2)) {
        f.goal = map_rows.tile_index(x2, y2);
        return true;
    }
    if (!allow_off_map_goal) return false;
    budget = kOffMapGoalBudget;
    return true;
}

// A path search's queue ends, the count of tiles taken and the stamp, kept in locals while it
// runs (its steps call nothing that reads them) and stored back by end().
struct QueueEnds {
    MapSearch& m;
    int32_t read, write, dequeued;
    int16_t mark;

    explicit QueueEnds(MapSearch& search)
        : m(search),
          read(search.queue_read),
          write(search.queue_write),
          dequeued(search.dequeued),
          mark(int16_t(search.stamp)) {}
    bool end(bool reached) {
        m.queue_read = read, m.queue_write = write, m.dequeued = dequeued;
        return reached;
    }
};

// Puts the start at queue position 0, afresh or for a resumed search.
void seat_start(MapSearch& m, const Frame& f, bool resume, int32_t step) {
    if (!resume) {
        m.start_search(f.start, f.x1, f.y1);
        m.dequeued = 0;
    } else {
        m.queue_tiles[0] = f.start;
        m.queue_x[0] = int16_t(f.x1);
        m.queue_y[0] = int16_t(f.y1);
    }
    world_map.step_distance_layer[size_t(f.start)] = int16_t(step);
    world_map.visit_stamp_layer[size_t(f.start)] = int16_t(m.stamp);
}

// The plain and fire-avoiding searches: orthogonal steps count 1, diagonal ones 2.
bool weighted_search(MapSearch& m, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t budget,
                     int32_t resume, bool avoid_fire) {
    const SearchGuard guard(m);
    Frame f;
    if (!open_frame(x1, y1, x2, y2, true, budget, f)) return false;
    seat_start(m, f, resume, 1);
    WorldMap& w = world_map;
    // The queue's ends, the count taken and the stamp stay in locals until the search ends.
    QueueEnds q(m);
    for (; q.read < q.write; ++q.read) {
        if (q.dequeued >= budget) return q.end(false);
        ++q.dequeued;
        const size_t i = size_t(q.read);
        const int32_t t = m.queue_tiles[i], tx = m.queue_x[i], ty = m.queue_y[i];
        if (t == f.goal) return q.end(true);
        const int32_t step = w.step_distance_layer[size_t(t)];
        if (!avoid_fire && step + 1 >= kPlainStepCap) return q.end(false);
        const uint8_t flags = w.move_flags_layer[size_t(t)];
        for (int32_t d : kPlainOrder) {
            if (!(flags & (1 << d))) continue;
            const int32_t n = w.neighbour(t, ty, d);
            if (w.visit_stamp_layer[size_t(n)] == q.mark || (avoid_fire && w.fire_layer[size_t(n)]))
                continue;
            queue_put(m, q.write++, n, tx + DIR_OFFSETS[d].dx, ty + DIR_OFFSETS[d].dy,
                      step + (is_diagonal(d) ? 2 : 1), q.mark);
        }
    }
    return q.end(false);
}

// The ground, moat-crossing and wall-climbing searches: every step counts 1, a round ends when
// the budget of queue positions or the step cap is reached. `extra` allows the steps the move
// flags forbid.
template <typename Allow, typename Extra>
bool unit_search(MapSearch& m, const Frame& f, int32_t budget, int32_t step_cap, Allow allow,
                 Extra extra) {
    WorldMap& w = world_map;
    QueueEnds q(m);
    for (; q.read < q.write; ++q.read) {
        const size_t i = size_t(q.read);
        const int32_t t = m.queue_tiles[i], tx = m.queue_x[i], ty = m.queue_y[i];
        if (t == f.goal) return q.end(true);
        if (q.read >= budget) return q.end(false);
        const int32_t step = w.step_distance_layer[size_t(t)];
        if (step > step_cap) return q.end(false);
        const uint8_t flags = w.move_flags_layer[size_t(t)];
        // The extra steps look at every neighbour: never from a start on the outer ring.
        const int32_t directions = (w.logic_layer[size_t(t)] & LOGIC_OFF_MAP) ? 0 : 8;
        for (int32_t d = 0; d < directions; ++d) {
            const int32_t n = w.neighbour(t, ty, d);
            if (w.visit_stamp_layer[size_t(n)] == q.mark) continue;
            const bool ok = (flags & (1 << d)) ? allow(size_t(n)) : extra(size_t(t), size_t(n), d);
            if (ok)
                queue_put(m, q.write++, n, tx + DIR_OFFSETS[d].dx, ty + DIR_OFFSETS[d].dy, step + 1,
                          q.mark);
        }
    }
    return q.end(false);
}

}  // namespace

bool MapSearch::search_path_to_tile(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t budget,
                                    int32_t resume) {
    return weighted_search(*this, x1, y1, x2, y2, budget, resume, false);
}

bool MapSearch::search_path_avoiding_fire(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                          int32_t budget, int32_t resume) {
    return weighted_search(*this, x1, y1, x2, y2, budget, resume, true);
}

bool MapSearch::search_ground_path_to_tile(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                           int32_t budget) {
    const SearchGuard guard(*this);
    Frame f;
    if (!open_frame(x1, y1, x2, y2, false, budget, f)) return false;
    seat_start(*this, f, false, 1);
    const auto ground = [](size_t n) {
        const uint32_t l = world_map.logic_layer[n];
        return !(l & (LOGIC_WALL | LOGIC_STRUCTURE)) || (l & LOGIC_WALL_PART) || under_gate(n);
    };
    return unit_search(*this, f, budget, INT32_MAX, ground,
                       [](size_t, size_t, int32_t) { return false; });
}

bool MapSearch::search_moat_path_to_tile(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                         int32_t budget, int32_t resume) {
    const SearchGuard guard(*this);
    Frame f;
    if (!open_frame(x1, y1, x2, y2, false, budget, f)) return false;
    seat_start(*this, f, resume, resume ? current_step : 1);
    const bool reached = unit_search(
        *this, f, budget, kMoatStepCap, [](size_t) { return true; },
        [](size_t from, size_t to, int32_t) { return moat_step(from, to); });
    ++(reached ? moat_search_hits : moat_search_fails);
    return reached;
}

bool MapSearch::search_path_wall_aware(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                       int32_t budget, int32_t resume) {
    const SearchGuard guard(*this);
    ++wall_searches;
    Frame f;
    if (!open_frame(x1, y1, x2, y2, false, budget, f)) return false;
    seat_start(*this, f, resume, resume ? current_step : 1);
    return unit_search(
        *this, f, budget, kWallStepCap, [](size_t) { return true; },
        [](size_t from, size_t to, int32_t d) { return !is_diagonal(d) && climb_step(from, to); });
}

// ---- Routes ------------------------------------------------------------------------------------

namespace {

void append_step(MapSearch& m, int32_t d) {
    if (!m.route_buffer || m.route_length >= kMaxRouteSteps) return;
    uint8_t& byte = m.route_buffer[m.route_length / 2];
    byte = (m.route_length & 1) ? uint8_t((byte & 0x0F) | (d << 4)) : uint8_t((byte & 0xF0) | d);
    ++m.route_length;
}

// The direction straight toward the goal from (x, y).
int32_t toward(int32_t x, int32_t y, int32_t gx, int32_t gy) {
    if (gy < y) return gx < x ? 7 : gx == x ? 0 : 1;
    if (gy > y) return gx < x ? 5 : gx == x ? 4 : 3;
    return gx < x ? 6 : 2;
}

bool trace_qualifies(int32_t kind, size_t t, size_t n, int32_t d) {
    const WorldMap& w = world_map;
    const bool flag = (w.move_flags_layer[t] & (1 << d)) != 0;
    switch (kind) {
        case 1:
            return flag;
        case 2:
            if (flag) return true;
            if (w.logic_layer[t] & LOGIC_MOAT) {
                return !(w.logic_layer[n] & LOGIC_BLOCKED & ~LOGIC_MOAT) &&
                       within_rise(w.height_layer[t], w.height_layer[n]);
            }
            return (w.logic_layer[n] & LOGIC_MOAT) != 0;
        case 3:
            return flag || (!is_diagonal(d) && !w.structure_layer[t] && !w.structure_layer[n] &&
                            ((w.logic_layer[t] ^ w.logic_layer[n]) & LOGIC_WALL));
        default:
            return true;
    }
}

}  // namespace

void MapSearch::set_route_buffer(uint8_t* buffer) {
    route_buffer = buffer;
    route_length = 0;
}

int32_t MapSearch::route_step(int32_t i) const {
    const uint8_t byte = route_buffer[i / 2];
    return (i & 1) ? byte >> 4 : byte & 0x0F;
}

bool MapSearch::try_straight_route(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!map_rows.is_tile_in_play_area(x1, y1) || !map_rows.is_tile_in_play_area(x2, y2)) {
        return false;
    }
    if (++stamp > kMaxSearchStamp) {
        stamp = 1;
        world_map.visit_stamp_layer.fill(0);
    }
    WorldMap& w = world_map;
    const int32_t goal = map_rows.tile_index(x2, y2);
    int32_t t = map_rows.tile_index(x1, y1), x = x1, y = y1;
    for (int32_t i = 0; i < kStraightTiles; ++i) {
        w.visit_stamp_layer[size_t(t)] = int16_t(stamp);
        if (t == goal) return true;
        if (fly_table.fire_count > 0 && w.fire_layer[size_t(t)]) return false;
        const int32_t d = toward(x, y, x2, y2);
        if (!(w.move_flags_layer[size_t(t)] & (1 << d))) return false;
        append_step(*this, d);
        t = w.neighbour(t, y, d);
        x += DIR_OFFSETS[d].dx;
        y += DIR_OFFSETS[d].dy;
    }
    return false;
}

int32_t MapSearch::trace_underground_route() {
    route_length = 0;
    const int32_t x2 = route_to_x, y2 = route_to_y;
    int32_t x = route_from_x, y = route_from_y;
    if (!map_rows.is_tile_in_play_area(x, y) || !map_rows.is_tile_in_play_area(x2, y2)) return 0;
    while ((x != x2 || y != y2) && route_length < kMaxRouteSteps) {
        const int32_t d = toward(x, y, x2, y2);
        append_step(*this, d);
        x += DIR_OFFSETS[d].dx;
        y += DIR_OFFSETS[d].dy;
    }
    return x == x2 && y == y2 ? route_length : 0;
}

void MapSearch::reverse_route() {
    for (int32_t i = 0, j = route_length - 1; i < j; ++i, --j) {
        const int32_t a = route_step(i), b = route_step(j);
        const int32_t keep = route_length;
        route_length = i;
        append_step(*this, b);
        route_length = j;
        append_step(*this, a);
        route_length = keep;
    }
}

void MapSearch::trace_route(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t kind) {
    if (!map_rows.is_tile_in_play_area(x1, y1) || !map_rows.is_tile_in_play_area(x2, y2)) return;
    WorldMap& w = world_map;
    const int32_t start = map_rows.tile_index(x1, y1);
    int32_t t = map_rows.tile_index(x2, y2), y = y2;
    if (w.logic_layer[size_t(t)] & LOGIC_OFF_MAP) return;  // its neighbours may be off the diamond
    const int16_t s = w.visit_stamp_layer[size_t(t)];
    route_retry_needed = 0;
    while (t != start && route_length < kMaxRouteSteps) {
        const int32_t own = w.step_distance_layer[size_t(t)];
        int32_t best = own, taken = -1;
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t n = w.neighbour(t, y, d);
            if (w.visit_stamp_layer[size_t(n)] != s ||
                !trace_qualifies(kind, size_t(t), size_t(n), d)) {
                continue;
            }
            const int32_t step = w.step_distance_layer[size_t(n)];
            if (step < best && step >= own - 2) {
                best = step;
                taken = d;
            }
        }
        if (taken < 0) {
            break_one_way_step(t, y);
            return;
        }
        append_step(*this, (taken + 4) & 7);
        t = w.neighbour(t, y, taken);
        y += DIR_OFFSETS[taken].dy;
        const uint32_t l = w.logic_layer[size_t(t)];
        if ((l & (LOGIC_WALL | LOGIC_STRUCTURE)) && !(l & LOGIC_WALL_PART) &&
            !under_gate(size_t(t))) {
            ++route_retry_needed;
        }
    }
    reverse_route();
}

void MapSearch::break_one_way_step(int32_t tile, int32_t y) {
    // Move flags and regions are lockstep state: code of this machine alone must never rebuild
    // them in a network game, or the machines part.
    assert(!(net_session.net_mode == NET_MODE_NETWORK && local_only_depth > 0) &&
           "a route asked by local-only code rebuilt the move flags in a network game");
    ++one_way_breaks;
    route_length = 0;
    refresh_all_tile_moves();
    // The rebuild knows nothing of keep doorways and gate passages: they are punched in again at
    // once. Left shut, a keep would lose its door until a building beside it went up, and a game
    // loaded meanwhile (whose load opens every passage) would play on otherwise.
    structure_table.passability_dirty = 1;
    structure_table.reapply_gate_pathing();
    relabel_regions(1);
    structure_table.refresh_all_structure_tiles();
    mirror_tile_moves(tile, y);
}

int32_t MapSearch::trace_route_default() {
    route_length = 0;
    trace_route(route_from_x, route_from_y, route_to_x, route_to_y, 0);
    return route_length;
}

int32_t MapSearch::find_route(int32_t player, int32_t no_retry) {
    const int32_t x1 = route_from_x, y1 = route_from_y, x2 = route_to_x, y2 = route_to_y;
    if (!map_rows.is_tile_in_play_area(x1, y1) || !map_rows.is_tile_in_play_area(x2, y2)) {
        return 0;
    }
    const WorldMap& w = world_map;
    const int32_t from_region = w.region_layer[size_t(map_rows.tile_index(x1, y1))];
    const int32_t to_region = w.region_layer[size_t(map_rows.tile_index(x2, y2))];
    if (from_region != to_region && !moat_mode && !wall_mode) {
        if (to_region == 0 || region_route_exists(player, from_region, to_region) == 0) return 0;
    }
    route_length = 0;
    straight_route_used = 1;
    if (!moat_mode && !wall_mode && try_straight_route(x1, y1, x2, y2)) {
        ++straight_routes;
        return route_length;
    }
    ++searched_routes;
    straight_route_used = 0;
    route_length = 0;
    const int32_t d = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    const int32_t budget = (d + 4) * (d + 4) * 10;
    bool found = force_full_search ? search_path_to_tile(x1, y1, x2, y2, kFullBudget, 0)
                 : !wall_mode      ? search_path_avoiding_fire(x1, y1, x2, y2, budget, 0)
                                   : search_path_to_tile(x1, y1, x2, y2, budget, 0);
    if (!found) {
        found = wall_mode   ? search_path_wall_aware(x1, y1, x2, y2, kFullBudget, 0)
                : moat_mode ? search_moat_path_to_tile(x1, y1, x2, y2, kFullBudget, 0)
                            : search_path_to_tile(x1, y1, x2, y2, kFullBudget, 0);
    }
    if (!found) return 0;
    trace_route(x1, y1, x2, y2, wall_mode ? 3 : moat_mode ? 2 : 1);
    if (no_retry == 0 && route_retry_needed != 0) {
        route_length = 0;
        // A goal the searches did not reach leaves no counts to follow back: no route then.
        if (!search_ground_path_to_tile(x1, y1, x2, y2, kFullBudget) &&
            !search_path_to_tile(x1, y1, x2, y2, kFullBudget, 0)) {
            return 0;
        }
        trace_route(x1, y1, x2, y2, 1);
    }
    return route_length;
}

// ---- Wandering routes and approach tiles -------------------------------------------------------

namespace {

// The jitter word of a wandering walk: each use takes three bits and turns the word by one.
struct Jitter {
    uint16_t h;
    int32_t next(int32_t tile) {
        const int32_t j = (uint16_t(world_map.tile_random_layer[size_t(tile)]) ^ h) & 7;
        h = uint16_t((h >> 1) | (h << 15));
        return j;
    }
};

// One walk of a wandering route: outward (up the step counts) or back (down them).
int32_t wander(MapSearch& m, int32_t t, int32_t y, int32_t m_step, bool outward, bool strict,
               Jitter& jitter) {
    WorldMap& w = world_map;
    const uint16_t left = outward ? kLeftOutward : kLeftReturn;
    int32_t prev = -1;
    while (m.route_length < kMaxRouteSteps && (outward || m_step > 1)) {
        int32_t best = m_step, winner = -1, winner_step = 0;
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t n = w.neighbour(t, y, d);
            if (!m.is_stamped(n)) continue;
            const uint16_t word = uint16_t(w.step_distance_layer[size_t(n)]);
            const int32_t a = word & kStepBits;
            if ((word & left) || (outward ? a < m_step : a > m_step) || (strict && a == m_step)) {
                continue;
            }
            const int32_t score = outward ? a + jitter.next(n) : a - jitter.next(n);
            const bool wins = outward ? score + (d == prev) > best : score - (d == prev) < best;
            if (wins) {
                best = score;
                winner = d;
                winner_step = a;
            }
        }
        w.step_distance_layer[size_t(t)] =
            int16_t(uint16_t(w.step_distance_layer[size_t(t)]) | left);
        if (winner < 0) break;
        append_step(m, winner);
        t = w.neighbour(t, y, winner);
        y += DIR_OFFSETS[winner].dy;
        m_step = winner_step;
        prev = winner;
    }
    return t;
}

}  // namespace

int32_t MapSearch::plan_route(int32_t range, int32_t come_back, int32_t strict) {
    const int32_t x = route_from_x, y = route_from_y;
    if (!map_rows.is_tile_in_play_area(x, y)) return 0;
    const int32_t start = map_rows.tile_index(x, y);
    if (world_map.region_layer[size_t(start)] == 0) return 0;
    const int32_t budget = kWanderBudgets[size_t(std::clamp(range, 0, 4))];
    search_path_avoiding_fire(x, y, kNoGoal, kNoGoal, budget, 0);
    Jitter jitter{random_table.secondary_value};
    route_length = 0;
    int32_t end_y = y;
    int32_t end = wander(*this, start, y, world_map.step_distance_layer[size_t(start)], true,
                         strict != 0, jitter);
    if (come_back) {
        // The row of the tile where the outward walk ended, from the steps it appended.
        for (int32_t i = 0; i < route_length; ++i)
            end_y += DIR_OFFSETS[route_step(i)].dy;
        const int32_t m_step = world_map.step_distance_layer[size_t(end)] & kStepBits;
        end = wander(*this, end, end_y, m_step, false, strict != 0, jitter);
    }
    return route_length;
}

namespace {

// The neighbour of the target nearest to (x1, y1) among those `fits` takes, into point_x/y.
template <typename Fits>
bool nearest_approach(MapSearch& m, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Fits fits) {
    if (!map_rows.is_tile_in_play_area(x2, y2)) return false;
    const int32_t h = top_height(size_t(map_rows.tile_index(x2, y2)));
    int32_t best = 1000;
    bool found = false;
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t nx = x2 + DIR_OFFSETS[d].dx, ny = y2 + DIR_OFFSETS[d].dy;
        if (!map_rows.is_tile_in_play_area(nx, ny)) continue;
        const size_t n = size_t(map_rows.tile_index(nx, ny));
        if (!within_rise(top_height(n), h) || !fits(n)) continue;
        const int32_t distance = std::max(std::abs(nx - x1), std::abs(ny - y1));
        if (distance < best) {
            best = distance;
            m.point_x = nx;
            m.point_y = ny;
            found = true;
        }
    }
    return found;
}

int32_t region_of(int32_t x, int32_t y) {
    return map_rows.is_tile_in_play_area(x, y)
               ? world_map.region_layer[size_t(map_rows.tile_index(x, y))]
               : 0;
}

}  // namespace

bool MapSearch::find_approach_tile(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t region = region_of(x1, y1);
    return nearest_approach(*this, x1, y1, x2, y2, [region](size_t n) {
        return world_map.region_layer[n] == region && world_map.chimp_head_layer[n] == 0;
    });
}

bool MapSearch::find_approach_tile_routed(int32_t player, int32_t x1, int32_t y1, int32_t x2,
                                          int32_t y2) {
    const int32_t region = region_of(x1, y1);
    return nearest_approach(*this, x1, y1, x2, y2, [this, player, region](size_t n) {
        return next_region_on_route(player, region, world_map.region_layer[n], 0) != 0;
    });
}
