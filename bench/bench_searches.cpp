// The tile searches that run most per tick, on the 400-size castle map of the route benchmarks:
// a free tile near a start in an open field crowd and in a crowded castle, an enemy chimp
// search, and the castle flood, as time per call and tiles visited per second. Beside each, the
// floor: the plain breadth-first flood over the same number of tiles from the same start, and
// each case's time over its floor's from the two timed in turn.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/paired_floor.h"
#include "bench/search_floor.h"
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

void put_chimp(int32_t row, int32_t x, int32_t y, int32_t player) {
    const int32_t tile = map_rows.tile_index(x, y);
    Chimp& c = chimp_table[row];
    c.status = CHIMP_STATUS_ALIVE;
    c.player = int16_t(player);
    c.next_chimp = 0;
    world_map.chimp_head_layer[size_t(tile)] = int16_t(row);
}

// The castle map with two crowds: 21 by 21 chimps of player 1 round (320, 200) in the open, and
// the castle's whole courtyard (x 121..179, y 151..209) full but for its gate side; an enemy
// chimp 25 tiles east of (60, 200).
void paint_crowds() {
    static bool painted = false;
    if (painted) return;
    painted = true;
    bench_floor::paint_castle_map();
    int32_t row = 1;
    for (int32_t y = 190; y <= 210; ++y)
        for (int32_t x = 310; x <= 330; ++x)
            put_chimp(row++, x, y, 1);
    for (int32_t y = 151; y <= 209; ++y)
        for (int32_t x = 121; x <= 175; ++x)
            put_chimp(row++, x, y, 1);
    put_chimp(row, 85, 200, 2);
    for (int32_t p = 0; p < 9; ++p)
        players.game_state.team_of_player[size_t(p)] = p;
    KeyStructureSlot* slots = players[1].key_structures.data();
    slots[0].structure = 1;
    slots[8].x = 150, slots[8].y = 180;
}

enum Case : int64_t { kOpenField, kCrowdedCastle, kEnemyChimp, kCastleFlood };

struct Start {
    int32_t x, y;
};
constexpr Start kStarts[] = {{320, 200}, {150, 180}, {60, 200}, {150, 180}};

// Runs one search of the case; the tiles it took from the queue.
int64_t run_case(int64_t c) {
    MapSearch& m = map_search;
    const Start s = kStarts[c];
    switch (c) {
        case kOpenField:
        case kCrowdedCastle:
            m.find_free_tile_near(0, s.x, s.y);
            return m.queue_read + 1;
        case kEnemyChimp:
            benchmark::DoNotOptimize(m.find_enemy_chimp_near(1, s.x, s.y, 40));
            return m.queue_read + 1;
        default:
            // The caller clears the map before each flood.
            world_map.castle_area_map.fill(0);
            m.flood_castle_area(1, 0);
            return m.queue_write;
    }
}

void BM_Search(benchmark::State& state) {
    paint_crowds();
    int64_t tiles = 0;
    for (auto _ : state)
        tiles += run_case(state.range(0));
    state.counters["tiles"] = double(tiles) / double(state.iterations());
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
    state.counters["entered"] = double(map_search.queue_write);
}
BENCHMARK(BM_Search)
    ->ArgName("case")
    ->DenseRange(kOpenField, kCastleFlood)
    ->Unit(benchmark::kMicrosecond);

// The floor for each case: the plain flood from the same start over as many tiles.
void BM_PlainFlood(benchmark::State& state) {
    paint_crowds();
    const int64_t budget = run_case(state.range(0));
    const Start s = kStarts[state.range(0)];
    bench_floor::PlainFlood flood;
    int64_t tiles = 0;
    for (auto _ : state)
        tiles += flood.run(s.x, s.y, -1, budget);
    state.counters["tiles"] = double(tiles) / double(state.iterations());
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainFlood)
    ->ArgName("case")
    ->DenseRange(kOpenField, kCastleFlood)
    ->Unit(benchmark::kMicrosecond);

// Each case's search and its floor timed in turn (paired_ratio): x_floor is the search's time over
// the floor's.
void BM_SearchBesideFloor(benchmark::State& state) {
    paint_crowds();
    const int64_t c = state.range(0);
    const int64_t budget = run_case(c);
    const Start s = kStarts[c];
    bench_floor::PlainFlood flood;
    double ratio = 0;
    for (auto _ : state)
        ratio = bench_floor::paired_ratio([c] { run_case(c); },
                                          [&] { flood.run(s.x, s.y, -1, budget); }, 150, 10);
    state.counters["x_floor"] = ratio;
}
BENCHMARK(BM_SearchBesideFloor)
    ->ArgName("case")
    ->DenseRange(kOpenField, kCastleFlood)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
