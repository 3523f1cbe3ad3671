#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario_events.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "world/world_map.h"

namespace {

// What the processor asked of its neighbours.
struct Recorded {
    struct Post {
        int32_t group, index;
        std::string video, speech;
    };
    std::vector<Post> posts;
    struct Tribe {
        int32_t kind, player, type, count;
    };
    std::vector<Tribe> tribes;
    std::vector<int32_t> effects;
    std::array<uint8_t, 10> slot_data{};
    int32_t slots_opened = 0;
    int32_t left_with = -1;
    bool tile_in_play = true;
};
Recorded* rec = nullptr;

class ScenarioEventsTest : public GameTest {
protected:
    Recorded r;
    Scenario& s = scenario;
    GameStateArea& g = players.game_state;

    void SetUp() override {
        GameTest::SetUp();
        rec = &r;
        ScenarioHooks& h = scenario_hooks;
        h = {};
        h.announce = [](int32_t group, int32_t index, const char* video, const char* speech) {
            rec->posts.push_back({group, index, video ? video : "", speech ? speech : ""});
        };
        h.spawn_tribe = [](int32_t, int32_t kind, int32_t, int32_t, int32_t player, int32_t type,
                           int32_t count) {
            rec->tribes.push_back({kind, player, type, count});
            return 1;
        };
        h.open_invasion_slot = [](int32_t) { return ++rec->slots_opened; };
        h.invasion_slot_data = [](int32_t) { return rec->slot_data.data(); };
        h.effect = [](int32_t kind, int32_t, int32_t, bool) {
            rec->effects.push_back(kind);
            return true;
        };
        h.leave_for_end_view = [](int32_t result) { rec->left_with = result; };
        h.tile_in_play_area = [](int32_t, int32_t) { return rec->tile_in_play; };
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        net_session.net_mode = NET_MODE_SINGLE;
        net_session.local_slot = 1;
        g.difficulty = 1;
        g.game_month = 5;
        g.game_year = 1200;
        g.fifty_tick_flag = 1;
        s.event_count = 0;
    }
    void TearDown() override {
        scenario_hooks = {};
        rec = nullptr;
        GameTest::TearDown();
    }

    ScenarioEvent& event(int32_t kind, int32_t month = 5, int32_t year = 1200) {
        ScenarioEvent& e = s.events[size_t(s.event_count++)];
        e.init_event();
        e.event.kind = kind;
        e.month = month;
        e.year = year;
        e.done = e.warned = 0;
        return e;
    }
    ScenarioEvent& troops(int32_t month = 5, int32_t year = 1200) {
        ScenarioEvent& e = s.events[size_t(s.event_count++)];
        e.init_troops();
        e.month = month;
        e.year = year;
        e.done = e.warned = 0;
        return e;
    }
    PlayerRecord& me() { return players[1]; }
};

TEST_F(ScenarioEventsTest, OfTwoWinsDueTogetherOnlyTheLastCanFire) {
    ScenarioEvent& first = event(SCN_EVENT_WIN);
    first.event.goals[GOAL_POPULATION] = {1000, 0, 1};  // never met
    ScenarioEvent& second = event(SCN_EVENT_WIN);
    second.event.goals[GOAL_POPULATION] = {1000, 0, 1};
    run_scenario_events();
    EXPECT_EQ(s.events[0].done, 1);  // marked when the later one was reached
    EXPECT_EQ(s.events[1].done, 0);
    EXPECT_EQ(me().game_result, 0);

    me().pop = 1000;
    run_scenario_events();
    EXPECT_EQ(me().game_result, 1);
    EXPECT_EQ(g.end_countdown, 240);
}

TEST_F(ScenarioEventsTest, AnOverdueLaterWinConsumesAMetWinWithoutAWin) {
    event(SCN_EVENT_WIN, 3);  // no goal: fires on its date
    event(SCN_EVENT_WIN, 4).event.goals[GOAL_POPULATION] = {1000, 0, 1};  // overdue, unmet
    run_scenario_events();
    EXPECT_EQ(s.events[0].done, 1);
    EXPECT_EQ(s.events[1].done, 0);
    EXPECT_EQ(me().game_result, 0);

    // Alone, the same record wins.
    s.delete_event(1);
    s.events[0].done = 0;
    run_scenario_events();
    EXPECT_EQ(me().game_result, 1);
}

TEST_F(ScenarioEventsTest, GoalsWaitAllOrAnyAndNoGoalFiresOnTheDate) {
    struct Case {
        const char* name;
        int16_t all_required;
        bool gold_goal, pop_goal;
        int32_t gold, pop;
        bool fires;
    };
    const Case cases[] = {
        {"no goal", 1, false, false, 0, 0, true},
        {"all: one of two", 1, true, true, 500, 0, false},
        {"all: both", 1, true, true, 500, 50, true},
        {"any: one of two", 0, true, true, 0, 50, true},
        {"any: none", 0, true, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.event_count = 0;
        ScenarioEvent& e = event(SCN_EVENT_STOP_TIME);
        e.event.all_required = c.all_required;
        if (c.gold_goal) e.event.goals[GOAL_GOLD] = {500, 0, 1};
        if (c.pop_goal) e.event.goals[GOAL_POPULATION] = {50, 0, 1};
        me().goods[GOODS_GOLD] = c.gold;
        me().pop = c.pop;
        game_session.calendar_stopped = 0;
        run_scenario_events();
        EXPECT_EQ(s.events[0].done, c.fires);
        EXPECT_EQ(game_session.calendar_stopped, c.fires);
        EXPECT_EQ(g.event_kind_fired[SCN_EVENT_STOP_TIME], c.fires ? 1 : 0);
        g.event_kind_fired.fill(0);
    }
}

// One row per goal entry: the state that meets it, with the entry's value and option.
TEST_F(ScenarioEventsTest, EachGoalEntryTestsItsOwnState) {
    struct Case {
        int32_t k;
        GoalEntry goal;
        void (*meet)(PlayerRecord&, GameStateArea&);
    };
    const Case cases[] = {
        {GOAL_POPULATION, {40, 0, 1}, [](PlayerRecord& r, GameStateArea&) { r.pop = 40; }},
        {GOAL_LORD_KILLED, {0, 2, 1}, [](PlayerRecord& r, GameStateArea&) { r.lord_killed = 3; }},
        {GOAL_LORD_KILLED, {0, 2, 1}, [](PlayerRecord& r, GameStateArea&) { r.lord_killed = 10; }},
        {GOAL_RECORD_WORD,
         {0, 0, 1},
         [](PlayerRecord& r, GameStateArea&) { r.other_lord_killed = 1; }},
        {GOAL_GOLD, {10, 0, 1}, [](PlayerRecord& r, GameStateArea&) { r.goods[GOODS_GOLD] = 10; }},
        {GOAL_FOOD,
         {10, 0, 1},
         [](PlayerRecord& r, GameStateArea&) { r.goods[10] = r.goods[13] = 5; }},
        {GOAL_FOOD, {10, 8, 1}, [](PlayerRecord& r, GameStateArea&) { r.goods[GOODS_PITCH] = 10; }},
        {GOAL_WEAPONS,
         {10, 0, 1},
         [](PlayerRecord& r, GameStateArea&) { r.goods[17] = r.goods[24] = 5; }},
        {GOAL_WEAPONS_TOO, {10, 19, 1}, [](PlayerRecord& r, GameStateArea&) { r.goods[19] = 10; }},
        {GOAL_MATERIALS,
         {10, 0, 1},
         [](PlayerRecord& r, GameStateArea&) { r.goods[2] = r.goods[14] = 5; }},
        {GOAL_ENEMIES_PRESENT, {0, 0, 1}, [](PlayerRecord& r, GameStateArea&) { r.enemies = 2; }},
        {GOAL_LOSSES,
         {6, 0, 1},
         [](PlayerRecord&, GameStateArea& g) {
             g.unit_loss_counters[3] = g.unit_loss_counters[4] = 3;
         }},
        {GOAL_KILLS,
         {6, 2, 1},
         [](PlayerRecord&, GameStateArea& g) { g.unit_kill_counters[3] = 6; }},
        {GOAL_CATHEDRAL_LOST,
         {0, 0, 1},
         [](PlayerRecord&, GameStateArea& g) { g.cathedral_lost = 1; }},
        {GOAL_RECORD_SHORT,
         {30, 0, 1},
         [](PlayerRecord& r, GameStateArea&) { r.religion_percent_previous = 30; }},
        {GOAL_FEAR_LOW, {3, 0, 1}, [](PlayerRecord& r, GameStateArea&) { r.fear_factor = -3; }},
        {GOAL_FEAR_HIGH, {3, 0, 1}, [](PlayerRecord& r, GameStateArea&) { r.fear_factor = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "goal " << c.k << " option " << int(c.goal.option));
        players[1] = {};
        g.unit_loss_counters.fill(0);
        g.unit_kill_counters.fill(0);
        g.cathedral_lost = 0;
        me().enemies = c.k == GOAL_ENEMIES_PRESENT ? 0 : 1;  // keeps "enemies gone" apart
        s.event_count = 0;
        event(SCN_EVENT_STOP_TIME).event.goals[size_t(c.k)] = c.goal;
        EXPECT_EQ(evaluate_scenario_goals(0).met, 0);
        EXPECT_EQ(s.condition_met[0][size_t(c.k)], 0);
        c.meet(me(), g);
        EXPECT_EQ(evaluate_scenario_goals(0).met, 1);
        EXPECT_EQ(s.condition_met[0][size_t(c.k)], 1);
    }
    // Counters that held are spent.
    EXPECT_EQ(g.unit_kill_counters[3], 0);
}

TEST_F(ScenarioEventsTest, RandomEventsRepeatByCountAndMonths) {
    ScenarioEvent& e = event(SCN_EVENT_PLAGUE);
    e.event.repeat_months = 3;
    e.event.repeat_count = 2;
    run_scenario_events();
    ASSERT_EQ(r.effects.size(), 1u);
    EXPECT_EQ(s.events[0].done, 0);
    EXPECT_EQ(s.events[0].month, 8);
    EXPECT_EQ(s.events[0].event.repeat_count, 1);
    g.game_month = 8;
    run_scenario_events();
    EXPECT_EQ(r.effects.size(), 2u);
    EXPECT_EQ(s.events[0].done, 1);  // fired twice, the last time

    // Ten repeats without end; eight months come as 8 or 9 by the shared random word.
    for (const auto& [random, month] : {std::pair{uint16_t(0), 4}, {uint16_t(1), 5}}) {
        s.event_count = 0;
        g.game_month = 8;
        ScenarioEvent& forever = event(SCN_EVENT_PLAGUE, 8);
        forever.event.repeat_months = 8;
        forever.event.repeat_count = 10;
        random_table.secondary_value = random;
        run_scenario_events();
        EXPECT_EQ(s.events[0].event.repeat_count, 10);
        EXPECT_EQ(s.events[0].month, month);
        EXPECT_EQ(s.events[0].year, 1201);
        EXPECT_EQ(s.events[0].done, 0);
    }
}

TEST_F(ScenarioEventsTest, ArrivalsComeInBatchesAndEnginesSaturateTheirByte) {
    ScenarioEvent& e = troops();
    e.arrival.troops[0] = 25;  // archers
    e.arrival.troops[9] = 3;   // catapults
    e.arrival.side = 1;
    r.slot_data[0] = 250;
    run_scenario_events();
    std::vector<int32_t> sizes;
    for (const auto& t : r.tribes) {
        sizes.push_back(t.count);
        EXPECT_EQ(t.player, 3);
        EXPECT_EQ(t.type, 22);
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{8, 8, 8, 1}));
    EXPECT_EQ(r.slot_data[0], 253);
    EXPECT_EQ(me().invasion_countdown, -200);
    ASSERT_EQ(r.posts.size(), 1u);
    EXPECT_EQ(r.posts[0].speech, "arabian_attack.wav");

    // Difficulty 2 brings 140 percent: 3 catapults add 4, and the byte stops at 255.
    s.event_count = 0;
    r.slot_data[0] = 250;
    g.difficulty = 2;
    troops().arrival.troops[9] = 3;
    run_scenario_events();
    EXPECT_EQ(r.slot_data[0], 254);
    s.events[0].done = 0;
    run_scenario_events();
    EXPECT_EQ(r.slot_data[0], 255);
}

TEST_F(ScenarioEventsTest, ARepeatingArrivalIsRedatedAndTheNextRecordTakesItsIndex) {
    ScenarioEvent& arrival = troops(4);
    arrival.arrival.troops[2] = 4;
    arrival.arrival.repeat_interval = 14;
    event(SCN_EVENT_STOP_TIME, 5);
    run_scenario_events();
    EXPECT_EQ(game_session.calendar_stopped, 1);  // reached at the index the arrival left
    EXPECT_EQ(s.events[1].record_type, SCN_RECORD_TROOPS);
    EXPECT_EQ(s.events[1].month, 6);
    EXPECT_EQ(s.events[1].year, 1201);
    EXPECT_EQ(s.events[1].done, 0);
}

TEST_F(ScenarioEventsTest, AForcedWinLeavesAfterTenTicks) {
    g.forced_win = 1;
    run_scenario_events();
    EXPECT_EQ(me().game_result, 1);
    EXPECT_EQ(g.forced_win, 0);
    g.fifty_tick_flag = 0;
    for (int32_t tick = 1; tick <= 10; ++tick) {
        EXPECT_EQ(r.left_with, -1) << tick;
        run_scenario_events();
    }
    EXPECT_EQ(r.left_with, 1);

    // The countdown waits for the announcements.
    r.left_with = -1;
    g.end_countdown = 1;
    scenario_hooks.announcement_busy = [] { return true; };
    run_scenario_events();
    EXPECT_EQ(g.end_countdown, 1);
}

TEST_F(ScenarioEventsTest, WarningsThreeMonthsAheadAreSizedByTroops) {
    struct Case {
        int32_t side, total, text;
        const char* speech;
    };
    const Case cases[] = {
        {0, 24, 1, "enemy_attack17.wav"},  {0, 25, 2, "enemy_attack18.wav"},
        {0, 149, 3, "enemy_attack19.wav"}, {0, 150, 4, "enemy_attack20.wav"},
        {1, 10, 0, "enemy_attack21.wav"},  {1, 500, 0, "enemy_attack_24.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        s.event_count = 0;
        r.posts.clear();
        g.invasion_warning = 0;
        ScenarioEvent& e = troops(8);
        e.arrival.side = c.side;
        e.arrival.troops[1] = c.total;
        troops(8).arrival.side = c.side;  // a second arrival of the side: one warning
        run_scenario_events();
        EXPECT_EQ(g.invasion_warning, 1);
        EXPECT_EQ(s.events[0].warned, 1);
        EXPECT_EQ(s.events[1].warned, 1);
        ASSERT_EQ(r.posts.size(), 1u);
        EXPECT_EQ(r.posts[0].index, c.text);
        EXPECT_EQ(r.posts[0].speech, c.speech);
    }
}

TEST_F(ScenarioEventsTest, FairFacingsStayWithinEightAndScriptedArchersNeedTheirTile) {
    static std::vector<int32_t> facings;
    scenario_hooks.spawn_fair = [](int32_t, const int32_t(&f)[5]) {
        facings.assign(std::begin(f), std::end(f));
    };
    random_table.secondary_value = 8;  // facings by nine would make the first one 8
    event(SCN_EVENT_FAIR);
    run_scenario_events();
    ASSERT_EQ(facings.size(), 5u);
    for (const int32_t f : facings)
        EXPECT_LT(f, 8);
    EXPECT_EQ(r.posts.at(0).video, "action_fair.bik");

    for (const bool in_play : {false, true}) {
        s.event_count = 0;
        r.effects.clear();
        r.tile_in_play = in_play;
        g.game_month = 11;
        g.game_year = 1085;
        event(SCN_EVENT_SCRIPTED_ARCHERS, 11, 1085);
        run_scenario_events();
        EXPECT_EQ(r.effects.size(), in_play ? 1u : 0u);
    }
}

// Blight falls only on a player who has a farm of its kind: his crops die and it is announced;
// without one nothing happens and nothing is said.
TEST_F(ScenarioEventsTest, BlightNeedsAFarmOfItsKind) {
    MapPainter map(400);
    // The fresh map has cleared the date and the tick flag.
    g.fifty_tick_flag = 1;
    g.game_month = 5;
    g.game_year = 1200;
    const int32_t farm =
        structure_table.create_structure(1, 100, 100, 8, STRUCT_WHEATFARM, 3, 0, 0);
    ASSERT_NE(farm, 0);
    const int32_t tile = row_start(100) + 104;
    structure_table[farm].work_tiles[0] = tile;
    world_map.set_crop_byte(tile, 50);
    for (const int32_t kind :
         {SCN_EVENT_HOPS_DIE, SCN_EVENT_APPLES_DIE, SCN_EVENT_MAD_COWS, SCN_EVENT_WHEAT_DIES}) {
        SCOPED_TRACE(kind);
        r.posts.clear();
        s.event_count = 0;
        event(kind);
        run_scenario_events();
        EXPECT_EQ(r.posts.empty(), kind != SCN_EVENT_WHEAT_DIES);
    }
    EXPECT_EQ(world_map.crop_byte(tile), 101);
    EXPECT_TRUE(r.effects.empty()) << "the farms are the simulation's own";
}

TEST_F(ScenarioEventsTest, CalendarRemindersComeOnTheFirstAndLastShortSteps) {
    static int32_t clearings = 0;
    scenario_hooks.start_keep_clearing = [] { ++clearings; };
    s.start_month = 5;
    s.start_year = 1199;
    event(SCN_EVENT_FIRE, 9);
    troops(6);
    struct Case {
        int32_t step, counter;
        size_t posts;
        int32_t clearings;
    };
    for (const Case& c : {Case{0, 0, 1, 0}, {0, 50, 0, 0}, {3, 150, 0, 1}, {3, 100, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.step << "/" << c.counter);
        r.posts.clear();
        clearings = 0;
        g.step_in_month = c.step;
        players.update_step = c.counter;
        run_scenario_events();
        ASSERT_EQ(r.posts.size(), c.posts);
        if (c.posts) {
            EXPECT_EQ(r.posts[0].index, 18);
        }
        EXPECT_EQ(clearings, c.clearings);
    }
}

TEST_F(ScenarioEventsTest, EventAmountsAreClampedBeforeTheyDriveALoop) {
    static int32_t amount_seen = -1;
    scenario_hooks.effect = [](int32_t, int32_t, int32_t amount, bool) {
        amount_seen = amount;
        return true;
    };
    for (const auto& [stored, passed] : {std::pair{1 << 30, kMaxEventAmount}, {-5, 0}, {7, 7}}) {
        s.event_count = 0;
        event(SCN_EVENT_FIRE).amount = stored;
        run_scenario_events();
        EXPECT_EQ(amount_seen, passed);
    }
}

}  // namespace
