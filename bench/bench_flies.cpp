// The flying objects and the vegetation on a busy 400-size map: one fly tick with 2,000 arrows,
// bolts and stones in flight over walls, water and open ground, and one vegetation tick over a
// forest of the table's 1,998 trees. Time per tick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "app/win_main.h"
#include "engine/core/random_table.h"
#include "rules/game_session.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Cells off the diamond or marked LOGIC_OFF_MAP are left untouched, so callers can sweep whole
// rows and columns without clipping. Both height layers get the same value: the cell's ground
// itself stands at that height.
void paint(int32_t x, int32_t y, uint32_t logic, int32_t height) {
    if (!is_on_diamond(x, y)) return;
    const size_t t = size_t(map_rows.tile_index(x, y));
    if (world_map.logic_layer[t] & LOGIC_OFF_MAP) return;
    world_map.logic_layer[t] = logic;
    world_map.height_layer[t] = world_map.base_height_layer[t] = uint8_t(height);
}

// A castle of walls, a river and open ground around the centre.
void paint_busy_map() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    for (int32_t i = 150; i <= 250; ++i) {
        paint(i, 150, LOGIC_WALL, 48);
        paint(i, 250, LOGIC_WALL, 48);
        paint(150, i, LOGIC_WALL, 48);
        paint(250, i, LOGIC_WALL, 48);
    }
    // Eight columns, 280 to 287, down every map row; paint() drops the cells outside the diamond.
    for (int32_t y = 0; y < kMapRows; ++y)
        for (int32_t x = 280; x < 288; ++x)
            paint(x, y, LOGIC_WATER, 8);
    // The layers above were written directly, so the move flags and regions are brought up to date
    // only once all the painting is done.
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
}

// The member initialisers copy the globals, so constructing one is what takes the snapshot. Flies,
// their per-tile heads and the random state go back together, so each timed tick repeats the same
// work.
struct FlySnapshot {
    std::unique_ptr<FlyTable> table = std::make_unique<FlyTable>(fly_table);
    std::unique_ptr<TileLayer<int16_t>> heads =
        std::make_unique<TileLayer<int16_t>>(world_map.fly_head_layer);
    RandomTable random = random_table;
    void restore() const {
        std::memcpy(&fly_table, table.get(), sizeof fly_table);
        world_map.fly_head_layer = *heads;
        random_table = random;
    }
};

void BM_FlyTick2000(benchmark::State& state) {
    paint_busy_map();
    static constexpr int32_t kTypes[] = {FLY_ARROW,          FLY_BOLT,
                                         FLY_HIGH_ARROW,     FLY_TREBUCHET_STONE,
                                         FLY_CATAPULT_STONE, FLY_MANGONEL_STONE};
    int32_t spawned = 0;
    // The cap on tries ends the loop even if spawns keep being refused.
    for (int32_t i = 0; spawned < 2000 && i < 100000; ++i) {
        // Starts stay within 120 to 279 on both axes and repeat every 160 tries. For i = 100:
        // start (180, 140), target (200, 125), type index 4, and a start x of 180 * 8 + 4 = 1444.
        const int32_t x = 120 + i * 7 % 160, y = 120 + i * 13 % 160;
        const int32_t tx = x + 10 + i % 30, ty = y - 15 + i * 3 % 30;
        spawned += fly_table.spawn_fly(0, 1 + i % 8, 0, x * 8 + 4, y * 8 + 4, 30, tx * 8 + 4,
                                       ty * 8 + 4, 8, kTypes[i % 6], 0) != 0;
    }
    // A few ticks in, so every missile is up in the air.
    for (int32_t i = 0; i < 3; ++i)
        fly_table.update_flies();
    const FlySnapshot snapshot;
    for (auto _ : state) {
        state.PauseTiming();
        snapshot.restore();
        state.ResumeTiming();
        fly_table.update_flies();
        benchmark::DoNotOptimize(fly_table.active_count);
    }
    // Read from the snapshot, since the live table has already moved on by a tick.
    state.counters["flies"] = double(snapshot.table->active_count);
}
BENCHMARK(BM_FlyTick2000)->Unit(benchmark::kMicrosecond);

void BM_VegTickForest(benchmark::State& state) {
    paint_busy_map();
    // The grid offers 21,600 spots, far more than the table holds, so planting results are ignored
    // and the forest fills from the low rows.
    for (int32_t y = 20; y < 380; y += 2) {
        for (int32_t x = 20; x < 380; x += 3) {
            if (!map_rows.is_tile_in_play_area(x, y)) continue;
            if (world_map.logic_layer[size_t(map_rows.tile_index(x, y))]) continue;
            veg_table.plant_veg(x, y, 1 + (x + y) % 4, (x * y) % 5);
        }
    }
    int32_t live = 0;
    for (const Veg& v : veg_table.rows)
        live += v.state != VEG_STATE_FREE;
    // Unlike the flies, the forest is not restored: each tick carries on from the last, with the
    // turn advancing.
    for (auto _ : state) {
        ++game_session.turn;
        veg_table.step_pulse_pattern();
        veg_table.update_veg();
        benchmark::DoNotOptimize(veg_table.live_count);
    }
    state.counters["trees"] = double(live);
}
BENCHMARK(BM_VegTickForest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
