#pragma once
// The fly table: flying and short-lived map objects. Not built yet: the searches read the count
// of fires burning on the map, which stays 0 until fires exist.
#include <cstdint>

constexpr int32_t FLY_FIRE = 9;

struct FlyTable {
    int32_t active_fire_count;
    int32_t type(int32_t) const { return 0; }  // the fly type of a row
};

extern FlyTable fly_table;
