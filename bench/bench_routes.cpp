// Route searches on a 400-size map with a castle's walls and a river: routes between connected
// tile pairs (short, medium and long), the path search alone, a full region relabel and a full
// move-flag recompute, as time per operation and tiles visited per second. Beside them the
// floor: a plain 8-direction breadth-first flood over the same move flags, and each route case's
// time over the floor's from the two timed in turn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "bench/paired_floor.h"
#include "bench/search_floor.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

using bench_floor::paint_castle_map;

struct Pair {
    int32_t x1, y1, x2, y2;
};

// Connected pairs whose distance lies in lo..hi, from a fixed seed.
std::vector<Pair> pairs(int32_t lo, int32_t hi) {
    static bool painted = (paint_castle_map(), true);
    static_cast<void>(painted);
    std::mt19937 rng(7);
    std::vector<Pair> out;
    while (out.size() < 64) {
        const int32_t x1 = 20 + int32_t(rng() % 360), y1 = 20 + int32_t(rng() % 360);
        const int32_t x2 = 20 + int32_t(rng() % 360), y2 = 20 + int32_t(rng() % 360);
        const int32_t d = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        if (d < lo || d > hi || !map_rows.is_tile_in_play_area(x1, y1) ||
            !map_rows.is_tile_in_play_area(x2, y2)) {
            continue;
        }
        const int32_t r1 = world_map.region_layer[size_t(map_rows.tile_index(x1, y1))];
        const int32_t r2 = world_map.region_layer[size_t(map_rows.tile_index(x2, y2))];
        if (r1 != 0 && r1 == r2) out.push_back({x1, y1, x2, y2});
    }
    return out;
}

void BM_FindRoute(benchmark::State& state) {
    const auto list = pairs(int32_t(state.range(0)), int32_t(state.range(1)));
    MapSearch& m = map_search;
    int64_t tiles = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = list[i++ % list.size()];
        m.route_from_x = p.x1, m.route_from_y = p.y1, m.route_to_x = p.x2, m.route_to_y = p.y2;
        m.set_route_buffer(m.own_route.data());
        benchmark::DoNotOptimize(m.find_route(0, 1));
        tiles += m.straight_route_used ? m.route_length : m.queue_write;
    }
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindRoute)
    ->Args({1, 20})
    ->Args({20, 80})
    ->Args({150, 400})
    ->Unit(benchmark::kMicrosecond);

// The path search alone, to the goal, as the routes run it when the straight walk fails.
void BM_PathSearch(benchmark::State& state) {
    const auto list = pairs(int32_t(state.range(0)), int32_t(state.range(1)));
    int64_t tiles = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = list[i++ % list.size()];
        benchmark::DoNotOptimize(map_search.search_path_to_tile(p.x1, p.y1, p.x2, p.y2, 100000, 0));
        tiles += map_search.dequeued;
    }
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PathSearch)
    ->Args({1, 20})
    ->Args({20, 80})
    ->Args({150, 400})
    ->Unit(benchmark::kMicrosecond);

// The floor: a breadth-first flood over the move flags with nothing else to do.
void BM_PlainFlood(benchmark::State& state) {
    const auto list = pairs(int32_t(state.range(0)), int32_t(state.range(1)));
    bench_floor::PlainFlood flood;
    int64_t tiles = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = list[i++ % list.size()];
        tiles += flood.run(p.x1, p.y1, map_rows.tile_index(p.x2, p.y2));
    }
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainFlood)
    ->Args({1, 20})
    ->Args({20, 80})
    ->Args({150, 400})
    ->Unit(benchmark::kMicrosecond);

// The routes and the path searches each timed in turn with the floor over the same pairs
// (paired_ratio): x_floor is the search's time over the floor's. Arguments: 0 for the route, 1
// for the path search alone, then the distance range.
void BM_SearchBesideFloor(benchmark::State& state) {
    const auto list = pairs(int32_t(state.range(1)), int32_t(state.range(2)));
    MapSearch& m = map_search;
    bench_floor::PlainFlood flood;
    size_t i = 0, j = 0;
    const auto route = [&] {
        const Pair& p = list[i++ % list.size()];
        m.route_from_x = p.x1, m.route_from_y = p.y1, m.route_to_x = p.x2, m.route_to_y = p.y2;
        m.set_route_buffer(m.own_route.data());
        benchmark::DoNotOptimize(m.find_route(0, 1));
    };
    const auto path = [&] {
        const Pair& p = list[i++ % list.size()];
        benchmark::DoNotOptimize(m.search_path_to_tile(p.x1, p.y1, p.x2, p.y2, 100000, 0));
    };
    const auto floor = [&] {
        const Pair& p = list[j++ % list.size()];
        flood.run(p.x1, p.y1, map_rows.tile_index(p.x2, p.y2));
    };
    double ratio = 0;
    for (auto _ : state)
        ratio = state.range(0) != 0 ? bench_floor::paired_ratio(path, floor, 100, 64)
                                    : bench_floor::paired_ratio(route, floor, 100, 64);
    state.counters["x_floor"] = ratio;
}
BENCHMARK(BM_SearchBesideFloor)
    ->ArgNames({"path", "from", "to"})
    ->Args({0, 1, 20})
    ->Args({0, 20, 80})
    ->Args({0, 150, 400})
    ->Args({1, 1, 20})
    ->Args({1, 20, 80})
    ->Args({1, 150, 400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_RelabelRegions(benchmark::State& state) {
    pairs(1, 400);
    for (auto _ : state)
        map_search.relabel_regions(1);
    state.counters["tiles/s"] = benchmark::Counter(double(map_search.labelled_tiles),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RelabelRegions)->Unit(benchmark::kMillisecond);

void BM_RefreshAllTileMoves(benchmark::State& state) {
    pairs(1, 400);
    for (auto _ : state)
        map_search.refresh_all_tile_moves();
    state.counters["tiles/s"] =
        benchmark::Counter(double(kTileCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RefreshAllTileMoves)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
