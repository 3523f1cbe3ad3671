// The siege finders: each hands one soldier the best free point of the list his tribe's task
// names and books it, so that two soldiers never walk to one point; and the counters that tell
// the planners how many points are left.
#include <algorithm>
#include <climits>

#include "ai/siege_ai.h"
#include "ai/siege_map.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// Scores from this value up rule a point out of the hack list. For tall structures the same limit
// is held against the structure's ai_target_word.
constexpr int32_t kUnusable = 9999;
constexpr int32_t kBarred = 5999;
// A finder takes only costs strictly below its bound, so a point at cost 1000 counts as out of
// reach.
constexpr int32_t kCostBound = 1000;
constexpr int32_t kMoatCostBound = 100000;

// Gives -1 for a soldier off the map's diamond, and the finders then return 0 without searching.
int32_t chimp_tile(int32_t chimp) {
    const Chimp& c = chimp_table[chimp];
    if (!is_on_diamond(c.tile_x, c.tile_y)) return -1;
    return map_rows.tile_index(c.tile_x, c.tile_y);
}

// The stored count is held between 0 and the size of the array, so loops over a list cannot run
// past its points.
int32_t list_size(const AttackPointList& l) {
    return std::clamp<int32_t>(l.count, 0, kAttackPointsPerList);
}

bool on_map(int32_t tile) {
    return tile >= 0 && tile < kTileCount;
}

// The cheapest qualifying free point by cost, the earlier on ties; -1 when none is below the
// bound.
template <typename Qualifies, typename Cost>
int32_t cheapest(const AttackPointList& l, int32_t bound, Qualifies ok, Cost cost) {
    int32_t best = -1, best_cost = bound;
    for (int32_t i = 0; i < list_size(l); ++i) {
        const AttackPoint& p = l.points[size_t(i)];
        if (p.taken != 0 || !on_map(p.stand) || !ok(p)) continue;
        const int32_t c = cost(p);
        if (c < best_cost) best = i, best_cost = c;
    }
    return best;
}

// In the high and arch lists `score` is no rating but the row of the structure the point belongs
// to. The structure is looked up each time, so a point closes as soon as its row is no longer
// valid.
bool tall_structure_open(const AttackPoint& p) {
    const int32_t row = p.score;
    return structure_table.is_row(row) && structure_table[row].ai_target_word < kUnusable;
}

}  // namespace

namespace {

// Hands point i of the list to the chimp (or leader) `taker`: the finder's result and the stand
// tile's index.
int32_t hand_out(SiegeAi& ai, AttackPointList& l, int32_t i, int32_t taker, bool book) {
    // finder_result receives the x and y of the tile to stand on and then the point's value, which
    // find_point reads as the target tile. The return is the stand tile itself, with 0 meaning
    // nothing found.
    AttackPoint& p = l.points[size_t(i)];
    if (book) p.taken = taker;
    ai.finder_result = {siege_map::tile_x(p.stand), siege_map::tile_y(p.stand), p.value};
    return p.stand;
}

// A finder over the soldier's own set: the list, the qualifying test, the cost and its bound.
template <typename Qualifies, typename Cost>
int32_t find_in_set(SiegeAi& ai, int32_t chimp, AttackPointKind kind, int32_t bound, Qualifies ok,
                    Cost cost) {
    // The row is checked before chimp_table is indexed with it. A soldier whose player has no set
    // gets 0 and changes nothing.
    if (!ChimpTable::valid_row(chimp)) return 0;
    AttackPointSet* set = ai.set_of(chimp_table[chimp].player);
    const int32_t from = chimp_tile(chimp);
    if (!set || from < 0) return 0;
    AttackPointList& l = set->list(kind);
    const int32_t i = cheapest(l, bound, ok, [&](const AttackPoint& p) {
        // Every finder over a set pays the distance from the soldier to the stand tile; the lambda
        // passed in adds what the kind of point costs beyond that.
        return siege_map::grid_distance(from, p.stand) + cost(p, *set);
    });
    return i < 0 ? 0 : hand_out(ai, l, i, chimp, true);
}

}  // namespace

// One point of score weighs as much as eight tiles of walking: score 3 at distance 20 costs 44 and
// loses to score 0 at distance 40. With the bound of 1000, a score of 125 or more is never taken.
int32_t SiegeAi::find_hack_point(int32_t chimp) {
    return find_in_set(
        *this, chimp, ATTACK_POINT_HACK, kCostBound,
        [](const AttackPoint& p) { return p.score < kUnusable; },
        [](const AttackPoint& p, const AttackPointSet&) { return 8 * p.score; });
}

// Only distance counts here; the score does no more than bar a point.
int32_t SiegeAi::find_scale_point(int32_t chimp) {
    return find_in_set(
        *this, chimp, ATTACK_POINT_SCALE, kCostBound,
        [](const AttackPoint& p) { return p.score < kBarred; },
        [](const AttackPoint&, const AttackPointSet&) { return 0; });
}

// Here a high score is good, each point making up for two tiles. Score 50 at distance 30 costs 130
// and beats score 20 at distance 10, which costs 170.
int32_t SiegeAi::find_town_point(int32_t chimp) {
    return find_in_set(
        *this, chimp, ATTACK_POINT_TOWN, kCostBound, [](const AttackPoint&) { return true; },
        [](const AttackPoint& p, const AttackPointSet&) { return 200 - 2 * p.score; });
}

// Same price as for hacking, but the wide bound lets through scores that 1000 would cut off: a
// score of 5998 costs 47984 plus the walk.
int32_t SiegeAi::find_moat_point(int32_t chimp) {
    return find_in_set(
        *this, chimp, ATTACK_POINT_MOAT, kMoatCostBound,
        [](const AttackPoint& p) { return p.score < kBarred; },
        [](const AttackPoint& p, const AttackPointSet&) { return 8 * p.score; });
}

int32_t SiegeAi::find_wide_point(int32_t chimp) {
    return find_in_set(
        *this, chimp, ATTACK_POINT_WIDE, kCostBound,
        [](const AttackPoint& p) { return p.score < kBarred; },
        [](const AttackPoint& p, const AttackPointSet& set) {
            // The cost becomes the whole way through the point: 30 tiles to it and 40 from there
            // to the target's home make 70. Without a valid target or home the second part is 0
            // and the nearest point wins.
            const int32_t target = set.target_player;
            if (target < 1 || target > 8) return 0;
            const KeyStructureSlot& home = players.records[size_t(target)].key_structures[8];
            if (!is_on_diamond(home.x, home.y)) return 0;
            return siege_map::grid_distance(p.stand, map_rows.tile_index(home.x, home.y));
        });
}

int32_t SiegeAi::find_gate_point(int32_t chimp) {
    if (const int32_t found = find_in_set(
            *this, chimp, ATTACK_POINT_GATE, kCostBound,
            [](const AttackPoint& p) { return p.score < kBarred; },
            [](const AttackPoint&, const AttackPointSet&) { return 0; })) {
        return found;
    }
    // Every gate is taken: the list starts over, and the nearest gate is shared.
    AttackPointSet* set =
        ChimpTable::valid_row(chimp) ? set_of(chimp_table[chimp].player) : nullptr;
    // The first search also returns 0 for a bad row or a missing set, so both are tested again
    // before the bookings are wiped.
    const int32_t from = ChimpTable::valid_row(chimp) ? chimp_tile(chimp) : -1;
    if (!set || from < 0) return 0;
    AttackPointList& gates = set->list(ATTACK_POINT_GATE);
    for (int32_t i = 0; i < list_size(gates); ++i)
        gates.points[size_t(i)].taken = 0;
    // The point is handed out unbooked, so the cleared list starts afresh. With two gates,
    // soldiers one and two book them, the third clears both and goes to the nearer, and the fourth
    // books again.
    const int32_t i = cheapest(
        gates, kCostBound, [](const AttackPoint& p) { return p.score < kBarred; },
        [&](const AttackPoint& p) { return siege_map::grid_distance(from, p.stand); });
    return i < 0 ? 0 : hand_out(*this, gates, i, chimp, false);
}

// The list is shared, so a point booked by a soldier of one invader is gone for the others as
// well.
int32_t SiegeAi::find_people_point(int32_t chimp) {
    const int32_t from = ChimpTable::valid_row(chimp) ? chimp_tile(chimp) : -1;
    if (from < 0) return 0;
    AttackPointList& l = shared_list(ATTACK_POINT_PEOPLE);
    const int32_t i = cheapest(
        l, kCostBound, [](const AttackPoint&) { return true; },
        [&](const AttackPoint& p) { return siege_map::grid_distance(from, p.stand); });
    return i < 0 ? 0 : hand_out(*this, l, i, chimp, true);
}

int32_t SiegeAi::find_lord_point(int32_t chimp) {
    if (!ChimpTable::valid_row(chimp)) return 0;
    AttackPointList& l = shared_list(ATTACK_POINT_LORD);
    // Points are given in list order and not by distance, so the soldier's own position is never
    // asked.
    for (int32_t i = 0; i < list_size(l); ++i)
        if (l.points[size_t(i)].taken == 0 && on_map(l.points[size_t(i)].stand))
            return hand_out(*this, l, i, chimp, true);
    // All taken: everyone goes for the lord's first side.
    return list_size(l) > 0 && on_map(l.points[0].stand) ? hand_out(*this, l, 0, chimp, false) : 0;
}

namespace {

// Takes a tribe and not a soldier: distance is measured from the leader, and the point is booked
// under the leader's row for the whole tribe.
int32_t find_tall(SiegeAi& ai, SharedPointKind kind, int32_t tribe) {
    Tribe* t = tribe_table.in_use(tribe);
    if (!t || !ChimpTable::valid_row(t->leader)) return 0;
    const int32_t from = chimp_tile(t->leader);
    if (from < 0) return 0;
    AttackPointList& l = ai.shared_list(kind);
    const int32_t i = cheapest(l, kCostBound, tall_structure_open, [&](const AttackPoint& p) {
        return siege_map::grid_distance(from, p.stand);
    });
    return i < 0 ? 0 : hand_out(ai, l, i, t->leader, true);
}

}  // namespace

int32_t SiegeAi::find_high_point(int32_t tribe) {
    return find_tall(*this, ATTACK_POINT_HIGH, tribe);
}

int32_t SiegeAi::find_arch_point(int32_t tribe) {
    return find_tall(*this, ATTACK_POINT_ARCH, tribe);
}

// Sites come from the world map and not from an attack list, so no point is marked as taken here.
// The third result is the tile of the moat site, in the place where the other finders put a
// point's value.
int32_t SiegeAi::find_moat_to_fill(int32_t chimp) {
    if (!ChimpTable::valid_row(chimp)) return 0;
    const Chimp& c = chimp_table[chimp];
    const int32_t site = world_map.choose_moat_site(c.player, chimp, 2);
    if (site < 0 || site >= kMoatSiteRows) return 0;
    const int32_t tile = world_map.moat_site_stand_tile(site, 2, c.tile_x, c.tile_y);
    if (tile <= 0 || tile >= kTileCount) return 0;
    finder_result = {siege_map::tile_x(tile), siege_map::tile_y(tile),
                     world_map.moat_sites[size_t(site)].tile};
    return tile;
}

// Finds the first tribe in row order that is at work on a moat for a siege AI player. It returns 1
// and not a tile, and fills only x and y of finder_result; the third entry keeps what an earlier
// finder left.
int32_t SiegeAi::find_moat_tribe() {
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const Tribe* t = tribe_table.in_use(row);
        if (!t || t->task != SIEGE_TASK_MOAT || !siege_steers_player(t->player)) continue;
        finder_result[0] = t->task_target.x;
        finder_result[1] = t->task_target.y;
        moat_tribe = row;
        return 1;
    }
    return 0;
}

int32_t SiegeAi::find_point(SiegePointKind kind, int32_t chimp, SiegePoint& point) {
    // A finder registered for the kind replaces the built-in one entirely, including the checks at
    // the end.
    if (const PointFinder f = finders[size_t(kind)]) return f(chimp, point);
    int32_t stand = 0;
    switch (kind) {
        case SiegePointKind::hack:
            stand = find_hack_point(chimp);
            break;
        case SiegePointKind::scale:
            stand = find_scale_point(chimp);
            break;
        case SiegePointKind::town:
            stand = find_town_point(chimp);
            break;
        case SiegePointKind::gate:
            stand = find_gate_point(chimp);
            break;
        case SiegePointKind::moat_to_fill:
            stand = find_moat_to_fill(chimp);
            break;
        case SiegePointKind::moat:
            stand = find_moat_point(chimp);
            break;
        case SiegePointKind::people:
            stand = find_people_point(chimp);
            break;
        case SiegePointKind::lord:
            stand = find_lord_point(chimp);
            break;
        case SiegePointKind::wide:
            stand = find_wide_point(chimp);
            break;
        case SiegePointKind::count:
            break;
    }
    // This is the target tile only if the finder succeeded; after a failure it can be left over
    // from an earlier call, so stand is tested with it.
    const int32_t value = finder_result[2];
    if (stand <= 0 || !on_map(value)) return 0;
    // Target first, then the tile to stand on: the soldier walks to the second pair and works on
    // the first.
    point = {siege_map::tile_x(value), siege_map::tile_y(value), finder_result[0],
             finder_result[1]};
    return 1;
}

namespace {

// A non-zero `all` counts taken points as well. Of five points with two taken and one other
// barred, it gives 4, and 2 with `all` at zero.
template <typename Counted>
void count_free(AttackPointList& l, int32_t all, Counted counted) {
    l.free_count = 0;
    for (int32_t i = 0; i < list_size(l); ++i) {
        const AttackPoint& p = l.points[size_t(i)];
        if (counted(p) && (all || p.taken == 0)) ++l.free_count;
    }
}

bool below_barred(const AttackPoint& p) {
    return p.score < kBarred;
}
bool any_point(const AttackPoint&) {
    return true;
}

}  // namespace

// The test is the one find_scale_point uses, so the planners do not count points the finder would
// refuse for their score. For a player without a set nothing is written.
void SiegeAi::count_free_scale_points(int32_t all, int32_t player) {
    if (AttackPointSet* s = set_of(player))
        count_free(s->list(ATTACK_POINT_SCALE), all, below_barred);
}
void SiegeAi::count_free_gate_points(int32_t all, int32_t player) {
    if (AttackPointSet* s = set_of(player))
        count_free(s->list(ATTACK_POINT_GATE), all, below_barred);
}
void SiegeAi::count_free_wide_points(int32_t all, int32_t player) {
    if (AttackPointSet* s = set_of(player))
        count_free(s->list(ATTACK_POINT_WIDE), all, below_barred);
}
void SiegeAi::count_free_moat_points(int32_t all, int32_t player) {
    if (AttackPointSet* s = set_of(player))
        count_free(s->list(ATTACK_POINT_MOAT), all, below_barred);
}
// Town points have no barring score, in the finder as here, so only bookings lower the number.
void SiegeAi::count_free_town_points(int32_t all, int32_t player) {
    if (AttackPointSet* s = set_of(player)) count_free(s->list(ATTACK_POINT_TOWN), all, any_point);
}
void SiegeAi::count_free_people_points(int32_t all) {
    count_free(shared_list(ATTACK_POINT_PEOPLE), all, any_point);
}
void SiegeAi::count_free_lord_points(int32_t all) {
    count_free(shared_list(ATTACK_POINT_LORD), all, any_point);
}
// Since tall_structure_open asks the structure table anew, the number also falls when a structure
// is lost, without any booking.
void SiegeAi::count_free_high_points(int32_t all) {
    count_free(shared_list(ATTACK_POINT_HIGH), all, tall_structure_open);
}
void SiegeAi::count_free_arch_points(int32_t all) {
    count_free(shared_list(ATTACK_POINT_ARCH), all, tall_structure_open);
}

// The first five counts go to the player's own set and the last four to the shared lists, so a
// second call for another player writes those four again. The hack list is not recounted here.
void SiegeAi::count_all_free_points(int32_t all, int32_t player) {
    count_free_scale_points(all, player);
    count_free_gate_points(all, player);
    count_free_wide_points(all, player);
    count_free_moat_points(all, player);
    count_free_town_points(all, player);
    count_free_people_points(all);
    count_free_lord_points(all);
    count_free_high_points(all);
    count_free_arch_points(all);
}
