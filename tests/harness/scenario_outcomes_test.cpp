// Scenario records in whole games: a Just-build game on a generated map, given the records a map
// maker would give it, played turn by turn through the harness. A goal decides the game at the
// first short step of the calendar at which it holds, and never while it does not; each event
// changes what it names; and the trader walks in from the map's edge to the trading post.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tools/harness/harness.h"
#include "world/map_rows.h"
#include "world/world_map.h"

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

void play_until(int32_t turn) {
    while (game_session.turn < turn)
        harness::run_turn(kNoChores);
}

// The turn at which the local player's game was decided, or -1 when it was not by `last`.
int32_t decided_by(int32_t last) {
    while (game_session.turn < last) {
        harness::run_turn(kNoChores);
        if (harness::report_value(1, harness::ReportKey::result) != 0) return game_session.turn;
    }
    return -1;
}

int32_t count_chimps(int32_t player, int32_t type) {
    int32_t n = 0;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        n += c.status != CHIMP_STATUS_FREE && c.player == player && c.type == type;
    }
    return n;
}

void remove_chimps_of(int32_t player) {
    for (int32_t row = 1; row < kChimpRows; ++row)
        if (chimp_table[row].status != CHIMP_STATUS_FREE && chimp_table[row].player == player)
            chimp_table.remove_chimp(row);
}

int32_t place(int32_t player, int32_t type, int32_t x, int32_t y) {
    const int32_t kind = structure_type_to_build_kind(type);
    world_map.skip_site_check = 1;
    world_map.place_structure(player, x, y, kind, footprint_size_of_build_kind(kind), 15);
    return world_map.structure_layer[size_t(map_rows.tile_index(x, y))];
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
        {"gold reached", SCN_EVENT_WIN, GOAL_GOLD, 300, gold(500), 1},
        {"gold short", SCN_EVENT_WIN, GOAL_GOLD, 900, gold(500), 0},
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

// The events of a map played on: the takeover hands player 2's castle to player 1, the archers
// come in at the signpost for player 1, the fair's performers gather at his campground, and the
// wolf packs the map placed are flagged and let loose.
TEST(HarnessScenario, EventsChangeWhatTheyName) {
    ASSERT_TRUE(start_on("Highlands"));
    const int32_t castle = harness::report_value(2, harness::ReportKey::structures);
    ASSERT_GT(castle, 0);
    const int32_t own = harness::report_value(1, harness::ReportKey::structures);
    const int32_t pack = tribe_table.spawn_animal_pack(221, 40, 100, 8);
    ASSERT_NE(pack, 0);
    record(SCN_EVENT_TAKEOVER);
    record(SCN_EVENT_ARCHERS).amount = 6;
    record(SCN_EVENT_FAIR);
    record(SCN_EVENT_FLAG_WOLF_PACKS);
    ScenarioEvent& release = record(SCN_EVENT_RELEASE_WOLF_PACKS);
    release.amount = 1;
    release.month = (release.month + 1) % 12;
    if (release.month == 0) ++release.year;
    play_until(kShortStep + 1);
    EXPECT_EQ(harness::report_value(2, harness::ReportKey::structures), 0);
    EXPECT_EQ(harness::report_value(1, harness::ReportKey::structures), own + castle);
    EXPECT_EQ(count_chimps(1, CHIMP_ARCHER), 6);
    EXPECT_EQ(count_chimps(1, CHIMP_MONK), 1);
    EXPECT_EQ(count_chimps(1, CHIMP_JUGGLER), 3);
    EXPECT_EQ(count_chimps(1, CHIMP_FIREEATER), 2);
    ASSERT_NE(tribe_table.in_use(pack), nullptr);
    EXPECT_NE(tribe_table.in_use(pack)->release_request, 0) << "flagged, not yet loose";
    play_until(kShortStep * 4 * 2 + 1);  // a month is four short steps
    EXPECT_EQ(tribe_table.in_use(pack)->release_request, 0);
    EXPECT_NE(tribe_table.in_use(pack)->released, 0);
}

// On a generated map the trader's entry is the first map-edge point of the signpost: he comes
// from the edge with his horse once player 1 has a trading post, and walks toward it.
TEST(HarnessScenario, TheTraderWalksInFromTheEdgeToTheTradingPost) {
    ASSERT_TRUE(start_on("Highlands"));
    const int32_t ex = players.trader_entry_x(), ey = players.trader_entry_y();
    ASSERT_TRUE(is_on_diamond(ex, ey));
    ASSERT_FALSE(is_on_diamond(ex - 1, ey) && is_on_diamond(ex + 1, ey) &&
                 is_on_diamond(ex, ey - 1) && is_on_diamond(ex, ey + 1))
        << "an edge tile of the map";
    const int32_t post = place(1, STRUCT_TRADEPOST, 150, 150);
    ASSERT_NE(post, 0);
    int32_t trader = 0;
    while (game_session.turn < 3000 && trader == 0) {
        harness::run_turn(kNoChores);
        for (int32_t row = 1; row < kChimpRows && trader == 0; ++row)
            if (chimp_table[row].status != CHIMP_STATUS_FREE && chimp_table[row].type == CHIMP_TRADER)
                trader = row;
    }
    ASSERT_NE(trader, 0) << "no trader came";
    EXPECT_EQ(count_chimps(0, CHIMP_TRADER_HORSE), 1);
    const auto distance = [&] {
        const Chimp& c = chimp_table[trader];
        return std::abs(c.tile_x - 150) + std::abs(c.tile_y - 150);
    };
    const int32_t from = distance();
    EXPECT_LE(std::abs(chimp_table[trader].tile_x - ex) + std::abs(chimp_table[trader].tile_y - ey),
              2);
    play_until(game_session.turn + 300);
    EXPECT_LT(distance(), from);
}

}  // namespace
