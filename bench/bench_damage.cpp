// Hits on a walled 400 map: single hits on wall cells and on buildings, and area hits on walls,
// time per hit, beside the move-flag refresh around a tile that every wall hit makes (the floor).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/win_main.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kWallHeight = 60;  // below the first-hit chip
constexpr int32_t kBase = 8;

struct Cell {
    int32_t tile, x, y;
};

// Wall lines every 8 rows across the middle of the map, their cells owned by player 1.
std::vector<Cell> build_walls() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    structure_table.load_cost_table();
    players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<Cell> cells;
    WorldMap& w = world_map;
    for (int32_t y = 120; y < 280; y += 8) {
        for (int32_t x = 120; x < 280; ++x) {
            const int32_t t = map_rows.tile_index(x, y);
            w.logic_layer[size_t(t)] = LOGIC_WALL;
            w.base_height_layer[size_t(t)] = kBase;
            w.height_layer[size_t(t)] = kBase + kWallHeight;
            w.owner_layer[size_t(t)] = 0;
            cells.push_back({t, x, y});
        }
    }
    map_search.refresh_all_tile_moves();
    return cells;
}

// A worn cell stands up again, so that every hit meets a standing wall.
void restore(const Cell& c) {
    WorldMap& w = world_map;
    if (w.height_layer[size_t(c.tile)] > kBase + 2) return;
    w.logic_layer[size_t(c.tile)] = LOGIC_WALL;
    w.height_layer[size_t(c.tile)] = kBase + kWallHeight;
    w.damage_layer[size_t(c.tile)] = 0;
}

void BM_WallHit(benchmark::State& state) {
    const std::vector<Cell> cells = build_walls();
    size_t i = 0;
    for (auto _ : state) {
        const Cell& c = cells[i];
        restore(c);
        benchmark::DoNotOptimize(world_map.damage_tile(c.tile, c.x, c.y, 1, 0, 2, 0, 0));
        i = (i + 1) % cells.size();
    }
}
BENCHMARK(BM_WallHit)->Unit(benchmark::kMicrosecond);

void BM_FloorMovesAroundTile(benchmark::State& state) {
    const std::vector<Cell> cells = build_walls();
    size_t i = 0;
    for (auto _ : state) {
        const Cell& c = cells[i];
        map_search.refresh_tile_moves_around(c.y, c.tile);
        i = (i + 1) % cells.size();
    }
}
BENCHMARK(BM_FloorMovesAroundTile)->Unit(benchmark::kMicrosecond);

void BM_AreaHitOnWalls(benchmark::State& state) {
    const std::vector<Cell> cells = build_walls();
    size_t i = 0;
    for (auto _ : state) {
        const Cell& c = cells[i];
        restore(c);
        world_map.damage_area_3x3(c.tile, c.x, c.y, 1, 2, 0);
        i = (i + 1) % cells.size();
    }
}
BENCHMARK(BM_AreaHitOnWalls)->Unit(benchmark::kMicrosecond);

// Granaries in a grid between the walls, their hit points topped up as they wear.
void BM_BuildingHit(benchmark::State& state) {
    build_walls();
    std::vector<Cell> hits;
    WorldMap& w = world_map;
    for (int32_t y = 122; y < 278; y += 8) {
        for (int32_t x = 120; x < 276; x += 4) {
            const int32_t row =
                structure_table.create_structure(1, x, y, 8, STRUCT_GRANARY, 3, 0, 0);
            if (row == 0) continue;
            for (int32_t dy = 0; dy < 3; ++dy) {
                for (int32_t dx = 0; dx < 3; ++dx) {
                    const int32_t t = map_rows.tile_index(x + dx, y + dy);
                    w.structure_layer[size_t(t)] = int16_t(row);
                    w.logic_layer[size_t(t)] = LOGIC_STRUCTURE;
                }
            }
            hits.push_back({map_rows.tile_index(x + 1, y + 1), x + 1, y + 1});
        }
    }
    structure_table.tick();  // every row finished
    size_t i = 0;
    for (auto _ : state) {
        const Cell& c = hits[i];
        Structure& s = structure_table[w.structure_layer[size_t(c.tile)]];
        if (s.hit_points < 10) s.hit_points = 1000;
        benchmark::DoNotOptimize(w.damage_tile(c.tile, c.x, c.y, 1, 0, 2, 0, 0));
        i = (i + 1) % hits.size();
    }
}
BENCHMARK(BM_BuildingHit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
