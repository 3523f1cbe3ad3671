// The searches that fill the point lists invaders walk to: the gathering tiles round each
// signpost, the tiles spread round the siege's start, and the places round a player's
// campground.
#include "ai/siege_ai.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "world/map_rows.h"
#include "world/map_search.h"

namespace {

constexpr int32_t kOpenSearch = 1000000;
constexpr int32_t kHomeSearch = 8000;

}  // namespace

void Players::seed_signpost_searches() {
    if (net_session.net_mode != NET_MODE_SINGLE) return;
    for (int32_t slot = 0; slot < int32_t(game_state.signpost_slots.size()); ++slot) {
        const int32_t x = game_state.signpost_points[size_t(4 * slot)];
        const int32_t y = game_state.signpost_points[size_t(4 * slot + 1)];
        if ((x == 0 && y == 0) || !map_rows.is_tile_in_play_area(x, y)) continue;
        map_search.search_path_avoiding_fire(x, y, -1, -1, kOpenSearch, 0);
        map_search.record_queued_tiles_for_player(slot);
        for (int32_t i = 0; i < kSpreadTiles; ++i)
            siege_ai.gather_tiles[size_t(slot)][size_t(i)] = {
                spread_tiles[size_t(slot)][size_t(i)].x, spread_tiles[size_t(slot)][size_t(i)].y};
    }
}

void Players::spread_points_from_siege_start() {
    if (net_session.net_mode != NET_MODE_SINGLE) return;
    const int32_t entry = siege_ai.current_entry;
    if (entry < 0 || entry >= int32_t(game_state.signpost_slots.size())) return;
    // The invasion comes on from its best attack point, or from its signpost without one.
    const AttackFpointList& attack = siege_ai.attack_fpoints;
    const bool from_point = attack.count > 0;
    const int32_t x =
        from_point ? attack.points[0].x : game_state.signpost_points[size_t(4 * entry)];
    const int32_t y =
        from_point ? attack.points[0].y : game_state.signpost_points[size_t(4 * entry + 1)];
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    map_search.search_path_avoiding_fire(x, y, -1, -1, kOpenSearch, 0);
    map_search.record_queued_tiles_spaced_60();
    for (int32_t i = 0; i < kSpreadTiles; ++i)
        siege_ai.approach_tiles[size_t(i)] = {shared_spread_tiles[size_t(i)].x,
                                              shared_spread_tiles[size_t(i)].y};
    siege_ai.approach_count = shared_spread_count;
}

void Players::search_from_home(int32_t player) {
    if (player < 1 || player >= kPlayerRows) return;
    const KeyStructureSlot& home = records[size_t(player)].key_structures[8];
    if (home.structure <= 0 || !map_rows.is_tile_in_play_area(home.x, home.y)) return;
    map_search.search_path_to_tile(home.x, home.y, -1, -1, kHomeSearch, 0);
    map_search.record_queued_tiles_spaced_100(player);
    // The invaders storm the places round the single map's player.
    if (net_session.net_mode == NET_MODE_SINGLE && player == net_session.local_slot) {
        siege_ai.assault_places = home_search[size_t(player)];
        siege_ai.assault_count = home_search_counts[size_t(player)];
    }
}
