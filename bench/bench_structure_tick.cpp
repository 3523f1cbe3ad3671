// One structure tick over 1,999 finished rows of the workshops, the raw-material producers and
// the farms, their first workers at work, and over as many military rows (towers, tents,
// barracks, stables, dog cages, killing pits, punishments and pleasant places, raider camps),
// each against the same walk over the same rows retyped to a type whose handler is empty: the
// handlers' own share of the tick. Time per tick.
#include <benchmark/benchmark.h>

#include <iterator>
#include <span>

#include "app/win_main.h"
#include "engine/core/random_table.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kWorking[] = {
    STRUCT_FLETCHERS_WORKSHOP,
    STRUCT_BLACKSMITHS_WORKSHOP,
    STRUCT_POLETURNERS_WORKSHOP,
    STRUCT_ARMOURERS_WORKSHOP,
    STRUCT_TANNERS_WORKSHOP,
    STRUCT_BAKERS_WORKSHOP,
    STRUCT_BREWERS_WORKSHOP,
    STRUCT_WOODCUTTERS_HUT,
    STRUCT_OXEN_BASE,
    STRUCT_IRON_MINE,
    STRUCT_PITCH_DIGGER,
    STRUCT_HUNTERS_HUT,
    STRUCT_QUARRY,
    STRUCT_WHEATFARM,
    STRUCT_HOPSFARM,
    STRUCT_APPLEFARM,
    STRUCT_CATTLEFARM,
};
constexpr int32_t kMilitary[] = {
    STRUCT_TOWER1,         STRUCT_TOWER2,        STRUCT_TOWER3,        STRUCT_TOWER4,
    STRUCT_TOWER5,         STRUCT_SIEGE_TENT,    STRUCT_CATAPULT,      STRUCT_TREBUCHET,
    STRUCT_BARRACKS,       STRUCT_STABLES,       STRUCT_DOG_CAGE,      STRUCT_KILLING_PIT,
    STRUCT_GALLOWS,        STRUCT_STOCKS,        STRUCT_GIBBET,        STRUCT_DUNGEON,
    STRUCT_CHOPPING_BLOCK, STRUCT_DUNKING_STOOL, STRUCT_BURNING_STAKE, STRUCT_MAYPOLE,
    STRUCT_DANCING_BEAR,   STRUCT_RAIDER_CAMP,   STRUCT_RAIDER_CAMP2,
};
constexpr int32_t kEmptyHandlerType = STRUCT_HOUSE;

// The wheat and hops farms draw a field tile a tick: their fields are the 6 by 6 tiles from the
// farm's corner (the neighbours' footprints; the crops' pictures do not care).
void lay_fields(Structure& s) {
    if (s.type != STRUCT_WHEATFARM && s.type != STRUCT_HOPSFARM) return;
    for (int32_t i = 0; i < 36; ++i)
        s.work_tiles[size_t(i)] = row_start(s.tile_y + i / 6) + s.tile_x + i % 6;
}

void fill_table(std::span<const int32_t> types, bool empty_handlers) {
    construct_global_objects();
    // The camps' raids draw their sizes and waves: every run draws the same.
    random_table.seed = 1;
    random_table.refill();
    world_map.reset_world();
    world_map.set_map_size(400);
    structure_table.load_cost_table();
    int32_t n = 0;
    for (int32_t y = 110; y < 290 && n < kStructureRows - 1; y += 4) {
        for (int32_t x = 110; x < 290 && n < kStructureRows - 1; x += 4) {
            const int32_t type = types[size_t(n) % types.size()];
            const int32_t row = structure_table.create_structure(1 + n % 8, x, y, 8, type, 3, 0, 0);
            if (row == 0) continue;
            lay_fields(structure_table[row]);
            // A killing pit stays only while its tile names it.
            world_map.structure_layer[size_t(structure_table[row].tile_index)] = int16_t(row);
            // The floor's rows are the same rows, worker slots, timers and all, under a type
            // whose handler does nothing.
            if (empty_handlers) structure_table[row].type = kEmptyHandlerType;
            ++n;
        }
    }
    structure_table.tick();  // every row finished
}

// The workers report in during the chimp tick; here every first, second and third slot does.
void work_all() {
    for (int32_t row = 1; row < structure_table.row_limit; ++row) {
        Structure& s = structure_table[row];
        s.worker_here = {1, 1, 1, 0};
        s.step_size = 1;
    }
}

void run(benchmark::State& state, std::span<const int32_t> types, bool empty_handlers) {
    fill_table(types, empty_handlers);
    for (auto _ : state) {
        work_all();
        structure_table.tick();
        ++game_session.turn;
    }
    state.counters["rows"] = structure_table.live_count;
}

void BM_StructureTickWorking(benchmark::State& state) {
    run(state, kWorking, false);
}
void BM_StructureTickEmptyHandlers(benchmark::State& state) {
    run(state, kWorking, true);
}
void BM_StructureTickMilitary(benchmark::State& state) {
    run(state, kMilitary, false);
}
void BM_StructureTickMilitaryEmptyHandlers(benchmark::State& state) {
    run(state, kMilitary, true);
}
BENCHMARK(BM_StructureTickWorking)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StructureTickEmptyHandlers)->Unit(benchmark::kMicrosecond);
// The military rows' work is not the same from tick to tick: the camps wait 2,000 ticks, then
// gather raids whose troops fill the chimp table, after which their recruits fail. A run of as
// many ticks as the timer cares to take would measure whichever stretch it happened to cover,
// so every repetition refills the table and times the same ticks from the start: the first
// wait, then the raids until the chimp table is nearly full. The floor walks as many.
constexpr int64_t kMilitaryTicks = 10000;
BENCHMARK(BM_StructureTickMilitary)->Unit(benchmark::kMicrosecond)->Iterations(kMilitaryTicks);
BENCHMARK(BM_StructureTickMilitaryEmptyHandlers)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kMilitaryTicks);

}  // namespace

BENCHMARK_MAIN();
