// The structure searches troops run most: the nearest enemy target over a full target list, and
// a rally spot behind 48 taken spots round a gathering point; each beside a plain scan of the
// same data as its floor. Time per call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/rally_spiral.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kSearchX = 200, kSearchY = 200, kRadius = 400;

// Every row of the table an enemy hut, spread over the map, all in player 1's list.
void fill_targets() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    players.game_state.team_of_player[1] = 1;
    players.game_state.team_of_player[2] = 2;
    int32_t n = 0;
    for (int32_t y = 110; y < 290 && n < kStructureRows - 1; y += 4) {
        for (int32_t x = 110; x < 290 && n < kStructureRows - 1; x += 4) {
            const int32_t row =
                structure_table.create_structure(2, x, y, 8, STRUCT_HUNTERS_HUT, 3, 0, 0);
            if (row == 0) continue;
            structure_table[row].state = STRUCT_STATE_FINISHED;
            ++n;
        }
    }
    structure_table.build_enemy_target_list(1);
}

void BM_NearestEnemyTarget(benchmark::State& state) {
    fill_targets();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            structure_table.find_nearest_enemy_target(1, kSearchX, kSearchY, kRadius));
    state.counters["listed"] = structure_table.enemy_target_count(1);
}
BENCHMARK(BM_NearestEnemyTarget);

// The floor: the same entries walked in a plain loop, each row's serial and origin read from the
// table, without the list's bounds and the filter.
void BM_NearestEnemyTargetFloor(benchmark::State& state) {
    fill_targets();
    struct Entry {
        int32_t row, serial;
    };
    std::vector<Entry> entries;
    for (int32_t row = 1; row < kStructureRows; ++row)
        if (structure_table[row].state == STRUCT_STATE_FINISHED)
            entries.push_back({row, structure_table[row].serial});
    for (auto _ : state) {
        int64_t best = int64_t(kRadius) * kRadius + 1;
        int32_t at = 0;
        for (const Entry& e : entries) {
            const Structure& s = structure_table[e.row];
            if (s.serial != e.serial) continue;
            const int64_t dx = s.tile_x - kSearchX, dy = s.tile_y - kSearchY;
            const int64_t d = dx * dx + dy * dy;
            if (d < best) best = d, at = e.row;
        }
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_NearestEnemyTargetFloor);

constexpr int32_t kAsker = 5;
constexpr TilePoint16 kPoint = {200, 200};

// A gathering point with every tile of the 7 by 7 square but its far corner taken.
void fill_rally() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    for (int32_t y = 150; y < 250; ++y)
        for (int32_t x = 150; x < 250; ++x)
            world_map.region_layer[size_t(map_rows.tile_index(x, y))] = 1;
    int32_t other = 100;
    for (int32_t dy = -kRallySpiralRadius; dy <= kRallySpiralRadius; ++dy)
        for (int32_t dx = -kRallySpiralRadius; dx <= kRallySpiralRadius; ++dx)
            if (dx != kRallySpiralRadius || dy != kRallySpiralRadius)
                world_map
                    .chimp_head_layer[size_t(map_rows.tile_index(kPoint.x + dx, kPoint.y + dy))] =
                    int16_t(other++);
    Chimp& c = chimp_table[kAsker];
    c.player = 1;
    c.tile_x = 240, c.tile_y = 240;
    c.sub_step = 8;
    players[1].group_points[0] = kPoint;
}

void BM_RallySpotBehind48(benchmark::State& state) {
    fill_rally();
    for (auto _ : state)
        benchmark::DoNotOptimize(structure_table.find_rally_spot(1, 0, kAsker));
}
BENCHMARK(BM_RallySpotBehind48);

// The floor: the same spiral round the player's point walked in the same order to the same free
// tile, each spot's index worked out from its place and tested for a chimp and the asker's region,
// without the search's checks of the asker, the group's counters, the diamond and the route.
void BM_RallySpotFloor(benchmark::State& state) {
    fill_rally();
    const Chimp& c = chimp_table[kAsker];
    for (auto _ : state) {
        const TilePoint16 point = players[1].group_points[0];
        const int32_t from = world_map.region_layer[size_t(row_start(c.tile_y) + c.tile_x)];
        int32_t found = -1;
        for (size_t i = 0; i < kRallySpiral.size() && found < 0; ++i) {
            const size_t t =
                size_t(row_start(point.y + kRallySpiral[i].y) + point.x + kRallySpiral[i].x);
            if (world_map.chimp_head_layer[t] == 0 && world_map.region_layer[t] == from)
                found = int32_t(i);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RallySpotFloor);

}  // namespace

BENCHMARK_MAIN();
