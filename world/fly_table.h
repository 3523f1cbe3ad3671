#pragma once
// The flying-object table. Not built yet: nothing flies, and the searches read the count of
// fires burning on the map, which stays 0 until fires exist.
#include <cstdint>

struct FlyTable {
    int32_t active_fire_count;
    void update_flies() {}
    // Whether a fly row is a fire; nothing burns until the table is built.
    bool is_fire(int32_t) const { return false; }
    // Fires, projectiles and tile-bound flies: nothing is made until the table is built.
    void start_fire_by_player_default(int32_t, int32_t, int32_t, int32_t, int32_t) {}
    void spawn_fly(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
    void end_tile_bound_fly(int32_t) {}
};

extern FlyTable fly_table;
