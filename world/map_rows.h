#pragma once
// The map's own geometry: the 400-row diamond of 80,400 tiles, its row table, the row of every
// tile and the play-area mask. Tile (x, y) has index row_start(y) + x; only the diamond exists.
//
// The mask is built from the full diamond and then loses every tile whose logic word carries a
// border bit at the time the tables are built (after a reset and after every load); later
// changes of the edge marks or the map size leave it as it is. A reset builds it before it marks
// the edges, so the diamond's outer ring may count as in the play area: a walk tests a tile for
// LOGIC_OFF_MAP before it steps to its neighbours, which may lie off the diamond.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t kMapRows = 400;
constexpr int32_t kMapWidth = 400;
constexpr int32_t kTileCount = 80400;
constexpr int32_t kMaxMapSize = 400;

// Tiles in row y: 2, 4, ..., 400, 400, ..., 2.
constexpr int32_t row_length(int32_t y) {
    return y < 200 ? 2 * y + 2 : 2 * (400 - y);
}
// The first valid x of row y.
constexpr int32_t row_first_x(int32_t y) {
    return y < 200 ? 199 - y : y - 200;
}
// The index of row y's first tile.
constexpr int32_t row_first_index(int32_t y) {
    return y <= 200 ? y * (y + 1) : kTileCount - (400 - y) * (401 - y);
}
// The index of (x, y) is row_start(y) + x.
constexpr int32_t row_start(int32_t y) {
    return row_first_index(y) - row_first_x(y);
}

static_assert(row_first_index(200) == 40200 && row_first_index(400) == kTileCount);
static_assert(row_first_index(399) + row_length(399) == kTileCount);

struct MapRow {
    int32_t first_x;
    int32_t first_index;
    int32_t row_start;  // index of (0, y), as if the row began at x 0
};

struct MapRows {
    std::array<MapRow, kMapRows + 1> rows;  // row 400 is a sentinel that ends the last row
    std::array<uint8_t, kMapWidth * kMapRows> play_area_mask;  // by y * 400 + x
    std::array<int16_t, kTileCount> tile_row;                  // the row of every tile index

    // The row table and the full diamond's mask.
    void build_diamond_rows();
    // The row of every tile; clears the mask of tiles whose logic word has a border bit.
    void build_tile_row_index();

    // True when x and y, taken as unsigned, are at most 399 and the tile is in the mask.
    bool is_tile_in_play_area(int32_t x, int32_t y) const {
        return uint32_t(x) < kMapWidth && uint32_t(y) < kMapRows &&
               play_area_mask[size_t(y * kMapWidth + x)] != 0;
    }
    // No range check: callers stay on the diamond.
    int32_t tile_index(int32_t x, int32_t y) const { return rows[size_t(y)].row_start + x; }
    int32_t tile_x_in_row(int32_t index, int32_t y) const {
        return index - rows[size_t(y)].row_start;
    }
    // The coordinates of a tile index on the diamond (0 .. kTileCount - 1).
    int32_t tile_y_of(int32_t index) const { return tile_row[size_t(index)]; }
    int32_t tile_x_of(int32_t index) const { return tile_x_in_row(index, tile_y_of(index)); }
};

// True when (x, y) lies on the 400-row diamond, whatever the map size.
constexpr bool is_on_diamond(int32_t x, int32_t y) {
    return uint32_t(y) < kMapRows && x >= row_first_x(y) && x < row_first_x(y) + row_length(y);
}

extern MapRows map_rows;
