// The tile searches that look for free tiles, points and spots: each is one breadth-first flood
// of the shared queue with its own expansion, acceptance, limit and answer.
#include <algorithm>
#include <cstdlib>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/search_skeleton.h"
#include "world/veg_table.h"

namespace {

// Bounds the queue that stamp_nearby_tiles keeps in local arrays, so that the shared queue stays
// as the last search left it.
constexpr int32_t kPrivateQueue = 1000;

// Starts a flood at (x, y) under the guard; the caller runs it.
void begin(MapSearch& m, int32_t x, int32_t y, bool count = true) {
    m.start_search(map_rows.tile_index(x, y), x, y);
    // region_is_all_wall passes false, so its floods leave the spread counter alone.
    if (count) ++m.spreads;
}

// Writes the three answer fields together, so that coordinates and tile index name the same place.
// Searches that return nothing clear them to 0 first, and a tile of 0 then means no answer. The
// searches that return a bool and do not clear them leave the previous answer standing when they
// fail.
void set_c(MapSearch& m, int32_t x, int32_t y, int32_t tile) {
    m.result_c_x = x;
    m.result_c_y = y;
    m.result_c_tile = tile;
}

// The searches take 0 as an empty tile and compare any other value with the row of the asking
// chimp.
int32_t chimp_at(int32_t tile) {
    return world_map.chimp_head_layer[size_t(tile)];
}

}  // namespace

// Answers in point_x and point_y, which are set to the start first: a bad start or a failed flood
// leaves the caller with the point it passed in. The flood ignores terrain and crosses every tile
// on the map.
void MapSearch::find_region_tile_near(int32_t region, int32_t x, int32_t y) {
    point_x = x;
    point_y = y;
    if (!search_start_ok(x, y)) return;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    WorldMap& w = world_map;
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t tx, int32_t ty, int32_t step) {
            if (w.region_layer[size_t(t)] == region) {
                point_x = tx;
                point_y = ty;
                return Flow::stop;
            }
            // The region test comes first, so the tile that ends the flood has still been
            // compared. The first tile taken at step 7 answers if it lies in the region, and
            // otherwise stops the search.
            return step > 6 ? Flow::stop : Flow::expand;
        },
        [](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            return on_map(n) ? Flow::expand : Flow::skip;
        });
}

// The flood spreads over sea tiles and keeps overwriting its answer, so the result is the tile
// taken last, among the furthest in steps. The sea test falls on neighbours; the start is not
// asked to be sea.
void MapSearch::find_far_sea_tile(int32_t count, int32_t x, int32_t y) {
    set_c(*this, 0, 0, 0);
    if (!search_start_ok(x, y)) return;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t tx, int32_t ty, int32_t) {
            set_c(*this, tx, ty, t);  // the last tile taken answers when the sea runs out
            // The limit counts queued tiles, not steps: with a count of 50 the flood ends at the
            // first tile taken after more than 50 entries were written.
            return queue_write > count ? Flow::stop : Flow::expand;
        },
        [](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            return world_map.logic_layer[size_t(n)] & LOGIC_SEA ? Flow::expand : Flow::skip;
        });
}

namespace {

// A big veg (row 1..1999) on the tile, else 0.
int32_t big_veg_on(int32_t tile) {
    const int32_t v = world_map.veg_layer[size_t(tile)];
    // Small veg is stored in the same layer as 2000 + n, so 1999 is returned as a row while rock
    // 5, stored as 2005, gives 0 and does not hinder the tree floods.
    return v > 0 && v < kVegRows ? v : 0;
}

// Types 1 to 4 run from chestnut to birch. The apple tree, shrubs and cacti do not count, so
// tree_flood goes round them instead of ending at them.
bool is_tree(int32_t veg) {
    const int32_t type = veg_table.veg_type(veg);
    return type >= 1 && type <= 4;
}

// The two tree floods: true once a tile beyond the limit is taken, false when a tree stands
// too close or the flood runs out first.
template <typename Enterable>
bool tree_flood(MapSearch& m, int32_t limit, int32_t x, int32_t y, Enterable&& enterable) {
    if (!search_start_ok(x, y)) return false;
    const SearchGuard guard(m);
    begin(m, x, y);
    // Stays false unless the step limit is passed, so a flood ended by a tree or a structure and
    // one that runs dry give the same answer.
    bool room = false;
    run_flood(
        m, kEightDirs,
        [&](int32_t, int32_t, int32_t, int32_t step) {
            // With a limit of 3, a tile at step 4 has to be taken before there is room.
            if (step > limit) {
                room = true;
                return Flow::stop;
            }
            return Flow::expand;
        },
        [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            const int32_t veg = big_veg_on(n);
            // A tree ends the whole flood, while other big veg closes just its own tile. This test
            // precedes the caller's, so ground that the caller would refuse can still reveal a
            // tree.
            if (veg != 0) return is_tree(veg) ? Flow::stop : Flow::skip;
            return enterable(n);
        });
    return room;
}

}  // namespace

// Supplies tree_flood with the ground rules. Structures are tested before terrain because a
// structure can end the search with false, whereas closed terrain merely narrows the area the
// flood can use.
bool MapSearch::tree_has_room(int32_t limit, int32_t mode, int32_t x, int32_t y) {
    const WorldMap& w = world_map;
    return tree_flood(*this, limit, x, y, [&](int32_t n) {
        const int32_t s = w.structure_layer[size_t(n)];
        if (s != 0) {
            // Tiles of the listed structure types go on to the terrain tests below. Any other type
            // stops the flood and so refuses the tree.
            switch (structure_table.structure_type(s)) {
                case 3:
                case 20:
                case 30:
                case 31:
                case 32:
                case 33:
                case 52:
                case 104:
                    break;
                default:
                    return Flow::stop;
            }
        }
        if (w.logic_layer[size_t(n)] & 0x703e25b5u) return Flow::skip;
        const bool fertile = w.logic2_layer[size_t(n)] & 0x90;
        // Either bit of 0x90 is enough. In mode 1 the flood keeps to tiles with neither bit; in
        // every other mode it keeps to tiles with at least one, so it does not cross from one kind
        // of ground to the other.
        return (mode == 1 ? !fertile : fertile) ? Flow::expand : Flow::skip;
    });
}

// Starts no flood: it rereads the queue, stamps and step distances of the last search, and so must
// run before another search replaces them. It moves queue_read as it goes. Since the queue is in
// breadth-first order, the first match is among those with the fewest steps that still satisfy
// min_step.
bool MapSearch::find_queued_marked_tile(int32_t map, int32_t min_step) {
    if (map < 0 || map > 8) return false;
    const WorldMap& w = world_map;
    for (queue_read = 0; queue_read < queue_write; ++queue_read) {
        const size_t i = size_t(queue_read);
        const int32_t t = queue_tiles[i];
        const int32_t cls = w.player_tile_maps[size_t(map)][size_t(t)];
        // The stamp test guards the step distance, which has meaning just for tiles the last
        // search reached. Classes 40 to 45 inclusive qualify.
        if (is_stamped(t) && cls >= 40 && cls <= 45 &&
            w.step_distance_layer[size_t(t)] >= min_step) {
            set_c(*this, queue_x[i], queue_y[i], t);
            return true;
        }
    }
    return false;
}

// There is no step limit, so the flood goes on until it finds a tile or runs out of open ground.
// Closed ground is tested for neighbours and not for the start, so a chimp inside a structure can
// still be led out.
void MapSearch::find_free_tile_near(int32_t chimp, int32_t x, int32_t y) {
    set_c(*this, 0, 0, 0);
    if (!search_start_ok(x, y)) return;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    const WorldMap& w = world_map;
    constexpr uint32_t kClosed =
        LOGIC_NOT_OPEN | LOGIC_STRUCTURE | LOGIC_VEG | LOGIC_STRUCTURE_BLOCK;
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t tx, int32_t ty, int32_t) {
            const int32_t head = chimp_at(t);
            // The chimp's own tile is accepted even when it burns; any other tile must hold no
            // chimp and no fire.
            if (head == chimp || (head == 0 && w.fire_layer[size_t(t)] == 0)) {
                set_c(*this, tx, ty, t);
                return Flow::stop;
            }
            return Flow::expand;
        },
        [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            return w.logic_layer[size_t(n)] & kClosed ? Flow::skip : Flow::expand;
        });
}

// Looks at the adjacent tiles alone, without a flood, so the shared queue and stamps stay
// untouched. The first open neighbour in the order of DIR_OFFSETS wins. Chimps are not considered,
// and the centre tile is not a candidate.
bool MapSearch::has_open_tile_near(int32_t x, int32_t y) {
    const WorldMap& w = world_map;
    constexpr uint32_t kClosed = LOGIC_NOT_OPEN | 0x50101400u;
    for (const DirOffset& o : DIR_OFFSETS) {
        const int32_t nx = x + o.dx, ny = y + o.dy;
        // Must precede tile_index, which would otherwise be given coordinates off the map.
        if (!search_start_ok(nx, ny)) continue;
        const int32_t n = map_rows.tile_index(nx, ny);
        if (w.logic_layer[size_t(n)] & kClosed) continue;
        set_c(*this, nx, ny, n);
        return true;
    }
    return false;
}

void MapSearch::find_unstick_tile(int32_t chimp, int32_t x, int32_t y) {
    set_c(*this, 0, 0, 0);
    if (!search_start_ok(x, y)) return;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    const WorldMap& w = world_map;
    // Holds 0 when the start has no structure. A free tile must carry the same value, so a chimp
    // in the open is not moved into a building and one inside stays with its own. The flood may
    // still cross tiles of other structures on the way.
    const int32_t own_structure = w.structure_layer[size_t(map_rows.tile_index(x, y))];
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t tx, int32_t ty, int32_t step) {
            const int32_t head = chimp_at(t);
            if (head == chimp || (head == 0 && w.fire_layer[size_t(t)] == 0 &&
                                  w.structure_layer[size_t(t)] == own_structure)) {
                set_c(*this, tx, ty, t);
                return Flow::stop;
            }
            // Tested after acceptance, so a tile at step 26 can still answer, but nothing is
            // expanded from it.
            return step > 25 ? Flow::stop : Flow::expand;
        },
        [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            // Region 0 is closed here whatever its logic bits say, which keeps the answer on tiles
            // that belong to a region.
            return (w.logic_layer[size_t(n)] & (LOGIC_NOT_OPEN | LOGIC_VEG)) ||
                           w.region_layer[size_t(n)] == 0
                       ? Flow::skip
                       : Flow::expand;
        });
}

// Spreads along built tiles without a step limit. Unlike the ground searches it does not look at
// fire; a tile headed by no chimp, or by the asking one, is enough.
void MapSearch::find_free_wall_tile_near(int32_t chimp, int32_t x, int32_t y) {
    set_c(*this, 0, 0, 0);
    if (!search_start_ok(x, y)) return;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t tx, int32_t ty, int32_t) {
            const int32_t head = chimp_at(t);
            if (head == 0 || head == chimp) {
                set_c(*this, tx, ty, t);
                return Flow::stop;
            }
            return Flow::expand;
        },
        [](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            return world_map.logic_layer[size_t(n)] & LOGIC_BUILT ? Flow::expand : Flow::skip;
        });
}

void MapSearch::find_tile_at_chimp_height(int32_t chimp, int32_t x, int32_t y, int32_t need_empty) {
    set_c(*this, 0, 0, 0);
    if (!search_start_ok(x, y)) return;
    const WorldMap& w = world_map;
    if (w.logic_layer[size_t(map_rows.tile_index(x, y))] & LOGIC_OFF_MAP) return;
    int32_t own_tile = -1, height = 0;
    // An invalid row keeps own_tile at -1 and height at 0, and the search then runs for region 0
    // at ground height instead of reading a chimp.
    if (ChimpTable::valid_row(chimp)) {
        const Chimp& c = chimp_table[chimp];
        own_tile = c.tile_index;
        height = c.z + c.jump;
    }
    // The unsigned comparison catches a negative index as well as one past the end: -1 becomes a
    // huge number and gives region 0. The region is that of the chimp's own tile, not of (x, y),
    // so the answer is a place in the region where the chimp already stands.
    const int32_t r =
        uint32_t(own_tile) < uint32_t(kTileCount) ? w.region_layer[size_t(own_tile)] : 0;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t tx, int32_t ty, int32_t) {
            const int32_t head = chimp_at(t);
            // With need_empty 0 a tile held by another chimp will do, but the tile headed by the
            // chimp itself is refused in both cases, which forces a different tile. The height gap
            // must stay below 16: a chimp at 40 accepts tops from 25 to 55.
            if ((need_empty == 0 || head == 0) && head != chimp && w.region_layer[size_t(t)] == r &&
                std::abs(height - w.tile_top_height(t)) < 16) {
                set_c(*this, tx, ty, t);
                return Flow::stop;
            }
            return Flow::expand;
        },
        [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            return (w.logic_layer[size_t(n)] & (LOGIC_NOT_OPEN | 0x1400)) ||
                           w.region_layer[size_t(n)] != r
                       ? Flow::skip
                       : Flow::expand;
        });
}

// Floods the connected part of the chimp's region and looks for a counterexample: one tile that is
// not built, or that is a merlon, makes the answer false. A start off the map is false too.
bool MapSearch::region_is_all_wall(int32_t chimp) {
    const int32_t x = chimp_table.tile_x(chimp), y = chimp_table.tile_y(chimp);
    if (!search_start_ok(x, y)) return false;
    const WorldMap& w = world_map;
    const SearchGuard guard(*this);
    begin(*this, x, y, false);
    const int32_t r = w.region_layer[size_t(map_rows.tile_index(x, y))];
    // True until disproved, so a region with no other tile to test counts as all wall.
    bool all_wall = true;
    run_flood(
        *this, kEightDirs, [](int32_t, int32_t, int32_t, int32_t) { return Flow::expand; },
        [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            // Must come before the wall test, or open ground next to the wall but in another
            // region would spoil the answer.
            if (w.region_layer[size_t(n)] != r) return Flow::skip;
            const uint32_t logic = w.logic_layer[size_t(n)];
            if (!(logic & LOGIC_BUILT) || (logic & LOGIC_MERLON)) {
                all_wall = false;
                return Flow::stop;
            }
            return Flow::expand;
        });
    return all_wall;
}

// Walks the empty tiles of one structure within the chimp's region and keeps the one closest to
// (tx, ty). The answer is in out_x and out_y, which start as the chimp's own tile, so a flood that
// finds nothing better leaves him in place. Both exits return 1, which tells the caller nothing
// about success.
int32_t MapSearch::find_structure_tile_in_range(int32_t structure, int32_t chimp, int32_t tx,
                                                int32_t ty, int32_t* out_x, int32_t* out_y) {
    const int32_t x = chimp_table.tile_x(chimp), y = chimp_table.tile_y(chimp);
    *out_x = x;
    *out_y = y;
    if (!search_start_ok(x, y)) return 1;
    const WorldMap& w = world_map;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    const int32_t r = w.region_layer[size_t(map_rows.tile_index(x, y))];
    int32_t best = 10000;
    run_flood(
        *this, kEightDirs,
        [&](int32_t, int32_t cx, int32_t cy, int32_t) {
            // Distance is the larger of the two axis gaps: for a target of (10, 10) the tile (7,
            // 9) scores 3. The strict comparison keeps the earlier tile on a tie, the one with no
            // more steps to walk.
            const int32_t score = std::max(std::abs(cx - tx), std::abs(cy - ty));
            if (score < best) {
                best = score;
                *out_x = cx;
                *out_y = cy;
            }
            return Flow::expand;
        },
        [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            return w.region_layer[size_t(n)] == r && w.structure_layer[size_t(n)] == structure &&
                           chimp_at(n) == 0
                       ? Flow::expand
                       : Flow::skip;
        });
    return 1;
}

// Marks around (x, y) with a private queue; no stamp, and only tiles the last search reached.
int32_t MapSearch::stamp_nearby_tiles(int32_t x, int32_t y, int32_t value, int32_t budget) {
    if (!search_start_ok(x, y)) return 1;
    WorldMap& w = world_map;
    ++mini_spreads;
    std::array<int32_t, kPrivateQueue> tiles;
    std::array<int16_t, kPrivateQueue> rows;
    tiles[0] = map_rows.tile_index(x, y);
    rows[0] = int16_t(y);
    int32_t read = 0, w_pos = 1;
    // The budget is both a cap on the queue and a purse. Each neighbour that is unreached or
    // already marked costs one: from a budget of 20, a first tile with four such neighbours and
    // four queued ones leaves 16 against a w_pos of 5. Crowded or cut-off places therefore end
    // sooner.
    budget = std::min(budget, kPrivateQueue - 1);
    while (read != w_pos && w_pos < budget && w_pos < kPrivateQueue - 1) {
        const int32_t t = tiles[size_t(read)], ty = rows[size_t(read)];
        read = (read + 1) % kPrivateQueue;
        if (uint32_t(t) >= uint32_t(kTileCount)) break;
        // Overwrites the step distance of the last search, so a later reader of those distances
        // meets this value instead.
        w.step_distance_layer[size_t(t)] = int16_t(value);
        if (w.logic_layer[size_t(t)] & LOGIC_OFF_MAP) continue;
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t n = w.neighbour(t, ty, d);
            int16_t& steps = w.step_distance_layer[size_t(n)];
            if (!is_stamped(n) || steps == value) {
                --budget;
                continue;
            }
            // Tiles with no positive distance are passed over without a charge to the budget.
            if (steps <= 0) continue;
            // Marking when queued, not when taken, lets the test above refuse the tile on the next
            // meeting, so no neighbour is queued twice.
            steps = int16_t(value);
            tiles[size_t(w_pos % kPrivateQueue)] = n;
            rows[size_t(w_pos % kPrivateQueue)] = int16_t(ty + DIR_OFFSETS[d].dy);
            ++w_pos;
            if (w_pos >= kPrivateQueue - 1) break;
        }
    }
    // The number of tiles queued, the start included.
    return w_pos;
}

bool MapSearch::find_flagged_tile_near(int32_t limit, int32_t x, int32_t y, int32_t mask) {
    if (!search_start_ok(x, y)) return false;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    const WorldMap& w = world_map;
    bool found = false;
    run_flood(
        *this, kEightDirs,
        [&](int32_t, int32_t, int32_t, int32_t step) {
            return step > limit ? Flow::stop : Flow::expand;
        },
        [&](int32_t from, int32_t n, int32_t d, int32_t, int32_t, int32_t) {
            // Comes before the flag test, so a flagged tile behind a forbidden move is not
            // reported from this side.
            if (!move_allowed(from, d)) return Flow::skip;
            // Any one bit of the mask is enough. The answer is the tile the flood came from, not
            // the flagged one: a place from which the flagged tile can be entered. Its coordinates
            // are read at queue_read, which still points to that parent while its neighbours are
            // tested.
            if (w.attack_point_map[size_t(n)] & mask) {
                const size_t i = size_t(queue_read);
                set_c(*this, queue_x[i], queue_y[i], from);
                found = true;
                return Flow::stop;
            }
            return Flow::expand;
        });
    return found;
}

namespace {

// The three station searches: the first marked neighbour, entered from beyond 4 steps, whose
// slot the tribe may book.
int32_t find_station(MapSearch& m, int32_t limit, int32_t x, int32_t y, int32_t tribe,
                     StationKind kind, uint8_t mark) {
    if (!search_start_ok(x, y)) return 0;
    const SearchGuard guard(m);
    begin(m, x, y);
    const WorldMap& w = world_map;
    int32_t answer = 0;
    run_flood(
        m, kEightDirs,
        [&](int32_t, int32_t, int32_t, int32_t step) {
            return step > limit ? Flow::stop : Flow::expand;
        },
        [&](int32_t from, int32_t n, int32_t d, int32_t, int32_t, int32_t step) {
            if (!move_allowed(from, d)) return Flow::skip;
            // Marked tiles met from step 4 or nearer are crossed like plain ground. A slot that is
            // missing or not free for the tribe does not end the search either; the flood goes on
            // to the next mark.
            if (step > 4 && (w.attack_point_map[size_t(n)] & mark)) {
                const int32_t s = kind == StationKind::archer    ? siege_ai.find_archer_slot(n)
                                  : kind == StationKind::support ? siege_ai.find_support_slot(n)
                                                                 : siege_ai.find_tent_slot(n);
                if (s != 0 && siege_ai.station_free_for(kind, s, tribe)) {
                    answer = s;
                    return Flow::stop;
                }
            }
            return Flow::expand;
        });
    return answer;
}

}  // namespace

// The three wrappers pair a station kind with its own bit in attack_point_map: 0x10, 0x40 and
// 0x80. Kind and bit must change together, since the kind decides which slot lookup is asked about
// a marked tile. Each returns the slot, or 0.
int32_t MapSearch::find_free_archer_point_near(int32_t limit, int32_t x, int32_t y, int32_t tribe) {
    return find_station(*this, limit, x, y, tribe, StationKind::archer, 0x10);
}

int32_t MapSearch::find_free_support_point_near(int32_t limit, int32_t x, int32_t y,
                                                int32_t tribe) {
    return find_station(*this, limit, x, y, tribe, StationKind::support, 0x40);
}

int32_t MapSearch::find_free_tent_point_near(int32_t limit, int32_t x, int32_t y, int32_t tribe) {
    return find_station(*this, limit, x, y, tribe, StationKind::tent, 0x80);
}

// Returns the index of the centre tile, or 0. A class_value of 0 switches the class test off;
// otherwise the centre must have that class in the tile map of the attacker's target player.
int32_t MapSearch::find_flat_open_3x3_spot(int32_t limit, int32_t x, int32_t y, int32_t class_value,
                                           int32_t attacker) {
    if (!search_start_ok(x, y)) return 0;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    const WorldMap& w = world_map;
    const auto& classes = w.player_tile_maps[size_t(siege_ai.target_player_of(attacker))];
    int32_t answer = 0;
    const auto flat_and_clear = [&](int32_t n, int32_t ny) {
        int32_t lo = w.height_layer[size_t(n)], hi = lo;
        for (int32_t d = 0; d < 8; ++d) {
            const size_t m = size_t(w.neighbour(n, ny, d));
            // Any of the eight neighbours with a closing bit, a chimp or a structure spoils the
            // spot.
            if ((w.logic_layer[m] & (0x4a7014b1u | LOGIC_UNUSED_4)) || w.chimp_head_layer[m] ||
                w.structure_layer[m]) {
                return false;
            }
            lo = std::min<int32_t>(lo, w.height_layer[m]);
            hi = std::max<int32_t>(hi, w.height_layer[m]);
        }
        // Highest and lowest of the nine tiles may differ by 11 at most: heights 20 to 31 pass, 20
        // to 32 fail.
        return hi - lo < 12;
    };
    run_flood(
        *this, kEightDirs,
        [&](int32_t, int32_t, int32_t, int32_t step) {
            return step > limit ? Flow::stop : Flow::expand;
        },
        [&](int32_t from, int32_t n, int32_t d, int32_t, int32_t ny, int32_t step) {
            if (!move_allowed(from, d)) return Flow::skip;
            // The cheap tests run first, and on_map must precede flat_and_clear, which reads all
            // the neighbours of the tile.
            if (step > 4 && chimp_at(n) == 0 &&
                (class_value == 0 || classes[size_t(n)] == class_value) && on_map(n) &&
                flat_and_clear(n, ny)) {
                answer = n;
                return Flow::stop;
            }
            return Flow::expand;
        });
    return answer;
}

namespace {

// The two class-tile searches: candidates of the class entered from a parent beyond `low`
// steps are scored; the best answers once a candidate is met beyond `high` steps.
int32_t find_class_tile(MapSearch& m, int32_t x, int32_t y, int32_t attacker, int32_t class_value,
                        int32_t low, int32_t high, int32_t penalty_weight, bool from_built) {
    // Kept apart from 0, which means that the flood ran but met no candidate.
    if (!search_start_ok(x, y)) return kSearchOffMap;
    const SearchGuard guard(m);
    begin(m, x, y);
    const WorldMap& w = world_map;
    const auto& classes = w.player_tile_maps[size_t(siege_ai.target_player_of(attacker))];
    int32_t best = 0, best_score = 0x7fffffff;
    run_flood(
        m, kEightDirs,
        [&](int32_t t, int32_t, int32_t, int32_t) {
            // With from_built false, a built tile can still be chosen as an answer, but the flood
            // does not go on from it.
            return !from_built && (w.logic_layer[size_t(t)] & LOGIC_BUILT) ? Flow::skip
                                                                           : Flow::expand;
        },
        [&](int32_t from, int32_t n, int32_t d, int32_t, int32_t, int32_t g) {
            if (!move_allowed(from, d)) return Flow::skip;
            const int32_t fly = w.fly_head_layer[size_t(n)];
            if (classes[size_t(n)] == class_value && !fly_is_fire(fly)) {
                // Passing the high mark ends the search just when a best is known. With marks 10
                // and 16, a candidate met at 17 stops the flood if one was scored before; if not,
                // it is scored itself, so an answer can lie beyond the upper mark.
                if (g > high && best != 0) return Flow::stop;
                if (g > low) {
                    // Danger is weighed against distance: with weight 2, step 11 and danger 4
                    // score 19 and lose to step 15 and danger 1 with 17. Equal scores keep the
                    // earlier tile.
                    const int32_t score = g + penalty_weight * w.danger_layer[size_t(n)];
                    if (score < best_score) {
                        best_score = score;
                        best = n;
                    }
                }
            }
            return Flow::expand;
        });
    return best;
}

}  // namespace

// Any nonzero use_penalty gives danger a weight of 2, and 0 ranks by steps alone. The flood does
// not lead on over built tiles, while the shorter search below does and weighs danger by 3.
int32_t MapSearch::find_class_tile_11_to_16_steps(int32_t x, int32_t y, int32_t attacker,
                                                  int32_t class_value, int32_t use_penalty) {
    return find_class_tile(*this, x, y, attacker, class_value, 10, 16, use_penalty ? 2 : 0, false);
}

int32_t MapSearch::find_class_tile_7_to_10_steps(int32_t x, int32_t y, int32_t attacker,
                                                 int32_t class_value) {
    return find_class_tile(*this, x, y, attacker, class_value, 6, 10, 3, true);
}

bool MapSearch::tile_clear_of_keeps(int32_t player, int32_t x, int32_t y, int32_t distance) {
    // Measures the larger axis gap, the limit included, so the barred area is a square round the
    // keep. A player without a keep bars nothing.
    const auto keep_within = [&](int32_t p, int32_t d) {
        const KeyStructureSlot& keep = players.records[size_t(p)].key_structures[0];
        return keep.structure != 0 && std::max(std::abs(keep.x - x), std::abs(keep.y - y)) <= d;
    };
    if (player < 0 || player > 8) return false;
    if (keep_within(player, distance)) return false;
    for (int32_t p = 1; p <= 8; ++p) {
        // Keeps of the same team bar half the distance, rounded down: 15 becomes 7. The player's
        // own keep passes through here again but has already been cleared at the full distance.
        if (team_of(p) == team_of(player) && keep_within(p, distance / 2)) return false;
    }
    // Set on the way to true; the exits that return false leave site_refusal as it was.
    world_map.site_refusal = 18;
    return true;
}

// The units that count are those of the player's enemy list, the units of other teams the
// player update keeps for him: a player's own troops never stop him building beside them.
bool MapSearch::player_unit_near_tile(int32_t player, int32_t x, int32_t y, int32_t radius) const {
    if (player <= 0 || player > 8) return false;
    // 64-bit squares keep a large radius or a long gap from overflowing.
    const int64_t r2 = int64_t(radius) * radius;
    const int32_t count = players.enemy_list_count(player);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = players[player].enemy_list[size_t(i)];
        if (!ChimpTable::valid_row(row)) continue;
        const Chimp& c = chimp_table[row];
        // A row freed or taken over since the list was built no longer holds the enemy.
        if (c.serial != chimp_table.enemy_serial(player, i)) continue;
        // Being on the list is not enough: units that are unowned, freed, dying, inside a
        // building, held by the tribe or on a rope are passed over.
        if (c.player == 0 || c.status == CHIMP_STATUS_FREE || c.dying || c.inside_building ||
            c.tribe_hold == 1 || c.on_rope != 0) {
            continue;
        }
        const int64_t dx = c.tile_x - x, dy = c.tile_y - y;
        // Strictly inside the circle: with radius 5, a unit 3 and 4 tiles away gives 25 and does
        // not count, while one 3 and 3 away gives 18 and does.
        if (dx * dx + dy * dy < r2) return true;
    }
    return false;
}
