// The height brush of the map editor and its region flood. Both run inside chores, so they
// change lockstep state alike on every machine.
#include <algorithm>
#include <array>

#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

// Tiles in the brush area of each size: diamonds of radius 0, 1, 2, 3, 4, 6 and 8 steps.
constexpr std::array<int32_t, 8> kBrushCells = {0, 1, 5, 13, 25, 41, 85, 145};

// Tiles the raise and lower brush leaves alone, whatever the target mode.
constexpr uint32_t kHeightBrushKeepOff =
    LOGIC_WALL | LOGIC_STRUCTURE_BLOCK | LOGIC_MOAT_SITE | LOGIC_STRUCTURE | LOGIC_MOAT;

bool passes_target_mode(int32_t mode, uint32_t logic) {
    const bool sea_or_dark = logic & (LOGIC_SEA | LOGIC_DARK_GROUND);
    if (mode == 0) return !sea_or_dark;
    if (mode == 1) return sea_or_dark;
    return true;
}

// The heights a tile may take under the raise and lower brush.
std::pair<int32_t, int32_t> raise_lower_range(uint32_t logic) {
    if (logic & LOGIC_SEA) return {0, 0};
    if (logic & (LOGIC_DARK_GROUND | LOGIC_MOAT)) return {0, 20};
    return {8, 128};
}

}  // namespace

void WorldMap::brush_height(int32_t tile, int32_t row, int32_t size, int32_t step) {
    if (size < 0 || size >= int32_t(kBrushCells.size())) return;
    if (tile < 0 || tile >= kTileCount || row < 0 || row >= kMapRows) return;
    const int32_t x = map_rows.tile_x_in_row(tile, row);
    int32_t at = tile, at_row = row;
    for (int32_t cell = 0; cell < kBrushCells[size_t(size)]; ++cell) {
        if (!next_brush_tile(0, cell, &at, &at_row, x, row)) continue;
        const size_t t = size_t(at);
        const uint32_t logic = logic_layer[t];
        if ((logic & LOGIC_OFF_MAP) || !passes_target_mode(brush_target_mode, logic) ||
            (logic & kHeightBrushKeepOff) || structure_layer[t] != 0) {
            continue;
        }
        logic_layer[t] = logic & ~LOGIC_SMALL_VEG;
        const bool water = logic & LOGIC_WATER;
        const auto [low, high] = raise_lower_range(logic);
        int32_t height = height_layer[t] + (water ? 8 : 0);
        refresh_mark_layer[t] = 2;
        if (height <= low) height = low;
        if (!(height == 0 && step < 0)) {
            height += step;
            logic2_layer[t] = 0;
        }
        height = std::clamp(height, low, high);
        base_height_layer[t] = uint8_t(height);
        height_layer[t] = uint8_t(std::max(0, height - (water ? 8 : 0)));
        map_search.refresh_tile_moves_around(at_row, at);
    }
    height_flags_request = 1;
    terrain_blend_request = 1;
}

void WorldMap::brush_terrain_kind(int32_t, int32_t tile, int32_t row, int32_t size, int32_t flag,
                                  int32_t kind) {
    const bool paints_kind =
        kind == 1 || kind == 2 || kind == 16 || kind == 32 || kind == 64 || kind == 128;
    if (flag != 0 || !paints_kind) return;
    if (size < 0 || size >= int32_t(kBrushCells.size())) return;
    if (tile < 0 || tile >= kTileCount || row < 0 || row >= kMapRows) return;
    const int32_t x = map_rows.tile_x_in_row(tile, row);
    // A tile that stays water, sea, ford, dark ground or moat keeps its ground.
    constexpr uint32_t kNotGround =
        LOGIC_SEA | LOGIC_WATER | LOGIC_FORD | LOGIC_DARK_GROUND | LOGIC_MOAT;
    constexpr uint32_t kOccupied = LOGIC_STRUCTURE | LOGIC_STRUCTURE_BLOCK | LOGIC_WALL | LOGIC_VEG;
    const auto beside_tan = [&](int32_t t, int32_t r) {
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t nx = map_rows.tile_x_in_row(t, r) + DIR_OFFSETS[d].dx;
            const int32_t ny = r + DIR_OFFSETS[d].dy;
            if (!map_rows.is_tile_in_play_area(nx, ny)) continue;
            if (logic2_layer[size_t(map_rows.tile_index(nx, ny))] & LOGIC2_TAN) return true;
        }
        return false;
    };
    int32_t at = tile, at_row = row;
    for (int32_t cell = 0; cell < kBrushCells[size_t(size)]; ++cell) {
        if (!next_brush_tile(0, cell, &at, &at_row, x, row)) continue;
        const size_t t = size_t(at);
        const uint32_t logic = logic_layer[t];
        if ((logic & LOGIC_BORDER) || (logic & (kOccupied | kNotGround)) ||
            structure_layer[t] != 0 || veg_layer[t] != 0) {
            continue;
        }
        if (kind == LOGIC2_PLAIN && ((logic & (LOGIC_STONE | LOGIC_IRON)) ||
                                     (logic2_layer[t] & LOGIC2_TAN) || beside_tan(at, at_row))) {
            continue;
        }
        if (kind == LOGIC2_TAN) height_layer[t] = base_height_layer[t] = 0;
        logic2_layer[t] = uint8_t(kind);
        tile_flags16_layer[t] &= uint16_t(~0x20);
        if (kind != LOGIC2_PLAIN) logic_layer[t] = logic & ~LOGIC_PITCH;
    }
}

void MapSearch::editor_flood_height(int32_t x, int32_t y, int32_t limit) {
    if (!map_rows.is_tile_in_play_area(x, y)) return;
    WorldMap& w = world_map;
    const SearchGuard guard(*this);
    // This flood marks tiles by step count, not by stamp.
    w.step_distance_layer.fill(0);
    const int32_t start = map_rows.tile_index(x, y);
    const int16_t region = w.region_layer[size_t(start)];
    int32_t read = 0, write = 0;
    auto push = [&](int32_t tile, int32_t tx, int32_t ty, int32_t step) {
        w.step_distance_layer[size_t(tile)] = int16_t(step);
        queue_tiles[size_t(write)] = tile;
        queue_x[size_t(write)] = int16_t(tx);
        queue_y[size_t(write)] = int16_t(ty);
        write = (write + 1) % kTileCount;
    };
    push(start, x, y, 1);
    while (read != write) {
        const size_t i = size_t(read);
        read = (read + 1) % kTileCount;
        const int32_t t = queue_tiles[i], tx = queue_x[i], ty = queue_y[i];
        const int32_t step = w.step_distance_layer[size_t(t)];
        if (step > limit) break;
        w.brush_height(t, ty, 4, 1);
        for (int32_t d = 0; d < 8; ++d) {
            const int32_t nx = tx + DIR_OFFSETS[d].dx, ny = ty + DIR_OFFSETS[d].dy;
            if (!is_on_diamond(nx, ny)) continue;
            const int32_t n = w.neighbour(t, ty, d);
            if (w.step_distance_layer[size_t(n)] > 0 || w.region_layer[size_t(n)] != region ||
                (w.logic_layer[size_t(n)] & LOGIC_OFF_MAP)) {
                continue;
            }
            push(n, nx, ny, step + 1);
        }
    }
    queue_read = read;
    queue_write = write;
    w.height_flags_request = 1;
    w.tile_graphics_request = 1;
    w.terrain_blend_request = 1;
}
