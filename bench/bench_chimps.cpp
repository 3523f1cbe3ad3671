// The chimp tick on a 400-size map: 2,000 chimps walking their routes (idle ones are sent on
// again between ticks, outside the timing), and every one of the 9,998 usable rows in use with
// chimps standing about. Time per tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "rules/game_session.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kCentre = 200;
constexpr int32_t kSpread = 120;  // chimps stand within this of the centre, well inside the map

void open_map() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    map_search.refresh_all_tile_moves();
    map_search.relabel_regions(1);
}

// A tile of the open ground, from the generator.
void pick_tile(std::mt19937& rng, int32_t& x, int32_t& y) {
    std::uniform_int_distribution<int32_t> d(-kSpread, kSpread);
    x = kCentre + d(rng);
    y = kCentre + d(rng);
}

void send_on(int32_t row, std::mt19937& rng) {
    const Chimp& c = chimp_table[row];
    std::uniform_int_distribution<int32_t> d(-20, 20);
    const int32_t x = std::clamp(c.tile_x + d(rng), kCentre - kSpread, kCentre + kSpread);
    const int32_t y = std::clamp(c.tile_y + d(rng), kCentre - kSpread, kCentre + kSpread);
    chimp_table.chimp_move_to(row, x, y, 0);
}

void fill(int32_t count, bool walking, std::mt19937& rng) {
    open_map();
    constexpr int16_t kTypes[] = {CHIMP_PEASANT, CHIMP_ARCHER, CHIMP_SPEARMAN, CHIMP_WOODCUTTER,
                                  CHIMP_DEER,    CHIMP_COW,    CHIMP_MACEMAN,  CHIMP_RABBIT};
    for (int32_t i = 0; i < count; ++i) {
        int32_t x, y;
        pick_tile(rng, x, y);
        const int32_t type = kTypes[i % 8];
        const int32_t row = chimp_table.create_chimp(1 + i % 8, 1 + i % 8, x * 8, y * 8, 8, type);
        if (walking && row) send_on(row, rng);
    }
}

void tick() {
    random_table.next_secondary();
    chimp_table.update_chimps();
    ++game_session.turn;
}

void BM_ChimpTickWalking(benchmark::State& state) {
    std::mt19937 rng(21);
    fill(2000, true, rng);
    for (auto _ : state) {
        tick();
        state.PauseTiming();
        for (int32_t row = 1; row < chimp_table.row_limit; ++row) {
            if (chimp_table[row].status && chimp_table[row].step_state == STEP_IDLE)
                send_on(row, rng);
        }
        state.ResumeTiming();
    }
    state.counters["live"] = chimp_table.live_count;
}
BENCHMARK(BM_ChimpTickWalking)->Unit(benchmark::kMicrosecond);

void BM_ChimpTickFullTable(benchmark::State& state) {
    std::mt19937 rng(9998);
    fill(kLastUsableChimpRow, false, rng);
    // Eight players on eight teams: neighbours of other players look for a fight.
    players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state)
        tick();
    state.counters["live"] = chimp_table.live_count;
}
BENCHMARK(BM_ChimpTickFullTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
