// Scenario records in whole games: a Just-build game on a generated map, given the records a map
// maker would give it, played turn by turn through the harness. A goal decides the game at the
// first short step of the calendar at which it holds, and never while it does not.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "tools/harness/harness.h"

namespace {

const std::vector<harness::ScriptLine> kNoChores;
constexpr int32_t kShortStep = 50;  // the scenario's records are walked every 50 turns

::testing::AssertionResult start_on(const char* map) {
    harness::StartOptions options;
    options.kind = harness::GameKind::just_build;
    if (!harness::start_game(map, options))
        return ::testing::AssertionFailure() << map << " does not start";
    scenario.event_count = 0;
    return ::testing::AssertionSuccess();
}

// A record dated at the game's current month.
ScenarioEvent& record(int32_t kind) {
    ScenarioEvent& e = scenario.events[size_t(scenario.event_count++)];
    e.init_event();
    e.event.kind = kind;
    e.month = players.game_state.game_month;
    e.year = players.game_state.game_year;
    e.done = e.warned = 0;
    return e;
}

// The turn at which the local player's game was decided, or -1 when it was not by `last`.
int32_t decided_by(int32_t last) {
    while (game_session.turn < last) {
        harness::run_turn(kNoChores);
        if (harness::report_value(1, harness::ReportKey::result) != 0) return game_session.turn;
    }
    return -1;
}

void remove_chimps_of(int32_t player) {
    for (int32_t row = 1; row < kChimpRows; ++row)
        if (chimp_table[row].status != CHIMP_STATUS_FREE && chimp_table[row].player == player)
            chimp_table.remove_chimp(row);
}

// One win or lose record with one goal, in a game arranged as the case says: decided at the
// first short step, or still played at turn 400. "No units left" does not lose a player who
// has an army, nor "no wolves" win while a wolf lives.
TEST(HarnessScenario, EachGoalDecidesTheGameAtTheShortStepItHolds) {
    struct Case {
        const char* what;
        int32_t kind;
        size_t goal;
        int16_t value;
        std::function<void()> arrange;
        int32_t result;  // 0 still playing at turn 400, 1 won, 2 lost
    };
    const auto gold = [](int32_t n) { return [n] { players[1].goods[GOODS_GOLD] = n; }; };
    const auto army = [] {
        for (int32_t i = 0; i < 5; ++i)
            chimp_table.create_chimp(1, 1, (100 + 2 * i) * 8, 120 * 8, 8, CHIMP_SPEARMAN);
    };
    const auto wolf = [] { chimp_table.create_chimp(0, 0, 60 * 8, 60 * 8, 8, CHIMP_WOLF); };
    const Case cases[] = {
        {"gold reached", SCN_EVENT_WIN, GOAL_GOLD, 100, gold(500), 1},
        {"gold short", SCN_EVENT_WIN, GOAL_GOLD, 5000, gold(500), 0},
        {"no units, with an army", SCN_EVENT_LOSE, GOAL_NO_UNITS, 0, army, 0},
        {"no units left", SCN_EVENT_LOSE, GOAL_NO_UNITS, 0, [] { remove_chimps_of(1); }, 2},
        {"no wolves, one alive", SCN_EVENT_WIN, GOAL_NO_WOLVES, 0, wolf, 0},
        {"no wolves", SCN_EVENT_WIN, GOAL_NO_WOLVES, 0, [] {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start_on("Islet"));
        c.arrange();
        record(c.kind).event.goals[c.goal] = {c.value, 0, 1};
        const int32_t at = decided_by(400);
        if (c.result == 0) {
            EXPECT_EQ(at, -1);
            continue;
        }
        EXPECT_EQ(harness::report_value(1, harness::ReportKey::result), c.result);
        EXPECT_GT(at, 0);
        EXPECT_LE(at, kShortStep + 1);
    }
}

}  // namespace
