#include "world/map_rows.h"

#include "world/logic_bits.h"
#include "world/world_map.h"

MapRows map_rows;

void MapRows::build_diamond_rows() {
    play_area_mask.fill(0);
    for (int32_t y = 0; y <= kMapRows; ++y) {
        MapRow& r = rows[size_t(y)];
        r.first_x = y < kMapRows ? row_first_x(y) : 0;
        r.first_index = row_first_index(y);
        r.row_start = r.first_index - r.first_x;
    }
    for (int32_t y = 0; y < kMapRows; ++y) {
        for (int32_t x = row_first_x(y); x < row_first_x(y) + row_length(y); ++x) {
            // Tiles are numbered from 0 and only numbers above 0 enter the mask, so the top
            // corner (199, 0) is never in the play area; it is a border tile anyway.
            if (tile_index(x, y) > 0) play_area_mask[size_t(y * kMapWidth + x)] = 1;
        }
    }
}

void MapRows::build_tile_row_index() {
    for (int32_t y = 0; y < kMapRows; ++y) {
        for (int32_t x = row_first_x(y); x < row_first_x(y) + row_length(y); ++x) {
            const int32_t t = tile_index(x, y);
            tile_row[size_t(t)] = int16_t(y);
            if (world_map.logic_layer[size_t(t)] & LOGIC_OFF_MAP) {
                play_area_mask[size_t(y * kMapWidth + x)] = 0;
            }
        }
    }
}
