// The cost of one game tick on the busiest game the built subsystems can make: the largest
// generated map, keeps where the ground allows them and buildings on every site of a grid over
// the map that the site check accepts, and troops up to the chimp table's size, all placed by
// chores through the ring as players would. What the chores create grows as the owners of
// structures and chimps land; "structures" and "chimps" count what stands when timing starts.
// Reported beside the 25 ms a tick may take at normal speed: "budget_pct" is time per tick as a
// share of 25 ms in per cent (aim: under 4, so that a headless replay runs 25 times faster than
// the game), "ticks_per_budget" how many ticks fit in 25 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "net/chore.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "tools/harness/harness.h"

namespace {

constexpr double kTickBudgetSeconds = 0.025;
constexpr int32_t kChimps = kChimpRows;
// Each lord's keep on his start position on "Riverlands", by the lords' quarters of the map,
// and the keeps' build kinds.
constexpr int32_t kKeeps[4][3] = {{117, 117, 60}, {277, 117, 61}, {117, 282, 60}, {277, 282, 61}};
// Houses, woodcutters, fletchers, workshops and the small yards, by build kind.
constexpr int32_t kBuildingKinds[] = {54, 51, 50, 57, 55, 58, 59};
// Every this many tiles over the map a building is tried; the site check refuses those on
// water, trees, slopes or other buildings, so that what stands is what the map allows.
constexpr int32_t kBuildingPitch = 5;
constexpr int32_t kTroopTypes[] = {22, 24, 26, 23, 25};
// Chores a turn, below the 100 due chores a turn runs, so that the ring never fills.
constexpr size_t kChoresPerTurn = 90;

// The lord of a quarter of the map: four lords share it.
int32_t lord_of(int32_t x, int32_t y) {
    return 1 + (x >= 200 ? 1 : 0) + (y >= 200 ? 2 : 0);
}

// The busy game as a script: the keeps first, then buildings tried on a grid over the whole
// map, then troops up to the chimp table's size spread over the land between.
std::vector<harness::ScriptLine> busiest_script() {
    std::vector<harness::ScriptLine> all;
    for (int32_t k = 0; k < int32_t(std::size(kKeeps)); ++k)
        all.push_back(
            {0, k + 1, CHORE_PLACE_STRUCTURE, {kKeeps[k][0], kKeeps[k][1], kKeeps[k][2], 0, 0, k}});
    int32_t n = 0;
    for (int32_t y = 10; y < 390; y += kBuildingPitch)
        for (int32_t x = 10; x < 390; x += kBuildingPitch, ++n)
            all.push_back({0,
                           lord_of(x, y),
                           CHORE_PLACE_STRUCTURE,
                           {x, y, kBuildingKinds[size_t(n) % std::size(kBuildingKinds)], 0, 0, n}});
    for (int32_t i = 0; i < kChimps; ++i) {
        const int32_t x = 40 + (i * 7) % 320, y = 40 + (i * 7) / 320 * 3 % 320;
        all.push_back({0,
                       lord_of(x, y),
                       CHORE_PLACE_CHIMP,
                       {x * 8 + 4, y * 8 + 4, 0, kTroopTypes[size_t(i) % std::size(kTroopTypes)]}});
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
    while (game_session.turn <= script.back().turn)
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
    state.counters["structures"] = double(structure_table.live_count);
    state.counters["chimps"] = double(chimp_table.live_count);
    destroy_global_objects();
}
BENCHMARK(BM_GameTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
