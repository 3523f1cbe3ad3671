// The siege analysis: one pass over the map turns the target's castle into the attacker's lists
// of points (each a tile to attack and a tile to stand on) and marks the bands around it from
// which the stations are chosen; and the troop strength sums the planners weigh.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ai/siege_ai.h"
#include "ai/siege_map.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "platform/os.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// The limit is inclusive: standing heights 40 and 56 are within reach of each other, 40 and 57 are
// not.
constexpr int32_t kReach = 16;       // the most two standing heights may differ by
// The test in plan_attack is strict, so a wall exactly 20 above its base is passed over as well;
// one of 21 is taken up.
constexpr int32_t kRaisedWall = 20;  // a wall lower than this above its base is no obstacle
// A score that rules a point out. It must stay above every real score: the largest that
// score_points gives is 6 * 70 = 420, for a moat tile.
constexpr int32_t kUnusable = 9999;
constexpr int32_t kHackBand = 15;  // hack points this far beyond the nearest are not used
constexpr int32_t kHackMinLimit = 50;
// Written into the target's own distance map on the tile where a hacker will stand, so it takes
// the place of whatever distance was there.
constexpr int32_t kHackStandMark = 10;
// A tile with none of these bits and no chimp on it is skipped at the head of the pass, so a new
// kind of target needs its bit added here or the pass will not see it.
constexpr uint32_t kVisitedBits =
    LOGIC_WALL | LOGIC_CRENEL | LOGIC_STRUCTURE_BLOCK | LOGIC_STRUCTURE | LOGIC_MOAT;
// The moat bit is left out on purpose of the test: a moat tile counts as free to stand on if its
// region can be reached.
constexpr uint32_t kOccupied = LOGIC_STRUCTURE | LOGIC_WALL;
constexpr uint32_t kFarmFields = 0xf000000;
// Directions run from 0 to 7 round the tile and the even ones are orthogonal, so d + 1 and d + 7
// modulo 8 are the diagonals on either side of d.
constexpr int32_t kOrth[4] = {0, 2, 4, 6};  // N, E, S, W

bool gate_or_tower(int32_t type) {
    return type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER || type == STRUCT_GATE_WOOD ||
           (type >= STRUCT_TOWER1 && type <= STRUCT_TOWER5);
}

// The height a unit stands at on the tile: a structure's top counts from its gate base or the
// ground, the bare tile is its height.
int32_t standing_height(int32_t tile) {
    // Main and inner gates add their top to the base height layer, other structures to the height
    // layer. Row 0 means no structure, and a row the table does not know falls back to the bare
    // tile height.
    const WorldMap& w = world_map;
    const int32_t row = w.structure_layer[size_t(tile)];
    if (row > 0 && structure_table.is_row(row)) {
        const int32_t type = structure_table.rows[size_t(row)].type;
        const int32_t base = type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER
                                 ? w.base_height_layer[size_t(tile)]
                                 : w.height_layer[size_t(tile)];
        return structure_table.get_structure_top_height(row) + base;
    }
    return w.height_layer[size_t(tile)];
}

bool within_reach(int32_t h1, int32_t h2) {
    return std::abs(h1 - h2) <= kReach;
}

struct Analysis {
    SiegeAi& ai;
    AttackPointSet& set;
    int32_t attacker;
    int32_t target;
    // This refers to the live map, not to a copy. wall_tile writes stand marks into the same map
    // during the pass, so tiles with a higher index may read a mark that was not there when the
    // pass began.
    const TileLayer<uint8_t>& marks;  // the target's castle distances

    // Region 0 or less is no region. The start region is answered at once; for another one the
    // route search must find a next region for this attacker.
    bool region_reachable(int32_t region) const {
        if (region <= 0) return false;
        if (region == ai.start_region) return true;
        return map_search.next_region_on_route(attacker, ai.start_region, region, 0) != 0;
    }
    bool free_stand(int32_t tile) const {
        return (world_map.logic_layer[size_t(tile)] & kOccupied) == 0;
    }
    // The first orthogonal neighbour (N, E, S, W) reachable for walls and moats, free and
    // within reach of the height, or -1.
    int32_t reachable_stand(int32_t tile, int32_t height) const {
        // The first direction that passes wins, so the result depends on the order of kOrth and
        // not on which neighbour is nearest in height. The height is the caller's choice: gates
        // pass their top, walls and moats their base.
        for (const int32_t d : kOrth) {
            const int32_t n = siege_map::neighbour(tile, d);
            if (n < 0) continue;
            if (!region_reachable(world_map.region_layer[size_t(n)]) || !free_stand(n)) continue;
            if (within_reach(world_map.tile_top_height(n), height)) return n;
        }
        return -1;
    }
    // A tile that one of the player's fighters already aims at is refused like a full list, which
    // spreads new orders over other tiles. The targeted tiles must be gathered beforehand, since
    // plan_attack does not do it.
    bool adds_stop(const AttackPointList& l, int32_t tile) const {
        return l.full() || ai.is_targeted_tile(tile);
    }
    // A refused point is dropped silently. The callers raise `seen` themselves, so `seen` tells
    // how many tiles were met and `count` how many points were kept.
    void add(AttackPointList& l, int32_t tile, int32_t stand, int32_t score = 0) {
        if (!adds_stop(l, tile)) l.add(tile, stand, score);
    }
    // Tiles without a distance in the target's castle map lay no front. The map search works in
    // columns and rows, so the tile index is first split through map_rows.
    void mark_front(int32_t tile, int32_t radius) {
        if (marks[size_t(tile)] == 0) return;
        const int32_t y = map_rows.tile_row[size_t(tile)];
        map_search.mark_attack_map_area(radius, map_rows.tile_x_in_row(tile, y), y,
                                        SIEGE_CLASS_FRONT);
    }

    void chimp_tile(int32_t tile, int32_t chimp);
    void structure_tile(int32_t tile, int32_t row);
    void wall_tile(int32_t tile);
    void moat_tile(int32_t tile);
};

// Two separate tests: a fighter in the start region gives a point for each orthogonal neighbour in
// reach, and a lord is then handled on his own, so a chimp that passes both tests lands in both
// lists.
void Analysis::chimp_tile(int32_t tile, int32_t chimp) {
    const Chimp& c = chimp_table[chimp];
    const int32_t region = world_map.region_layer[size_t(tile)];
    if (c.fighter && region == ai.start_region) {
        AttackPointList& people = ai.shared_list(ATTACK_POINT_PEOPLE);
        ++people.seen;
        const int32_t h = standing_height(tile);
        for (const int32_t d : kOrth) {
            const int32_t n = siege_map::neighbour(tile, d);
            if (n < 0 || world_map.region_layer[size_t(n)] != ai.start_region) continue;
            if (within_reach(world_map.tile_top_height(n), h)) add(people, tile, n);
        }
    }
    if (c.type == CHIMP_LORD) {
        AttackPointList& lord = ai.shared_list(ATTACK_POINT_LORD);
        // Noted even when the lord is out of direct reach, because give_task_if_lord_reachable
        // later looks for a route to this region. If the pass meets more than one enemy lord in
        // the marked area, the last one stays.
        ai.lord_region = region;
        ++lord.seen;
        if (region != ai.start_region) return;
        // The lord can be attacked from all eight sides, and a neighbour needs only some region:
        // neither height nor occupation is checked here.
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t n = siege_map::neighbour(tile, d);
            if (n >= 0 && world_map.region_layer[size_t(n)] != 0) add(lord, tile, n);
        }
    }
}

// The order of the cases matters: gates and towers are taken first, then damageable buildings, and
// only what is left can become a high or arch point. Each earlier case returns, so a tile serves
// one of the three.
void Analysis::structure_tile(int32_t tile, int32_t row) {
    const Structure& s = structure_table.rows[size_t(row)];
    const uint32_t logic = world_map.logic_layer[size_t(tile)];
    if (gate_or_tower(s.type)) {
        if (marks[size_t(tile)] == 0) return;
        AttackPointList& gates = set.list(ATTACK_POINT_GATE);
        ++gates.seen;
        const int32_t n = reachable_stand(tile, standing_height(tile));
        if (n >= 0) add(gates, tile, n);
        // The front is laid even when no stand was found, so an unreachable gate still shapes the
        // bands.
        mark_front(tile, ai.mark_radius);
        return;
    }
    // The castle distance is not asked for here, so buildings outside the marked area are listed
    // too; score_points gives those 100. A tile with a farm field bit is no town target and goes
    // on to the tests below.
    if (structure_table.is_damageable_structure(row) && (logic & kFarmFields) == 0) {
        AttackPointList& town = set.list(ATTACK_POINT_TOWN);
        ++town.seen;
        const int32_t h = standing_height(tile);
        for (const int32_t d : kOrth) {
            const int32_t n = siege_map::neighbour(tile, d);
            if (n < 0 || world_map.region_layer[size_t(n)] != ai.start_region) continue;
            if (within_reach(world_map.tile_top_height(n), h)) {
                add(town, tile, n);
                // One stand per tile is enough for a building, unlike the people list, which takes
                // every side that fits.
                break;
            }
        }
        return;
    }
    if ((logic & LOGIC_STRUCTURE) == 0 || marks[size_t(tile)] == 0) return;
    // The score of these points holds the structure's row, so this lookup keeps a structure of
    // many tiles to one point. A structure not yet listed, because it was unreachable or the list
    // was full, is tried again at its next tile.
    if (ai.is_high_point(row) || ai.is_arch_point(row)) return;
    int32_t region = 0;
    // The loop does not stop at the first hit, so the last neighbour with a region wins: with
    // region 3 to the north and 5 to the west, the result is 5.
    for (const int32_t d : kOrth) {
        const int32_t n = siege_map::neighbour(tile, d);
        if (n >= 0 && world_map.region_layer[size_t(n)] != 0)
            region = world_map.region_layer[size_t(n)];
    }
    if (region == 0) return;
    // Stored before the reachability test, so the structure keeps the region beside it even when
    // it gets no point.
    structure_table.rows[size_t(row)].ai_target_word = int16_t(region);
    const bool manned = siege_map::human_on_footprint(row);
    AttackPointList& l = ai.shared_list(manned ? ATTACK_POINT_HIGH : ATTACK_POINT_ARCH);
    ++l.seen;
    // The tile is both target and stand here, and the row goes in as the score for is_high_point
    // and is_arch_point to find.
    if (region_reachable(region)) add(l, tile, tile, row);
}

// A wall tile is tried first as a wide point, and success ends it there. Otherwise it counts as
// stone and may become a hack point and, without a merlon, a scale point as well.
void Analysis::wall_tile(int32_t tile) {
    const WorldMap& w = world_map;
    // Stands are measured against the foot of the wall, since the attacker works from the ground
    // before it and not from its top.
    const int32_t base = w.base_height_layer[size_t(tile)];
    for (const int32_t d : kOrth) {
        const int32_t n = siege_map::neighbour(tile, d);
        // For d = 0 the three tiles are directions 7, 0 and 1, for d = 2 they are 1, 2 and 3: a
        // whole side of the wall tile must be open, not just one neighbour.
        const int32_t left = siege_map::neighbour(tile, (d + 7) % 8);
        const int32_t right = siege_map::neighbour(tile, (d + 1) % 8);
        if (n < 0 || left < 0 || right < 0) continue;
        if (!region_reachable(w.region_layer[size_t(n)]) ||
            !region_reachable(w.region_layer[size_t(left)]) ||
            !region_reachable(w.region_layer[size_t(right)]) ||
            (w.attack_point_map[size_t(tile)] & SIEGE_MARK_NO_WIDE)) {
            continue;
        }
        if (!free_stand(n) || !within_reach(w.tile_top_height(n), base)) continue;
        AttackPointList& wide = set.list(ATTACK_POINT_WIDE);
        ++wide.seen;
        add(wide, tile, n);
        const int32_t y = map_rows.tile_row[size_t(tile)];
        map_search.flood_on_map_tiles(4, map_rows.tile_x_in_row(tile, y), y);
        return;
    }
    ++set.stone_count;
    AttackPointList& hack = set.list(ATTACK_POINT_HACK);
    const int32_t n = reachable_stand(tile, base);
    if (n >= 0) {
        add(hack, tile, n);
        // This changes the map that `marks` refers to, and score_points reads it again later.
        world_map.player_tile_maps[size_t(target)][size_t(n)] = kHackStandMark;
        mark_front(tile, ai.mark_radius);
    }
    ++hack.seen;
    // A merlon can be hacked at but not scaled, so the tile leaves here with at most its hack
    // point.
    if (w.logic_layer[size_t(tile)] & LOGIC_MERLON) return;
    AttackPointList& scale = set.list(ATTACK_POINT_SCALE);
    ++scale.seen;
    const int32_t mark = marks[size_t(tile)];
    // Taken from every wall tile that gets this far, whether or not a stand is found for it.
    if (mark != 0 && mark < ai.min_scale_mark) ai.min_scale_mark = mark;
    const int32_t s = reachable_stand(tile, base);
    if (s >= 0) {
        add(scale, tile, s);
        mark_front(tile, ai.mark_radius);
    }
}

void Analysis::moat_tile(int32_t tile) {
    AttackPointList& moat = set.list(ATTACK_POINT_MOAT);
    ++moat.seen;
    // Compared with the base height, not the present height of the moat tile. The front is then
    // marked with radius 1 instead of mark_radius, and without regard to a stand.
    const int32_t n = reachable_stand(tile, world_map.base_height_layer[size_t(tile)]);
    if (n >= 0) add(moat, tile, n);
    mark_front(tile, 1);
}

}  // namespace

void SiegeAi::reset() {
    // Wiping the raw bytes works only while the class has no virtual methods and no members that
    // own memory. A member that must not start at zero has to be set after this call.
    platform::zero_memory(this, sizeof *this);
    invasion_count = 1;
    // The census sums from 0 upward, so -1 tells that none has been taken yet.
    ai_troops = -1;
}

void SiegeAi::gather_targeted_tiles(int32_t player) {
    targeted_count = 0;
    // Row 0 is not used. Gathering stops when the array is full, and several fighters with the
    // same target enter it more than once, which does the search no harm.
    for (int32_t row = 1; row < kChimpRows && targeted_count < int32_t(targeted_tiles.size());
         ++row) {
        const Chimp& c = chimp_table[row];
        if (c.status != CHIMP_STATUS_ALIVE || c.dying || c.player != player || !c.fighter) continue;
        if (c.type == CHIMP_SLAVE || c.target_tile <= 0) continue;
        targeted_tiles[size_t(targeted_count++)] = c.target_tile;
    }
}

bool SiegeAi::is_targeted_tile(int32_t tile) const {
    const int32_t n = std::clamp<int32_t>(targeted_count, 0, int32_t(targeted_tiles.size()));
    return std::find(targeted_tiles.begin(), targeted_tiles.begin() + n, tile) !=
           targeted_tiles.begin() + n;
}

namespace {
// Meaningful only for lists whose score is a structure row, that is the high and arch lists as
// structure_tile fills them.
bool lists_structure(const AttackPointList& l, int32_t structure) {
    const int32_t n = std::clamp<int32_t>(l.count, 0, kAttackPointsPerList);
    for (int32_t i = 0; i < n; ++i)
        if (l.points[size_t(i)].score == structure) return true;
    return false;
}
}  // namespace

bool SiegeAi::is_high_point(int32_t structure) const {
    return lists_structure(shared[ATTACK_POINT_HIGH], structure);
}
bool SiegeAi::is_arch_point(int32_t structure) const {
    return lists_structure(shared[ATTACK_POINT_ARCH], structure);
}

// One pass in tile order fills the attacker's set and the shared lists; since full lists refuse
// points, low tile numbers win. start_region, start_zone_size and the targeted tiles must be set
// before, and score_points works on the lists this leaves behind.
void SiegeAi::plan_attack(int32_t attacker, int32_t target) {
    AttackPointSet* set = set_of(attacker);
    if (!set || target < 1 || target > 8) return;
    for (AttackPointList& l : set->lists)
        l.seen = l.count = 0;
    set->stone_count = 0;
    for (AttackPointList& l : shared)
        l.clear();
    // Distances are bytes, so 1000 is beyond any of them; if it is still there after the pass, no
    // wall tile that could be scaled was met.
    min_scale_mark = 1000;
    lord_region = 0;
    if (net_session.net_mode != NET_MODE_SINGLE)
        mark_radius = 4;
    else
        mark_radius = start_zone_size >= 3000 ? 10 : 4;

    Analysis a{*this, *set, attacker, target, world_map.player_tile_maps[size_t(target)]};
    const WorldMap& w = world_map;
    for (int32_t t = 0; t < kTileCount; ++t) {
        const uint32_t logic = w.logic_layer[size_t(t)];
        const int32_t chimp = w.chimp_head_layer[size_t(t)];
        if (chimp <= 0 && (logic & kVisitedBits) == 0) continue;
        if (ChimpTable::valid_row(chimp) &&
            players.are_enemies(attacker, chimp_table[chimp].player)) {
            if (a.marks[size_t(t)] == 0) continue;
            // The pass goes on with the same tile afterwards, so a chimp on a wall or a building
            // does not hide what he stands on.
            a.chimp_tile(t, chimp);
        }
        const int32_t row = w.structure_layer[size_t(t)];
        if (row > 0 && structure_table.is_row(row)) {
            // Chimps count for any enemy of the attacker, structures only for the target himself.
            // Either way the tile is done and is not looked at as wall or moat.
            if (structure_table.rows[size_t(row)].owner == target) a.structure_tile(t, row);
            continue;
        }
        // The low three bits of the owner plus one give the player: 2 means player 3. A wall of
        // height 30 on base 8 rises 22 and is taken; at height 28 it rises 20 and is not.
        if ((logic & (LOGIC_WALL | LOGIC_CRENEL)) && !(logic & LOGIC_WALL_PART)) {
            // The owner byte holds the player less one.
            if (a.marks[size_t(t)] != 0 && (w.owner_layer[size_t(t)] & 7) + 1 == target &&
                w.height_layer[size_t(t)] - w.base_height_layer[size_t(t)] > kRaisedWall) {
                a.wall_tile(t);
            }
            continue;
        }
        if ((logic & LOGIC_MOAT) && a.marks[size_t(t)] != 0) a.moat_tile(t);
    }
}

// Turns castle distances into scores for the lists of the last plan_attack. Without a structure in
// the target's key slot 8 the scores stay as they were.
void SiegeAi::score_points(int32_t target, int32_t attacker) {
    AttackPointSet* set = set_of(attacker);
    if (!set || target < 1 || target > 8) return;
    if (players.records[size_t(target)].key_structures[8].structure <= 0) return;
    const auto& marks = world_map.player_tile_maps[size_t(target)];
    const auto m = [&](const AttackPoint& p) {
        return p.value >= 0 && p.value < kTileCount ? int32_t(marks[size_t(p.value)]) : 0;
    };
    const auto each = [](AttackPointList& l, auto f) {
        const int32_t n = std::clamp<int32_t>(l.count, 0, kAttackPointsPerList);
        for (int32_t i = 0; i < n; ++i)
            f(l.points[size_t(i)]);
    };
    const auto smallest = [&](AttackPointList& l) {
        // One more than a byte can hold, so any point lowers it. An empty list would leave 256,
        // which is why the callers ask for the count first and use 0.
        int32_t least = 256;
        each(l, [&](AttackPoint& p) { least = std::min(least, m(p)); });
        return least;
    };

    AttackPointList& hack = set->list(ATTACK_POINT_HACK);
    set->hack_min = hack.count > 0 ? smallest(hack) : 0;
    hack.free_count = 0;
    each(hack, [&](AttackPoint& p) {
        const int32_t v = m(p);
        const int32_t y = map_rows.tile_row[size_t(p.value)];
        const bool ladder = chimp_table.ladder_beside_tile(p.value, y);
        // With the nearest point at 12, a distance of 26 is kept and 27 is not. If the nearest is
        // at 50 or more, the whole list is ruled out.
        if (ladder || v == 0 || set->hack_min >= kHackMinLimit || v >= set->hack_min + kHackBand) {
            p.score = kUnusable;
        } else {
            p.score = v;
            ++hack.free_count;
        }
    });
    for (const AttackPointKind k : {ATTACK_POINT_SCALE, ATTACK_POINT_WIDE})
        each(set->list(k), [&](AttackPoint& p) { p.score = m(p) > 5 ? kUnusable : 0; });
    each(set->list(ATTACK_POINT_TOWN), [&](AttackPoint& p) {
        const int32_t v = m(p);
        p.score = v == 0 ? 100 : v;
    });
    AttackPointList& gates = set->list(ATTACK_POINT_GATE);
    set->gate_min = gates.count > 0 ? smallest(gates) : 0;
    // With the nearest gate at 8, gates up to 10 are usable; with it at 12, gates up to 20. If the
    // nearest lies beyond 20, none is.
    const int32_t gate_band = set->gate_min >= 11 ? 20 : 10;
    each(gates, [&](AttackPoint& p) { p.score = m(p) <= gate_band ? 0 : kUnusable; });
    // The weight rises in steps, so far moat costs more than its distance: 10 scores 10, 11 scores
    // 22, 25 scores 100, 26 scores 130 and 70 scores 420.
    each(set->list(ATTACK_POINT_MOAT), [&](AttackPoint& p) {
        const int32_t v = m(p);
        if (v == 0 || v > 70)
            p.score = kUnusable;
        else if (v <= 10)
            p.score = v;
        else if (v <= 15)
            p.score = 2 * v;
        else if (v <= 20)
            p.score = 3 * v;
        else if (v <= 25)
            p.score = 4 * v;
        else if (v <= 50)
            p.score = 5 * v;
        else
            p.score = 6 * v;
    });
}

namespace {

// From every tile whose class is exactly `from`, the class `mark` is laid within `steps` of its
// first orthogonal neighbour that has no class yet.
void spread_band(int32_t from, int32_t steps, int32_t mark) {
    auto& map = world_map.attack_point_map;
    for (int32_t t = 0; t < kTileCount; ++t) {
        // Tiles marked during this loop do not seed further spreading, as long as `mark` differs
        // from `from`. Calling it with both equal would let the band run on across the map.
        if ((map[size_t(t)] & SIEGE_CLASS_MASK) != from) continue;
        for (const int32_t d : kOrth) {
            const int32_t n = siege_map::neighbour(t, d);
            if (n < 0 || (map[size_t(n)] & SIEGE_CLASS_MASK) != 0) continue;
            const int32_t y = map_rows.tile_row[size_t(n)];
            map_search.mark_attack_map_area(steps, map_rows.tile_x_in_row(n, y), y, mark);
            break;
        }
    }
}

}  // namespace

// Must run before the support and tent bands, since each band grows from the class laid before it.
// The first ring borrows the archers' class so that the loop does not feed on its own marks, and
// is then renamed.
void SiegeAi::mark_front_zone() {
    spread_band(SIEGE_CLASS_FRONT, 6, SIEGE_CLASS_ARCHER_BAND);
    // The first ring joins the front, and the archers' band lies beyond it.
    for (uint8_t& b : world_map.attack_point_map)
        if ((b & SIEGE_CLASS_MASK) == SIEGE_CLASS_ARCHER_BAND)
            b = uint8_t((b & ~SIEGE_CLASS_MASK) | SIEGE_CLASS_FRONT);
    spread_band(SIEGE_CLASS_FRONT, 10, SIEGE_CLASS_ARCHER_BAND);
}

void SiegeAi::mark_support_band() {
    spread_band(SIEGE_CLASS_ARCHER_BAND, 15, SIEGE_CLASS_SUPPORT_BAND);
}

void SiegeAi::mark_tent_band() {
    spread_band(SIEGE_CLASS_SUPPORT_BAND, 15, SIEGE_CLASS_TENT_BAND);
}

// Clears the whole byte, flags such as SIEGE_MARK_NO_WIDE included. A band spread after this would
// take the cleared tiles as unclassed and could enter them again.
void SiegeAi::clear_classes_outside_start_zone() {
    for (int32_t t = 0; t < kTileCount; ++t)
        if (world_map.region_layer[size_t(t)] != start_region)
            world_map.attack_point_map[size_t(t)] = 0;
}

namespace {
bool counts_as_troop(const Chimp& c) {
    return c.status == CHIMP_STATUS_ALIVE && c.type != CHIMP_TUNNELER &&
           c.type != CHIMP_LADDERMAN && c.type != CHIMP_ENGINEER;
}
}  // namespace

// Overwrites the caller's sums. Player 0 is included here, while the home count below takes
// players 1 to 8 only.
void SiegeAi::sum_troop_points(std::array<int32_t, kSiegePlayers>& sums) {
    sums = {};
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (!counts_as_troop(c) || c.player < 0 || c.player >= kSiegePlayers) continue;
        sums[size_t(c.player)] += troop_points_of_type(c.type);
    }
}

void SiegeAi::count_troop_points() {
    sum_troop_points(troop_points);
}

void SiegeAi::count_home_troop_points() {
    home_troop_points = {};
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (!counts_as_troop(c) || c.player < 1 || c.player > 8) continue;
        const KeyStructureSlot& home = players.records[size_t(c.player)].key_structures[8];
        if (home.structure <= 0) continue;
        // Distance is columns plus rows: 25 and 15 make 40 and count, 26 and 15 make 41 and do
        // not.
        if (std::abs(c.tile_x - home.x) + std::abs(c.tile_y - home.y) > 40) continue;
        home_troop_points[size_t(c.player)] += troop_points_of_type(c.type);
    }
}
