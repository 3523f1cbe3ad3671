#pragma once
// The flying-object table. Not built yet: nothing flies, and the searches read the count of
// fires burning on the map, which stays 0 until fires exist.
#include <cstdint>

struct FlyTable {
    int32_t active_fire_count;
    void update_flies() {}
    // Walls and pitch ask these of the fires; nothing burns until the table is built.
    void end_tile_bound_fly(int32_t) {}
    void spread_fire_default(int32_t, int32_t, int32_t, int32_t, int32_t) {}
};

extern FlyTable fly_table;
