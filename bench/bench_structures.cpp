// One structure tick with all 1,999 rows in use: a mix of finished houses, workshops, stores,
// farms, services and towers spread over a 400-size map. Time per tick.
#include <benchmark/benchmark.h>

#include "app/win_main.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/world_map.h"

namespace {

void fill_table() {
    construct_global_objects();
    world_map.reset_world();
    world_map.set_map_size(400);
    structure_table.load_cost_table();
    constexpr int32_t kTypes[] = {STRUCT_HOUSE1,    STRUCT_WELL,       STRUCT_FLETCHERS_WORKSHOP,
                                  STRUCT_GRANARY,   STRUCT_TOWER2,     STRUCT_GOODS_YARD,
                                  STRUCT_WHEATFARM, STRUCT_STATUE,     STRUCT_INN,
                                  STRUCT_ARMOURY,   STRUCT_CAMPGROUND, STRUCT_CATTLEFARM,
                                  STRUCT_MILL,      STRUCT_HEALER,     STRUCT_TRADEPOST};
    constexpr int32_t kTypeCount = int32_t(sizeof kTypes / sizeof kTypes[0]);
    int32_t n = 0;
    // Steps of 4 from 110 to 286 give 45 by 45 = 2,025 sites for 1,999 rows, so up to 26 refused
    // sites still leave the table full.
    for (int32_t y = 110; y < 290 && n < kStructureRows - 1; y += 4) {
        for (int32_t x = 110; x < 290 && n < kStructureRows - 1; x += 4) {
            const int32_t type = kTypes[n % kTypeCount];
            // Owners cycle 1 to 8 and the 15 types share no factor with 8, so a type and owner
            // pair repeats only after 120 rows.
            const int32_t owner = 1 + n % 8;
            // A refused site returns 0 and leaves n alone, so the next site tries the same type
            // and owner.
            if (structure_table.create_structure(owner, x, y, 8, type, 3, 0, 0) != 0) ++n;
        }
    }
    structure_table.tick();  // every row finished
}

void BM_StructureTick(benchmark::State& state) {
    // Filled once, outside the timing; each iteration ticks the table as the last one left it.
    fill_table();
    for (auto _ : state) {
        structure_table.tick();
        ++game_session.turn;
    }
    // Read after the timed ticks, so it counts the rows standing at the end.
    state.counters["rows"] = structure_table.live_count;
}
BENCHMARK(BM_StructureTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
