/*
 * Checks the end-of-game arithmetic against figures worked out by hand. The skirmish tests fill a
 * local EndGameStatistics slot by slot, then ask for one slot's score, the ranking of the present
 * slots on a page, or the stars earned. The mission tests write to the global scenario, players
 * and game_session instead, so their set-up runs the base fixture's first.
 */
#include <gtest/gtest.h>

#include <array>

#include "frontend/end_game_scores.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "tests/support/game_fixture.h"

namespace {

// The rows fit (kill_score + structure_points x 100 + gold / 10) x (4 + lords_killed) / 4 x 200 /
// (200 + months), with months at least 1. From 1100/0 to 1116/8 is 16 x 12 + 8 = 200 months, so
// 1000 becomes 1000 x 200 / 400 = 500.
struct ScoreCase {
    const char* what;
    int32_t kill_score, structure_points, gold, lords_killed;
    int32_t start_year, start_month, end_year, end_month;
    int32_t expected;
};

TEST(SkirmishScore, FollowsTheFiguresTheLordsAndTheMonths) {
    // clang-format off
    const ScoreCase cases[] = {
        {"month 0 counts as 1",            1000, 0, 0, 0, 1100, 3, 1100, 3, 1000 * 200 / 201},
        {"200 months halve it",            1000, 0, 0, 0, 1100, 0, 1116, 8, 500},
        {"structures x100, gold / 10",     0, 3, 2005, 0, 1100, 0, 1100, 5, (300 + 200) * 200 / 205},
        {"four lords double the base",     1000, 0, 0, 4, 1100, 0, 1100, 1, 2000 * 200 / 201},
        {"a negative lord count lowers it", 1000, 0, 0, -1, 1100, 0, 1100, 1, 750 * 200 / 201},
        {"divisions truncate toward zero", -7, 0, 0, 0, 1100, 0, 1100, 1, -6},
        {"an end before the start is 1 month", 400, 0, 0, 0, 1101, 0, 1100, 0, 400 * 200 / 201},
    };
    // clang-format on
    for (const ScoreCase& c : cases) {
        EndGameStatistics s{};
        s.kill_score[2] = c.kill_score;
        s.structure_points[2] = c.structure_points;
        s.gold_earned[2] = c.gold;
        s.lords_killed[2] = int8_t(c.lords_killed);
        s.start_year = c.start_year, s.start_month = c.start_month;
        s.end_year = c.end_year, s.end_month = c.end_month;
        EXPECT_EQ(skirmish_score(s, 2), c.expected) << c.what;
    }
}

TEST(SkirmishScore, HugeFiguresDoNotWrap) {
    EndGameStatistics s{};
    s.structure_points[1] = 30'000'000;  // x100 passes the 32-bit range on the way
    s.lords_killed[1] = 7;
    s.end_month = 1;
    // 3,000,000,000 x 11 / 4 is 8.25 billion, still far above the limit after the one-month
    // factor, so the score is held at INT32_MAX.
    EXPECT_EQ(skirmish_score(s, 1), INT32_MAX);
    EXPECT_EQ(skirmish_score(s, 0), 0);
    EXPECT_EQ(skirmish_score(s, 9), 0);
}

class Rankings : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t p : {1, 2, 3})
            s.present[size_t(p)] = 1;
        // One month after the zeroed start date, so scores are scaled by 200 / 201.
        s.end_month = 1;
    }
    EndGameStatistics s{};
    std::array<int32_t, kStatisticsSlots> won{};
};

TEST_F(Rankings, EqualScoresGoToTheLordWhoHeldOutLongerThenToTheWinner) {
    s.kill_score.fill(201);  // the same score for everyone
    s.lord_alive_turn[1] = 100, s.lord_alive_turn[2] = 500, s.lord_alive_turn[3] = 100;
    won[3] = 1;
    SlotOrder order{};
    // Page 0 ranks by score, here 201 x 200 / 201 = 200 for all three. Slot 2 leads with 500
    // turns; slots 1 and 3 tie at 100, and the win decides. Slot 0 has the same figure but is not
    // present, so it is not counted.
    ASSERT_EQ(rank_slots(s, won, 0, order), 3);
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[1], 3);
    EXPECT_EQ(order[2], 1);
}

TEST_F(Rankings, LossesRankTheFewestFirstAndAbsentSlotsAreLeftOut) {
    // The first index is the killer and the second the victim: losses add up a column, kills a
    // row, both without the diagonal.
    s.kills[2][1] = 5;  // player 1 lost 5 to player 2, 1 to nobody
    s.kills[0][1] = 1;
    s.kills[1][3] = 2;
    s.kills[3][3] = 9;  // his own units: not a loss to others
    s.present[3] = 0;
    SlotOrder order{};
    ASSERT_EQ(rank_slots(s, won, 3, order), 2);
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(s.own_units_lost(1), 6);
    EXPECT_EQ(s.enemy_units_killed(1), 2);
    // Absence removes slot 3 from the ranking, not from the totals.
    EXPECT_EQ(s.own_units_lost(3), 2);
}

TEST_F(Rankings, ALeaderEarnsStarsOnlyAboveTheThresholdAndTwiceTheRunnerUp) {
    // 300 passes twice 149 (298), while 51 below falls short of twice 26 (52).
    s.gold_earned[2] = 300, s.gold_earned[3] = 149;    // page 4: 3 points
    s.food_produced[2] = 51, s.food_produced[3] = 26;  // page 5: not twice the runner-up
    s.wood_cut[2] = 100;                               // page 6: not above 100
    s.kill_score[1] = 900;                             // page 0: 3 points for the top score
    const auto stars = statistics_stars(s, won);
    EXPECT_EQ(stars[1], 1);
    EXPECT_EQ(stars[2], 1);
    EXPECT_EQ(stars[3], 0);
}

TEST_F(Rankings, WithoutSlotOneNobodyGetsMoreThanFourStars) {
    s.kill_score[2] = 1000;
    s.kills[2][3] = 50;
    s.gold_earned[2] = 1000, s.food_produced[2] = 1000, s.stone_quarried[2] = 1000;
    s.iron_mined[2] = 1000, s.pitch_gathered[2] = 1000, s.peak_population[2] = 1000;
    EXPECT_EQ(statistics_stars(s, won)[2], 5);
    // Slot 1 has no figures of its own, so its presence alone makes the difference between 5 and
    // 4.
    s.present[1] = 0;
    EXPECT_EQ(statistics_stars(s, won)[2], 4);
}

}  // namespace

namespace {

class MissionScore : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        players.game_state.difficulty = 1;  // goals at their own amounts
    }
    ScenarioEvent& add(int32_t kind, int32_t year = 0, int32_t month = 0) {
        // Events are appended, and their order matters: the last win event supplies the goals that
        // score.
        ScenarioEvent& e = scenario.events[size_t(scenario.event_count++)];
        e = {};
        e.record_type = SCN_RECORD_EVENT;
        e.event.kind = kind;
        e.year = year, e.month = month;
        return e;
    }
    static void goal(ScenarioEvent& e, int32_t k, int32_t value, int32_t option = 0) {
        // The final 1 switches the goal on; for food, weapons and materials, option is the index
        // into the player's goods.
        e.event.goals[size_t(k)] = {int16_t(value), uint8_t(option), 1};
    }
    int32_t score(int32_t year, int32_t month, int32_t difficulty = 0) {
        return mission_score(scenario, players[1], year, month, difficulty);
    }
};

TEST_F(MissionScore, MonthsLeftTheDifficultyAndTheSurplusOfTheLastWinsGoals) {
    ScenarioEvent& deadline = add(SCN_EVENT_LOSE, 1205, 3);
    goal(deadline, GOAL_AT_DATE, 1);
    ScenarioEvent& first_win = add(SCN_EVENT_WIN);
    goal(first_win, GOAL_GOLD, 10);  // an earlier win event's goals do not count
    ScenarioEvent& win = add(SCN_EVENT_WIN_NEXT_MONTH);
    goal(win, GOAL_FOOD, 100, 11);     // 30 over: 30 x 5
    goal(win, GOAL_WEAPONS, 4, 17);    // 2 over: 2 x 50
    goal(win, GOAL_MATERIALS, 50, 6);  // met exactly: nothing
    goal(win, GOAL_POPULATION, 40);    // 5 over: 5
    PlayerRecord& p = players[1];
    p.goods[11] = 130, p.goods[17] = 6, p.goods[6] = 50, p.goods[GOODS_GOLD] = 999;
    p.pop = 45;
    // Month 11 of 1204 to month 3 of 1205 leaves 4 months at 100 each; difficulty 2 adds 2 x 5000.
    EXPECT_EQ(score(1204, 11, 2), 4 * 100 + 10000 + 150 + 100 + 5);
    // A deadline that has passed gives no time bonus, not a negative one.
    EXPECT_EQ(score(1206, 0, 0), 150 + 100 + 5);
}

TEST(ArmyBonus, AHundredPointsForEachPercentOfTheArmyKept) {
    struct Case {
        int32_t left, lost, bonus;
    };
    // Two kept of three is 66.7 percent, counted as 67, hence 6700. With no army at all the bonus
    // is 0, with no division by zero.
    for (const Case& c :
         {Case{10, 0, 10000}, Case{5, 5, 5000}, Case{2, 1, 6700}, Case{0, 8, 0}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.left << " left, " << c.lost << " lost");
        EXPECT_EQ(army_bonus(c.left, c.lost), c.bonus);
    }
}

TEST_F(MissionScore, WithoutADeadlineOrGoalsOnlyTheDifficultyCounts) {
    add(SCN_EVENT_LOSE, 1205, 3);  // its date is no deadline while its date goal is off
    ScenarioEvent& win = add(SCN_EVENT_WIN);
    win.event.goals[GOAL_FOOD] = {100, 11, 0};  // a goal switched off
    players[1].goods[11] = 500;
    // Only 3 x 5000 remains; the 400 surplus food earns nothing.
    EXPECT_EQ(score(1200, 0, 3), 15000);
}

}  // namespace
