#pragma once
// The world map and the map search. Not built yet: start-up builds an empty world through these
// calls, which so far only keep the map size, and the game tick's refreshers, pitch ditches,
// emitters, keep clearing and region links do nothing.
#include <cstdint>

constexpr int32_t kNoPendingRotation = 8;

struct WorldMap {
    int32_t map_size;
    int32_t pending_view_rotation = kNoPendingRotation;  // 0, 2, 4, 6 requested

    void reset_world() {}
    void set_map_size(int32_t size) { map_size = size; }
    void request_world_refresh() {}

    void apply_pending_rotation() { pending_view_rotation = kNoPendingRotation; }
    void tick_height_view_fade() {}
    void tick_preview_animation() {}
    void refresh_height_flags() {}
    void refresh_terrain_blends() {}
    void refresh_tile_graphics() {}
    void refresh_terrain_blend_blocks() {}
    void update_pitch_ditches() {}
    void tick_emitter_tiles() {}
    void tick_keep_clearing() {}
};

struct MapSearch {
    int32_t passability_dirty;
    int32_t pair_cache_valid;  // the cached region pairs of tiles_connected hold
    void refresh_all_tile_moves() {}
    void relabel_regions(int32_t) {}
    void reset_changed_area(int32_t) {}
    void update_region_links() {}
};

extern WorldMap world_map;
extern MapSearch map_search;
