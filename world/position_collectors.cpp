// Lists of tiles and actions over areas: stand tiles for the members of a tribe, marks on the
// attack and death maps, healing and volleys over a disc, fire around a burning tree, the ways
// out of a region or a moat, and the clearing of the ground around the keeps.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/search_skeleton.h"

namespace {

// Starts a fresh search from one tile. The spread counter goes up only when asked, so helper
// floods such as act_within leave it alone. Callers set up their SearchGuard first and keep it for
// as long as they read the queue.
void begin(MapSearch& m, int32_t tile, int32_t x, int32_t y, bool count) {
    m.start_search(tile, x, y);
    if (count) ++m.spreads;
}

// The tile index of (x, y), or -1 when the start is off the map.
int32_t start_tile(int32_t x, int32_t y) {
    // Map index 0 is also used as "nothing" by many results here, so a refused start is told apart
    // by -1 and callers test for a value below zero.
    return search_start_ok(x, y) ? map_rows.tile_index(x, y) : -1;
}

// (x, y) of a tile index on the map, false off it.
bool tile_point(int32_t tile, int32_t& x, int32_t& y) {
    // The unsigned comparison rejects negative indexes together with those past the end, before
    // tile_row is read. On failure here x and y keep the caller's values.
    if (uint32_t(tile) >= uint32_t(kTileCount)) return false;
    y = map_rows.tile_row[size_t(tile)];
    x = map_rows.tile_x_in_row(tile, y);
    return search_start_ok(x, y);
}

// The action on every tile of a disc: a flood on the map within radius (tested before the
// action), with no spread count.
template <typename Action>
void act_within(MapSearch& m, int32_t tile, int32_t radius, Action&& action) {
    int32_t x = 0, y = 0;
    if (!tile_point(tile, x, y)) return;
    const SearchGuard guard(m);
    begin(m, tile, x, y, false);
    run_flood(
        m, kEightDirs,
        [&](int32_t t, int32_t tx, int32_t ty, int32_t step) {
            // Tiles come out in order of step, so the first one past the radius ends the whole
            // flood; every tile within it has had its action by then.
            if (step > radius) return Flow::stop;
            action(t, tx, ty);
            return Flow::expand;
        },
        [](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            // Only the map edge bounds the disc: walls, water and regions do not stop it.
            return on_map(n) ? Flow::expand : Flow::skip;
        });
}

// The chimps of a tile's list; a broken list (a loop) ends once every row was seen.
template <typename Each>
void for_each_chimp_on(int32_t tile, Each&& each) {
    int32_t c = world_map.chimp_head_layer[size_t(tile)];
    // Row 0 ends the list, and a row number outside the table ends it as well.
    for (int32_t seen = 0; c > 0 && c < kChimpRows && seen < kChimpRows; ++seen) {
        // The link is read before the callback runs, so the walk goes on correctly even if the
        // callback changes the chimp's row.
        const int32_t next = chimp_table.next_chimp(c);
        each(c);
        c = next;
    }
}

// Brings the two derived health fields in line with hps, and has to follow each change of hps.
// With 45 of 60 points the percentage is 75 and the tenths are 7, since the division drops the
// rest.
void recompute_health(Chimp& c) {
    // The product is formed in 64 bits because hps times 100 could overflow 32. A maximum of zero
    // would divide by zero, so it counts as full health.
    const int32_t percent = c.max_hps == 0 ? 100 : int32_t(int64_t(c.hps) * 100 / c.max_hps);
    c.hp_percent = int16_t(percent);
    c.hp_tenths = int16_t(percent / 10);
}

// Whether a tile's region is the given one or a route leads there from it, asked once per region
// and remembered for the collector's run.
struct ReachableRegions {
    int32_t player, region;
    std::array<int8_t, kMaxRegions> known{};  // 0 unknown, 1 yes, 2 no

    // The own region needs no route query, and numbers outside 1 to kMaxRegions - 1 are refused
    // before they can index the cache. A remembered answer holds for one collector run only, since
    // routes can change between runs.
    bool operator()(int32_t tile_region) {
        if (tile_region == region) return true;
        if (tile_region <= 0 || tile_region >= kMaxRegions) return false;
        int8_t& k = known[size_t(tile_region)];
        if (k == 0) k = map_search.next_region_on_route(player, region, tile_region, 0) ? 1 : 2;
        return k == 1;
    }
};

// Twice the asked number leaves spare places to choose from, with a floor of 50. A request for 10
// gives 50, and one for 40 gives 80 where kTribeTargets allows it.
int32_t clamp_targets(int32_t n) {
    return std::max(50, std::min(2 * n, kTribeTargets));
}

// The height a unit stands at on a tile.
int32_t stand_height(int32_t tile) {
    // The ground height, plus the top of the structure when the tile carries one, so that a tile
    // on a tower compares as high and not as the ground below it.
    const WorldMap& w = world_map;
    int32_t h = w.height_layer[size_t(tile)];
    if (w.logic_layer[size_t(tile)] & LOGIC_STRUCTURE) {
        h += structure_table.get_structure_top_height(w.structure_layer[size_t(tile)]);
    }
    return h;
}

// The four straight sides of a tile, nearest first to a chimp that comes from direction d (the
// side that faces the chimp, then the two beside it, clockwise first, then the far one).
constexpr std::array<std::array<int8_t, 4>, 8> kSideOrderByDirection = {{
    {4, 2, 6, 0},  // heading N: the chimp is south of the tile
    {4, 6, 2, 0},
    {6, 0, 4, 2},
    {6, 0, 4, 2},
    {0, 6, 2, 4},
    {0, 2, 6, 4},
    {2, 4, 0, 6},
    {2, 4, 0, 6},
}};

// Numbers are the eight directions clockwise from north, so even ones are the straight sides and 0
// is north.
constexpr int8_t kSideOffsetsOrder[4] = {2, 6, 4, 0};  // east, west, south, north

}  // namespace

// Raises the marks round a death, most at the centre, and adds to marks already there, so places
// with repeated deaths build up higher values.
void MapSearch::add_death_marks_around(int32_t x, int32_t y) {
    const int32_t start = start_tile(x, y);
    if (start < 0) return;
    const SearchGuard guard(*this);
    begin(*this, start, x, y, false);
    WorldMap& w = world_map;
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t, int32_t, int32_t step) {
            if (step > 3) return Flow::stop;
            uint8_t& mark = w.death_mark_map[size_t(t)];
            // Step 1 adds 3, step 2 adds 2 and step 3 adds 1. Marks of 250 or more are left as
            // they are, so the highest possible result is 249 + 3 = 252, which still fits the
            // byte.
            if (mark < 250) mark = uint8_t(mark + 4 - step);
            return Flow::expand;
        },
        [](int32_t from, int32_t, int32_t d, int32_t, int32_t, int32_t) {
            // Marks spread only along moves that are allowed from the tile, so a death on one side
            // of an obstacle marks the other side only if a way round is short enough.
            return move_allowed(from, d) ? Flow::expand : Flow::skip;
        });
}

void MapSearch::mark_attack_map_area(int32_t limit, int32_t x, int32_t y, int32_t mark) {
    const int32_t start = start_tile(x, y);
    WorldMap& w = world_map;
    // Nothing is done when one of the low four bits is already set on the start tile. Higher bits,
    // such as the 0x20 of flood_on_map_tiles, do not prevent the start.
    if (start < 0 || (w.attack_point_map[size_t(start)] & 0xf)) return;
    const SearchGuard guard(*this);
    begin(*this, start, x, y, false);
    // Mark 8 is held back by blocked and dark ground, while other marks halt only at tiles flagged
    // as off the map.
    const uint32_t stops = mark == 8 ? (LOGIC_BLOCKED | LOGIC_DARK_GROUND) : LOGIC_OFF_MAP;
    // Pins the combined mask: changing either constant breaks the build here instead of quietly
    // changing where the attack marks spread.
    static_assert((LOGIC_BLOCKED | LOGIC_DARK_GROUND) == 0x6a5014b1);
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t, int32_t, int32_t step) {
            // The mark is set before both tests, so a stopping tile is itself marked as the border
            // of the area but passes nothing on.
            w.attack_point_map[size_t(t)] |= uint8_t(mark);
            if (step > limit) return Flow::stop;
            return w.logic_layer[size_t(t)] & stops ? Flow::skip : Flow::expand;
        },
        [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            // The whole byte has to be zero here, unlike the test on the start. An area marked
            // earlier with another bit is therefore not entered, and tiles marked in this run are
            // not entered twice.
            return w.attack_point_map[size_t(n)] == 0 ? Flow::expand : Flow::skip;
        });
}

// Sets bit 0x20 on the tiles round a point and keeps the other bits. Neither callback looks at
// terrain, so ground that would stop mark_attack_map_area is crossed here.
void MapSearch::flood_on_map_tiles(int32_t limit, int32_t x, int32_t y) {
    const int32_t start = start_tile(x, y);
    if (start < 0) return;
    const SearchGuard guard(*this);
    begin(*this, start, x, y, false);
    WorldMap& w = world_map;
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t, int32_t, int32_t step) {
            w.attack_point_map[size_t(t)] |= 0x20;
            return step > limit ? Flow::stop : Flow::expand;
        },
        [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return Flow::expand; });
}

// The list holds the disc of radius 2 (9 tiles, the largest a tree asks for) many times over;
// a larger radius is clamped to it.
int32_t MapSearch::start_fires_around_tile(int32_t tile, int32_t radius, int32_t player) {
    constexpr int32_t kFireList = 96, kMaxFireRadius = 2;
    std::array<int32_t, kFireList> tiles{};
    int32_t count = 0;
    // The tiles are gathered first and the fires started afterwards, so
    // start_fire_by_player_default runs when the flood is over and its guard released.
    act_within(*this, tile, std::min(radius, kMaxFireRadius), [&](int32_t t, int32_t, int32_t) {
        if (count < kFireList) tiles[size_t(count++)] = t;
    });
    for (int32_t i = 0; i < count; ++i) {
        int32_t x = 0, y = 0;
        tile_point(tiles[size_t(i)], x, y);
        // Tile coordinates times 8 give the finer units that flies use; tile 10 begins at 80.
        fly_table.start_fire_by_player_default(player, x * 8, y * 8,
                                               world_map.height_layer[size_t(tiles[size_t(i)])], 2);
    }
    // The number of tiles tried, not of fires that took hold; 0 when the tile was off the map.
    return count;
}

// Heals the chimps of exactly this player within the disc; those of team mates are passed over,
// unlike the sparing by team in volley_on_area.
void MapSearch::heal_chimps_in_area(int32_t tile, int32_t radius, int32_t player, int32_t amount) {
    act_within(*this, tile, radius, [&](int32_t t, int32_t, int32_t) {
        for_each_chimp_on(t, [&](int32_t c) {
            Chimp& ch = chimp_table[c];
            if (ch.player != player) return;
            // The sum is made in 64 bits so a very large amount cannot wrap, then cut to the
            // maximum: 90 points plus 25 with a maximum of 100 gives 100.
            ch.hps = int32_t(std::min<int64_t>(int64_t(ch.hps) + amount, ch.max_hps));
            recompute_health(ch);
        });
    });
}

// Hits the chimps in a disc and sends falling flies onto about half of its tiles. The damage is
// applied at once by this call and does not wait for a fly to land.
void MapSearch::volley_on_area(int32_t tile, int32_t radius, int32_t player, int32_t damage,
                               int32_t kind) {
    int32_t sx = 0, sy = 0;
    if (!tile_point(tile, sx, sy)) return;
    // The flies come in from the east if the map still has a tile 100 columns that way, otherwise
    // from the west. The side is chosen once, so the whole volley slants the same way.
    const int32_t side = search_start_ok(sx + 100, sy) ? 1 : -1;
    act_within(*this, tile, radius, [&](int32_t t, int32_t x, int32_t y) {
        // Player 0 gives a volley for show: the flies are spawned but no chimp loses health.
        if (player != 0) {
            for_each_chimp_on(t, [&](int32_t c) {
                Chimp& ch = chimp_table[c];
                // The shooter's own chimps and those of its team are spared, and a lord is never
                // hurt by this, whichever side he is on.
                if (team_of(ch.player) == team_of(player) || ch.type == CHIMP_LORD) return;
                ch.hps -= damage;
                // The dying flag makes the death start once: a chimp hit again while it falls does
                // not restart its animation, sound or kill mark.
                if (ch.hps < 1 && !ch.dying) {
                    ch.hps = 0;
                    ch.dying = 1;
                    ch.anim_frame_no = 0;
                    ch.ai_status = int16_t(kind == 0 ? AI_STATUS_KILLED : AI_STATUS_DYING);
                    fx_manager.play_fx_at(kind == 0 ? 165 : 117, ch.tile_x, ch.tile_y);
                    ch.behaviour_52 = 1;  // the kill mark: the death counts as a power's kill
                }
                recompute_health(ch);
            });
        }
        // The table is advanced before each read, and the second draw happens only for an even
        // first value. Adding or moving a draw changes the sequence for every later user of the
        // secondary values.
        random_table.next_secondary();
        const int32_t r1 = random_table.secondary_value;
        if (r1 % 2 == 0) {
            random_table.next_secondary();
            const int32_t r2 = random_table.secondary_value;
            const int32_t height = world_map.height_layer[size_t(t)];
            // The flight starts 50 to 99 units to the chosen side and 500 to 1499 above the
            // ground, and ends at the tile's centre. For r1 = 1000 the offset is 1000 >> 4 = 62,
            // 62 % 50 + 50 = 62, and the extra height is 500.
            fly_table.spawn_fly(0, player, 0, x * 8 + side * ((r1 >> 4) % 50 + 50),
                                y * 8 + r2 % 50 - 25, height + r1 % 1000 + 500, x * 8 + 4,
                                y * 8 + 4, height, kind == 0 ? 2 : 1, 0);
        }
    });
}

// Floods the chimp's region and notes each tile where a step would leave it, then picks the one
// nearest the goal from which a route leads on. On success result_a_tile is the last tile inside
// and result_c_tile the first outside; on failure both keep their old values.
bool MapSearch::find_region_exit_toward(int32_t chimp, int32_t tx, int32_t ty) {
    if (!search_start_ok(tx, ty)) return false;
    const int32_t x = chimp_table.tile_x(chimp), y = chimp_table.tile_y(chimp);
    const int32_t start = start_tile(x, y);
    if (start < 0) return false;
    const WorldMap& w = world_map;
    const int32_t r = w.region_layer[size_t(start)];
    const int32_t g = w.region_layer[size_t(map_rows.tile_index(tx, ty))];
    const int32_t player = chimp_table.player(chimp);
    // The chimp's ladder mode goes into the route query, so an exit that needs ladders can count
    // for one chimp and not for another.
    const int32_t mode = ChimpTable::valid_row(chimp) ? chimp_table[chimp].ladder_mode : 0;
    // The route tests run after the flood, one per region met, on the candidates copied out.
    struct Candidate {
        int32_t from, tile, score;
    };
    std::vector<Candidate> met;
    {
        const SearchGuard guard(*this);
        begin(*this, start, x, y, false);
        run_flood(
            *this, kEightDirs, [](int32_t, int32_t, int32_t, int32_t) { return Flow::expand; },
            [&](int32_t from, int32_t n, int32_t, int32_t nx, int32_t ny, int32_t) {
                const uint32_t logic = w.logic_layer[size_t(n)];
                if (logic & (LOGIC_MERLON | LOGIC_OFF_MAP)) return Flow::skip;
                // Built tiles are crossed even when they carry another region number, so an exit
                // beyond them can still be found.
                if (w.region_layer[size_t(n)] == r || (logic & LOGIC_BUILT)) return Flow::expand;
                // The score is the larger of the two coordinate differences to the goal: 7 columns
                // and 3 rows away scores 7.
                met.push_back({from, n, std::max(std::abs(nx - tx), std::abs(ny - ty))});
                return Flow::skip;
            });
    }
    std::array<int8_t, kMaxRegions> known{};
    const Candidate* best = nullptr;
    for (const Candidate& c : met) {
        // Only a strictly nearer candidate is looked at, which saves route queries and lets the
        // first met win a tie. With scores 7, 5 and 5, all with a route, the second is kept.
        if (best && c.score >= best->score) continue;
        const int32_t nr = w.region_layer[size_t(c.tile)];
        // Region 0 and numbers past the table have no route and must not index the cache below.
        if (nr <= 0 || nr >= kMaxRegions) continue;
        int8_t& k = known[size_t(nr)];
        if (k == 0) k = next_region_on_route(player, nr, g, mode) ? 1 : 2;
        if (k == 1) best = &c;
    }
    if (!best) return false;
    result_a_tile = best->from;
    result_c_tile = best->tile;
    return true;
}

// Floods through moat tiles only and ends at the first open bank from which the goal can be
// reached. The bank's coordinates go to point_x and point_y and its region is returned, 0 meaning
// none.
int32_t MapSearch::find_exit_from_moat(int32_t player, int32_t goal_region, int32_t x, int32_t y) {
    // Cleared before the start is checked, so no earlier search's tile remains here even when this
    // one fails at once.
    result_c_x = result_c_y = result_c_tile = 0;
    const int32_t start = start_tile(x, y);
    if (start < 0) return 0;
    const SearchGuard guard(*this);
    begin(*this, start, x, y, false);
    const WorldMap& w = world_map;
    int32_t found = 0;
    // Flow::stop from the neighbour test ends the search at the first bank that fits. As the flood
    // grows step by step, no bank that fits lies fewer steps away.
    run_flood(
        *this, kEightDirs, [](int32_t, int32_t, int32_t, int32_t) { return Flow::expand; },
        [&](int32_t, int32_t n, int32_t, int32_t nx, int32_t ny, int32_t) {
            const uint32_t logic = w.logic_layer[size_t(n)];
            if (logic & LOGIC_MOAT) return Flow::expand;
            if (logic & LOGIC_BLOCKED) return Flow::skip;
            const int32_t r = w.region_layer[size_t(n)];
            // A bank without a route to the goal is passed over and the flood goes on along the
            // moat, so the near bank can lose to one across the water.
            if (next_region_on_route(player, r, goal_region, 0) == 0) return Flow::skip;
            point_x = nx;
            point_y = ny;
            found = r;
            return Flow::stop;
        });
    return found;
}

// Returns a straight neighbour of the tile, not the tile itself: the place where the chimp can
// stand to work on it. The result is 0 when the tile or the chimp is off the map or no side can be
// reached.
int32_t MapSearch::tile_if_reachable_by_chimp(int32_t chimp, int32_t tile) {
    int32_t x = 0, y = 0;
    if (!tile_point(tile, x, y)) return 0;
    const int32_t cx = chimp_table.tile_x(chimp), cy = chimp_table.tile_y(chimp);
    const int32_t own = start_tile(cx, cy);
    if (own < 0) return 0;
    const WorldMap& w = world_map;
    ReachableRegions reachable{chimp_table.player(chimp), w.region_layer[size_t(own)]};
    // For direction 0, north, the sides are tried as south, east, west and north, so the chimp
    // tends to stop on the side it comes from. The mask keeps the value within the eight rows of
    // the table.
    const int32_t d = math_helper.direction8(cx, cy, x, y) & 7;
    for (const int8_t side : kSideOrderByDirection[size_t(d)]) {
        const int32_t n = w.neighbour(tile, y, side);
        if (on_map(n) && reachable(w.region_layer[size_t(n)])) return n;
    }
    return 0;
}

namespace {

// Floods from (x, y) within `limit` steps into reachable regions (and, when `connected` is
// given, into the regions it allows); the queue then holds the candidates.
void flood_reachable(MapSearch& m, int32_t start, int32_t x, int32_t y, int32_t limit,
                     ReachableRegions& reachable,
                     const std::array<int8_t, kMaxRegions>* connected) {
    // The caller must hold the SearchGuard, because it goes on reading queue_tiles, queue_x and
    // queue_y after this returns.
    const WorldMap& w = world_map;
    begin(m, start, x, y, true);
    run_flood(
        m, kEightDirs,
        [&](int32_t, int32_t, int32_t, int32_t step) {
            // When the first tile past the limit is taken, the ring it belongs to is already
            // queued. A limit of 10 thus leaves the tiles of step 11 among the candidates.
            return step > limit ? Flow::stop : Flow::expand;
        },
        [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            if (!on_map(n)) return Flow::skip;
            const int32_t r = w.region_layer[size_t(n)];
            if (reachable(r)) return Flow::expand;
            // Only the value 1 opens a region here; 0 for not met, 2 for refused and 3 for not yet
            // tested all keep it closed.
            return connected && r > 0 && r < kMaxRegions && (*connected)[size_t(r)] == 1
                       ? Flow::expand
                       : Flow::skip;
        });
}

// Appends an entry unless the list is full; false once it is.
struct TargetList {
    std::array<TribeTarget, kTribeTargets + 1>& list;
    // At most kTribeTargets, as clamp_targets gives it; the array's one extra element is for the
    // closing entry.
    int32_t wanted;
    int32_t count = 0;
    // The answer is already false for the entry that fills the list, although that entry was
    // stored. Callers can therefore use it directly as the condition to go on.
    bool add(int32_t tile, int32_t value) {
        if (count >= wanted) return false;
        list[size_t(count)].tile = tile;
        list[size_t(count)].value = value;
        ++count;
        return count < wanted;
    }
    // A zero tile ends the list for its readers. It lies behind the last entry even when the list
    // is full.
    void close() { list[size_t(count)].tile = list[size_t(count)].value = 0; }
};

}  // namespace

// Fills tribe_targets with places to stand around a point. Level tiles at distance 2 come first,
// those at distance 1 only if the first are few, then everything beyond 2. The start tile itself
// is not listed.
void MapSearch::collect_spread_positions(int32_t tribe, int32_t x, int32_t y, int32_t n,
                                         int32_t region, int32_t player) {
    const int32_t start = start_tile(x, y);
    if (start < 0) return;
    const WorldMap& w = world_map;
    ReachableRegions reachable{player, region};
    // An all-assassin tribe also goes where its climbers can: the connection tests search the
    // shared queue, so they run first, once per region met within the flood's reach.
    std::array<int8_t, kMaxRegions> connected{};
    const bool assassins = tribe_table.tribe_all_assassins(tribe);
    if (assassins) {
        std::vector<std::pair<int32_t, int32_t>> met;  // region, a tile of it
        {
            const SearchGuard guard(*this);
            begin(*this, start, x, y, false);
            run_flood(
                *this, kEightDirs,
                [&](int32_t, int32_t, int32_t, int32_t step) {
                    // The same reach as the real flood below. This one also crosses closed
                    // regions, so it meets at least the regions the other can ask about.
                    return step > 10 ? Flow::stop : Flow::expand;
                },
                [&](int32_t, int32_t nb, int32_t, int32_t, int32_t, int32_t) {
                    if (!on_map(nb)) return Flow::skip;
                    const int32_t r = w.region_layer[size_t(nb)];
                    if (r > 0 && r < kMaxRegions && connected[size_t(r)] == 0) {
                        // The value 3 keeps a region from being noted twice; the first tile met
                        // stands for the whole region in the test below.
                        connected[size_t(r)] = 3;  // met
                        met.emplace_back(r, nb);
                    }
                    return Flow::expand;
                });
        }
        // The inner guard has ended by now, and the flood that fills the final queue has not
        // begun. Run between that flood and the passes below, these tests would overwrite the
        // candidates.
        for (const auto& [r, t] : met)
            connected[size_t(r)] = tiles_connected(start, t) ? 1 : 2;
    }
    const SearchGuard guard(*this);
    flood_reachable(*this, start, x, y, 10, reachable, assassins ? &connected : nullptr);
    TargetList out{tribe_targets, clamp_targets(n)};
    const int32_t h0 = stand_height(start);
    // Distance is measured on the grid and not by flood steps, so a tile reached by a detour still
    // counts to the ring it lies in.
    const auto d_of = [&](int32_t i) {
        return std::max(std::abs(queue_x[size_t(i)] - x), std::abs(queue_y[size_t(i)] - y));
    };
    // A difference of 31 in standing height is still level, 32 is not. This keeps the first places
    // from being split between a wall top and the ground.
    const auto level = [&](int32_t t) { return std::abs(h0 - stand_height(t)) < 32; };
    int32_t first_pass = 0;
    bool room = true;
    for (int32_t i = 0; room && i < queue_write; ++i) {
        const int32_t t = queue_tiles[size_t(i)];
        if (d_of(i) == 2 && level(t)) room = out.add(t, 1), ++first_pass;
    }
    // With five or more places at distance 2 the tiles next to the start stay free. With only
    // three, the level ones at distance 1 are added behind them.
    if (first_pass <= 4) {
        for (int32_t i = 0; room && i < queue_write; ++i) {
            const int32_t t = queue_tiles[size_t(i)];
            if (d_of(i) == 1 && level(t)) room = out.add(t, 1);
        }
    }
    for (int32_t i = 0; room && i < queue_write; ++i) {
        // Height no longer matters out here, and the value 0 sets these apart from the near
        // places, which carry 1. They follow in queue order, so the nearer steps come first.
        if (d_of(i) > 2) room = out.add(queue_tiles[size_t(i)], 0);
    }
    out.close();
}

namespace {

// The two collectors that pair a stand tile with a wall or structure beside it.
template <typename Target>
void collect_beside(MapSearch& m, int32_t tile, int32_t n, int32_t region, int32_t player,
                    int32_t limit, std::span<const int8_t> sides, Target&& target) {
    int32_t x = 0, y = 0;
    if (!tile_point(tile, x, y)) return;
    constexpr uint32_t kSolid = LOGIC_STRUCTURE | LOGIC_WALL | LOGIC_CRENEL;
    const WorldMap& w = world_map;
    ReachableRegions reachable{player, region};
    const SearchGuard guard(m);
    flood_reachable(m, tile, x, y, limit, reachable, nullptr);
    TargetList out{m.tribe_targets, clamp_targets(n)};
    // Indexed by place in the queue, so that the second pass can leave out tiles the first has
    // already listed.
    std::vector<uint8_t> used(size_t(m.queue_write), 0);
    bool room = true;
    for (int32_t i = 0; room && i < m.queue_write; ++i) {
        const int32_t t = m.queue_tiles[size_t(i)];
        // A tile that is itself a structure or wall can be part of the flood but is no place to
        // stand beside one.
        if (w.logic_layer[size_t(t)] & kSolid) continue;
        // The first side that fits is taken and the loop left, so a tile standing between two
        // targets is listed once. The order of the sides decides which target it gets.
        for (const int8_t d : sides) {
            const int32_t g = w.neighbour(t, m.queue_y[size_t(i)], d);
            if (target(g)) {
                room = out.add(t, g);
                used[size_t(i)] = 1;
                break;
            }
        }
    }
    // Places without a target follow with the value 0, so members beyond the number of paired
    // tiles still get somewhere to wait.
    for (int32_t i = 0; room && i < m.queue_write; ++i) {
        const int32_t t = m.queue_tiles[size_t(i)];
        if (!used[size_t(i)] && !(w.logic_layer[size_t(t)] & kSolid)) room = out.add(t, 0);
    }
    out.close();
}

}  // namespace

// Lists tiles from which an enemy wall or structure can be struck, each paired with its target
// tile, sides tried in the order for the facing. Mode 1 keeps to 3 steps instead of 10 and wants
// targets with no chimp on them.
void MapSearch::collect_attack_positions(int32_t tile, int32_t n, int32_t region, int32_t player,
                                         int32_t mode, int32_t facing) {
    const WorldMap& w = world_map;
    collect_beside(*this, tile, n, region, player, mode == 1 ? 3 : 10,
                   kSideOrderByDirection[size_t(facing & 7)], [&](int32_t g) {
                       const uint32_t logic = w.logic_layer[size_t(g)];
                       if (!(logic & 0x10000300u) || (logic & LOGIC_WALL_PART)) return false;
                       const int32_t s = w.structure_layer[size_t(g)];
                       const int32_t type = structure_table.structure_type(s);
                       // These structure types are never offered as targets. The test needs a real
                       // structure number, since plain walls have 0 in the layer.
                       if (s != 0 && (type == 10 || (type >= 40 && type <= 42))) return false;
                       // A tile without a structure is a wall piece, whose owner is kept
                       // separately from the structure table.
                       const int32_t owner = s != 0 ? structure_table.owner(s) : wall_owner(g);
                       if (team_of(owner) == team_of(player)) return false;
                       return mode != 1 || w.chimp_head_layer[size_t(g)] == 0;
                   });
}

// Pairs stand tiles with walls beside them, much as collect_attack_positions does, but looks at
// walls only and compares players and not teams, so an ally's wall also counts.
void MapSearch::collect_group_positions(int32_t tile, int32_t n, int32_t region, int32_t player) {
    const WorldMap& w = world_map;
    collect_beside(*this, tile, n, region, player, 10, kSideOffsetsOrder, [&](int32_t g) {
        const uint32_t logic = w.logic_layer[size_t(g)];
        return (logic & (LOGIC_WALL | LOGIC_CRENEL)) && !(logic & LOGIC_MERLON) &&
               wall_owner(g) != player;
    });
}

// The walls and moats it removes are remembered in a list of its own: eight keeps' areas can
// hold more tiles than any fixed stretch of the queue.
void MapSearch::clear_area_around_keeps(int32_t radius) {
    // All keeps are cleared by one flood with several starts, so ground shared by two keeps is
    // handled once and the radius counts from the nearest of them.
    WorldMap& w = world_map;
    std::vector<int32_t> remembered;
    {
        const SearchGuard guard(*this);
        // Opens a search by hand, because start_search takes a single start. When the stamp runs
        // past its maximum the layer is wiped; otherwise old stamps would match the new numbers
        // and those tiles would pass as visited.
        if (++stamp > kMaxSearchStamp) {
            stamp = 1;
            w.visit_stamp_layer.fill(0);
        }
        queue_read = queue_write = 0;
        current_step = 1;
        for (const int32_t keep : players.game_state.keeps_to_clear) {
            if (keep <= 0 || keep >= kStructureRows) continue;
            const int32_t kx = structure_table.tile_x(keep), ky = structure_table.tile_y(keep);
            if (!search_start_ok(kx, ky)) continue;
            const int32_t t = map_rows.tile_index(kx, ky);
            // Two entries with the same keep tile would otherwise put it into the queue twice.
            if (!is_stamped(t)) enqueue(t, kx, ky, 1);
        }
        run_flood(
            *this, kEightDirs,
            [&](int32_t, int32_t, int32_t, int32_t step) {
                // The clearing happens in the neighbour test, so the neighbours of tiles at step
                // radius are still cleared, one step further than the last tiles expanded.
                return step > radius ? Flow::stop : Flow::expand;
            },
            [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
                if (!on_map(n)) return Flow::skip;
                uint32_t& logic = w.logic_layer[size_t(n)];
                const int32_t s = w.structure_layer[size_t(n)];
                if (s != 0) {
                    switch (structure_table.structure_type(s)) {
                        case 10:
                        case 11:
                        case 19:
                        case 36:
                        case 37:
                        case 38:
                        case 40:
                        case 41:
                        case 42:
                        case 52:
                        case 55:
                        case 71:
                        case 72:
                        case 73:
                            // The listed types stay standing; every other structure touched by the
                            // area is removed whole, even if only one of its tiles lies inside.
                            break;
                        default:
                            w.no_wreck = 1;
                            structure_table.mark_structure_removed(s);
                            fx_manager.play_fx_at(170, structure_table.tile_x(s),
                                                  structure_table.tile_y(s));
                    }
                }
                // A wall tile flagged as a part is left alone, flags and height included.
                if ((logic & LOGIC_WALL) && !(logic & LOGIC_WALL_PART)) {
                    fly_table.end_tile_bound_fly(n);
                    logic &= ~(LOGIC_WALL | LOGIC_CRENEL | LOGIC_STAIRS | LOGIC_WOODEN_WALL |
                               LOGIC_MERLON);
                    // Without its wall the tile falls back to the unraised ground, and old damage
                    // must not carry over to a wall built here later.
                    w.height_layer[size_t(n)] = w.base_height_layer[size_t(n)];
                    w.damage_layer[size_t(n)] = 0;
                    passability_dirty = 1;
                    w.walls_changed = 1;
                    remembered.push_back(n);
                }
                if (logic & LOGIC_MOAT) {
                    // Sites with player 0 are unused entries. The others pointing at this tile are
                    // emptied, so no digging order remains for a moat that is gone.
                    for (MoatSite& site : w.moat_sites) {
                        if (site.player != 0 && site.tile == n) site = MoatSite{};
                    }
                    w.height_layer[size_t(n)] = 8;
                    logic &= ~(LOGIC_MOAT | LOGIC_MOAT_SITE);
                    remembered.push_back(n);
                }
                logic &= ~LOGIC_PITCH;
                return Flow::expand;
            });
    }
    // Moves depend on neighbouring tiles, so they are worked out only after the whole area is
    // cleared. Done during the flood, a tile would be judged against walls about to vanish.
    for (const int32_t t : remembered) {
        const int32_t y = map_rows.tile_row[size_t(t)];
        refresh_tile_moves_around(y, t);
        mark_changed_area(7, map_rows.tile_x_in_row(t, y), y);
    }
}

// Looks for the player's flies of types 10 to 15 around a point. Mode 0 only asks and stops at the
// first; mode 1 ends them tile by tile. The result is true only for a find in mode 0, so mode 1
// returns false even after removing some.
bool MapSearch::remove_tile_flies_near(int32_t player, int32_t x, int32_t y, int32_t limit,
                                       int32_t mode) {
    const int32_t start = start_tile(x, y);
    if (start < 0) return false;
    const WorldMap& w = world_map;
    constexpr int32_t kChainLimit = 9;
    bool found = false;
    const SearchGuard guard(*this);
    begin(*this, start, x, y, true);
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t, int32_t, int32_t step) {
            if (step > limit) return Flow::stop;
            int32_t fly = w.fly_head_layer[size_t(t)];
            // At most nine flies are looked at on a tile, which also bounds a chain that loops;
            // one linked to itself ends earlier below.
            for (int32_t k = 0; fly > 0 && k < kChainLimit; ++k) {
                const Fly& f = fly_table.rows[size_t(fly)];
                const int32_t type = f.type;
                if (type >= 10 && type <= 15 && f.owner == player) {
                    if (mode == 0) {
                        found = true;
                        return Flow::stop;
                    }
                    if (mode == 1) fly_table.end_tile_bound_fly(t);
                }
                const int32_t next = f.next;
                if (next == fly) break;
                fly = next;
            }
            return Flow::expand;
        },
        [](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            return on_map(n) ? Flow::expand : Flow::skip;
        });
    return mode == 0 && found;
}

// Lists the tiles from which the map edge is next door, reached by straight moves from a point.
// The count is shared by all players while the lists are separate, so it describes only the latest
// call.
void MapSearch::collect_reachable_edge_tiles(int32_t player, int32_t limit, int32_t x, int32_t y) {
    // Reset ahead of the checks, so a refused start leaves an empty list and not the one of the
    // previous call.
    players.edge_tile_count = 0;
    result_b_x = result_b_y = result_b_tile = 0;
    const int32_t start = start_tile(x, y);
    if (start < 0 || player < 0 || player >= kPlayerRows) return;
    auto& list = players.edge_tiles[size_t(player)];
    const SearchGuard guard(*this);
    begin(*this, start, x, y, true);
    bool edge_found = false;
    int32_t taken_x = 0, taken_y = 0;
    run_flood(
        *this, kStraightDirs,
        [&](int32_t, int32_t tx, int32_t ty, int32_t step) {
            // The flag belongs to the tile being expanded. It makes a corner tile, with two sides
            // off the map, count once.
            edge_found = false;
            // The neighbour test receives only the neighbour's coordinates, so those of the tile
            // being expanded are kept here for the entry.
            taken_x = tx, taken_y = ty;
            return step > limit ? Flow::stop : Flow::expand;
        },
        [&](int32_t from, int32_t n, int32_t d, int32_t, int32_t, int32_t) {
            if (edge_found) return Flow::skip;
            if (!on_map(n)) {
                edge_found = true;
                // Overwritten by each further find, so at the end result_b holds the last edge
                // tile listed.
                result_b_x = taken_x, result_b_y = taken_y, result_b_tile = from;
                list[size_t(players.edge_tile_count++)] = {taken_x, taken_y, from};
                // Ending the flood once the list is full keeps the next write from going past its
                // end.
                return players.edge_tile_count >= kEdgeTiles ? Flow::stop : Flow::skip;
            }
            return move_allowed(from, d) ? Flow::expand : Flow::skip;
        });
}

namespace {

// Walks the queue of the last search from its start: tiles marked 100 are skipped, each taken
// tile is written and marks the tiles round it, so that the next one lies apart.
template <typename Take, typename Write>
int32_t walk_queue(MapSearch& m, int32_t budget, int32_t at_most, bool count, Take&& take,
                   Write&& write) {
    // Works on the queue, steps and stamps the last search left behind, so no other search may run
    // in between. It writes the mark 100 into the step layer, which uses that search up for a
    // second walk.
    if (count) ++m.spreads;
    const WorldMap& w = world_map;
    int32_t written = 0;
    const int32_t end = m.queue_write;
    for (m.queue_read = 0; m.queue_read < end && written < at_most; ++m.queue_read) {
        const size_t i = size_t(m.queue_read);
        const int32_t t = m.queue_tiles[i], x = m.queue_x[i], y = m.queue_y[i];
        const int32_t step = w.step_distance_layer[size_t(t)];
        // A tile refused by the filter marks nothing around it, so it does not push away a good
        // tile beside it.
        if (step == 100 || !take(t, step)) continue;
        write(written++, x, y);
        m.stamp_nearby_tiles(x, y, 100, budget);
    }
    return written;
}

bool any_tile(int32_t, int32_t) {
    return true;
}

}  // namespace

// Keeps the places in the player's spread list, which the two class collectors below also write;
// each call replaces what was there. Returns the count, or 0 for a player out of range, whose
// lists stay untouched.
int32_t MapSearch::record_queued_tiles_for_player(int32_t player) {
    if (player < 0 || player >= kPlayerRows) return 0;
    auto& list = players.spread_tiles[size_t(player)];
    return players.spread_tile_counts[size_t(player)] = walk_queue(
               *this, 30, kSpreadTiles, true, any_tile, [&](int32_t k, int32_t x, int32_t y) {
                   list[size_t(k)] = {x, y};
               });
}

int32_t MapSearch::record_class_tiles_72_75(int32_t player, int32_t map) {
    if (player < 0 || player >= kPlayerRows || map < 0 || map > 8) return 0;
    const auto& classes = world_map.player_tile_maps[size_t(map)];
    auto& list = players.spread_tiles[size_t(player)];
    return players.spread_tile_counts[size_t(player)] = walk_queue(
               *this, 50, kSpreadTiles, false,
               [&](int32_t t, int32_t step) {
                   const int32_t c = classes[size_t(t)];
                   // The stamp test limits this to tiles of the current search. Classes 72 and 75
                   // themselves count, and a tile more than 75 steps out is too far.
                   return is_stamped(t) && c >= 72 && c <= 75 && step <= 75;
               },
               [&](int32_t k, int32_t x, int32_t y) {
                   list[size_t(k)] = {x, y};
               });
}

int32_t MapSearch::record_class_range_tiles(int32_t player, int32_t map, int32_t low) {
    if (player < 0 || player >= kPlayerRows || map < 0 || map > 8) return 0;
    // Caps the lower end, so the highest range asked for is 100 to 110.
    low = std::min(low, 100);
    const auto& classes = world_map.player_tile_maps[size_t(map)];
    auto& list = players.spread_tiles[size_t(player)];
    return players.spread_tile_counts[size_t(player)] = walk_queue(
               *this, 200, 20, false,
               [&](int32_t t, int32_t) {
                   const int32_t c = classes[size_t(t)];
                   // Eleven classes fit: a low of 40 takes 40 to 50. Class 0 is left out even when
                   // low is 0 or less.
                   return c != 0 && c >= low && c <= low + 10;
               },
               [&](int32_t k, int32_t x, int32_t y) {
                   list[size_t(k)] = {x, y};
               });
}

int32_t MapSearch::record_queued_tiles_spaced_60() {
    auto& list = players.shared_spread_tiles;
    return players.shared_spread_count = walk_queue(*this, 60, kSpreadTiles, true, any_tile,
                                                    [&](int32_t k, int32_t x, int32_t y) {
                                                        list[size_t(k)] = {x, y};
                                                    });
}

int32_t MapSearch::record_queued_tiles_spaced_100(int32_t player) {
    if (player < 0 || player >= kPlayerRows) return 0;
    auto& list = players.home_search[size_t(player)];
    return players.home_search_counts[size_t(player)] = walk_queue(
               *this, 100, kHomeSearchTiles, true, any_tile, [&](int32_t k, int32_t x, int32_t y) {
                   // Only the position is set; the two other fields of the entry start at zero.
                   list[size_t(k)] = {x, y, 0, 0};
               });
}

// Creates n chimps of one type on the tiles of the last search and joins them to the tribe. Walks
// the queue itself instead of through walk_queue, as the chimps are to stand close together.
// Returns how many were made.
int32_t MapSearch::spawn_chimps_on_queued_tiles(int32_t type, int32_t player, int32_t n,
                                                int32_t arg, int32_t tribe) {
    ++spreads;
    const WorldMap& w = world_map;
    auto& list = players.shared_spread_tiles;
    int32_t made = 0, listed = 0;
    int32_t last_x = -1, last_y = -1;
    const auto make = [&](int32_t x, int32_t y) {
        const int32_t c = chimp_table.create_chimp(player, arg, x * 8, y * 8, 8, type);
        // A refused chimp is not counted, so the walk tries again on the next tile.
        if (c == 0) return false;
        tribe_table.add_chimp_to_tribe(c, tribe);
        ++made;
        return true;
    };
    const int32_t end = queue_write;
    for (queue_read = 0; queue_read < end && n > 0 && listed < kSpreadTiles; ++queue_read) {
        const size_t i = size_t(queue_read);
        const int32_t t = queue_tiles[i], x = queue_x[i], y = queue_y[i];
        if (w.step_distance_layer[size_t(t)] == 100) continue;
        last_x = x, last_y = y;
        // The tile of the last chimp is left before it is listed, whereas a tile where creation
        // failed is listed all the same.
        if (make(x, y) && --n == 0) break;
        // Marked 10, not the skip mark: the next chimp stands on the very next queued tile.
        stamp_nearby_tiles(x, y, 10, 2);
        list[size_t(listed++)] = {x, y};
    }
    players.shared_spread_count = listed;
    // When the tiles run out, the rest go onto the last one tried. With n = 5 and three usable
    // tiles, two more are made on the third. Each gets a single try, so the loop ends even if
    // creation keeps failing; without a usable tile nothing is made.
    if (last_x >= 0) {
        for (; n > 0; --n)
            make(last_x, last_y);
    }
    return made;
}

namespace {

// Calls each(tile, x, y) for the on-map cells of the ring of side `ring` around a footprint of
// side `side` whose first cell is (sx, sy). Rings wider than the footprint are centred on it,
// the odd cell to the far side.
template <typename Each>
void walk_ring(int32_t sx, int32_t sy, int32_t side, int32_t ring, Each&& each) {
    StructureTable& st = structure_table;
    // For a footprint of 3, ring 4 gives an offset of 0 and its extra cell lies on the far side;
    // ring 5 gives 1, one cell on each side.
    const int32_t o = (ring - side) / 2;
    for (int32_t i = 0; i < 4 * ring; ++i) {
        // The cell comes back in result_x and result_y of the shared table, so both are read
        // before the callback can ask for another.
        st.get_ring_cell(ring, 1, i, 0);
        const int32_t x = sx - o + st.result_x, y = sy - o + st.result_y;
        if (search_start_ok(x, y)) each(map_rows.tile_index(x, y), x, y);
    }
}

// The footprint cell beside a first-ring cell: its first straight neighbour (east, west, south,
// north) that belongs to the structure and is no farm field; 0 when none.
int32_t footprint_cell_beside(int32_t tile, int32_t y, int32_t structure) {
    const WorldMap& w = world_map;
    constexpr uint32_t kFarmFields = 0xf000000;
    for (const int8_t d : kSideOffsetsOrder) {
        const int32_t n = w.neighbour(tile, y, d);
        if (!(w.logic_layer[size_t(n)] & kFarmFields) && w.structure_layer[size_t(n)] == structure)
            return n;
    }
    return 0;
}

// Where a structure's rings start and how high it stands.
struct RingFrame {
    int32_t x, y, side;
    int32_t base;   // unraised ground under the structure's tile
    int32_t stand;  // the ground height of the site it was set down on
};

// False for a structure that is not live, lies off the map or has a side out of range. The frame
// may then be partly filled and must not be used.
bool ring_frame(int32_t structure, RingFrame& f) {
    const StructureTable& st = structure_table;
    if (!st.is_live(structure)) return false;
    f.x = st.tile_x(structure);
    f.y = st.tile_y(structure);
    f.side = st.footprint_side(structure);
    if (!search_start_ok(f.x, f.y) || f.side < 1 || f.side > kMaxFootprintSide) return false;
    const int32_t tile = map_rows.tile_index(f.x, f.y);
    f.base = world_map.base_height_layer[size_t(tile)];
    // Attackers strike the foot of a structure, not its top: measured from a tower's or a gate's
    // top, no cell of the first ring would be level with it, and melee would wait rings away.
    // A gate's cells are raised to its walkway, so the record's site height is the one to read.
    f.stand = st[structure].base_height;
    return true;
}

}  // namespace

// Lists places in growing rings around a structure. Those of the first ring carry the footprint
// cell to strike, wider ones the value 0.
void MapSearch::collect_positions_around_structure(int32_t tribe, int32_t structure, int32_t n,
                                                   int32_t region, int32_t player) {
    RingFrame f{};
    // Built before the frame is checked, so that a structure that is gone leaves an empty, closed
    // list instead of old targets.
    TargetList out{tribe_targets, clamp_targets(n)};
    if (!ring_frame(structure, f)) {
        out.close();
        return;
    }
    const WorldMap& w = world_map;
    ReachableRegions reachable{player, region};
    const int32_t leader =
        tribe_table.tribe_all_assassins(tribe) ? tribe_table.tribe_leader(tribe) : 0;
    const int32_t leader_tile = leader ? chimp_table[leader].tile_index : -1;
    // The -1 of a tribe without a leader or climbers fails this unsigned test, so the connection
    // search is not asked from a tile off the map.
    const bool climbers = uint32_t(leader_tile) < uint32_t(kTileCount);
    // A wider ring overlaps the one before it on one side; a cell is listed once.
    std::vector<int32_t> listed;
    const auto qualifies = [&](int32_t t, int32_t tolerance) {
        const int32_t h = w.height_layer[size_t(t)];
        // The cell has to be near both the unraised ground, within 31, and the site height, so a
        // raised wall beside the structure is no place to stand.
        if (std::abs(f.base - h) >= 32 || std::abs(f.stand - h) >= tolerance) return false;
        if (std::find(listed.begin(), listed.end(), t) != listed.end()) return false;
        // The remembered region answer comes first; the costlier connection search runs only for
        // climbers where it says no.
        return reachable(w.region_layer[size_t(t)]) ||
               (climbers && tiles_connected(leader_tile, t));
    };
    bool room = true;
    for (int32_t ring = f.side; room && ring <= kMaxFootprintSide; ++ring) {
        // The height allowance widens with the distance: for a side of 3, ring 3 allows 16, ring 4
        // allows 32 and ring 5 allows 48.
        const int32_t tolerance = ring == f.side ? 16 : 32 + 16 * (ring - f.side - 1);
        walk_ring(f.x, f.y, f.side, ring, [&](int32_t t, int32_t, int32_t y) {
            // The ring walk cannot be broken off, so a full list makes the remaining cells of this
            // ring pass without effect.
            if (!room || !qualifies(t, tolerance)) return;
            listed.push_back(t);
            room = out.add(t, ring == f.side ? footprint_cell_beside(t, y, structure) : 0);
        });
    }
    out.close();
}

int32_t MapSearch::find_position_beside_structure(int32_t chimp, int32_t structure,
                                                  int32_t* adjacent) {
    *adjacent = 0;
    // Only the first ring is searched, under the same height limits as in
    // collect_positions_around_structure. The nearest cell to the chimp wins, and the footprint
    // cell beside it goes to adjacent. Both results are 0 when nothing fits.
    RingFrame f{};
    if (!ChimpTable::valid_row(chimp) || !ring_frame(structure, f)) return 0;
    const Chimp& c = chimp_table[chimp];
    if (uint32_t(c.tile_index) >= uint32_t(kTileCount)) return 0;
    const WorldMap& w = world_map;
    ReachableRegions reachable{c.player, w.region_layer[size_t(c.tile_index)]};
    int32_t best = 0, best_distance = 0x7fffffff;
    walk_ring(f.x, f.y, f.side, f.side, [&](int32_t t, int32_t x, int32_t y) {
        const int32_t h = w.height_layer[size_t(t)];
        if (std::abs(f.base - h) >= 32 || std::abs(f.stand - h) >= 16) return;
        if (!reachable(w.region_layer[size_t(t)])) return;
        const int32_t d = std::max(std::abs(x - c.tile_x), std::abs(y - c.tile_y));
        // Strictly nearer, so among equal cells the first along the ring stays.
        if (d < best_distance) {
            best_distance = d;
            best = t;
            *adjacent = footprint_cell_beside(t, y, structure);
        }
    });
    return best;
}

// The site checks search the map themselves, so the flood only lists the candidate tiles and
// the checks run after it.
void MapSearch::find_site_near_player_keep(int32_t player) {
    if (player < 1 || player >= kPlayerRows) return;
    // The search starts at the tile the lord's fall marked beside the keep.
    const auto& marker = players[player].keep_marker;
    const TilePoint16 at{marker[1], marker[2]};
    const int32_t start = start_tile(at.x, at.y);
    if (start < 0) return;
    // One of the five kinds 313 to 317, from the value as it stands before the table moves on: 12
    // % 5 = 2 gives 315.
    const int32_t kind = 313 + random_table.secondary_value % 5;
    random_table.next_secondary();
    struct Candidate {
        int32_t x, y;
    };
    std::vector<Candidate> candidates;
    {
        const SearchGuard guard(*this);
        begin(*this, start, at.x, at.y, true);
        run_flood(
            *this, kEightDirs,
            [&](int32_t, int32_t x, int32_t y, int32_t step) {
                if (step > 20) return Flow::stop;
                // Kept in flood order, so the loop below tries the sites nearest the marker first.
                candidates.push_back({x, y});
                return Flow::expand;
            },
            [](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
                return on_map(n) ? Flow::expand : Flow::skip;
            });
    }
    WorldMap& w = world_map;
    for (const Candidate& c : candidates) {
        w.check_structure_site(player, c.x, c.y, kind, -2);
        if (w.site_refused) continue;
        w.skip_site_check = 1;  // just checked
        w.place_structure(player, c.x, c.y, kind, 2, 15);
        const int32_t row = w.last_placed_structure;
        if (structure_table.is_row(row)) {
            // The structure is placed for the player, then given to nobody, with the player's
            // number kept in site_word.
            structure_table[row].owner = 0;
            structure_table[row].site_word = int16_t(player);
        }
        // One site is enough: the first that passes the check ends the search. If none passes,
        // nothing is placed.
        return;
    }
}
