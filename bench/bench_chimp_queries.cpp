// The chimp table's scans over a full table (all 9,998 usable rows in use on a 400-size map):
// the prey search, the enemy search, a count by type and the lord search, each beside the floor,
// one plain pass over the rows reading status and type. Time per call, and the two searches'
// time over the floor's from the two timed in turn; aim: at most 1.25 times the floor's.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/paired_floor.h"

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kCentre = 200;
constexpr int32_t kSpread = 120;
constexpr int32_t kRange = 20;

void fill_table() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
    for (int32_t p = 0; p < kPlayerRows; ++p)
        players.game_state.team_of_player[size_t(p)] = p;
    constexpr int16_t kTypes[] = {CHIMP_PEASANT, CHIMP_ARCHER, CHIMP_SPEARMAN, CHIMP_WOODCUTTER,
                                  CHIMP_DEER,    CHIMP_COW,    CHIMP_MACEMAN,  CHIMP_RABBIT};
    std::mt19937 rng(10000);
    std::uniform_int_distribution<int32_t> d(-kSpread, kSpread);
    for (int32_t i = 0; i < kLastUsableChimpRow; ++i) {
        const int32_t x = kCentre + d(rng), y = kCentre + d(rng);
        const int32_t row =
            chimp_table.create_chimp(1 + i % 8, 1 + i % 8, x * 8, y * 8, 8, kTypes[i % 8]);
        if (row) chimp_table[row].status = CHIMP_STATUS_ALIVE;
    }
    // The one lord stands in the last row, so that the lord search walks the whole table.
    chimp_table.set_chimp_type(kLastUsableChimpRow, CHIMP_LORD);
}

// Search points over the populated square, drawn once.
struct Points {
    std::array<int32_t, 256> x, y;
    Points() {
        std::mt19937 rng(42);
        std::uniform_int_distribution<int32_t> d(-kSpread, kSpread);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = kCentre + d(rng), y[i] = kCentre + d(rng);
    }
};

void scan_floor() {
    int32_t n = 0;
    for (int32_t row = 1; row < chimp_table.row_limit; ++row) {
        const Chimp& c = chimp_table[row];
        n += c.status == CHIMP_STATUS_ALIVE && c.type == CHIMP_DEER;
    }
    benchmark::DoNotOptimize(n);
}

void BM_ScanFloor(benchmark::State& state) {
    fill_table();
    for (auto _ : state)
        scan_floor();
}
BENCHMARK(BM_ScanFloor)->Unit(benchmark::kMicrosecond);

void BM_FindPreyChimp(benchmark::State& state) {
    fill_table();
    const Points p;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chimp_table.find_prey_chimp(kRange, 0, p.x[i], p.y[i]));
        i = (i + 1) % p.x.size();
    }
}
BENCHMARK(BM_FindPreyChimp)->Unit(benchmark::kMicrosecond);

void BM_FindEnemyChimpNear(benchmark::State& state) {
    fill_table();
    const Points p;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            chimp_table.find_enemy_chimp_near(kRange, p.x[i], p.y[i], 1 + int32_t(i % 8)));
        i = (i + 1) % p.x.size();
    }
}
BENCHMARK(BM_FindEnemyChimpNear)->Unit(benchmark::kMicrosecond);

void BM_CountChimpsOfType(benchmark::State& state) {
    fill_table();
    for (auto _ : state)
        benchmark::DoNotOptimize(chimp_table.count_chimps_of_type(CHIMP_DEER));
}
BENCHMARK(BM_CountChimpsOfType)->Unit(benchmark::kMicrosecond);

void BM_FindLordChimp(benchmark::State& state) {
    fill_table();
    const int32_t player = chimp_table[kLastUsableChimpRow].player;
    for (auto _ : state)
        benchmark::DoNotOptimize(chimp_table.find_lord_chimp(player));
}
BENCHMARK(BM_FindLordChimp)->Unit(benchmark::kMicrosecond);

// The prey (argument 1) or the enemy search (0) timed in turn with the floor (paired_ratio):
// x_floor is the search's time over the floor's.
void BM_SearchBesideFloor(benchmark::State& state) {
    fill_table();
    const Points p;
    size_t i = 0;
    const auto enemy = [&] {
        benchmark::DoNotOptimize(
            chimp_table.find_enemy_chimp_near(kRange, p.x[i], p.y[i], 1 + int32_t(i % 8)));
        i = (i + 1) % p.x.size();
    };
    const auto prey = [&] {
        benchmark::DoNotOptimize(chimp_table.find_prey_chimp(kRange, 0, p.x[i], p.y[i]));
        i = (i + 1) % p.x.size();
    };
    double ratio = 0;
    for (auto _ : state)
        ratio = state.range(0) != 0 ? bench_floor::paired_ratio(prey, scan_floor, 200, 16)
                                    : bench_floor::paired_ratio(enemy, scan_floor, 200, 16);
    state.counters["x_floor"] = ratio;
}
BENCHMARK(BM_SearchBesideFloor)
    ->ArgName("prey")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
