/*
 * Checks the bookkeeping done for each player on a tick and the powers bought with points. The
 * tests write straight into the global player records, call the reset, the statistics or a power,
 * and read the records back. Flags that mark a month's end or fifty ticks are set by hand, so no
 * update cycle has to run. The two halves meet in pending gold: a power adds to it, and the
 * statistics pay it into the goods in small parts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"

namespace {

class PlayerCountersTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A playing mode is needed: in the map editor the statistics pay no gold and add no
        // points, as the pending gold test shows.
        game_session.game_mode = GAME_MODE_SETUP_GAME;
    }
    // Players count from 1 and each owns kHistoryMonths entries in a row, so player 2's months
    // begin at index 300.
    static int16_t* history_of(int32_t player) {
        return &players.game_state.population_history[size_t(kHistoryMonths * (player - 1))];
    }
    // Returns the row; callers read the serial from the table, since a household member is known
    // by row and serial together.
    static int32_t live_chimp(int32_t player) {
        const int32_t row = chimp_table.create_chimp(player, player, 800, 800, 8, CHIMP_LORD);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        return row;
    }
};

TEST_F(PlayerCountersTest, TheResetClearsEverySoldierTypeCount) {
    PlayerRecord& r = players[4];
    r.troops_by_type.fill(5);
    players.reset_tick_counters();
    for (size_t type = 0; type < r.troops_by_type.size(); ++type)
        EXPECT_EQ(r.troops_by_type[type], 0) << type;
}

// The lords' structure list is listed anew every tick; what follows it in the record (the
// rotating cursor and the engines kept on the towers) lasts.
TEST_F(PlayerCountersTest, TheResetClearsTheLordsStructureListButNotWhatFollowsIt) {
    PlayerRecord& r = players[2];
    r.ai_structure_list.fill(9);
    r.ai_structure_count = 100;
    r.ai_structure_cursor = 5;
    r.ai_tower_engines[0][0].build_counter = 7;
    r.ai_tower_engines[3][2].build_counter = 9;
    players.reset_tick_counters();
    EXPECT_EQ(r.ai_structure_count, 0);
    // Entry 99 is the last of the 100 counted above, so a reset that cleared just the count or the
    // first entries would fail here.
    EXPECT_EQ(r.ai_structure_list[99], 0);
    EXPECT_EQ(r.ai_structure_cursor, 5);
    EXPECT_EQ(r.ai_tower_engines[0][0].build_counter, 7);
    EXPECT_EQ(r.ai_tower_engines[3][2].build_counter, 9);
}

// The history fills month by month; once 300 months are in, the oldest drops off the front.
TEST_F(PlayerCountersTest, ThePopulationHistoryShiftsOnceItIsFull) {
    struct Case {
        int32_t recorded, written_at;
        bool shifted;
    };
    for (const Case& c : {Case{0, 0, false}, Case{150, 150, false}, Case{299, 299, false},
                          Case{300, 299, true}, Case{451, 299, true}}) {
        SCOPED_TRACE(c.recorded);
        int16_t* months = history_of(2);
        // Each entry holds 1000 plus its index, so a shift is visible: entry 0 becomes 1001 and
        // entry 298 becomes 1299.
        for (int32_t i = 0; i < kHistoryMonths; ++i)
            months[i] = int16_t(1000 + i);
        GameStateArea& g = players.game_state;
        g.history_months = c.recorded;
        g.month_flag = 1;
        players[2].total_chimps = 42;
        players.update_statistics();
        EXPECT_EQ(months[c.written_at], 42);
        // Three outcomes: 1001 after a shift, 42 when month 0 itself was just written, and
        // otherwise the untouched 1000.
        EXPECT_EQ(months[0], c.shifted ? 1001 : (c.written_at == 0 ? 42 : 1000));
        if (c.shifted) {
            EXPECT_EQ(months[kHistoryMonths - 2], 1000 + kHistoryMonths - 1);
        }
        // The count goes on rising past the table's length, 451 to 452 in the last case; only the
        // index written to is held at 299.
        EXPECT_EQ(g.history_months, c.recorded + 1);
    }
    players.game_state.month_flag = 0;
    players.update_statistics();
    EXPECT_EQ(players.game_state.history_months, 452) << "only a month's end counts";
}

TEST_F(PlayerCountersTest, TheWaitingAverageIsTheMeanOfTheLastEightSamples) {
    PlayerRecord& r = players[1];
    players.game_state.fifty_tick_flag = 1;
    // The slot under the cursor is overwritten before the mean is taken: seven threes and the 4
    // now waiting make 25.
    r.waiting_history = {3, 3, 3, 3, 3, 3, 3, 0};
    r.waiting_history_cursor = 7;
    r.peasants_waiting = 4;
    players.update_statistics();
    EXPECT_EQ(r.waiting_average, 3) << "25 / 8, truncated";
    EXPECT_EQ(r.waiting_history[7], 4);
    EXPECT_EQ(r.waiting_history_cursor, 0) << "the cursor wraps after the eighth sample";

    // Negative samples tell division from an arithmetic shift, which would round -25 / 8 down to
    // -4.
    r.waiting_history = {-3, -3, -3, -3, -3, -3, -3, 0};
    r.waiting_history_cursor = 7;
    r.peasants_waiting = -4;
    players.update_statistics();
    EXPECT_EQ(r.waiting_average, -3) << "-25 / 8 truncates toward zero";

    r.peasants_waiting = 40;
    players.game_state.fifty_tick_flag = 0;
    players.update_statistics();
    EXPECT_EQ(r.waiting_history_cursor, 0) << "sampled only every fifty ticks";
}

// The population is the total less each of lord, lady and jester whose stored row lies in the
// table and still holds the stored serial.
TEST_F(PlayerCountersTest, OnlyTheHouseholdStillInItsRowsLeavesThePopulation) {
    PlayerRecord& r = players[5];
    const int32_t a = live_chimp(5), b = live_chimp(5), c = live_chimp(5);
    const int32_t sa = chimp_table[a].serial, sb = chimp_table[b].serial;
    const int32_t sc = chimp_table[c].serial;
    struct Case {
        const char* what;
        RowSerial lord, lady, jester;
        int32_t pop;
    };
    // Out of a total of 20, three matches leave 17. With stale serials just the jester still
    // matches, giving 19. Rows kChimpRows and -1 lie outside the table and count as nobody, so the
    // last case also gives 19.
    const Case cases[] = {
        {"all three live", {a, sa}, {b, sb}, {c, sc}, 17},
        {"none kept", {0, sa}, {0, 0}, {0, 0}, 20},
        {"stale serials", {a, sa + 1}, {b, sa}, {c, sc}, 19},
        {"a row past the table", {kChimpRows, sa}, {-1, sb}, {b, sb}, 19},
    };
    for (const Case& k : cases) {
        r.total_chimps = 20;
        r.lord_chimp = k.lord, r.lady_chimp = k.lady, r.jester_chimp = k.jester;
        players.update_statistics();
        EXPECT_EQ(r.pop, k.pop) << k.what;
    }
    EXPECT_EQ(net_session.best_population[5], 20);
    r.total_chimps = 3;
    players.update_statistics();
    EXPECT_EQ(net_session.best_population[5], 20) << "the best stays";
}

TEST_F(PlayerCountersTest, PendingGoldArrivesTenATickAndPointsStopAt7000) {
    // Static, so that the lambda can count without a capture; it is set to 0 separately because a
    // static is initialised only once.
    static int32_t redraws;
    redraws = 0;
    local_gold_paid = [] { ++redraws; };
    net_session.local_slot = 3;
    PlayerRecord& r = players[3];
    r.pending_gold = 25;
    r.goods[GOODS_GOLD] = 100;
    r.power_points = 6998;
    // Player 4 is owed gold as well, so a redraw raised for a player who is not local would push
    // the count above 3.
    players[4].pending_gold = 25;
    std::vector<int32_t> gold;
    for (int32_t t = 0; t < 4; ++t) {
        players.update_statistics();
        gold.push_back(r.goods[GOODS_GOLD]);
    }
    // The 25 owed arrive as 10, 10 and 5; the fourth tick has nothing left to pay and raises no
    // redraw.
    EXPECT_EQ(gold, (std::vector<int32_t>{110, 120, 125, 125}));
    EXPECT_EQ(r.pending_gold, 0);
    EXPECT_EQ(redraws, 3) << "only the local player's gold is redrawn, and only when paid";
    EXPECT_EQ(r.power_points, 7000);

    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    r.pending_gold = 25;
    r.power_points = 10;
    players.update_statistics();
    EXPECT_EQ(r.goods[GOODS_GOLD], 125);
    EXPECT_EQ(r.power_points, 10);
    // Leaves an empty hook behind, so the counter above is not called from later tests.
    local_gold_paid = [] {};
}

class PowersTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Built after the base SetUp; its tile() turns coordinates into the tile number that
        // use_power takes.
        map = std::make_unique<MapPainter>(400);
        game_session.game_mode = GAME_MODE_SETUP_GAME;
    }
    std::unique_ptr<MapPainter> map;
};

TEST_F(PowersTest, ThePointsBuyAPowerOnlyWhenTheyReachItsCost) {
    const int32_t target = map->tile(200, 200);
    PlayerRecord& r = players[1];
    // A refused power leaves the points as they were. 7000 buys kind 7 at 5088 and leaves 1912,
    // but not kind 13 at 8904; numbers outside the list, such as -1, change nothing.
    struct Case {
        int32_t points, kind, left;
    };
    // 1271 buys the volley (636) but not the healing (1272).
    for (const Case& c :
         {Case{1271, 0, 635}, Case{1271, 1, 1271}, Case{1272, 1, 0}, Case{7000, 7, 7000 - 5088},
          Case{7000, 13, 7000}, Case{7000, 16, 7000}, Case{7000, 8, 7000}, Case{7000, 15, 7000},
          Case{7000, -1, 7000}, Case{7000, 0x7fffffff, 7000}}) {
        r.power_points = c.points;
        players.use_power(1, c.kind, target);
        EXPECT_EQ(r.power_points, c.left) << c.points << " points, kind " << c.kind;
    }
    EXPECT_EQ(Players::power_cost(13), 8904) << "past the points a player can hold";
    EXPECT_EQ(Players::power_cost(12), 0);
}

TEST_F(PowersTest, GoldComesAsPendingGoldFromTheSecondaryRandomValue) {
    PlayerRecord& r = players[2];
    r.power_points = 4000;
    // Fixes the random part of the grant: with 1600 here the power gives 1000 plus 100.
    random_table.secondary_value = 1600;
    const int32_t cursor = random_table.secondary_cursor;
    players.use_power(2, 5, map->tile(200, 200));
    EXPECT_EQ(r.pending_gold, 1000 + 100);
    EXPECT_EQ(r.power_points, 4000 - 3816);
    EXPECT_NE(random_table.secondary_cursor, cursor);
    EXPECT_EQ(r.goods[GOODS_GOLD], 0) << "paid in by the statistics, ten a tick";
}

TEST_F(PowersTest, TroopsArriveAsOneAggressiveTribeAtTheTile) {
    PlayerRecord& r = players[1];
    r.power_points = 2000;
    players.use_power(1, 2, map->tile(200, 210));
    int32_t tribe = 0, spearmen = 0;
    // Every row in use is checked, so a chimp of another type or owner fails the test as surely as
    // a missing spearman.
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.status == CHIMP_STATUS_FREE) continue;
        EXPECT_EQ(c.type, CHIMP_SPEARMAN);
        EXPECT_EQ(c.player, 1);
        ++spearmen;
        tribe = c.tribe;
    }
    EXPECT_EQ(spearmen, 20);
    ASSERT_GT(tribe, 0);
    // tribe comes from the last spearman found; its 20 members equal the 20 counted, so none
    // stands in a second tribe.
    EXPECT_EQ(tribe_table.member_count(tribe), 20);
    EXPECT_EQ(tribe_table.stance(tribe), 2);
    EXPECT_EQ(r.power_points, 2000 - 1908);
}

}  // namespace
