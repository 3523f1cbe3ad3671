// The target searches the fighting code asks (enemy walls, structures, chimps, gates, troops,
// siege-tower walls and catapult targets) and the two siege floods that write per-tile maps.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/search_skeleton.h"

namespace {

// Seeds the shared queue with the start tile for a flood that follows. The caller must have
// checked (x, y) with search_start_ok, since the coordinates are turned into a tile index here
// without a test. With count false the flood is left out of the spreads counter.
void begin(MapSearch& m, int32_t x, int32_t y, bool count = true) {
    m.start_search(map_rows.tile_index(x, y), x, y);
    if (count) ++m.spreads;
}

bool other_team(int32_t player, int32_t owner) {
    return team_of(player) != team_of(owner);
}

// Gives the structure row on a tile, where 0 means none. Callers test for 0 before they trust what
// the structure table says about the row.
int32_t structure_on(int32_t tile) {
    return world_map.structure_layer[size_t(tile)];
}

bool is_gate(int32_t type) {
    return type == STRUCT_GATE_MAIN || type == STRUCT_GATE_INNER;
}

// The weight of an enemy fighter by type for the troop search. Types the table leaves open
// weigh 0: they are not worth turning toward over a nearer one.
constexpr std::array<uint8_t, 80> kTroopTargetWeights = [] {
    std::array<uint8_t, 80> t{};
    for (int32_t type : {22, 23, 70, 74, 77})
        t[size_t(type)] = 12;
    for (int32_t type : {24, 29, 58, 59, 60, 71})
        t[size_t(type)] = 4;
    for (int32_t type : {26, 37})
        t[size_t(type)] = 2;
    for (int32_t type : {30, 39, 76})
        t[size_t(type)] = 20;
    t[40] = 30;
    t[41] = t[61] = 40;
    t[55] = t[72] = 8;
    return t;
}();

// The range test comes first because the type indexes an 80-entry table; a type outside it weighs
// 0, like one the table leaves open.
int32_t troop_target_weight(int32_t type) {
    return type >= 0 && type < 80 ? kTroopTargetWeights[size_t(type)] : 0;
}

// Structure types whose presence forbids building close by.
constexpr std::array<bool, kStructureTypeCount> kBlocksBuildingNear = [] {
    std::array<bool, kStructureTypeCount> t{};
    // Both ends of a range are included. The table is built at compile time, so a type number at
    // or beyond kStructureTypeCount stops the build instead of writing past the array.
    const auto range = [&](int32_t a, int32_t b) {
        for (int32_t i = a; i <= b; ++i)
            t[size_t(i)] = true;
    };
    range(8, 19), range(22, 26), range(34, 38), range(40, 49), range(55, 59), range(91, 98);
    range(100, 103);
    for (int32_t type : {51, 53, 62, 63, 65, 66, 70, 106})
        t[size_t(type)] = true;
    return t;
}();

// Scans the site list for an entry that matches both tile and player, so a site another player has
// on the same tile does not answer. The clamp keeps a limit outside the table from reading past
// its rows.
bool moat_site_owned_by(int32_t tile, int32_t owner) {
    const WorldMap& w = world_map;
    const int32_t rows = std::clamp(w.moat_site_limit, 0, kMoatSiteRows);
    for (int32_t i = 0; i < rows; ++i) {
        const MoatSite& site = w.moat_sites[size_t(i)];
        if (site.tile == tile && site.player == owner) return true;
    }
    return false;
}

// The facing and its two neighbours, for the catapult's cone.
constexpr int8_t kFacingCone[8][3] = {{0, 1, 7}, {1, 0, 2}, {2, 1, 3}, {3, 2, 4},
                                      {4, 3, 5}, {5, 4, 6}, {6, 7, 5}, {7, 0, 6}};

}  // namespace

// Floods outward and answers with the first enemy wall or structure taken from the queue, into
// result_a_x, result_a_y and result_a_tile. A tile of 0 means nothing was found. An owner_filter
// of 0 accepts any enemy owner; otherwise the owner must equal the filter and still be on another
// team.
void MapSearch::search_enemy_wall_or_structure(int32_t player, int32_t owner_filter, int32_t limit,
                                               int32_t x, int32_t y) {
    result_a_x = result_a_y = result_a_tile = 0;
    WorldMap& w = world_map;
    // Callers read this search's step counts alone.
    w.step_distance_layer.fill(0);
    if (!search_start_ok(x, y)) return;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    const auto matches = [&](int32_t owner) {
        return (owner_filter == 0 || owner == owner_filter) && other_team(player, owner);
    };
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t tx, int32_t ty, int32_t step) {
            const uint32_t logic = w.logic_layer[size_t(t)];
            const int32_t s = structure_on(t);
            // The match is tested before the limit, so the first tile past the limit can still
            // answer before it ends the search. Wall tiles flagged LOGIC_WALL_PART are passed
            // over.
            if (((logic & LOGIC_WALL) && !(logic & LOGIC_WALL_PART) && matches(wall_owner(t))) ||
                (s != 0 && matches(structure_table.owner(s)))) {
                result_a_x = tx, result_a_y = ty, result_a_tile = t;
                return Flow::stop;
            }
            return step > limit ? Flow::stop : Flow::expand;
        },
        [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            // Walls are not in this mask, so they are entered and can be matched when taken.
            // Structures are entered only for types 74 to 76, which means that a structure of
            // another type can match only on the start tile.
            if (w.logic_layer[size_t(n)] & (LOGIC_NOT_OPEN | 0x301000u | LOGIC_MOAT))
                return Flow::skip;
            const int32_t s = structure_on(n);
            if (s == 0) return Flow::expand;
            const int32_t type = structure_table.structure_type(s);
            return type >= 74 && type <= 76 ? Flow::expand : Flow::skip;
        });
}

// Estimates straight-line distance in integers: the longer side plus about two fifths of the
// squared shorter side over the longer. For 10 and 10 it gives 10 + 4 * 10 / 10 = 14; for 10 and
// 5, 10 + 2 * 5 / 10 = 11. The divisions truncate, so 4 and 2 give just 4. Note the argument
// order: both x values come first, then both y values.
int32_t MapSearch::approx_distance(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    const int32_t dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    const int32_t l = std::max(dx, dy), s = std::min(dx, dy);
    // Both points are the same tile; returning here avoids a division by zero below.
    if (l == 0) return 0;
    return l + (2 * s) / 5 * s / l;
}

// Adds up the chimps on the tiles the flood takes: their number, their troop points and the first
// one met, which is the nearest in steps. Mode 1 counts the player's own team, mode 0 the other
// teams, and another value counts both. The three totals are zeroed first, so a bad tile leaves
// zeros.
void MapSearch::count_team_chimps_in_reach(int32_t player, int32_t mode, int32_t use_move_flags,
                                           int32_t tile, int32_t limit) {
    reach_points = reach_count = reach_first_chimp = 0;
    // The unsigned comparison also rejects negative indexes, before the tile is used to look up
    // its row.
    if (uint32_t(tile) >= uint32_t(kTileCount)) return;
    const int32_t y = map_rows.tile_row[size_t(tile)];
    const int32_t x = map_rows.tile_x_in_row(tile, y);
    if (!search_start_ok(x, y)) return;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    const WorldMap& w = world_map;
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t, int32_t, int32_t step) {
            // A broken list (a loop) ends after every row was seen once.
            int32_t c = w.chimp_head_layer[size_t(t)];
            for (int32_t guard_count = 0; c > 0 && guard_count < kChimpRows; ++guard_count) {
                const int32_t owner = chimp_table.player(c);
                const bool counted = mode == 1   ? !other_team(player, owner)
                                     : mode == 0 ? other_team(player, owner)
                                                 : true;
                // Chimps of owner 0 and dying ones are left out in each mode, including the one
                // that takes both sides.
                if (owner != 0 && !chimp_table.dying(c) && counted) {
                    reach_points += SiegeAi::troop_points_of_type(chimp_table.type(c));
                    if (reach_count++ == 0) reach_first_chimp = c;
                }
                c = chimp_table.next_chimp(c);
            }
            // The limit is tested after the tile's list was walked, so chimps on the first tile
            // past the limit are still counted.
            return step > limit ? Flow::stop : Flow::expand;
        },
        [&](int32_t from, int32_t n, int32_t d, int32_t, int32_t, int32_t) {
            // With use_move_flags the flood goes where movement is allowed; without it, it spreads
            // over walls and obstacles alike, so reach is then a matter of tile steps alone.
            const bool ok = use_move_flags ? move_allowed(from, d) : on_map(n);
            return ok ? Flow::expand : Flow::skip;
        });
}

// Tells whether an enemy structure or wall lies within a fixed radius, whatever is in the way.
// Killing pits and pitch ditches do not count. This flood is kept out of the spreads counter.
bool MapSearch::enemy_target_near_tile(int32_t player, int32_t x, int32_t y) {
    if (!search_start_ok(x, y)) return false;
    const SearchGuard guard(*this);
    begin(*this, x, y, false);
    const WorldMap& w = world_map;
    bool found = false;
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t, int32_t, int32_t step) {
            const int32_t s = structure_on(t);
            const int32_t type = structure_table.structure_type(s);
            if ((s != 0 && type != STRUCT_KILLING_PIT && type != STRUCT_PITCH_DITCH &&
                 other_team(player, structure_table.owner(s))) ||
                ((w.logic_layer[size_t(t)] & LOGIC_WALL) && other_team(player, wall_owner(t)))) {
                found = true;
                return Flow::stop;
            }
            // The first tile with a step count above 12 is still tested, then ends the search.
            return step > 12 ? Flow::stop : Flow::expand;
        },
        [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return Flow::expand; });
    return found;
}

// Walks the movement flags from (x, y) and returns the tile with the lowest class above 3 in the
// chosen map, or 0 if there is none. It cannot stop at the first candidate, as a farther tile may
// have a lower class, so it floods up to the limit.
int32_t MapSearch::search_best_marked_tile(int32_t limit, int32_t x, int32_t y, int32_t map) {
    if (!search_start_ok(x, y) || map < 0 || map > 8) return kSearchOffMap;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    const auto& classes = world_map.player_tile_maps[size_t(map)];
    const int32_t s = classes[size_t(map_rows.tile_index(x, y))];
    int32_t b = 1000, e = 10000, best = 0;
    run_flood(
        *this, kEightDirs,
        [&](int32_t, int32_t, int32_t, int32_t step) {
            return step > limit ? Flow::stop : Flow::expand;
        },
        [&](int32_t from, int32_t n, int32_t d, int32_t nx, int32_t ny, int32_t) {
            if (!move_allowed(from, d)) return Flow::skip;
            const int32_t c = classes[size_t(n)];
            const int32_t dist = std::abs(nx - x) + std::abs(ny - y);
            // Class decides first, distance in x plus y breaks ties: class 5 at distance 6 beats
            // class 7 at distance 2, but loses to class 5 at distance 4. On a full tie the tile
            // met first stays.
            if (c > 3 && (c < b || (c == b && dist < e))) {
                b = c, e = dist, best = n;
            }
            return Flow::expand;
        });
    // How far the best class lies below that of the start: from 9 to 5 gives 4. With no candidate
    // b is still 1000, so the result is strongly negative.
    best_marked_result = s - b;
    return best;
}

namespace {

// The searches that test each neighbour as it is entered and answer with the first that passes.
template <typename Enterable, typename Accept>
int32_t first_entered(MapSearch& m, int32_t x, int32_t y, int32_t limit, Enterable&& enterable,
                      Accept&& accept) {
    // The start tile itself is not offered to accept, only neighbours are. An answer of 0 means
    // not accepted, so accept must return a nonzero row or tile for a hit.
    if (!search_start_ok(x, y)) return 0;
    const SearchGuard guard(m);
    begin(m, x, y);
    int32_t answer = 0;
    run_flood(
        m, kEightDirs,
        [&](int32_t, int32_t, int32_t, int32_t step) {
            return step > limit ? Flow::stop : Flow::expand;
        },
        [&](int32_t from, int32_t n, int32_t d, int32_t, int32_t, int32_t) {
            // A neighbour refused here is not stamped, so it may be asked about again from another
            // tile. That matters for tests that depend on the direction of the step.
            if (!enterable(from, n, d)) return Flow::skip;
            // Accept runs before the on-map test, so a search whose enterable lets outer-ring
            // tiles through still has them tested, though the flood does not enter them.
            answer = accept(n);
            if (answer) return Flow::stop;
            return on_map(n) ? Flow::expand : Flow::skip;
        });
    return answer;
}

constexpr auto on_map_step = [](int32_t, int32_t n, int32_t) { return on_map(n); };

}  // namespace

// Returns the row of the nearest enemy structure that is in use, not yet burning and of a fire
// class other than 0 and 4, or 0.
int32_t MapSearch::find_enemy_structure_to_attack(int32_t player, int32_t x, int32_t y,
                                                  int32_t limit) {
    return first_entered(*this, x, y, limit, on_map_step, [&](int32_t n) {
        const int32_t s = structure_on(n);
        // State and type are read before s is tested, so the structure table must tolerate lookups
        // of row 0.
        const int32_t state = structure_table.state(s),
                      fire = structure_fire_class(structure_table.structure_type(s));
        return s != 0 && other_team(player, structure_table.owner(s)) &&
                       state != STRUCT_STATE_FREE && state != STRUCT_STATE_REMOVING &&
                       !structure_table.is_burning(s) && fire != 0 && fire != 4
                   ? s
                   : 0;
    });
}

// Returns the nearest enemy chimp found at the head of a tile's chimp list, or 0. Free rows, rows
// being removed and dying chimps are passed over.
int32_t MapSearch::find_enemy_chimp_near(int32_t player, int32_t x, int32_t y, int32_t limit) {
    return first_entered(*this, x, y, limit, on_map_step, [&](int32_t n) {
        const int32_t c = world_map.chimp_head_layer[size_t(n)];
        if (c <= 0) return 0;
        const int32_t status = chimp_table.status(c);
        return other_team(player, chimp_table.player(c)) && status != CHIMP_STATUS_FREE &&
                       status != CHIMP_STATUS_REMOVE && !chimp_table.dying(c)
                   ? c
                   : 0;
    });
}

int32_t MapSearch::find_enemy_gate_near(int32_t player, int32_t x, int32_t y, int32_t limit) {
    // A tile with a structure is entered even where the move flags forbid the step. Without this a
    // gate that is closed to movement could not be reached and tested.
    const auto enterable = [](int32_t from, int32_t n, int32_t d) {
        return move_allowed(from, d) || structure_on(n) != 0;
    };
    return first_entered(*this, x, y, limit, enterable, [&](int32_t n) {
        const int32_t s = structure_on(n);
        const int32_t state = structure_table.state(s);
        return s != 0 && is_gate(structure_table.structure_type(s)) &&
                       other_team(player, structure_table.owner(s)) && state != STRUCT_STATE_FREE &&
                       state != STRUCT_STATE_REMOVING && !structure_table.is_burning(s)
                   ? s
                   : 0;
    });
}

// Weighs the enemy fighters within the limit and returns the best one, or 0. Unlike the searches
// built on first_entered it does not stop at the first hit, because a later one may score higher.
int32_t MapSearch::find_enemy_troop_near(int32_t player, int32_t x, int32_t y, int32_t limit) {
    if (!search_start_ok(x, y)) return 0;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    const WorldMap& w = world_map;
    // The score starts below 0 so that a fighter whose type weighs 0 can still be chosen when no
    // other is there.
    int32_t best = 0, best_score = -1;
    run_flood(
        *this, kEightDirs,
        [&](int32_t, int32_t, int32_t, int32_t step) {
            return step > limit ? Flow::stop : Flow::expand;
        },
        [&](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t step) {
            if (w.logic_layer[size_t(n)] & LOGIC_BLOCKED) return Flow::skip;
            // The head may be 0 or less on an empty tile; valid_row is tested before the row is
            // used for lookups.
            const int32_t c = w.chimp_head_layer[size_t(n)];
            if (ChimpTable::valid_row(c) && other_team(player, chimp_table.player(c)) &&
                chimp_table.status(c) != CHIMP_STATUS_FREE && !chimp_table.dying(c) &&
                chimp_table[c].fighter) {
                const int32_t score = troop_target_weight(chimp_table.type(c)) + step + 1;
                if (score > best_score) best_score = score, best = c;
            }
            return Flow::expand;
        });
    return best;
}

// Looks around the given chimp for the nearest enemy structure or wall tile worth hitting and
// leaves its tile index in result_c_tile, with 0 for none.
void MapSearch::find_enemy_target_for_tribe(int32_t chimp, int32_t limit) {
    result_c_x = result_c_y = result_c_tile = 0;
    const int32_t x = chimp_table.tile_x(chimp), y = chimp_table.tile_y(chimp);
    if (!search_start_ok(x, y)) return;
    const WorldMap& w = world_map;
    if (w.logic_layer[size_t(map_rows.tile_index(x, y))] & LOGIC_OFF_MAP) return;
    const int32_t player = chimp_table.player(chimp);
    // In a network game with this option set, walls are not answered and the search goes on past
    // them to structures.
    const bool spare_walls =
        net_session.in_network_game() && players.game_state.wall_sparing_option;
    const int32_t found = first_entered(
        *this, x, y, limit,
        [](int32_t, int32_t, int32_t) {
            return true;  // off-map neighbours are tested, then not entered
        },
        [&](int32_t n) {
            const int32_t s = structure_on(n);
            // A tile with a structure is settled in this branch and does not reach the wall test
            // below.
            if (s != 0) {
                switch (structure_table.structure_type(s)) {
                    // These types are refused whoever owns them; the flood still passes over their
                    // tiles. For the rest, the owner must be on another team and the structure
                    // damageable.
                    case 10:
                    case 40:
                    case 41:
                    case 42:
                    case 51:
                    case 52:
                    case 53:
                    case 55:
                    case 56:
                    case 57:
                    case 58:
                    case 59:
                    case 67:
                    case 71:
                    case 72:
                    case 73:
                        return 0;
                    default:
                        return other_team(player, structure_table.owner(s)) &&
                                       structure_table.is_damageable_structure(s)
                                   ? n
                                   : 0;
                }
            }
            // Reached only for tiles without a structure. The owner of a wall comes from the
            // tile's owner byte, not from the structure table.
            return (w.logic_layer[size_t(n)] & LOGIC_WALL) && other_team(player, wall_owner(n)) &&
                           !spare_walls
                       ? n
                       : 0;
        });
    result_c_tile = found;
}

namespace {

// The taken tile beside a blocked neighbour that passes `accept`.
template <typename Accept>
int32_t tile_beside(MapSearch& m, int32_t x, int32_t y, Accept&& accept) {
    if (!search_start_ok(x, y)) return 0;
    const SearchGuard guard(m);
    begin(m, x, y);
    int32_t answer = 0;
    // There is no step limit: the flood can cover the whole area reachable on foot before it gives
    // up with 0.
    run_flood(
        m, kEightDirs, [](int32_t, int32_t, int32_t, int32_t) { return Flow::expand; },
        [&](int32_t from, int32_t n, int32_t d, int32_t, int32_t, int32_t) {
            if (!on_map(n)) return Flow::skip;
            // The order matters: a neighbour open to movement is entered without being tested, so
            // a structure can answer only from a side where the step is forbidden. The answer is
            // then the tile in front of it, which is itself reachable from the start.
            if (move_allowed(from, d)) return Flow::expand;
            const int32_t s = structure_on(n);
            if (s != 0 && accept(s)) {
                answer = from;
                return Flow::stop;
            }
            return Flow::skip;
        });
    return answer;
}

}  // namespace

// Finds a reachable tile next to a castle structure of the player's team, so an ally's counts too.
// The search for a gate below demands the exact owner instead.
int32_t MapSearch::find_tile_beside_own_castle(int32_t player, int32_t x, int32_t y) {
    return tile_beside(*this, x, y, [&](int32_t s) {
        const int32_t type = structure_table.structure_type(s);
        const bool castle =
            type == 8 || type == 9 || (type >= 40 && type <= 46) || (type >= 74 && type <= 78);
        return castle && !other_team(player, structure_table.owner(s));
    });
}

int32_t MapSearch::find_tile_beside_player_gate(int32_t owner, int32_t x, int32_t y) {
    return tile_beside(*this, x, y, [&](int32_t s) {
        return is_gate(structure_table.structure_type(s)) && structure_table.owner(s) == owner;
    });
}

namespace {

// The on-map searches that answer on the taken tile after the limit test.
template <typename Accept>
bool near_tile(MapSearch& m, int32_t x, int32_t y, int32_t limit, Accept&& accept) {
    // Unlike first_entered, this tests tiles as they are taken, the start tile included, and
    // checks the limit first. A tile with a step count above the limit therefore cannot answer.
    if (!search_start_ok(x, y)) return false;
    const SearchGuard guard(m);
    begin(m, x, y);
    bool found = false;
    run_flood(
        m, kEightDirs,
        [&](int32_t t, int32_t, int32_t, int32_t step) {
            if (step > limit) return Flow::stop;
            if (accept(t)) {
                found = true;
                return Flow::stop;
            }
            return Flow::expand;
        },
        [](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            return on_map(n) ? Flow::expand : Flow::skip;
        });
    return found;
}

// True for a wall tile of another team that is not flagged LOGIC_WALL_PART.
bool enemy_wall_tile(int32_t player, int32_t t) {
    const uint32_t logic = world_map.logic_layer[size_t(t)];
    return (logic & LOGIC_WALL) && !(logic & LOGIC_WALL_PART) && other_team(player, wall_owner(t));
}

}  // namespace

// Quarries and killing pits do not count as enemy structures here; enemy walls do.
bool MapSearch::enemy_structure_near_tile(int32_t player, int32_t x, int32_t y, int32_t limit) {
    return near_tile(*this, x, y, limit, [&](int32_t t) {
        const int32_t s = structure_on(t);
        const int32_t type = structure_table.structure_type(s);
        return (s != 0 && type != STRUCT_QUARRY && type != STRUCT_KILLING_PIT &&
                other_team(player, structure_table.owner(s))) ||
               enemy_wall_tile(player, t);
    });
}

bool MapSearch::enemy_building_near_tile(int32_t player, int32_t x, int32_t y, int32_t limit,
                                         int32_t keep_distance) {
    // near_tile also returns false for a start off the map, which would look like no hit and let
    // the keep test below run; so the start is tested here first.
    if (!search_start_ok(x, y)) return false;
    const bool hit = near_tile(*this, x, y, limit, [&](int32_t t) {
        const int32_t s = structure_on(t);
        const int32_t type = structure_table.structure_type(s);
        // The type is checked against the table size before it is used as an index.
        return (s != 0 && type >= 0 && type < kStructureTypeCount &&
                kBlocksBuildingNear[size_t(type)] &&
                other_team(player, structure_table.owner(s))) ||
               enemy_wall_tile(player, t);
    });
    if (hit) return true;
    // A keep_distance of -1 leaves out the keep test. It runs after near_tile has returned, so the
    // search guard taken there has already been released.
    return keep_distance != -1 && tile_clear_of_keeps(player, x, y, keep_distance);
}

bool MapSearch::signpost_near_tile(int32_t x, int32_t y, int32_t limit) {
    // In a network game the answer is false without a search.
    if (net_session.net_mode != 0) return false;
    return near_tile(*this, x, y, limit, [](int32_t t) {
        const int32_t s = structure_on(t);
        return s != 0 && structure_table.structure_type(s) == STRUCT_SIGNPOST;
    });
}

// Finds a wall that the chimp can be brought up to. side and wall_tile are written only on
// success, so a caller must look at the return value before reading them.
bool MapSearch::find_wall_for_siege_tower(int32_t chimp, int32_t tile, int32_t* side,
                                          int32_t* wall_tile) {
    if (uint32_t(tile) >= uint32_t(kTileCount)) return false;
    const int32_t y = map_rows.tile_row[size_t(tile)];
    const int32_t x = map_rows.tile_x_in_row(tile, y);
    if (!search_start_ok(x, y)) return false;
    static constexpr int8_t kOddOrder[8] = {4, 5, 6, 7, 0, 1, 2, 3};
    const SearchGuard guard(*this);
    begin(*this, x, y);
    bool found = false;
    run_flood(
        *this,
        (chimp & 1) ? std::span<const int8_t>(kOddOrder) : std::span<const int8_t>(kEightDirs),
        [&](int32_t t, int32_t, int32_t, int32_t step) {
            // Walls with a step count of 3 or less are too close and are ignored. One without a
            // usable side tile does not end the search: the flood goes on through it to the next.
            if (step > 3 && (world_map.logic_layer[size_t(t)] & LOGIC_WALL)) {
                const int32_t s = chimp_table.find_side_tile_near_target(chimp, t);
                if (s != 0) {
                    *side = s;
                    *wall_tile = t;
                    found = true;
                    return Flow::stop;
                }
            }
            return step > 12 ? Flow::stop : Flow::expand;
        },
        [](int32_t, int32_t n, int32_t, int32_t, int32_t, int32_t) {
            return on_map(n) ? Flow::expand : Flow::skip;
        });
    return found;
}

// Finds the nearest wall or moat site of exactly this owner, with no step limit. kind becomes 1
// for a wall and 0 for a moat site, and is left untouched when nothing is found; the coordinates
// are then 0.
bool MapSearch::find_player_wall_near(int32_t owner, int32_t x, int32_t y, char* kind,
                                      int32_t* out_x, int32_t* out_y) {
    *out_x = *out_y = 0;
    WorldMap& w = world_map;
    // Clears the step counts of earlier searches, even when the start turns out to be off the map,
    // so a tile this flood does not reach reads 0.
    w.step_distance_layer.fill(0);
    if (!search_start_ok(x, y)) return false;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    bool found = false;
    const auto answer = [&](char k, int32_t ax, int32_t ay) {
        *kind = k, *out_x = ax, *out_y = ay;
        found = true;
        return Flow::stop;
    };
    run_flood(
        *this, kEightDirs,
        [&](int32_t t, int32_t tx, int32_t ty, int32_t) {
            const uint32_t logic = w.logic_layer[size_t(t)];
            if ((logic & LOGIC_WALL) && !(logic & LOGIC_WALL_PART) && wall_owner(t) == owner) {
                return answer(1, tx, ty);
            }
            return Flow::expand;
        },
        [&](int32_t, int32_t n, int32_t, int32_t nx, int32_t ny, int32_t) {
            const uint32_t logic = w.logic_layer[size_t(n)];
            // Moat tiles are tested on entry and not walked through, while walls are tested when
            // taken. At equal step counts a moat site therefore answers first: one at step 5 is
            // seen while a tile of step 4 is expanded, before a wall at step 5 is taken.
            if (logic & LOGIC_MOAT) {
                return moat_site_owned_by(n, owner) ? answer(0, nx, ny) : Flow::skip;
            }
            // Water stops the flood except at a ford.
            if ((logic & (LOGIC_SEA | LOGIC_OFF_MAP | LOGIC_SMALL_VEG | LOGIC_VEG)) ||
                ((logic & LOGIC_WATER) && !(logic & LOGIC_FORD))) {
                return Flow::skip;
            }
            const int32_t s = structure_on(n);
            const int32_t type = structure_table.structure_type(s);
            return s == 0 || (type >= 74 && type <= 76) ? Flow::expand : Flow::skip;
        });
    return found;
}

// Spreads a cone from the engine in its facing and keeps the tile of the target player with the
// lowest score in result_a_x, result_a_y and result_a_tile; a tile of 0 means no target. It runs
// its own loop because a step costs 1 to 3 here, by height, and because the directions vary with
// the count.
void MapSearch::choose_siege_engine_target(int32_t limit, int32_t x, int32_t y, int32_t facing,
                                           int32_t reach, int32_t tries, int32_t target_player,
                                           int32_t class_bound, int32_t fire_only) {
    result_a_x = result_a_y = result_a_tile = 0;
    if (!search_start_ok(x, y) || target_player < 0 || target_player > 8) return;
    const SearchGuard guard(*this);
    begin(*this, x, y);
    WorldMap& w = world_map;
    const auto& classes = w.player_tile_maps[size_t(target_player)];
    // The ground height under the engine, against which the heights of the tiles ahead are
    // measured.
    const int32_t o = w.height_layer[size_t(map_rows.tile_index(x, y))];
    const int8_t* cone = kFacingCone[facing & 7];
    // Outside network games, from the eighth try on, each tile is treated as class 1. The class
    // map then no longer restricts the choice, provided class_bound is above 1.
    const bool every_class = net_session.net_mode == 0 && tries >= 8;
    int32_t best_score = 1000000;
    while (queue_read < queue_write) {
        const size_t i = size_t(queue_read++);
        const int32_t t = queue_tiles[i], tx = queue_x[i], ty = queue_y[i];
        const int32_t f = w.step_distance_layer[size_t(t)];
        // Only this tile is dropped, the loop goes on: with unequal step costs the queue is not
        // sorted by count, and a later entry may still be within the limit.
        if (f > limit) continue;
        const uint32_t logic = w.logic_layer[size_t(t)];
        const int32_t e = every_class ? 1 : classes[size_t(t)];
        int32_t score = -1;
        if (!(logic & LOGIC_WALL_PART) && e > 0 && e < class_bound) {
            const int32_t rise = w.height_layer[size_t(t)] - w.base_height_layer[size_t(t)];
            const int32_t s = structure_on(t);
            // With fire_only set, walls are no targets, and a structure must have a nonzero fire
            // class and not burn already.
            if ((logic & (LOGIC_WALL | LOGIC_WOODEN_WALL)) && wall_owner(t) == target_player &&
                !fire_only) {
                // Lower is better. Near walls are made expensive: a count of 5 gives 4500 and 15
                // gives 1500, while from 16 on the score climbs by 100 a step, so 20 gives 2000.
                // The rise above the base height is added, which favours lower walls.
                score = f <= 0 ? 100000 : f <= 15 ? (20 - f) * 300 + rise : f * 100 + rise;
            } else if ((logic & (LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK)) && s != 0 &&
                       structure_type_props(structure_table.structure_type(s)).damageable &&
                       structure_table.owner(s) == target_player &&
                       (!fire_only ||
                        (structure_fire_class(structure_table.structure_type(s)) != 0 &&
                         !structure_table.is_burning(s)))) {
                // A block tile weighs twice as much as another structure tile. At a count of 10
                // the scores are 10 * 50 + 1500 = 2000 and 10 * -25 + 1500 = 1250; at 20 they are
                // 3000 and 1500, so the plain structure also beats a wall at 20.
                const int32_t wgt = logic & LOGIC_STRUCTURE_BLOCK ? 150 : 75;
                score = f <= 0 ? 100000 : f <= 15 ? f * (wgt - 100) + 1500 : wgt * f;
            }
        }
        // The step count alone understates diagonals: ten diagonal steps may cost 10 but cover
        // about 14 tiles, so the estimated distance must fit the limit too. On equal scores the
        // tile met first stays.
        if (score >= 0 && score < best_score && approx_distance(x, tx, y, ty) <= limit) {
            best_score = score;
            result_a_x = tx, result_a_y = ty, result_a_tile = t;
        }
        if (logic & LOGIC_OFF_MAP) continue;
        // Odd counts spread in three directions and even ones go straight ahead, the first entry
        // of the cone row. This keeps the cone narrower than spreading at each step would.
        for (int32_t k = 0; k < ((f & 1) ? 3 : 1); ++k) {
            const int32_t d = cone[k];
            const int32_t n = w.neighbour(t, ty, d);
            // The first way to reach a tile fixes its count, even if a cheaper way turns up later.
            if (is_stamped(n) || (w.logic_layer[size_t(n)] & LOGIC_OFF_MAP)) continue;
            const uint32_t nl = w.logic_layer[size_t(n)];
            int32_t height = w.height_layer[size_t(n)];
            if (nl & (LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK)) {
                const int32_t s = structure_on(n);
                // Structures and walls of other players block the cone. Those of the target are
                // entered whatever their height, while open ground higher than the reach above the
                // engine blocks it.
                if (structure_table.owner(s) != target_player) continue;
                height = structure_table.get_structure_top_height(s);
            } else if (nl & LOGIC_WALL) {
                if (wall_owner(n) != target_player) continue;
            } else if (height > o + reach) {
                continue;
            }
            // High tiles use up more of the limit. With the engine at 10 and a reach of 30, a
            // height above 30 costs 3, above 20 costs 2, and anything lower costs 1.
            const int32_t add = height > o + 2 * reach / 3 ? 3 : height > o + reach / 3 ? 2 : 1;
            enqueue(n, tx + DIR_OFFSETS[d].dx, ty + DIR_OFFSETS[d].dy, f + add);
        }
    }
}

// Marks in castle_area_map the ground inside a player's castle with 1 and the tiles around it with
// higher values. build_attack_distance_map later starts from the tiles marked exactly 1. The marks
// serve as the visited set, so tiles that already hold 1 or more are not entered again; this
// function does not clear them.
void MapSearch::flood_castle_area(int32_t player, int32_t short_mode) {
    if (player < 1 || player > 8) return;
    const PlayerRecord& record = players.records[size_t(player)];
    if (record.key_structures[0].structure == 0) return;
    const KeyStructureSlot& home = record.key_structures[8];
    if (!search_start_ok(home.x, home.y)) return;
    const SearchGuard guard(*this);
    WorldMap& w = world_map;
    auto& marks = w.castle_area_map;
    const auto mark = [&](int32_t t) { return int8_t(marks[size_t(t)]); };
    // The gates are switched for the time of the flood. Each way out after this line must call
    // set_all_gates(0), as the early return at the cap does.
    structure_table.set_all_gates(1);
    queue_read = 0;
    queue_write = 0;
    const int32_t start = map_rows.tile_index(home.x, home.y);
    queue_tiles[0] = start;
    queue_x[0] = int16_t(home.x);
    queue_y[0] = int16_t(home.y);
    queue_write = 1;
    marks[size_t(start)] = 1;
    // Bounds the number of interior tiles, so a castle with an open side does not flood the whole
    // map.
    const int32_t cap = short_mode ? 2000 : 6000;
    int32_t round_first = 0;
    for (int32_t round = 0;; ++round) {
        const int32_t new_first = queue_write;
        // Interior growth from the entries the previous round added.
        // Interior growth runs on through the tiles it adds itself.
        for (int32_t i = round_first; i < queue_write; ++i) {
            const int32_t t = queue_tiles[size_t(i)], tx = queue_x[size_t(i)],
                          ty = queue_y[size_t(i)];
            if (w.logic_layer[size_t(t)] & LOGIC_OFF_MAP) continue;
            for (int32_t d = 0; d < 8; ++d) {
                const int32_t n = w.neighbour(t, ty, d);
                // Tiles of region 0 are left out of the interior even if a move flag leads to
                // them.
                if (mark(n) >= 1 || w.region_layer[size_t(n)] == 0) continue;
                // A gate tile is entered even against the move flags, so the interior continues
                // through gates.
                if (!move_allowed(t, d) &&
                    !is_gate(structure_table.structure_type(structure_on(n)))) {
                    continue;
                }
                marks[size_t(n)] = 1;
                queue_tiles[size_t(queue_write)] = n;
                queue_x[size_t(queue_write)] = int16_t(tx + DIR_OFFSETS[d].dx);
                queue_y[size_t(queue_write)] = int16_t(ty + DIR_OFFSETS[d].dy);
                ++queue_write;
                // The cap ends the flood at once, before the ring of this round is marked. The
                // interior marks made so far remain.
                if (queue_write >= kTileCount || queue_write >= cap) {
                    structure_table.set_all_gates(0);
                    return;
                }
            }
        }
        if (queue_write == new_first) break;
        // The ring around this round's new tiles; ring tiles are not queued.
        const int32_t b = round & 1;
        for (int32_t i = new_first; i < queue_write; ++i) {
            const int32_t t = queue_tiles[size_t(i)], ty = queue_y[size_t(i)];
            // Ring tiles get one more than the tile they touch: beside an interior tile of 1, open
            // ground becomes 2 and a wall 2 + 6 = 8. A tile marked earlier keeps its value.
            const int32_t m = mark(t) + 1;
            for (int32_t d = 0; d < 8; ++d) {
                const int32_t n = w.neighbour(t, ty, d);
                const uint32_t logic = w.logic_layer[size_t(n)];
                const int32_t s = structure_on(n);
                if (mark(n) >= 1 || (logic & (LOGIC_SEA | LOGIC_OFF_MAP)) ||
                    (structure_table.is_row(s) && structure_table[s].blocks_flood != 0)) {
                    continue;
                }
                const int32_t value = logic & LOGIC_WALL          ? m + 6
                                      : (logic & LOGIC_MOAT) && b ? m - 1
                                                                  : m;
                marks[size_t(n)] = uint8_t(value);
            }
        }
        round_first = queue_write;
    }
    structure_table.set_all_gates(0);
}

// Fills the target player's tile map with step distances from the castle interior by a flood from
// many starts at once. Tiles the flood does not reach keep their previous values.
void MapSearch::build_attack_distance_map(int32_t limit, int32_t, int32_t, int32_t attacker) {
    const SearchGuard guard(*this);
    WorldMap& w = world_map;
    auto& distances = w.player_tile_maps[size_t(siege_ai.target_player_of(attacker))];
    // The stamp is advanced by hand because start_search takes a single start. When it wraps, the
    // layer must be cleared, or tiles stamped long ago would pass for visited.
    if (++stamp > kMaxSearchStamp) {
        stamp = 1;
        w.visit_stamp_layer.fill(0);
    }
    queue_read = queue_write = 0;
    distance_map_result = 0;
    for (int32_t y = 0; y < kMapRows; ++y) {
        const MapRow& row = map_rows.rows[size_t(y)];
        // A row ends where the next one begins, so the row table needs one entry more than
        // kMapRows.
        for (int32_t t = row.first_index; t < map_rows.rows[size_t(y) + 1].first_index; ++t) {
            if (w.castle_area_map[size_t(t)] != 1) continue;
            // Each interior tile starts at 1 and is queued before the first one is expanded. That
            // makes a tile's value the distance to the nearest part of the interior.
            distances[size_t(t)] = 1;
            enqueue(t, t - row.row_start, y, 1);
        }
    }
    while (queue_read < queue_write) {
        const size_t i = size_t(queue_read++);
        const int32_t t = queue_tiles[i], tx = queue_x[i], ty = queue_y[i];
        const int32_t v = distances[size_t(t)];
        // Keeps the largest distance taken, recorded before the limit is tested, so it can be the
        // first value past the limit.
        distance_map_result = std::max(distance_map_result, v);
        if (v > limit) break;
        // Sea, water and outer-ring tiles receive a distance but pass none on, so the distance
        // leads around water. The outer ring must not be expanded as its neighbours may be off the
        // map.
        if (w.logic_layer[size_t(t)] & (LOGIC_SEA | LOGIC_OFF_MAP | LOGIC_WATER)) continue;
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t n = w.neighbour(t, ty, d);
            if (is_stamped(n)) continue;
            // The map holds one byte per tile, so distances stop at 255 instead of wrapping to 0.
            // Since v is read back from the map, tiles farther out stay at 255 as well.
            distances[size_t(n)] = uint8_t(std::min(v + 1, 255));
            enqueue(n, tx + DIR_OFFSETS[d].dx, ty + DIR_OFFSETS[d].dy, v + 1);
        }
    }
}
