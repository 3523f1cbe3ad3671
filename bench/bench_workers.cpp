// Staffing a large town: one player with 500 woodcutter's huts missing their workers and 300
// free peasants spread through a full chimp table (10,000 rows, the others belonging to other
// players). One call of hire_workers per iteration, the booked peasants and the huts' slots put
// back between iterations outside the timing.
//
// The floor: one pass over the 10,000 chimp rows testing each for a free peasant of the player,
// as a single search would. Aim: a call takes at most twice the floor's time, since the bookings
// go on from the last peasant found instead of searching the table afresh for each slot.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/search_floor.h"
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

constexpr int32_t kWorkplaces = 500;
constexpr int32_t kPeasants = 300;

struct WorkersBench {
    std::vector<int32_t> free_men;

    WorkersBench() {
        bench_floor::paint_castle_map();
        structure_table.construct();
        // Huts in rows of 25 on open ground east of the river.
        for (int32_t i = 0; i < kWorkplaces; ++i) {
            const int32_t x = 250 + (i % 25) * 4, y = 100 + (i / 25) * 4;
            const int32_t row =
                structure_table.create_structure(1, x, y, 8, STRUCT_WOODCUTTERS_HUT, 3, 0, 0);
            structure_table[row].state = STRUCT_STATE_FINISHED;
            structure_table[row].workers_missing = 1;
            structure_table.job_list[size_t(i)] = int16_t(row);
        }
        structure_table.job_count = kWorkplaces;
        // Every 33rd row a peasant of player 1, the rest other players' people.
        for (int32_t i = 1; i <= kLastUsableChimpRow; ++i) {
            const bool mine = i % 33 == 0 && int32_t(free_men.size()) < kPeasants;
            const int32_t row =
                chimp_table.create_chimp(mine ? 1 : 2, 1, 260 * 8, 300 * 8, 8, CHIMP_PEASANT);
            chimp_table[row].status = CHIMP_STATUS_ALIVE;
            if (mine) free_men.push_back(row);
        }
    }

    void undo_bookings() {
        for (int32_t row : free_men) {
            chimp_table[row].ai_status = 0;
            chimp_table[row].work_structure = 0;
        }
        for (int32_t i = 0; i < kWorkplaces; ++i) {
            Structure& s = structure_table[structure_table.job_list[size_t(i)]];
            s.worker = {};
            s.worker_serial = {};
        }
    }
};

void BM_HireWorkers(benchmark::State& state) {
    WorkersBench bench;
    for (auto _ : state) {
        structure_table.hire_workers(1);
        state.PauseTiming();
        bench.undo_bookings();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HireWorkers)->Unit(benchmark::kMicrosecond);

void BM_HireWorkersFloor(benchmark::State& state) {
    WorkersBench bench;
    for (auto _ : state) {
        int32_t found = 0;
        for (int32_t row = 1; row < kChimpRows; ++row) {
            const Chimp& c = chimp_table[row];
            found += c.status == CHIMP_STATUS_ALIVE && c.type == CHIMP_PEASANT && c.player == 1 &&
                     c.dying == 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_HireWorkersFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
