// Route searches on a 400-size map with a castle's walls and a river: routes between connected
// tile pairs (short, medium and long), the path search alone, a full region relabel and a full
// move-flag recompute, as time per operation and tiles visited per second. Beside them the
// floor: a plain 8-direction breadth-first flood over the same move flags.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "app/win_main.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

void paint(int32_t x, int32_t y, uint32_t logic, int32_t height) {
    if (!is_on_diamond(x, y)) return;
    const size_t t = size_t(map_rows.tile_index(x, y));
    if (world_map.logic_layer[t] & LOGIC_OFF_MAP) return;
    world_map.logic_layer[t] = logic;
    world_map.height_layer[t] = uint8_t(height);
}

// A river from north to south with two fords, and a castle of 60 by 60 walls with a gate gap.
void paint_castle_map() {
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
    std::vector<int32_t> queue(kTileCount), rows(kTileCount);
    std::vector<uint16_t> seen(kTileCount, 0);
    uint16_t mark = 0;
    int64_t tiles = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = list[i++ % list.size()];
        if (++mark == 0) {
            std::fill(seen.begin(), seen.end(), 0);
            mark = 1;
        }
        const int32_t goal = map_rows.tile_index(p.x2, p.y2);
        int32_t read = 0, write = 0;
        queue[size_t(write)] = map_rows.tile_index(p.x1, p.y1);
        rows[size_t(write++)] = p.y1;
        seen[size_t(queue[0])] = mark;
        while (read < write) {
            const int32_t t = queue[size_t(read)], y = rows[size_t(read)];
            ++read;
            if (t == goal) break;
            const uint8_t flags = world_map.move_flags_layer[size_t(t)];
            for (int32_t d = 0; d < 8; ++d) {
                if (!(flags & (1 << d))) continue;
                const int32_t n = world_map.neighbour(t, y, d);
                if (seen[size_t(n)] == mark) continue;
                seen[size_t(n)] = mark;
                queue[size_t(write)] = n;
                rows[size_t(write++)] = y + DIR_OFFSETS[d].dy;
            }
        }
        tiles += read;
    }
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainFlood)
    ->Args({1, 20})
    ->Args({20, 80})
    ->Args({150, 400})
    ->Unit(benchmark::kMicrosecond);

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
