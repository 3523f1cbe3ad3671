#pragma once
// The map search: the stamp and the one breadth-first queue shared by every tile search, and the
// changed-area bookkeeping that tells the refreshers which tiles to redraw. Its per-tile layers
// (region, move flags, step distance, visit stamp) live in the world map.
//
// Not built yet: move flags, regions, region links and routes. `refresh_all_tile_moves`,
// `relabel_regions`, `update_region_links` and `clear_area_around_keeps` do nothing so far.
#include <array>
#include <cstdint>

#include "world/map_rows.h"

constexpr int32_t kMaxSearchStamp = 32000;

struct MapSearch {
    int32_t stamp;          // 1..32000
    int32_t changed_min_y;  // rows of the changed area; min > max means none
    int32_t changed_max_y;
    int32_t result_b_x, result_b_y, result_b_tile;
    int32_t passability_dirty;
    int32_t spreads;
    int32_t current_step;
    int32_t queue_read;
    int32_t queue_write;
    std::array<int32_t, kTileCount> queue_tiles;
    std::array<int16_t, kTileCount> queue_y;
    std::array<int16_t, kTileCount> queue_x;

    void construct();
    void clear_layers();
    // Starts a stamped search at (x, y): the stamp advances (wrapping to 1 with the visit layer
    // cleared) and the start is queue entry 0 with step count 1.
    void start_search(int32_t tile, int32_t x, int32_t y);
    // Enqueues a tile of the current search with the given step count.
    void enqueue(int32_t tile, int32_t x, int32_t y, int32_t step);
    bool is_stamped(int32_t tile) const;

    void mark_changed_area(int32_t limit, int32_t x, int32_t y);
    bool has_changed_area() const { return changed_min_y <= changed_max_y; }
    void reset_changed_area(int32_t force);
    void fill_outside_playable_area();
    int32_t nth_flood_tile(int32_t n, int32_t x, int32_t y);

    void refresh_all_tile_moves() {}
    void relabel_regions(int32_t) {}
    void update_region_links() {}
    // Route searches between regions are not built yet: no route is known between two regions.
    int32_t next_region_on_route(int32_t, int32_t, int32_t, int32_t) const { return 0; }
    int32_t pair_cache_valid;  // the cached region pairs of tiles_connected hold
    void clear_area_around_keeps(int32_t) {}
};

extern MapSearch map_search;
