#pragma once
// Shared by the search benchmarks: the 400-size castle map they run on and the floor they are
// measured against, a plain 8-direction breadth-first flood over the move flags.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/win_main.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace bench_floor {

inline void paint(int32_t x, int32_t y, uint32_t logic, int32_t height) {
    if (!is_on_diamond(x, y)) return;
    const size_t t = size_t(map_rows.tile_index(x, y));
    if (world_map.logic_layer[t] & LOGIC_OFF_MAP) return;
    world_map.logic_layer[t] = logic;
    world_map.height_layer[t] = uint8_t(height);
}

// A river from north to south with two fords, and a castle of 60 by 60 walls with a gate gap
// (x 120..180, y 150..210).
inline void paint_castle_map() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    for (int32_t y = 0; y < kMapRows; ++y) {
        const bool ford = (y >= 120 && y < 123) || (y >= 300 && y < 303);
        for (int32_t x = 240 + (y / 20) % 4; x < 246 + (y / 20) % 4; ++x)
            paint(x, y, ford ? LOGIC_FORD : LOGIC_WATER, 8);
    }
    for (int32_t i = 120; i <= 180; ++i) {
        paint(i, 150, LOGIC_WALL, 48);
        paint(i, 210, LOGIC_WALL, 48);
        paint(120, i + 30, LOGIC_WALL, 48);
        if (i < 148 || i > 152) paint(180, i + 30, LOGIC_WALL, 48);  // the gate gap
    }
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
}

// A plain flood from (x, y) until it takes `goal` or has taken `budget` tiles; the tiles taken.
class PlainFlood {
public:
    PlainFlood() : queue_(kTileCount), rows_(kTileCount), seen_(kTileCount, 0) {}

    int64_t run(int32_t x, int32_t y, int32_t goal, int64_t budget = kTileCount) {
        if (++mark_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            mark_ = 1;
        }
        int32_t read = 0, write = 0;
        queue_[size_t(write)] = map_rows.tile_index(x, y);
        rows_[size_t(write++)] = y;
        seen_[size_t(queue_[0])] = mark_;
        while (read < write && read < budget) {
            const int32_t t = queue_[size_t(read)], ty = rows_[size_t(read)];
            ++read;
            if (t == goal) break;
            const uint8_t flags = world_map.move_flags_layer[size_t(t)];
            for (int32_t d = 0; d < 8; ++d) {
                if (!(flags & (1 << d))) continue;
                const int32_t n = world_map.neighbour(t, ty, d);
                if (seen_[size_t(n)] == mark_) continue;
                seen_[size_t(n)] = mark_;
                queue_[size_t(write)] = n;
                rows_[size_t(write++)] = ty + DIR_OFFSETS[d].dy;
            }
        }
        return read;
    }

private:
    std::vector<int32_t> queue_, rows_;
    std::vector<uint16_t> seen_;
    uint16_t mark_ = 0;
};

}  // namespace bench_floor
