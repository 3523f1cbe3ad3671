// Where idle troops stand: round the gathering point their player set for their group, else on
// the fixed places of their barracks' or guild's parade grounds. The behaviours count the
// members already standing this tick; that count is the index of the next place to try.
#include <array>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/rally_spiral.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kFormationPlaces = 72;
constexpr int32_t kGuildPlaces = 25;
constexpr int32_t kKeyBarracks = 11;   // the first barracks' key slot
constexpr int32_t kKeyBarracks2 = 5;   // the second barracks' key slot
constexpr int16_t kStandingStill = 8;  // sub_step of a chimp that is not between two tiles
constexpr int16_t kRoleHoldsGroup = 2;

int32_t region_of(int32_t x, int32_t y) {
    return is_on_diamond(x, y) ? world_map.region_layer[size_t(row_start(y) + x)] : 0;
}

// Free when nobody stands there, when the asking chimp heads the tile, or while the asking
// chimp is between two tiles.
bool head_free_for(int32_t head, int32_t chimp, const Chimp& c) {
    return c.sub_step != kStandingStill || head == 0 || head == chimp;
}

bool tile_free_for(int32_t x, int32_t y, int32_t chimp, const Chimp& c) {
    return head_free_for(world_map.chimp_head_layer[size_t(row_start(y) + x)], chimp, c);
}

bool place_usable(TilePoint16 p) {
    return p.x >= 0 && p.x < kMapWidth && p.y >= 0 && p.y < kMapRows && is_on_diamond(p.x, p.y) &&
           map_rows.is_tile_in_play_area(p.x, p.y);
}

struct Asker {
    int32_t player;
    int32_t chimp;
    const Chimp& c;
};

// The spiral round the point from entry d; the tile must also be reachable for the player.
bool walk_spiral(StructureTable& t, const Asker& a, TilePoint16 point, int32_t d) {
    if (d < 0 || d >= int32_t(kRallySpiral.size())) return false;
    const int32_t from = region_of(a.c.tile_x, a.c.tile_y);
    // The diamond has no dents: with the square's corners on it, so is every spot.
    constexpr int32_t r = kRallySpiralRadius;
    const bool square_on_map =
        is_on_diamond(point.x - r, point.y - r) && is_on_diamond(point.x + r, point.y - r) &&
        is_on_diamond(point.x - r, point.y + r) && is_on_diamond(point.x + r, point.y + r);
    // Read once: for all the compiler knows, the route test in the loop could change them.
    const bool moving = a.c.sub_step != kStandingStill;
    const int32_t me = a.chimp;
    std::array<int32_t, 2 * r + 1> starts{};  // row_start of the square's rows
    if (square_on_map) {
        for (int32_t dy = -r; dy <= r; ++dy)
            starts[size_t(dy + r)] = row_start(point.y + dy);
    }
    for (size_t i = size_t(d); i < kRallySpiral.size(); ++i) {
        const int32_t x = point.x + kRallySpiral[i].x, y = point.y + kRallySpiral[i].y;
        if (!square_on_map && !is_on_diamond(x, y)) continue;
        const size_t tile =
            size_t((square_on_map ? starts[size_t(kRallySpiral[i].y + r)] : row_start(y)) + x);
        const int32_t head = world_map.chimp_head_layer[tile];
        if (!moving && head != 0 && head != me) continue;
        const int32_t to = world_map.region_layer[tile];
        if (to == 0 || map_search.next_region_on_route(a.player, from, to, 0) == 0) continue;
        t.result_x = x;
        t.result_y = y;
        return true;
    }
    return false;
}

// Places d..count-1 of a block, taken forwards or from its end backwards.
bool walk_places(StructureTable& t, const Asker& a, const TilePoint16* places, int32_t count,
                 int32_t d, bool backwards) {
    if (d < 0) return false;
    for (int32_t i = d; i < count; ++i) {
        const TilePoint16 p = places[backwards ? count - 1 - i : i];
        if (!place_usable(p) || !tile_free_for(p.x, p.y, a.chimp, a.c)) continue;
        t.result_x = p.x;
        t.result_y = p.y;
        return true;
    }
    return false;
}

int32_t moves_to_result(const StructureTable& t, const Chimp& c) {
    return t.result_x != c.tile_x || t.result_y != c.tile_y ? 1 : 0;
}

bool has_point(TilePoint16 p) {
    return p.x != 0;
}

// The two sets of unit groups differ in their numbers, points, barracks and the pair of groups
// that share one counter; each of the pair stands round its own point.
struct GroupSet {
    int32_t first_group;  // 0 or 10
    int32_t set;          // index of the set's counters in group_fill
    int32_t shared;       // the group whose counter and formation the pair uses
    int32_t follower;     // the group that counts on it
    int32_t key_slot;
};
constexpr GroupSet kFirstSet = {0, 0, 5, 6, kKeyBarracks2};
constexpr GroupSet kSecondSet = {10, 1, 13, 16, kKeyBarracks};

int32_t find_group_spot(StructureTable& t, const GroupSet& gs, int32_t player, int32_t group,
                        int32_t chimp) {
    if (player < 1 || player >= kPlayerRows || chimp <= 0 || chimp >= kChimpRows) return 0;
    const int32_t g = group - gs.first_group;
    if (g < 0 || g > 6) return 0;
    PlayerRecord& r = players[player];
    const Chimp& c = chimp_table[chimp];
    // A computer player's troops that hold no group of their own wait at the keep.
    if (net_session.in_network_game() && net_session.is_computer_slot(player) &&
        c.ai_role != kRoleHoldsGroup) {
        const int32_t keep = r.key_structures[kKeepSlot].structure;
        if (!t.is_row(keep)) return 0;
        t.result_x = t[keep].rally_x;
        t.result_y = t[keep].rally_y;
        return 1;
    }
    const int32_t shared = gs.shared - gs.first_group;
    const int32_t follower = gs.follower - gs.first_group;
    // The pair counts on the leader's counter; the shift splits it, the follower taking the
    // places from the shift on and the leader those below, wherever the other one stands.
    const int32_t b = g == follower ? shared : g;
    const auto& points = gs.set == 0 ? r.group_points : r.group_points2;
    const int32_t shift = players.group_shift(player, gs.set);
    const int32_t fill = r.group_fill[size_t(10 * gs.set + b)];
    const auto split = [&](bool other_has_point) {
        if (g == follower && other_has_point) return shift;
        if (g == shared && other_has_point) return fill - shift;
        return fill;
    };
    const Asker a{player, chimp, c};
    if (has_point(points[size_t(g)])) {
        if (!walk_spiral(t, a, points[size_t(g)], split(true))) return 0;
        return moves_to_result(t, c);
    }
    if (r.key_structures[size_t(gs.key_slot)].structure == 0) return 0;
    const int32_t other = g == follower ? shared : g == shared ? follower : -1;
    const int32_t d = split(other >= 0 && has_point(points[size_t(other)]));
    const auto& places = gs.set == 0 ? r.parade_places : r.parade_places2;
    const TilePoint16* block = places.data() + size_t(b) * kFormationPlaces;
    if (!walk_places(t, a, block, kFormationPlaces, d, false)) return 0;
    return moves_to_result(t, c);
}

// The guilds' kinds: round the point from the count, else on the guild's parade places.
int32_t find_guild_spot(StructureTable& t, int32_t player, int32_t chimp, TilePoint16 point,
                        int32_t d, const TilePoint16* places, int32_t place_count, bool backwards) {
    const Chimp& c = chimp_table[chimp];
    const Asker a{player, chimp, c};
    if (has_point(point)) {
        if (!walk_spiral(t, a, point, d)) return 0;
    } else if (!places || place_count <= 0 ||
               !walk_places(t, a, places, kGuildPlaces, d, backwards)) {
        return 0;
    }
    return moves_to_result(t, c);
}

bool valid_asker(int32_t player, int32_t chimp) {
    return player >= 1 && player < kPlayerRows && chimp > 0 && chimp < kChimpRows;
}

}  // namespace

int32_t StructureTable::find_rally_spot(int32_t player, int32_t group, int32_t chimp) {
    return find_group_spot(*this, kFirstSet, player, group, chimp);
}

int32_t StructureTable::find_rally_spot_group2(int32_t player, int32_t group, int32_t chimp) {
    return find_group_spot(*this, kSecondSet, player, group, chimp);
}

int32_t StructureTable::find_engineer_rally_spot(int32_t player, int32_t chimp) {
    if (!valid_asker(player, chimp)) return 0;
    const PlayerRecord& r = players[player];
    // Laddermen and engineers share the point and the count; the laddermen also count apart,
    // and take the guild's places from the back while the engineers take them from the front.
    const bool ladderman = chimp_table[chimp].type == CHIMP_LADDERMAN;
    const int32_t d =
        ladderman ? r.ladderman_gather_count : r.climber_tally - r.ladderman_gather_count;
    return find_guild_spot(*this, player, chimp, r.engineer_point, d, r.engineer_places.data(),
                           r.engineer_place_count, ladderman);
}

int32_t StructureTable::find_tunneler_rally_spot(int32_t player, int32_t chimp) {
    if (!valid_asker(player, chimp)) return 0;
    const PlayerRecord& r = players[player];
    return find_guild_spot(*this, player, chimp, r.tunneller_point, r.tunneller_tally,
                           r.tunneller_places.data(), r.tunneller_place_count, false);
}

int32_t StructureTable::find_monk_rally_spot(int32_t player, int32_t chimp) {
    if (!valid_asker(player, chimp)) return 0;
    const PlayerRecord& r = players[player];
    return find_guild_spot(*this, player, chimp, r.monk_point, r.monk_gather_count, nullptr, 0,
                           false);
}

void StructureTable::set_fixed_work_tiles(int32_t row) {
    // A 4 by 4 ground, in four rows of four, as placement writes every footprint.
    constexpr int32_t kSide = 4;
    if (!is_row(row)) return;
    Structure& s = rows[size_t(row)];
    for (int32_t i = 0; i < kSide * kSide; ++i) {
        const int32_t x = s.tile_x + i % kSide, y = s.tile_y + i / kSide;
        if (is_on_diamond(x, y)) s.work_tiles[size_t(i)] = row_start(y) + x;
    }
}
