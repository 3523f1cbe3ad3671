// The tribe code on the 400-size castle map of the search benchmarks. A tribe of archers stands
// in a square block south of the castle; each case sets up what it needs with `TribeBench` and
// times one operation.
//
// Moving a tribe (10, 100 and 1,000 members): one move to a point below the block, from the
// same places every time (the members are sent but not walked). The tiles it visits are those
// of its flood and of the members' routes; beside it the floor, a plain flood over as many
// tiles from the same target. Compare the time per tile of the two (aim: at most 1.5 times the
// floor's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bench/search_floor.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kBlockX = 185, kBlockY = 225;  // between the castle and the river
constexpr int32_t kTargetX = 200, kTargetY = 300;

// A fresh castle map with one tribe of n archers of player 1 in a square block; the tribe's row.
struct TribeBench {
    int32_t tribe = 0;

    explicit TribeBench(int32_t n) {
        bench_floor::paint_castle_map();
        const auto side = int32_t(std::ceil(std::sqrt(double(n))));
        for (int32_t i = 0; i < n; ++i) {
            const int32_t x = kBlockX + i % side, y = kBlockY + i / side;
            const int32_t row = chimp_table.create_chimp(1, 1, x * 8, y * 8, 8, CHIMP_ARCHER);
            chimp_table[row].status = CHIMP_STATUS_ALIVE;
            chimp_table[row].shared_selection = 1;
        }
        tribe = tribe_table.reserve_tribe_row(1);
        tribe_table.form_selection_tribe(1, tribe);
    }

    // The tiles one move visits: its flood (replayed alone to count them) and the members'
    // routes, counted by their length (on open ground they are straight walks).
    int64_t tiles_of_move() const {
        tribe_table.move_tribe_to(tribe, kTargetX, kTargetY, 0, 0, 0);
        int64_t route_tiles = 0;
        for_each_member([&](const Chimp& c) { route_tiles += c.route_length; });
        return flood_tiles() + route_tiles;
    }

    // The tiles the move's flood takes: every tile up to the farthest member's step count.
    int64_t flood_tiles() const {
        map_search.search_path_to_tile(kTargetX, kTargetY, -1, -1, kTileCount, 0);
        int32_t farthest = 0;
        for_each_member([&](const Chimp& c) {
            farthest =
                std::max<int32_t>(farthest, world_map.step_distance_layer[size_t(c.tile_index)]);
        });
        int64_t n = 0;
        for (int32_t i = 0; i < map_search.queue_write; ++i)
            n += world_map.step_distance_layer[size_t(map_search.queue_tiles[size_t(i)])] <=
                 farthest;
        return n;
    }

    template <typename F>
    void for_each_member(F f) const {
        const Tribe& t = tribe_table.rows[size_t(tribe)];
        for (int32_t c = 1; c < kChimpRows; ++c)
            if (t.has_member(c)) f(chimp_table[c]);
    }
};

void BM_MoveTribe(benchmark::State& state) {
    TribeBench bench(int32_t(state.range(0)));
    const int64_t tiles = bench.tiles_of_move();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tribe_table.move_tribe_to(bench.tribe, kTargetX, kTargetY, 0, 0, 0));
    state.counters["tiles"] = double(tiles);
    state.counters["tiles/s"] =
        benchmark::Counter(double(tiles), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MoveTribe)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The floor beside it: a plain flood from the target over as many tiles as the move visits.
void BM_MoveTribeFloor(benchmark::State& state) {
    TribeBench bench(int32_t(state.range(0)));
    const int64_t tiles = bench.tiles_of_move();
    bench_floor::PlainFlood flood;
    int64_t taken = 0;
    for (auto _ : state)
        taken += flood.run(kTargetX, kTargetY, -1, tiles);
    state.counters["tiles"] = double(tiles);
    state.counters["tiles/s"] = benchmark::Counter(double(taken), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MoveTribeFloor)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
