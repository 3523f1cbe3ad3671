// The play-time reminders against an injected clock, date and game: who speaks, when, and only
// once per run.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "engine/core/lord_numbers.h"
#include "engine/video/play_time_reminders.h"
#include "platform/clock.h"
#include "tests/support/game_fixture.h"

namespace {

// An hour in the milliseconds of the game clock.
constexpr uint32_t kHour = 3600000;
// check() expects every remark to be addressed to this slot.
constexpr int32_t kLocalSlot = 3;

// The game the services report.
struct Game {
    bool map_view = true;
    // Zero stops the checks, as does any inactive_since other than zero; the defaults let them
    // run.
    int32_t net_mode = 1;
    uint32_t inactive_since = 0;
    // check() overwrites this so that the play time comes out exactly as asked.
    uint32_t session_start = 0;
    std::set<int32_t> lords;
    int32_t leading = SK_NULL;
    // An ordinary afternoon on which neither the night hours nor the December date applies.
    platform::LocalTime time{2026, 6, 14, 15, 30, 0, 0};
    std::vector<std::pair<int32_t, int32_t>> said;  // (recipient slot, lord)
};
// The service lambdas capture nothing, so the state they report has to live outside the fixture.
Game game;

class PlayTimeRemindersTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Drops the lords, date and remarks of the previous test before the services start
        // reporting them.
        game = Game{};
        PlayTimeServices& s = play_time_services;
        s.is_map_view = [] { return game.map_view; };
        s.net_mode = [] { return game.net_mode; };
        s.local_slot = [] { return kLocalSlot; };
        s.inactive_since_ms = [] { return game.inactive_since; };
        s.session_start_ms = [] { return game.session_start; };
        s.is_lord_playing = [](int32_t lord) { return game.lords.count(lord) != 0; };
        s.leading_ai_lord = [] { return game.leading; };
        s.lord_say_extra = [](int32_t slot, int32_t lord) { game.said.emplace_back(slot, lord); };
        s.local_time = [] { return game.time; };
        play_time_reminders();  // the first call only starts the check interval
    }
    // One check, with the play time P at it; returns the lords who spoke.
    static std::vector<int32_t> check(uint32_t played_ms) {
        // Moves the clock by one whole interval, so the call below is due and really checks.
        GameTest::advance_ms(kReminderCheckMs);
        // Set after the clock has moved, so the play time is exact to the millisecond, which the
        // strict limits need. The unsigned subtraction may wrap below zero; a 32-bit difference
        // from the clock still gives played_ms.
        game.session_start = platform::clock_ms() - played_ms;
        // Leaves only the remarks of this one check in the result.
        game.said.clear();
        play_time_reminders();
        std::vector<int32_t> lords;
        for (const auto& [slot, lord] : game.said) {
            EXPECT_EQ(slot, kLocalSlot);
            lords.push_back(lord);
        }
        return lords;
    }
};

// The year is fixed and the last two fields are zero; the cases differ only in month, day, hour
// and minute.
platform::LocalTime at(int month, int day, int hour, int minute) {
    return {2026, month, day, hour, minute, 0, 0};
}

TEST_F(PlayTimeRemindersTest, WhoSpeaksAfterHowLong) {
    struct Case {
        std::set<int32_t> lords;
        int32_t leading;
        platform::LocalTime time;
        uint32_t played_ms;
        std::vector<int32_t> speakers;
    };
    // Matches no night hour and no December rule, so only play time and ranking decide.
    const platform::LocalTime afternoon = at(6, 14, 15, 30);
    // Limits come in pairs, at the limit and one millisecond over: 12000000 is 3 h 20 min, where
    // the sheriff is still silent, and 12000001 makes him speak. In the last row 25 hours at 2:00
    // satisfy four rules at once, and the expected order is that of the rules, not of the set.
    const std::vector<Case> cases = {
        // Plain play time, strictly greater.
        {{SK_ABBOT}, SK_NULL, afternoon, 24 * kHour, {}},
        {{SK_ABBOT}, SK_NULL, afternoon, 24 * kHour + 1, {SK_ABBOT}},
        {{SK_EMIR}, SK_NULL, afternoon, 5 * kHour + 1, {SK_EMIR}},
        {{SK_MARSHAL}, SK_NULL, afternoon, 4 * kHour, {}},
        {{SK_MARSHAL}, SK_NULL, afternoon, 4 * kHour + 1, {SK_MARSHAL}},
        // Leading the ranking too.
        {{SK_CALIPH}, SK_CALIPH, afternoon, 3 * kHour + 1, {SK_CALIPH}},
        {{SK_CALIPH}, SK_WAZIR, afternoon, 3 * kHour + 1, {}},
        {{SK_SHERIFF}, SK_SHERIFF, afternoon, 12000000, {}},
        {{SK_SHERIFF}, SK_SHERIFF, afternoon, 12000001, {SK_SHERIFF}},
        {{SK_WAZIR}, SK_WAZIR, afternoon, 12600001, {SK_WAZIR}},
        // The full hours of the night, after two hours, only in the minute hh:00.
        {{SK_OSTRABEND}, SK_NULL, at(6, 14, 2, 0), 2 * kHour, {}},
        {{SK_OSTRABEND}, SK_NULL, at(6, 14, 2, 0), 2 * kHour + 1, {SK_OSTRABEND}},
        {{SK_OSTRABEND}, SK_NULL, at(6, 14, 2, 1), 3 * kHour, {}},
        {{SK_OSTRABEND}, SK_NULL, at(6, 14, 3, 0), 3 * kHour, {}},
        {{SK_MELIANT}, SK_NULL, at(6, 14, 0, 0), 3 * kHour, {SK_MELIANT}},
        {{SK_SULTAN}, SK_NULL, at(6, 14, 1, 0), 3 * kHour, {SK_SULTAN}},
        {{SK_QUESSA}, SK_NULL, at(6, 14, 3, 0), 3 * kHour, {SK_QUESSA}},
        {{SK_CORWENNA}, SK_NULL, at(6, 14, 4, 0), 3 * kHour, {SK_CORWENNA}},
        {{SK_HALDRIC}, SK_NULL, at(6, 14, 5, 0), 3 * kHour, {SK_HALDRIC}},
        // 25 December: the first of wolf, pig, snake, rat who is in the game, at any play time.
        {{SK_PIG, SK_RAT}, SK_NULL, at(12, 25, 15, 30), 0, {SK_PIG}},
        {{SK_RAT, SK_SNAKE, SK_WOLF}, SK_NULL, at(12, 25, 9, 0), 0, {SK_WOLF}},
        {{SK_RAT}, SK_NULL, at(12, 24, 9, 0), 0, {}},
        // Several rules in one check speak in the rules' order.
        {{SK_MARSHAL, SK_EMIR, SK_ABBOT, SK_PIG},
         SK_NULL,
         at(12, 25, 2, 0),
         25 * kHour,
         {SK_PIG, SK_ABBOT, SK_EMIR, SK_MARSHAL}},
    };
    for (const Case& c : cases) {
        // The same lord appears in several rows, and a flag left from an earlier one would keep
        // him silent.
        clear_play_time_reminder_flags();
        game.lords = c.lords;
        game.leading = c.leading;
        game.time = c.time;
        EXPECT_EQ(check(c.played_ms), c.speakers)
            << "played " << c.played_ms << " at " << c.time.month << "-" << c.time.day << " "
            << c.time.hour << ":" << c.time.minute;
    }
}

TEST_F(PlayTimeRemindersTest, EachReminderOncePerRun) {
    game.lords = {SK_EMIR, SK_PIG};
    game.time = at(12, 25, 12, 0);
    // The pig speaks for the date, the emir because 6 hours exceed his 5.
    EXPECT_EQ(check(6 * kHour), (std::vector<int32_t>{SK_PIG, SK_EMIR}));
    // Both conditions still hold, so only the flags can keep the two quiet.
    EXPECT_EQ(check(7 * kHour), std::vector<int32_t>{});
    // Only the start of a run clears the flags.
    clear_play_time_reminder_flags();
    EXPECT_EQ(check(7 * kHour), (std::vector<int32_t>{SK_PIG, SK_EMIR}));
}

TEST_F(PlayTimeRemindersTest, AnAbsentLordKeepsHisRuleArmed) {
    game.time = at(12, 25, 12, 0);
    // The date and the play time both fit, but nobody is in the game; the rules must not count as
    // used.
    EXPECT_EQ(check(6 * kHour), std::vector<int32_t>{});
    game.lords = {SK_EMIR, SK_SNAKE};
    // Had the first check used up the rules, both lords would be silent here. The snake speaks for
    // the date because neither wolf nor pig is playing.
    EXPECT_EQ(check(6 * kHour), (std::vector<int32_t>{SK_SNAKE, SK_EMIR}));
}

TEST_F(PlayTimeRemindersTest, NoCheckOutsideARunningSkirmishOrNetworkGame) {
    struct Case {
        bool map_view;
        int32_t net_mode;
        uint32_t inactive_since;
    };
    // Each row breaks one condition and keeps the other two: no net mode, no map view, an inactive
    // game.
    for (const Case& c : std::vector<Case>{{true, 0, 0}, {false, 1, 0}, {true, 1, 5000}}) {
        game.map_view = c.map_view;
        game.net_mode = c.net_mode;
        game.inactive_since = c.inactive_since;
        game.lords = {SK_ABBOT};
        // 30 hours are well over the abbot's 24, so only the broken condition explains the
        // silence.
        EXPECT_EQ(check(30 * kHour), std::vector<int32_t>{})
            << c.map_view << c.net_mode << c.inactive_since;
    }
}

TEST_F(PlayTimeRemindersTest, ChecksComeTenSecondsApart) {
    game.lords = {SK_ABBOT};
    game.session_start = platform::clock_ms() - 25 * kHour;
    // One millisecond short of the interval that began with the call in SetUp().
    GameTest::advance_ms(kReminderCheckMs - 1);
    play_time_reminders();
    EXPECT_TRUE(game.said.empty());
    // The early call must not have restarted the interval, or this one would not be due either.
    GameTest::advance_ms(1);
    play_time_reminders();
    EXPECT_EQ(game.said.size(), 1u);
}

}  // namespace
