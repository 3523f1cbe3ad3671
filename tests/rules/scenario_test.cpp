/*
 * Checks the rules kept in the scenario: the order and length of its event list, which buildings
 * and goods it allows, how its clock starts, how older data is converted, and what a load refuses.
 * The tests write the scenario through the fixture's `s` and steer the rules through the shared
 * game_session, net_session and players. Refusals are tested on sections that point straight at
 * records in memory. The round trip goes through a real file in a temporary folder, with the
 * scenario wiped between writing and reading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

class ScenarioTest : public GameTest {
protected:
    // A reference, not a copy: free functions such as reset_market and scale_by_difficulty get no
    // scenario passed to them, so a test's writes must land in the shared object.
    Scenario& s = scenario;

    // Appends at event_count with no bound check, so the caller must stay below
    // kMaxScenarioEvents. The returned reference points into the array: after a sort or a delete
    // it may show a different record.
    ScenarioEvent& add(int32_t type, int32_t month, int32_t year) {
        ScenarioEvent& e = s.events[size_t(s.event_count++)];
        // Any type but troops gets the event form, the spent type included. Type and date are
        // written after this call, so they stand whatever the init sets.
        type == SCN_RECORD_TROOPS ? e.init_troops() : e.init_event();
        e.record_type = type;
        e.month = month;
        e.year = year;
        return e;
    }
};

// The amounts serve as labels here. Year 1199 puts 4 first and month 2 puts 5 next; the three
// records of month 3 then come as troops (3) before events, with 1 and 2 in the order they were
// added.
TEST_F(ScenarioTest, SortKeepsDateOrderTroopsFirstAndEqualRecordsInTheirOrder) {
    add(SCN_RECORD_EVENT, 3, 1200).amount = 1;
    add(SCN_RECORD_EVENT, 3, 1200).amount = 2;
    add(SCN_RECORD_TROOPS, 3, 1200).amount = 3;
    add(SCN_RECORD_EVENT, 11, 1199).amount = 4;
    add(SCN_RECORD_EVENT, 2, 1200).amount = 5;
    s.sort_events();
    std::vector<int32_t> order;
    for (const ScenarioEvent& e : s.live_events())
        order.push_back(e.amount);
    EXPECT_EQ(order, (std::vector<int32_t>{4, 5, 3, 1, 2}));

    // Drops the record labelled 5 and closes the gap: the list is now 4, 3, 1, 2, so label 3 has
    // moved down to index 1.
    s.delete_event(1);
    EXPECT_EQ(s.event_count, 4);
    EXPECT_EQ(s.events[1].amount, 3);
}

TEST_F(ScenarioTest, AKeepRowSetsTheKeepGroupAndAClosedRowNeverClearsIt) {
    s.availability_rows.fill(0);
    s.availability_rows[2] = 1;  // one keep row (item 62, group 49)
    // Starting from 0, the group can only be turned on by the one open row. The zeroed rows around
    // it must not take it back, which would happen if each row simply copied its own value into
    // its group.
    s.group_available[49] = 0;
    s.reset_availability();
    EXPECT_TRUE(s.is_group_available(49));
    EXPECT_TRUE(s.is_item_available(62));
    EXPECT_FALSE(s.is_item_available(60));
}

TEST_F(ScenarioTest, BuildingAvailabilityInTheEditorAndInNetworkGames) {
    s.availability_rows.fill(1);
    s.reset_availability();
    // Cleared after the reset, which would otherwise set it again from the rows. With all else
    // open, item 77 shows whether a mode looks at the item flags at all.
    s.item_available[77] = 0;
    struct Case {
        int32_t mode, net, multiplayer_map, dog_barred, item78_allowed, item;
        bool available;
    };
    const Case cases[] = {
        {GAME_MODE_MAP_EDITOR, 0, 0, 0, 0, 178, true},  // editor-only animals
        {GAME_MODE_MAP_PLAY, 0, 0, 0, 0, 179, false},
        {GAME_MODE_MAP_EDITOR, 0, 0, 0, 0, 77, true},   // the editor ignores the flags
        {GAME_MODE_MAP_EDITOR, 0, 1, 0, 0, 60, false},  // single-player keeps on a multi map
        {GAME_MODE_MAP_EDITOR, 0, 1, 0, 0, 64, false},
        {GAME_MODE_MAP_EDITOR, 0, 1, 0, 0, 61, true},
        {GAME_MODE_MAP_EDITOR, 0, 0, 0, 0, 60, true},
        {GAME_MODE_MAP_PLAY, 0, 0, 0, 0, 77, false},     // the item's flag
        {GAME_MODE_SETUP_GAME, 1, 0, 1, 1, 312, false},  // barred in a network game
        {GAME_MODE_SETUP_GAME, 99, 0, 1, 1, 312, true},  // not while setting up
        {GAME_MODE_SETUP_GAME, 1, 0, 0, 1, 312, true},
        {GAME_MODE_SETUP_GAME, 1, 0, 0, 0, 78, false},  // needs its option on the network
        {GAME_MODE_SETUP_GAME, 1, 0, 0, 1, 78, true},
        {GAME_MODE_MAP_PLAY, 0, 0, 0, 0, 78, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " net " << c.net << " item " << c.item);
        // All five inputs are written for every row, so no row depends on what an earlier one left
        // behind.
        game_session.game_mode = c.mode;
        net_session.net_mode = c.net;
        s.editor_multiplayer_map = c.multiplayer_map;
        s.net_dog_cage_barred = c.dog_barred;
        s.net_item78_allowed = c.item78_allowed;
        EXPECT_EQ(s.is_building_available(c.item), c.available);
    }
    // The group query splits the same way as the item query: a cleared group still counts as
    // available in the editor, but not in play.
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    s.group_available[17] = 0;
    EXPECT_TRUE(s.is_build_group_available(17));
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    EXPECT_FALSE(s.is_build_group_available(17));
}

TEST_F(ScenarioTest, DifficultyScalesAmountsExceptInTheUnbalancedMission) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    // Mission 8 is set from the start, yet amounts still scale in map play. The exemption needs
    // both the combat campaign and mission 8, as the last two checks show by changing one of them
    // at a time.
    game_session.current_mission = 8;
    // The results fit amount * (difficulty + 1) / 2: difficulty 0 halves 10 to 5, 1 keeps it, and
    // 3 doubles it to 20.
    for (const auto& [difficulty, scaled] : {std::pair{0, 5}, {1, 10}, {2, 15}, {3, 20}}) {
        players.game_state.difficulty = difficulty;
        EXPECT_EQ(scale_by_difficulty(10), scaled) << difficulty;
    }
    players.game_state.difficulty = 2;
    // -7 * 3 / 2 is -10.5. Rounding down would give -11, so a shift in place of the division would
    // fail here.
    EXPECT_EQ(scale_by_difficulty(-7), -10);  // truncated toward zero
    game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    EXPECT_EQ(scale_by_difficulty(10), 10);
    game_session.current_mission = 7;
    EXPECT_EQ(scale_by_difficulty(10), 15);
}

TEST_F(ScenarioTest, StartClockClassifiesTheMapAndClearsTheFlags) {
    struct Case {
        const char* name;
        int32_t type;
        bool troop_record, goal_record, starting_engine;
        int32_t victory_class;
    };
    // A starting engine counts like a troop record only on a siege map: with a goal it gives class
    // 2 there, while on the invasion map it leaves class 0.
    const Case cases[] = {
        {"empty", SCN_TYPE_SIEGE, false, false, false, 0},
        {"goals", SCN_TYPE_ECONOMIC, false, true, false, 1},
        {"siege troops", SCN_TYPE_SIEGE, true, true, false, 2},
        {"invasion troops", SCN_TYPE_INVASION, true, false, false, 3},
        {"siege start engines", SCN_TYPE_SIEGE, false, true, true, 2},
        {"engines elsewhere", SCN_TYPE_INVASION, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.event_count = 0;
        s.starting_siege.engines.fill(0);
        scenario_saved_state.scenario_type = c.type;
        if (c.troop_record) add(SCN_RECORD_TROOPS, 0, 1181);
        if (c.goal_record) add(SCN_RECORD_EVENT, 0, 1181).event.kind = SCN_EVENT_WIN_NEXT_MONTH;
        // Present in every case, so that the "empty" row also proves that an event without a win
        // in it does not raise the class.
        add(SCN_RECORD_EVENT, 0, 1181).event.kind = SCN_EVENT_FAIR;
        if (c.starting_engine) s.starting_siege.engines[5] = 1;
        // Both flags are set beforehand, since fresh records might hold zeros anyway and the check
        // below would then prove nothing.
        for (ScenarioEvent& e : s.live_events())
            e.done = e.warned = 1;
        // Differs from the records' own year 1181, so the game date checked below can only have
        // come from the scenario's start date.
        s.start_year = 1190;
        s.start_month = 4;
        s.start_clock();
        EXPECT_EQ(scenario_saved_state.list_category, c.victory_class);
        EXPECT_EQ(players.game_state.game_year, 1190);
        EXPECT_EQ(players.game_state.game_month, 4);
        for (const ScenarioEvent& e : s.live_events())
            EXPECT_EQ(e.done + e.warned, 0);
    }
}

TEST_F(ScenarioTest, OlderFilesAreBroughtUpToDate) {
    ScenarioEvent& troops = add(SCN_RECORD_TROOPS, 0, 1181);
    troops.arrival.repeat_interval = 2;  // years, before 153
    ScenarioEvent& event = add(SCN_RECORD_EVENT, 0, 1181);
    // The old goal area: twenty flag slots, then twenty {value, option} slots.
    event.event.goals.fill({});
    // An entry is now {value, option, enabled}, but in the old flag slots the first word was the
    // flag. Goal n had its value and option in slot 20 + n, so goal 4 is put together from slots 4
    // and 24 and ends up as {500, 9, 1}.
    event.event.goals[0] = {1, 0, 0};     // goal 0 enabled
    event.event.goals[4] = {1, 0, 0};     // goal 4 enabled
    event.event.goals[24] = {500, 9, 0};  // goal 4's value and option
    event.event.goals[39] = {77, 3, 0};   // goal 19's value, not enabled
    s.group_available[60] = 0;

    // Version 152 gets every conversion at once: 2 years become 24 months, group 60 is opened, the
    // goal entries move, and goal 0 is then switched off because goal 4 is on.
    s.upgrade_for_version(152);
    EXPECT_EQ(troops.arrival.repeat_interval, 24);
    EXPECT_EQ(s.group_available[60], 1);
    const auto& goals = event.event.goals;
    EXPECT_EQ(goals[0].enabled, 0);  // the normalisation: another goal is enabled
    EXPECT_EQ(goals[4].enabled, 1);
    EXPECT_EQ(goals[4].value, 500);
    EXPECT_EQ(goals[4].option, 9);
    EXPECT_EQ(goals[19].value, 77);
    EXPECT_EQ(goals[19].enabled, 0);
    // The upper slots must be emptied after the move, because they now belong to goals 20 to 39: a
    // 500 left in slot 24 would read as goal 24's value.
    EXPECT_EQ(goals[24].value, 0);
    EXPECT_EQ(goals[39].value, 0);

    // 153: only the entries move; 154 and later: only the normalisation.
    troops.arrival.repeat_interval = 5;
    s.upgrade_for_version(153);
    EXPECT_EQ(troops.arrival.repeat_interval, 5);
    // Begins again from an empty goal area, since the calls above have already rearranged this
    // one.
    event.event.goals.fill({});
    event.event.goals[0].enabled = 1;
    // Goal 39 sits in the highest slot used here, so the search for another enabled goal must
    // reach that far before goal 0 is dropped.
    event.event.goals[39].enabled = 1;
    s.upgrade_for_version(172);
    EXPECT_EQ(event.event.goals[0].enabled, 0);
    EXPECT_EQ(event.event.goals[39].enabled, 1);
    event.event.goals[39].enabled = 0;
    event.event.goals[0].enabled = 1;
    s.upgrade_for_version(172);
    EXPECT_EQ(event.event.goals[0].enabled, 1);  // alone it stays
}

TEST_F(ScenarioTest, AppendsRefuseAFullList) {
    players.game_state.game_month = 11;
    players.game_state.game_year = 1190;
    // Asserted because the references below are only meaningful once both records exist.
    ASSERT_TRUE(s.add_goal_events(2));
    ASSERT_EQ(s.event_count, 2);
    const ScenarioEvent& lose = s.events[0];
    const ScenarioEvent& win = s.events[1];
    EXPECT_EQ(lose.event.kind, SCN_EVENT_LOSE);
    EXPECT_EQ(lose.event.all_required, 1);
    EXPECT_TRUE(lose.event.goals[GOAL_NO_UNITS].enabled);
    EXPECT_EQ(win.event.kind, SCN_EVENT_WIN);
    EXPECT_EQ(win.event.all_required, 0);
    EXPECT_TRUE(win.event.goals[GOAL_RECORD_WORD].enabled);
    EXPECT_TRUE(win.event.goals[GOAL_ENEMIES_GONE].enabled);
    // Dated one month after the game's date: month 11 of 1190 rolls over to month 0 of 1191, as
    // months count from 0 to 11.
    EXPECT_EQ(win.month, 0);
    EXPECT_EQ(win.year, 1191);

    // Leaves exactly one free slot. The pair needs two and must leave the count alone; the single
    // event then takes the slot, and the next one is refused.
    s.event_count = kMaxScenarioEvents - 1;
    EXPECT_FALSE(s.add_goal_events(1));  // both or neither
    EXPECT_EQ(s.event_count, kMaxScenarioEvents - 1);
    EXPECT_TRUE(s.add_event_next_month());
    EXPECT_EQ(s.event_count, kMaxScenarioEvents);
    EXPECT_FALSE(s.add_event_next_month());
    EXPECT_EQ(s.event_count, kMaxScenarioEvents);
}

TEST_F(ScenarioTest, DeadlineAndGoalQueries) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    EXPECT_EQ(s.find_deadline_event(), -1);
    add(SCN_RECORD_EVENT, 0, 1181).event.kind = SCN_EVENT_LOSE;  // no date goal
    ScenarioEvent& deadline = add(SCN_RECORD_EVENT, 0, 1181);
    deadline.event.kind = SCN_EVENT_LOSE_NEXT_MONTH;
    // The date goal is what makes a losing event a deadline: the plain losing event at index 0 has
    // none, so the search passes over it and returns 1.
    deadline.event.goals[GOAL_AT_DATE].enabled = 1;
    add(SCN_RECORD_EVENT, 0, 1181).event.kind = SCN_EVENT_FAIR;
    EXPECT_EQ(s.find_deadline_event(), 1);
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    EXPECT_EQ(s.find_deadline_event(), -1);

    // Marks both losing events as done, whatever their goals, and leaves the fair alone.
    s.disable_goal_events();
    EXPECT_EQ(s.events[0].done, 1);
    EXPECT_EQ(s.events[1].done, 1);
    EXPECT_EQ(s.events[2].done, 0);
}

TEST_F(ScenarioTest, TheMarketOfANewMapAndOfASetUpGame) {
    GameStateArea& g = players.game_state;
    s.market_flags.fill(1);
    s.market_flags[GOODS_PITCH] = 0;
    g.market_counters_a[3] = 9;
    // Filled with 7 so that untouched words stand out: the reset writes the first six and leaves
    // the last as it was.
    g.trader_words = {7, 7, 7, 7, 7, 7, 7};
    reset_market();
    EXPECT_EQ(g.trader_words, (std::array<int32_t, 7>{0, 0, 10, 6, 0, 0, 7}));
    EXPECT_EQ(g.market_prices[6].buy, 225);
    EXPECT_EQ(g.default_market_prices[9].sell, 40);
    EXPECT_EQ(g.market_counters_a[3], 0);
    EXPECT_EQ(g.market_goods_enabled[GOODS_PITCH], 0);
    EXPECT_EQ(g.market_goods_enabled[GOODS_WOOD], 1);

    // A set-up game opens its own market: the map start leaves it.
    g.trader_words = {4, 4, 1, 0, 0, 0, 0};
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    players.prepare_map_start();
    // A market reset would have put 0 here, as the first half of the test shows.
    EXPECT_EQ(g.trader_words[0], 4);
}

// ---- Outside input ----------------------------------------------------------------------------

std::vector<StagedSection> staged(const int32_t& count, const Scenario& from) {
    // Nothing is copied: the sections hold the addresses of the count and the events, so both must
    // outlive the result. That is why the count comes by reference. Section 1063 spans the whole
    // array, not just the live records.
    return {{1062, {reinterpret_cast<const uint8_t*>(&count), sizeof count}},
            {1063, {reinterpret_cast<const uint8_t*>(from.events.data()), sizeof from.events}}};
}

TEST_F(ScenarioTest, ALoadRefusesABadRecordAndSaysWhich) {
    struct Case {
        const char* field;
        void (*spoil)(ScenarioEvent&);
    };
    const Case cases[] = {
        {"record_type", [](ScenarioEvent& e) { e.record_type = 4; }},
        {"month", [](ScenarioEvent& e) { e.month = 12; }},
        {"kind", [](ScenarioEvent& e) { e.event.kind = 31; }},
        {"kind", [](ScenarioEvent& e) { e.event.kind = -1; }},
        {"goal_option",
         [](ScenarioEvent& e) {
             e.event.goals[GOAL_FOOD] = {1, 25, 1};
         }},
        {"goal_option",
         [](ScenarioEvent& e) {
             // The option is judged together with its goal: 25 is refused for food and 8 for
             // losses, each with the last word, enabled, set to 1.
             e.event.goals[GOAL_LOSSES] = {1, 8, 1};
         }},
        {"side", [](ScenarioEvent& e) { e.init_troops(), e.arrival.side = 7; }},
        {"repeat_interval",
         [](ScenarioEvent& e) { e.init_troops(), e.arrival.repeat_interval = -1; }},
        {"troops", [](ScenarioEvent& e) { e.init_troops(), e.arrival.troops[4] = 501; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        s.event_count = 0;
        add(SCN_RECORD_EVENT, 0, 1181);
        ScenarioEvent& bad = add(SCN_RECORD_EVENT, 0, 1181);
        // The record before it is left valid, so the refusal must name row 1. The troop cases call
        // init_troops before they spoil a field, or its defaults would wipe out the bad value.
        c.spoil(bad);
        LoadRefusal refusal;
        const std::vector<StagedSection> sections = staged(s.event_count, s);
        EXPECT_FALSE(check_scenario_sections(sections, refusal));
        EXPECT_STREQ(refusal.field, c.field);
        EXPECT_EQ(refusal.section, 1063);
        EXPECT_EQ(refusal.row, 1);
        // The check on the live scenario must agree with the one on staged sections. The
        // assignment clears the refusal and passes the same object on.
        EXPECT_FALSE(check_scenario_events(s, refusal = {}));
    }

    // A disabled goal's option is never read; a spent record's fields are not either.
    s.event_count = 0;
    add(SCN_RECORD_EVENT, 0, 1181).event.goals[GOAL_FOOD] = {1, 200, 0};
    add(SCN_RECORD_SPENT, 0, 1181).event.kind = 99;
    LoadRefusal refusal;
    EXPECT_TRUE(check_scenario_sections(staged(s.event_count, s), refusal));

    // The records themselves are acceptable here, so only the count can be the reason. It must be
    // refused before it is used to walk the 200 records.
    for (const int32_t count : {-1, 201}) {
        EXPECT_FALSE(check_scenario_sections(staged(count, s), refusal = {}));
        EXPECT_STREQ(refusal.field, "event_count");
    }
}

TEST_F(ScenarioTest, ALoadRefusesADifficultyOutsideItsTable) {
    GameStateArea state{};
    for (const auto& [difficulty, passes] :
         {std::pair{-1, false}, {0, true}, {3, true}, {4, false}}) {
        state.difficulty = difficulty;
        // The section points at the local state, and the list holds this one alone: the check has
        // to work without the scenario's other sections.
        const StagedSection section{1023, {reinterpret_cast<const uint8_t*>(&state), sizeof state}};
        LoadRefusal refusal;
        EXPECT_EQ(check_scenario_sections({&section, 1}, refusal), passes) << difficulty;
    }
}

// Every stored piece of the scenario goes out with a map and comes back in its own place.
TEST_F(ScenarioTest, EverySectionRoundTripsThroughAMapFile) {
    TempFolder folder("scenario");
    ASSERT_FALSE(folder.path().empty());
    // Many of the values go to high indexes, where a section stored too short would lose them.
    s.reserved_head[127] = 5;
    s.start_year = 1203;
    s.start_month = 7;
    s.starting_goods[24] = 11;
    s.starting_troops[19] = 12;
    s.starting_siege = {{1, 2, 3, 4, 5, 6}, 13};
    s.start_factor = 55;
    s.availability_rows[65] = 0;
    ScenarioEvent& troops = add(SCN_RECORD_TROOPS, 5, 1204);
    troops.arrival.troops[23] = 3;
    troops.arrival.side = 1;
    ScenarioEvent& goal = add(SCN_RECORD_EVENT, 6, 1204);
    goal.event.kind = SCN_EVENT_FIRE;
    goal.event.goals[39] = {14, 2, 1};
    s.condition_met[199][39] = 1;
    s.market_flags[24] = 0;
    s.survive_total = 800;
    s.survive_left = 400;
    s.survive_active = 1;
    // Each group holds its own number, so a group that came back in another's place would show up
    // as the wrong value.
    for (int32_t g = kFirstStoredGroup; g < kBuildGroups; ++g)
        s.group_available[size_t(g)] = int16_t(g);
    const Scenario written = s;

    // Installs the load check as well, so the scenario written here must also pass it: its months,
    // kinds and options have to stay in range.
    section_file.load_check = check_game_sections;
    file_manager.set_path(FILE_TYPE_NONE, (folder / "round.map").c_str());
    ASSERT_EQ(section_file.write_file(map_save_sections), SectionError::none);
    // Wipes every byte, so whatever matches below was brought back by the file and did not simply
    // survive in memory.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    ASSERT_EQ(section_file.read_all(map_save_sections), SectionError::none)
        << section_file.error_detail(section_file.last_error);

    EXPECT_EQ(s.reserved_head, written.reserved_head);
    EXPECT_EQ(s.start_year, 1203);
    EXPECT_EQ(s.start_month, 7);
    EXPECT_EQ(s.starting_goods, written.starting_goods);
    EXPECT_EQ(s.starting_troops, written.starting_troops);
    EXPECT_EQ(s.starting_siege.engines, written.starting_siege.engines);
    EXPECT_EQ(s.starting_siege.tunnelers, 13);
    EXPECT_EQ(s.start_factor, 55);
    EXPECT_EQ(s.availability_rows, written.availability_rows);
    EXPECT_EQ(s.event_count, 2);
    // Compares the whole table byte by byte, unused records included: the file carries the fixed
    // array and not only the two live events.
    EXPECT_EQ(std::memcmp(&s.events, &written.events, sizeof s.events), 0);
    EXPECT_EQ(s.condition_met, written.condition_met);
    EXPECT_EQ(s.market_flags, written.market_flags);
    EXPECT_EQ(s.survive_total, 800);
    EXPECT_EQ(s.survive_left, 400);
    EXPECT_EQ(s.survive_active, 1);
    for (int32_t g = kFirstStoredGroup; g < kBuildGroups; ++g)
        EXPECT_EQ(s.group_available[size_t(g)], g) << g;

    // The map maker's single groups each have a section of their own, in no order of theirs.
    const std::pair<int32_t, int32_t> single_groups[] = {{1086, 63}, {1111, 64}, {1088, 65},
                                                         {1113, 66}, {1087, 67}, {1112, 68}};
    // The round trip can't catch two swapped ids: writing and reading would use the same wrong
    // rows and still agree. Hence each id is tied here to the address of its group.
    for (const auto& [id, group] : single_groups) {
        const auto row = std::find_if(map_save_sections.begin(), map_save_sections.end(),
                                      [id](const SectionRow& r) { return r.id() == id; });
        ASSERT_NE(row, map_save_sections.end());
        EXPECT_EQ(row->destination, &s.group_available[size_t(group)]) << id;
    }
}

}  // namespace
