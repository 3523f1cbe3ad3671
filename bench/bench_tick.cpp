// The cost of one game tick on the busiest game the built subsystems can make: the largest
// generated map, every lord's keep with buildings on a grid around it up to the structure
// table's size, and troops up to the chimp table's size, all placed by chores through the ring
// as players would. What the chores create grows as the owners of structures and chimps land.
// Reported beside the 25 ms a tick may take at normal speed: "budget_pct" is time per tick as a
// share of 25 ms in per cent (aim: under 4, so that a headless replay runs 25 times faster than
// the game), "ticks_per_budget" how many ticks fit in 25 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "app/win_main.h"
#include "net/chore.h"
#include "tools/harness/harness.h"
#include "ui/screen_manager.h"

namespace {

constexpr double kTickBudgetSeconds = 0.025;
constexpr int32_t kLords = 4;
// The start positions of "Riverlands".
constexpr int32_t kStarts[kLords][2] = {{120, 120}, {290, 110}, {110, 300}, {290, 300}};
constexpr int32_t kStructureRows = 2000;
constexpr int32_t kChimpRows = 10000;
constexpr int32_t kKeepType = 41;
constexpr int32_t kBuildingTypes[] = {32, 33, 36, 20, 21, 22};
constexpr int32_t kTroopTypes[] = {22, 24, 26, 23, 25};
// Chores a turn, below the 100 due chores a turn runs, so that the ring never fills.
constexpr size_t kChoresPerTurn = 90;

// The busy game as a script: keeps first, then buildings on a grid spiralling out from each
// keep, then troops spread over the land between.
std::vector<harness::ScriptLine> busiest_script() {
    std::vector<harness::ScriptLine> all;
    for (int32_t p = 0; p < kLords; ++p)
        all.push_back({0,
                       p + 1,
                       CHORE_PLACE_STRUCTURE,
                       {kStarts[p][0], kStarts[p][1], kKeepType + p, 0, 0, p}});
    for (int32_t i = 0; int32_t(all.size()) < kStructureRows; ++i) {
        const int32_t p = i % kLords, n = i / kLords;
        const int32_t x = kStarts[p][0] - 30 + (n % 15) * 4, y = kStarts[p][1] - 30 + (n / 15) * 4;
        all.push_back({0, p + 1, CHORE_PLACE_STRUCTURE, {x, y, kBuildingTypes[n % 6], 0, 0, i}});
    }
    for (int32_t i = 0; i < kChimpRows; ++i) {
        const int32_t p = i % kLords, n = i / kLords;
        const int32_t x = kStarts[p][0] - 25 + n % 50, y = kStarts[p][1] - 25 + n / 50 % 50;
        all.push_back({0, p + 1, CHORE_PLACE_CHIMP, {x * 8, y * 8, 0, kTroopTypes[n % 5]}});
    }
    for (size_t i = 0; i < all.size(); ++i)
        all[i].turn = int32_t(i / kChoresPerTurn);
    return all;
}

void BM_GameTick(benchmark::State& state) {
    const std::vector<harness::ScriptLine> script = busiest_script();
    if (!harness::start_game("Riverlands")) {
        state.SkipWithError("no map");
        return;
    }
    while (screen_manager.turn <= script.back().turn)
        harness::run_turn(script);
    // A few quiet ticks so that the newcomers are under way.
    for (int32_t i = 0; i < 50; ++i)
        harness::run_turn({});
    const std::vector<harness::ScriptLine> none;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        harness::run_turn(none);
    const double per_tick =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    state.counters["budget_pct"] = 100.0 * per_tick / kTickBudgetSeconds;
    state.counters["ticks_per_budget"] = kTickBudgetSeconds / per_tick;
    state.counters["chores"] = double(script.size());
    destroy_global_objects();
}
BENCHMARK(BM_GameTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
