// The computer lords' share of a game turn at mid-game: seven lords on seven of the eight start
// positions of "Shires", the widest generated map, twenty game minutes into their war, when each
// has his castle, his economy and his army. The whole turn is the floor, measured in the same run:
// the lords' step of the tick (their castle builder, economy, army, attacks and defence) is timed
// inside it. "lords_pct_of_turn" is the lords' share of the turn in per cent (aim: under 33);
// "turn_budget_pct" the whole turn as a share of the 25 ms a tick may take at normal speed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "structures/structure_table.h"
#include "tools/harness/harness.h"

namespace {

constexpr double kTickBudgetSeconds = 0.025;
constexpr int32_t kMidGameTurn = 48000;  // twenty game minutes
constexpr const char* kLordsStep = "AiCastleBuilder::update_computer_players";

void (*lords_step)() = nullptr;
double lords_seconds = 0;

void timed_lords_step() {
    const auto start = std::chrono::steady_clock::now();
    lords_step();
    lords_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LordsTurn(benchmark::State& state) {
    harness::StartOptions options;
    options.kind = harness::GameKind::setup;
    options.players = 7;
    options.lords = {0, 1, 2, 3, 4, 8, 9, 12, 0};
    if (!harness::start_game("Shires", options)) {
        state.SkipWithError("no map");
        return;
    }
    const std::vector<harness::ScriptLine> none;
    while (game_session.turn < kMidGameTurn)
        harness::run_turn(none);
    for (TickStep& step : game_tick_steps.simulation) {
        if (std::strcmp(step.name, kLordsStep) != 0) continue;
        lords_step = step.run;
        step.run = timed_lords_step;
    }
    if (!lords_step) {
        state.SkipWithError("the tick has no lords' step");
        return;
    }
    lords_seconds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        harness::run_turn(none);
    const double turn =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    const double lords = lords_seconds / double(state.iterations());
    state.counters["lords_us"] = lords * 1e6;
    state.counters["turn_us"] = turn * 1e6;
    state.counters["lords_pct_of_turn"] = 100.0 * lords / turn;
    state.counters["turn_budget_pct"] = 100.0 * turn / kTickBudgetSeconds;
    state.counters["structures"] = double(structure_table.live_count);
    state.counters["chimps"] = double(chimp_table.live_count);
    game_tick_steps = default_game_tick_steps();
    destroy_global_objects();
}
BENCHMARK(BM_LordsTurn)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
