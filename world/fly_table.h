#pragma once
// The fly table: flying and short-lived map objects. Not built yet: the searches read the count
// of fires burning on the map, which stays 0 until fires exist.
#include <cstdint>

struct FlyTable {
    int32_t active_fire_count;
};

extern FlyTable fly_table;
