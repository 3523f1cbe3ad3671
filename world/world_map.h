#pragma once
// The world map and the map search. Not built yet: start-up builds an empty world through these
// calls, which so far only keep the map size.
#include <cstdint>

struct WorldMap {
    int32_t map_size;
    void reset_world() {}
    void set_map_size(int32_t size) { map_size = size; }
    void request_world_refresh() {}
};

struct MapSearch {
    int32_t passability_dirty;
    void refresh_all_tile_moves() {}
    void relabel_regions(int32_t) {}
};

extern WorldMap world_map;
extern MapSearch map_search;
