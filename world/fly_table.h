#pragma once
// The flying-object table. Not built yet: nothing flies, and the searches read the count of
// fires burning on the map, which stays 0 until fires exist.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "world/world_saved_state.h"

constexpr int32_t kFlyRows = 6000;
// Byte offsets of the stored fly record's words that the map's searches read, until the record
// is built.
namespace fly_word {
constexpr size_t next = 30, state = 40, type = 42, owner = 44;
constexpr size_t kRowBytes = 232;
}  // namespace fly_word

constexpr int32_t FLY_FIRE = 9;

struct FlyTable {
    // A word of a stored row; 0 for row 0 and rows outside the table.
    int16_t word(int32_t row, size_t offset) const {
        int16_t value = 0;
        if (row > 0 && row < kFlyRows) {
            std::memcpy(
                &value,
                world_saved_state.fly_rows.data() + size_t(row) * fly_word::kRowBytes + offset,
                sizeof value);
        }
        return value;
    }
    int32_t active_fire_count;
    int32_t type(int32_t row) const { return word(row, fly_word::type); }  // the fly type
    void update_flies() {}
    bool is_fire(int32_t row) const { return type(row) == FLY_FIRE; }
    // Fires, projectiles and tile-bound flies: nothing is made or burns until the table is
    // built; walls and pitch ask the last two.
    void start_fire_by_player_default(int32_t, int32_t, int32_t, int32_t, int32_t) {}
    void spawn_fly(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
    void end_tile_bound_fly(int32_t) {}
    void spread_fire_default(int32_t, int32_t, int32_t, int32_t, int32_t) {}
};

extern FlyTable fly_table;
