#pragma once
// The flying-object table. Not built yet: nothing flies, and the searches read the count of
// fires burning on the map, which stays 0 until fires exist.
#include <cstdint>

struct FlyTable {
    int32_t active_fire_count;
    void update_flies() {}
};

extern FlyTable fly_table;
