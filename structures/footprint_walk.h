#pragma once
// The walk over a footprint's cells on the map that every footprint operation shares, for the
// structures' own source files.
#include <cstdint>

#include "world/map_rows.h"
#include "world/world_map.h"

namespace footprint_walk {

// The goods yard's walkway: the middle row and column of its 5 by 5 area, laid when the yard is
// placed and lifted with its first piece.
inline constexpr int32_t kGoodsYardCross[9][2] = {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4},
                                                  {0, 2}, {1, 2}, {3, 2}, {4, 2}};

// The tile index of (x, y), or -1 off the diamond.
inline int32_t tile_at(int32_t x, int32_t y) {
    return is_on_diamond(x, y) ? row_start(y) + x : -1;
}

// Calls f(cell index, tile) for every cell of the n by n footprint at (x, y) that lies on the
// map; the cell's offset is left in the world map's footprint_cell_x and footprint_cell_y.
template <typename F>
void for_each_cell(int32_t x, int32_t y, int32_t n, F&& f) {
    WorldMap& w = world_map;
    w.footprint_cell(0, n);
    for (int32_t i = 0; i < w.footprint_cell_count; ++i) {
        w.footprint_cell(i, n);
        const int32_t tile = tile_at(x + w.footprint_cell_x, y + w.footprint_cell_y);
        if (tile >= 0) f(i, tile);
    }
}

}  // namespace footprint_walk
