// The computer lords' share of a game turn at mid-game: seven lords on seven of the eight start
// positions of "Shires", the widest generated map, twenty game minutes into their war, when each
// has his castle, his economy and his army. The turns are timed from a saved game of that moment,
// loaded into a fresh game as a player would load it: the bench plays the twenty minutes once
// and saves them, or loads the save named by OMBREVIA_BENCH_LORDS_STATE when that file exists
// (and writes it there when it does not), so that repeated runs skip the playing.
//
// The whole turn is the floor, measured in the same run: the lords' step of the tick (their
// castle builder, economy, army, attacks and defence) is timed inside it. "lords_pct_of_turn" is
// the lords' share of the turn in per cent (aim: under 33); "turn_budget_pct" the whole turn as a
// share of the 25 ms a tick may take at normal speed; the "_max_us" counters the slowest single
// turn, which must fit the 25 ms as well, and "first_turn_us" the first turn after the load.
// Every time is the CPU time of the bench's thread. "troops" and "attacks_started" show the war
// under way.
#include <benchmark/benchmark.h>

#include <time.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "structures/structure_table.h"
#include "tools/harness/harness.h"
#include "tools/harness/report.h"

namespace {

constexpr double kTickBudgetSeconds = 0.025;
constexpr int32_t kMidGameTurn = 48000;  // twenty game minutes
constexpr int32_t kLordSlots = 7;
constexpr const char* kLordsStep = "AiCastleBuilder::update_computer_players";

// The CPU time this thread has taken, in seconds: on a shared machine the wall clock also counts
// the time others' work held the core, which would swamp a turn of half a millisecond.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void (*lords_step)() = nullptr;
double lords_seconds = 0;
double lords_max_seconds = 0;

void timed_lords_step() {
    const double start = thread_seconds();
    lords_step();
    const double took = thread_seconds() - start;
    lords_seconds += took;
    lords_max_seconds = std::max(lords_max_seconds, took);
}

harness::StartOptions lords_game() {
    harness::StartOptions options;
    options.kind = harness::GameKind::setup;
    options.players = kLordSlots;
    options.lords = {0, 1, 2, 3, 4, 8, 9, 12, 0};
    return options;
}

// The saved mid-game: the named file if it exists, else one written there (or in the temporary
// folder) by playing the game to the middle. Empty on failure, with the reason in `error`.
std::string mid_game_save(std::string& error) {
    const char* named = std::getenv("OMBREVIA_BENCH_LORDS_STATE");
    if (named && *named && std::filesystem::exists(named)) return named;
    const std::string path =
        named && *named
            ? std::string(named)
            : (std::filesystem::temp_directory_path() / "bench_lords_mid_game.sav").string();
    if (!harness::start_game("Shires", lords_game())) {
        error = "no map";
        return {};
    }
    const std::vector<harness::ScriptLine> none;
    while (game_session.turn < kMidGameTurn)
        harness::run_turn(none);
    const bool saved = harness::save_game(path, error);
    destroy_global_objects();
    return saved ? path : std::string();
}

int32_t total_over_lords(harness::ReportKey key) {
    int32_t total = 0;
    for (int32_t slot = 1; slot <= kLordSlots; ++slot)
        total += harness::report_value(slot, key);
    return total;
}

void BM_LordsTurn(benchmark::State& state) {
    std::string error;
    const std::string save = mid_game_save(error);
    if (save.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!harness::start_game("Shires", lords_game()) || !harness::load_game(save, error)) {
        state.SkipWithError(("cannot load " + save + ": " + error).c_str());
        return;
    }
    for (TickStep& step : game_tick_steps.simulation) {
        if (std::strcmp(step.name, kLordsStep) != 0) continue;
        lords_step = step.run;
        step.run = timed_lords_step;
    }
    if (!lords_step) {
        state.SkipWithError("the tick has no lords' step");
        return;
    }
    const int32_t first_turn = game_session.turn;
    const std::vector<harness::ScriptLine> none;
    // The first turn after a load rebuilds what the save does not hold (tens of milliseconds):
    // timed apart, so that the slowest turn is one of the game as it runs on.
    const double load_start = thread_seconds();
    harness::run_turn(none);
    const double first_turn_seconds = thread_seconds() - load_start;
    lords_seconds = 0;
    lords_max_seconds = 0;
    double turn_seconds = 0;
    double turn_max_seconds = 0;
    for (auto _ : state) {
        const double start = thread_seconds();
        harness::run_turn(none);
        const double took = thread_seconds() - start;
        turn_seconds += took;
        turn_max_seconds = std::max(turn_max_seconds, took);
    }
    const double turn = turn_seconds / double(state.iterations());
    const double lords = lords_seconds / double(state.iterations());
    state.counters["from_turn"] = double(first_turn);
    state.counters["lords_us"] = lords * 1e6;
    state.counters["turn_us"] = turn * 1e6;
    state.counters["first_turn_us"] = first_turn_seconds * 1e6;
    state.counters["lords_max_us"] = lords_max_seconds * 1e6;
    state.counters["turn_max_us"] = turn_max_seconds * 1e6;
    state.counters["lords_pct_of_turn"] = 100.0 * lords / turn;
    state.counters["turn_budget_pct"] = 100.0 * turn / kTickBudgetSeconds;
    state.counters["structures"] = double(structure_table.live_count);
    state.counters["chimps"] = double(chimp_table.live_count);
    state.counters["troops"] = double(total_over_lords(harness::ReportKey::troops));
    state.counters["attacks_started"] =
        double(total_over_lords(harness::ReportKey::attacks_started));
    game_tick_steps = default_game_tick_steps();
    lords_step = nullptr;
    destroy_global_objects();
}
// Twelve thousand turns: five game minutes, each lord's turn coming round every few turns.
BENCHMARK(BM_LordsTurn)->Unit(benchmark::kMicrosecond)->Iterations(12000);

}  // namespace

BENCHMARK_MAIN();
