#pragma once
// The flying-object table. Not built yet: nothing flies, and the searches read the count of
// fires burning on the map, which stays 0 until fires exist.
#include <cstdint>

constexpr int32_t FLY_FIRE = 9;

struct FlyTable {
    int32_t active_fire_count;
    int32_t type(int32_t) const { return 0; }  // the fly type of a row
    void update_flies() {}
    // Walls and pitch ask these of the fires; nothing burns until the table is built.
    void end_tile_bound_fly(int32_t) {}
    void spread_fire_default(int32_t, int32_t, int32_t, int32_t, int32_t) {}
};

extern FlyTable fly_table;
