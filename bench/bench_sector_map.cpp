// The sector map on the 400-size castle map of the search benchmarks, with a human's campground
// in the castle, a deer herd grazing by the river and peasants about the map.
//
// One slice rebuild (the middle slice, 4,000 tiles), the ageing and the marks, each beside the
// floor: one plain pass over a slice's 4,000 tiles that reads the same layers the count reads
// (play area, logic word, region, height, vegetation, structure and chimp list head) and adds
// them up. Compare the slice with the floor (aim: at most 1.5 times its time); the ageing and
// the marks do no tile work and are shown for their share of the 200-tick cycle.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/search_floor.h"
#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kSlice = 20;
constexpr int32_t kSliceTiles = kSectorsPerSide * kSectorSide * kSectorSide;

void paint_sector_map_world() {
    bench_floor::paint_castle_map();
    net_session.slot_player_ids[1] = 101;
    players[1].key_structures[8].tile = map_rows.tile_index(150, 180);
    for (int32_t i = 0; i < 400; ++i) {
        const int32_t x = 100 + (i * 37) % 200, y = 100 + (i * 53) % 200;
        if (!map_rows.is_tile_in_play_area(x, y)) continue;
        const int32_t type = i % 4 == 0 ? CHIMP_DEER : CHIMP_PEASANT;
        const int32_t row = chimp_table.create_chimp(i % 4 == 0 ? 0 : 1, 1, x * 8, y * 8, 8, type);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        chimp_table.put_chimp_on_tile(row, x, y, 8);
    }
    for (int32_t x = 200; x < 230; ++x)
        world_map.logic_layer[size_t(map_rows.tile_index(x, 260))] |= LOGIC_WHEATFARM_FIELD;
    sector_map.refresh_all();
}

void BM_SectorSlice(benchmark::State& state) {
    paint_sector_map_world();
    for (auto _ : state) {
        sector_map.rebuild_sector_slice(kSlice);
        benchmark::ClobberMemory();
    }
    state.counters["tiles/s"] =
        benchmark::Counter(double(kSliceTiles), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SectorSlice)->Unit(benchmark::kMicrosecond);

// The floor: the same 4,000 tiles and layers, summed.
void BM_SectorSliceFloor(benchmark::State& state) {
    paint_sector_map_world();
    const WorldMap& w = world_map;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t y = kSlice * kSectorSide; y < (kSlice + 1) * kSectorSide; ++y) {
            for (int32_t x = 0; x < kMapWidth; ++x) {
                if (!map_rows.is_tile_in_play_area(x, y)) continue;
                const auto t = size_t(map_rows.tile_index(x, y));
                sum += int64_t(w.logic_layer[t]) + w.region_layer[t] + w.height_layer[t] +
                       w.veg_layer[t] + w.structure_layer[t] + w.chimp_head_layer[t];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["tiles/s"] =
        benchmark::Counter(double(kSliceTiles), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SectorSliceFloor)->Unit(benchmark::kMicrosecond);

// The ageing divides the heights, so each run starts from the counted cells.
void BM_SectorAgeing(benchmark::State& state) {
    paint_sector_map_world();
    const auto counted = sector_map.cells;
    for (auto _ : state) {
        state.PauseTiming();
        sector_map.cells = counted;
        state.ResumeTiming();
        sector_map.age_sector_counts();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SectorAgeing)->Unit(benchmark::kMicrosecond);

void BM_SectorMarks(benchmark::State& state) {
    paint_sector_map_world();
    for (auto _ : state) {
        sector_map.mark_sector_flags();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SectorMarks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
