#pragma once
// The chimp table. Not built yet: no chimp rows exist, every row reads as free, and the chimp tick
// and the repair of the per-tile chimp lists do nothing.
#include <cstdint>

enum : int16_t {
    CHIMP_STATUS_FREE = 0,
    CHIMP_STATUS_CREATED = 1,
    CHIMP_STATUS_ALIVE = 2,
    CHIMP_STATUS_REMOVE = 3,
    CHIMP_STATUS_WAITING = 4,
    CHIMP_STATUS_DELAYED = 5,
};

enum : int16_t {
    CHIMP_LORD = 55,
};

struct ChimpTable {
    // The words of a row that the players' control groups read.
    int16_t status(int32_t) const { return CHIMP_STATUS_FREE; }
    int16_t type(int32_t) const { return 0; }
    int16_t dying(int32_t) const { return 0; }
    int32_t serial(int32_t) const { return 0; }

    void update_chimps() {}
    void repair_tile_chimp_lists() {}
};

extern ChimpTable chimp_table;
