#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario_events.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/map_painter.h"
#include "tests/support/scenario.h"
#include "world/fly_record.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace scenario_events_test {

namespace {

// What the processor told the interface: its announcements and the end view it left for.
struct Recorded {
    struct Post {
        int32_t group, index;
        std::string video, speech;
    };
    std::vector<Post> posts;
    int32_t left_with = -1;
    // The posts of one line of the random events' group.
    size_t count(int32_t index) const {
        return size_t(std::count_if(posts.begin(), posts.end(),
                                    [&](const Post& p) { return p.index == index; }));
    }
};
Recorded* rec = nullptr;

// A 160 map of plain ground with a signpost a few tiles in from its northern edge; the event
// processor runs on it with the game's own tables, only the interface recorded.
class ScenarioEventsTest : public ScenarioTest {
protected:
    Recorded r;
    Scenario& s = scenario;
    GameStateArea& g = players.game_state;
    int32_t signpost = 0;

    void SetUp() override {
        ScenarioTest::SetUp();
        rec = &r;
        ScenarioHooks& h = scenario_hooks;
        h = {};
        h.announce = [](int32_t group, int32_t index, const char* video, const char* speech) {
            rec->posts.push_back({group, index, video ? video : "", speech ? speech : ""});
        };
        h.leave_for_end_view = [](int32_t result) { rec->left_with = result; };
        signpost = build_entry_signpost();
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
        ScenarioTest::TearDown();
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
    // One record due now, processed once.
    void fire(int32_t kind, int32_t amount = 0) {
        s.event_count = 0;
        event(kind).amount = amount;
        run_scenario_events();
    }
    PlayerRecord& me() { return players[1]; }

    struct Band {
        int32_t player, kind, members;
        bool operator==(const Band&) const = default;
    };
    static std::vector<Band> tribes() {
        std::vector<Band> seen;
        for (int32_t row = 1; row < kTribeRows; ++row)
            if (const Tribe* t = tribe_table.in_use(row))
                seen.push_back({t->player, t->kind, t->member_count});
        return seen;
    }
    static int32_t live_chimps(int32_t player, int32_t type) {
        int32_t n = 0;
        for (int32_t row = 1; row < kChimpRows; ++row) {
            const Chimp& c = chimp_table[row];
            n += c.status != CHIMP_STATUS_FREE && c.player == player && c.type == type;
        }
        return n;
    }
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
    ASSERT_EQ(r.count(2), 1u);
    EXPECT_EQ(s.events[0].done, 0);
    EXPECT_EQ(s.events[0].month, 8);
    EXPECT_EQ(s.events[0].event.repeat_count, 1);
    g.game_month = 8;
    run_scenario_events();
    EXPECT_EQ(r.count(2), 2u);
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

// An arrival walks in from the map's edge: its batches stand on the map-edge points nearest the
// signpost, one after another, and its siege engines wait in the invasion slot's data.
TEST_F(ScenarioEventsTest, ArrivalsComeInBatchesAtTheEdgeAndEnginesSaturateTheirByte) {
    ScenarioEvent& e = troops();
    e.arrival.troops[0] = 25;  // archers
    e.arrival.troops[9] = 3;   // catapults
    e.arrival.side = 1;
    run_scenario_events();
    const int32_t slot = siege_ai.current_slot;
    EXPECT_EQ(invasion_player[size_t(slot)], 3);
    EXPECT_EQ(siege_ai.slots.slot_engines[size_t(slot)][0], 3);
    std::vector<int32_t> sizes;
    std::vector<TilePoint32> at;
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const Tribe* t = tribe_table.in_use(row);
        if (!t) continue;
        sizes.push_back(t->member_count);
        EXPECT_EQ(t->player, 3);
        const Chimp& leader = chimp_table[tribe_table.tribe_leader(row)];
        EXPECT_EQ(leader.type, CHIMP_ARCHER);
        at.push_back({leader.tile_x, leader.tile_y});
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{8, 8, 8, 1}));
    ASSERT_EQ(at.size(), 4u);
    for (size_t i = 0; i < at.size(); ++i) {
        const TilePoint32 edge = players.edge_point(0, int32_t(i));
        EXPECT_EQ(at[i].x, edge.x) << "batch " << i;
        EXPECT_EQ(at[i].y, edge.y) << "batch " << i;
    }
    EXPECT_NE(at[0].x * 1000 + at[0].y, at[1].x * 1000 + at[1].y) << "the batches take turns";
    EXPECT_EQ(me().invasion_countdown, -200);
    ASSERT_EQ(r.posts.size(), 1u);
    EXPECT_EQ(r.posts[0].speech, "arabian_attack.wav");

    // Difficulty 3 brings 200 percent; two arrivals of a side in one call share its slot, and
    // its byte stops at 255.
    s.event_count = 0;
    g.difficulty = 3;
    troops().arrival.troops[9] = 100;
    troops().arrival.troops[9] = 100;
    run_scenario_events();
    EXPECT_EQ(siege_ai.slots.slot_engines[size_t(siege_ai.current_slot)][0], 255);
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

TEST_F(ScenarioEventsTest, TheFairBringsPerformersToTheCampground) {
    fire(SCN_EVENT_FAIR);
    EXPECT_TRUE(r.posts.empty()) << "no campground, no fair";
    ASSERT_NE(build(1, structure_type_to_build_kind(STRUCT_KEEP1), kMiddle, kMiddle), 0);
    ASSERT_NE(campground_of(1), 0);
    random_table.secondary_value = 8;  // facings by nine would make the first one 8
    fire(SCN_EVENT_FAIR);
    EXPECT_EQ(live_chimps(1, CHIMP_JUGGLER), 3);
    EXPECT_EQ(live_chimps(1, CHIMP_FIREEATER), 2);
    const KeyStructureSlot& camp = me().key_structures[kCampgroundSlot];
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.type != CHIMP_JUGGLER && c.type != CHIMP_FIREEATER) continue;
        EXPECT_LT(c.facing, 8);
        EXPECT_EQ(c.tile_x, camp.x);
        EXPECT_EQ(c.tile_y, camp.y);
    }
    EXPECT_EQ(r.posts.at(0).video, "action_fair.bik");
}

// The scripted archers come only on their one date, at their one tile, which a small map lacks.
TEST_F(ScenarioEventsTest, ScriptedArchersNeedTheirDateAndTheirTile) {
    const auto send = [&](int32_t month, int32_t year) {
        s.event_count = 0;
        g.game_month = month;
        g.game_year = year;
        event(SCN_EVENT_SCRIPTED_ARCHERS, month, year);
        run_scenario_events();
    };
    map_rows.build_tile_row_index();  // the play area of the 160 map, as a loaded map has it
    send(11, 1085);
    EXPECT_TRUE(tribes().empty()) << "the 160 map has no tile (133, 278)";
    MapPainter whole(400);
    whole.update_passability();
    g.fifty_tick_flag = 1;
    send(10, 1085);
    EXPECT_TRUE(tribes().empty()) << "another date";
    send(11, 1085);
    ASSERT_EQ(tribes(), (std::vector<Band>{{1, 3, 20}}));
    for (int32_t row = 1; row < kTribeRows; ++row)
        if (const Tribe* t = tribe_table.in_use(row)) {
            EXPECT_EQ(t->fresh_spawn, 3);
            EXPECT_EQ(chimp_table[tribe_table.tribe_leader(row)].colour, 6);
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
}

TEST_F(ScenarioEventsTest, CalendarRemindersComeOnTheFirstAndLastShortSteps) {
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
        g.keep_clearing_countdown = 0;
        g.step_in_month = c.step;
        players.update_step = c.counter;
        run_scenario_events();
        ASSERT_EQ(r.posts.size(), c.posts);
        if (c.posts) {
            EXPECT_EQ(r.posts[0].index, 18);
        }
        EXPECT_EQ(g.keep_clearing_countdown, 40 * c.clearings);
    }
}

TEST_F(ScenarioEventsTest, EventAmountsAreClampedBeforeTheyDriveALoop) {
    // The bandits are the amount and one more macemen.
    int32_t before = 0;
    for (const auto& [stored, macemen] :
         {std::pair{1 << 30, kMaxEventAmount + 1}, {-5, 1}, {7, 8}}) {
        fire(SCN_EVENT_BANDITS, stored);
        const int32_t now = live_chimps(8, CHIMP_MACEMAN);
        EXPECT_EQ(now - before, macemen) << stored;
        before = now;
    }
}

// The goals that ask the map: the units left, the wolves, the walled-in home, the farms and
// inns, the ale; each answered from the game's own tables.
TEST_F(ScenarioEventsTest, GoalsThatAskTheMapReadTheGame) {
    const auto met = [&](size_t k, int16_t value = 0) {
        s.event_count = 0;
        event(SCN_EVENT_STOP_TIME).event.goals[k] = {value, 0, 1};
        return evaluate_scenario_goals(0).met == 1;
    };
    // One chimp of player 1 at a time: whether it keeps "no units left" from holding.
    struct Unit {
        const char* name;
        int32_t type;
        int16_t engineer_task, inside, dying;
        bool counts;
    };
    for (const Unit& u : {Unit{"spearman", CHIMP_SPEARMAN, 0, 0, 0, true},
                          {"lord", CHIMP_LORD, 0, 0, 0, true},
                          {"ladderman", CHIMP_LADDERMAN, 0, 0, 0, false},
                          {"trebuchet", CHIMP_TREBUCHET, 0, 0, 0, false},
                          {"idle engineer", CHIMP_ENGINEER, 0, 0, 0, false},
                          {"engineer at work", CHIMP_ENGINEER, 1, 0, 0, true},
                          {"archer in a tower", CHIMP_ARCHER, 0, 1, 0, false},
                          {"dying swordsman", CHIMP_SWORDSMAN, 0, 0, 1, false}}) {
        SCOPED_TRACE(u.name);
        const int32_t row = chimp(1, u.type, kMiddle, kMiddle);
        ASSERT_NE(row, 0);
        chimp_table[row].engineer_task = u.engineer_task;
        chimp_table[row].inside_building = u.inside;
        chimp_table[row].dying = u.dying;
        EXPECT_EQ(met(GOAL_NO_UNITS), !u.counts);
        chimp_table.remove_chimp(row);
        EXPECT_TRUE(met(GOAL_NO_UNITS));
    }
    const int32_t wolf = chimp(0, CHIMP_WOLF, kMiddle, kMiddle);
    EXPECT_FALSE(met(GOAL_NO_WOLVES));
    chimp_table.remove_chimp(wolf);
    EXPECT_TRUE(met(GOAL_NO_WOLVES));

    // Four staffed cattle farms and two staffed inns with ale; never in a map game.
    for (const auto& [type, n] : {std::pair{STRUCT_CATTLEFARM, 4}, {STRUCT_INN, 2}}) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t row =
                structure_table.create_structure(2, 150 + 6 * i, 220, 8, type, 5, 0, 0);
            ASSERT_NE(row, 0);
            structure_table[row].workers_missing = 0;
            structure_table[row].counter = 1;
        }
    }
    EXPECT_FALSE(met(GOAL_CATTLE_FARMS));
    EXPECT_FALSE(met(GOAL_INNS));
    game_session.game_mode = GAME_MODE_ECONOMIC_CAMPAIGN;
    EXPECT_TRUE(met(GOAL_CATTLE_FARMS));
    EXPECT_TRUE(met(GOAL_INNS));

    me().pop = 60;
    me().ale_coverage = 1;  // one inn serves 30 of 60 people
    EXPECT_TRUE(met(GOAL_ALE_COVERAGE, 50));
    EXPECT_FALSE(met(GOAL_ALE_COVERAGE, 51));
}

// A home on open land is not sealed off; the same keep inside a moat of water is, while no
// enemy shares its ground.
TEST_F(ScenarioEventsTest, TheSealedGoalAsksTheHomeRegion) {
    const auto sealed = [&] {
        s.event_count = 0;
        event(SCN_EVENT_STOP_TIME).event.goals[GOAL_SEALED] = {0, 0, 1};
        return evaluate_scenario_goals(0).met == 1;
    };
    EXPECT_FALSE(sealed()) << "no campground";
    map().fill(170, 170, 230, 230, '~').fill(175, 175, 225, 225, '.').update_passability();
    ASSERT_NE(build(1, structure_type_to_build_kind(STRUCT_KEEP1), kMiddle, kMiddle), 0);
    map().update_passability();
    ASSERT_NE(campground_of(1), 0);
    EXPECT_TRUE(sealed());
    map().fill(200, 226, 200, 230, '.').update_passability();  // a causeway to the open land
    players.validate_all_key_structures();
    players.set_key_structure(campground_of(1), 1, kCampgroundSlot);
    EXPECT_FALSE(sealed()) << "the home region is now most of the map";
}

// The wolf packs the map's maker placed are flagged by one record and let loose by another,
// as many as its amount.
TEST_F(ScenarioEventsTest, WolfPacksAreFlaggedThenReleased) {
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_NE(tribe_table.spawn_animal_pack(221, 180 + 10 * i, 210, 8), 0);
    const auto count = [](int16_t Tribe::*word) {
        int32_t n = 0;
        for (int32_t row = 1; row < kTribeRows; ++row)
            if (const Tribe* t = tribe_table.in_use(row); t && t->kind == TRIBE_KIND_WOLVES)
                n += (t->*word) != 0;
        return n;
    };
    const int32_t released_before = count(&Tribe::released);
    fire(SCN_EVENT_FLAG_WOLF_PACKS);
    EXPECT_EQ(count(&Tribe::release_request), 3);
    fire(SCN_EVENT_RELEASE_WOLF_PACKS, 2);
    EXPECT_EQ(count(&Tribe::release_request), 1);
    EXPECT_EQ(count(&Tribe::released) - released_before, 2);
    fire(SCN_EVENT_RELEASE_WOLF_PACKS, 0);  // at least one
    EXPECT_EQ(count(&Tribe::release_request), 0);
}

// The takeover hands every other player's castle to the local player.
TEST_F(ScenarioEventsTest, ATakeoverMovesTheOtherCastlesToTheLocalPlayer) {
    const int32_t granary = build(2, structure_type_to_build_kind(STRUCT_GRANARY), 170, 200);
    const int32_t spearman = chimp(3, CHIMP_SPEARMAN, 180, 180);
    ASSERT_NE(granary, 0);
    structure_table.store_goods(2, GOODS_BREAD, 20);
    me().lord_chimp = {spearman, chimp_table[spearman].serial + 1};  // names a chimp gone
    fire(SCN_EVENT_TAKEOVER);
    EXPECT_EQ(structure_table[granary].owner, 1);
    EXPECT_EQ(chimp_table[spearman].player, 1);
    EXPECT_EQ(me().goods[GOODS_BREAD], 20) << "the goods are counted again for their new owner";
    EXPECT_EQ(me().lord_chimp.row, 0);
}

// Bread stolen takes its percent of each food from the granaries, and needs food to steal.
TEST_F(ScenarioEventsTest, BreadStolenTakesItsShareOfTheFood) {
    fire(SCN_EVENT_BREAD_STOLEN, 50);
    EXPECT_TRUE(r.posts.empty()) << "nothing to steal";
    ASSERT_NE(build(1, structure_type_to_build_kind(STRUCT_GRANARY), 170, 200), 0);
    structure_table.store_goods(1, GOODS_BREAD, 40);
    structure_table.store_goods(1, GOODS_APPLES, 10);
    me().food_in_store = 50;
    fire(SCN_EVENT_BREAD_STOLEN, 50);
    EXPECT_EQ(me().goods[GOODS_BREAD], 20);
    EXPECT_EQ(me().goods[GOODS_APPLES], 5);
    ASSERT_EQ(r.posts.size(), 1u);
    EXPECT_EQ(r.posts[0].index, 14);
    EXPECT_EQ(r.posts[0].video, "action_steal_bread.bik");
}

// The plague costs popularity and sends swarms of flies over the campground and the stores.
TEST_F(ScenarioEventsTest, ThePlagueSendsSwarms) {
    ASSERT_NE(build(1, structure_type_to_build_kind(STRUCT_KEEP1), kMiddle, kMiddle), 0);
    ASSERT_NE(build(1, structure_type_to_build_kind(STRUCT_GRANARY), 170, 200), 0);
    const auto swarms = [] {
        int32_t n = 0;
        for (const Fly& f : fly_table.rows)
            n += f.type == FLY_DISEASE;
        return n;
    };
    me().popular = 8000;
    fire(SCN_EVENT_PLAGUE, 2);
    EXPECT_EQ(me().popular, 7000);
    EXPECT_EQ(me().timed_effects[0], 24);
    // Three swarms (the campground, then the granary twice), each of 6 to 10 flies.
    EXPECT_GE(swarms(), 18);
    EXPECT_LE(swarms(), 30);
    EXPECT_EQ(r.count(2), 1u);
}

// A lost game holds back the computer lords' planned attacks.
TEST_F(ScenarioEventsTest, ALossPostponesTheLordsAttacks) {
    net_session.slot_player_ids.fill(kNoPlayerId);
    net_session.slot_player_ids[1] = 101;
    players[3].invasion_countdown = 50;
    fire(SCN_EVENT_LOSE);
    EXPECT_EQ(me().game_result, 2);
    EXPECT_GT(players[3].invasion_countdown, 50);
    EXPECT_EQ(players[1].invasion_countdown, -1000) << "the human's own is left alone";
}

}  // namespace

}  // namespace scenario_events_test
