// The scenario editor: its screen's controls and list, its pages and the record pages, each
// change landing in the scenario; the scenario stored with a map and read back; and records
// made in the editor run by the event processor in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/section_table.h"
#include "chimps/chimp_table.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/text_resources.h"
#include "frontend/scenario_editor.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "rules/scenario_editor.h"
#include "rules/scenario_events.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/frontend/front_end_clicks.h"
#include "tests/support/font_fixture.h"
#include "tests/support/map_painter.h"
#include "tools/datagen/cr_tex_writer.h"
#include "tools/datagen/text_sources.h"
#include "ui/dropdown_slider.h"
#include "ui/game_menu.h"
#include "world/world_map.h"

namespace {

class ScenarioEditorTest : public FrontEndClickTest {
protected:
    Scenario& s = scenario;
    GameStateArea& g = players.game_state;

    void SetUp() override {
        FrontEndClickTest::SetUp();
        scenario_saved_state.scenario_type = SCN_TYPE_INVASION;
        s.reset();
        g.game_month = 0;
        g.game_year = 1181;
        open_scenario_editor();
        frames(2);
        ASSERT_EQ(screen_manager.current_view, VIEW_SCENARIO_EDITOR);
    }
    // A click on a control of the screen's 800x600 layout.
    void press(int32_t x, int32_t y, int32_t w = 20, int32_t h = 20) { click({x, y, w, h}); }
    void type_year(int32_t field, const char* text) {
        edit_boxes.begin_edit(field);
        edit_boxes.set_text(text);
    }
    // An event record as the New event button makes it, open in its page.
    ScenarioEvent& new_event() {
        popup_stack.close_all();
        type_year(kStartYearField, "1181");
        on_scenario_editor_control(SCN_CTRL_NEW_EVENT);
        return s.events[size_t(s.edited_index)];
    }
    ScenarioEvent& new_arrival() {
        popup_stack.close_all();
        type_year(kStartYearField, "1181");
        on_scenario_editor_control(SCN_CTRL_NEW_TROOPS);
        return s.events[size_t(s.edited_index)];
    }
    static int32_t open_page() { return panel_manager.open_id; }
    static bool entry_open() { return panel_manager_layer1.open_id == PANEL_DROPDOWN; }
};

TEST_F(ScenarioEditorTest, TheScreensButtonsChangeTheScenarioOrOpenTheirPage) {
    struct Case {
        const char* what;
        int32_t x, y, w, type, page;
    };
    const Case cases[] = {
        {"starting goods", 20, 155, 210, SCN_TYPE_INVASION, PANEL_SCN_START_GOODS},
        {"a Siege map's starting troops", 20, 155, 210, SCN_TYPE_SIEGE, PANEL_SCN_START_TROOPS},
        {"market", 20, 195, 210, SCN_TYPE_ECONOMIC, PANEL_SCN_MARKET},
        {"a Siege map has no market", 20, 195, 210, SCN_TYPE_SIEGE, -1},
        {"availability", 20, 275, 210, SCN_TYPE_JUST_BUILD, PANEL_SCN_AVAILABILITY},
        {"new arrival", 320, 510, 160, SCN_TYPE_INVASION, PANEL_SCN_TROOP_RECORD},
        {"no arrivals but on Invasion maps", 320, 510, 160, SCN_TYPE_ECONOMIC, -1},
        {"new event", 560, 510, 160, SCN_TYPE_SIEGE, PANEL_SCN_EVENT_RECORD},
        {"no events on a Just-build map", 560, 510, 160, SCN_TYPE_JUST_BUILD, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popup_stack.close_all();
        panel_manager_layer1.open_panel(-1, true);
        frames(1);
        scenario_saved_state.scenario_type = c.type;
        press(c.x, c.y, c.w, 27);
        EXPECT_EQ(open_page(), c.page);
    }
    // What the two new-record buttons made.
    ASSERT_EQ(s.event_count, 2);
    EXPECT_EQ(s.events[0].record_type, SCN_RECORD_TROOPS);
    EXPECT_EQ(s.events[1].record_type, SCN_RECORD_EVENT);
}

TEST_F(ScenarioEditorTest, TheStartDateTurnsAndTheYearIsTakenWhenTheScreenIsLeft) {
    g.game_month = 7;
    press(20, 110, 140, 27);  // next month
    EXPECT_EQ(s.start_month, 1);
    EXPECT_EQ(g.game_month, 1);  // the game's date follows the start date
    for (int32_t i = 0; i < 11; ++i)
        s.next_start_month();
    EXPECT_EQ(s.start_month, 0);

    // An unchanged year leaves the game's date alone; a changed one moves it.
    struct Case {
        const char* typed;
        int32_t year, game_year;
    };
    const Case cases[] = {{"1181", 1181, 1190}, {"1204", 1204, 1204}, {"12x4", 12, 12}, {"", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        s.start_year = s.editor_start_year = 1181;
        g.game_year = 1190;
        type_year(kStartYearField, c.typed);
        on_scenario_editor_control(SCN_CTRL_LEAVE);
        EXPECT_EQ(s.start_year, c.year);
        EXPECT_EQ(g.game_year, c.game_year);
        EXPECT_EQ(screen_manager.requested_view, VIEW_EDITOR_MENU);
    }
    // A year below 1000 is put right when the screen is entered again.
    open_scenario_editor();
    frames(2);
    EXPECT_EQ(s.start_year, 1181);
    EXPECT_STREQ(edit_boxes.field_text(kStartYearField), "1181");
}

TEST_F(ScenarioEditorTest, TheNumberEntriesKeepTheirRanges) {
    struct Case {
        int32_t type, control, most;
        int32_t* word;
    };
    const Case cases[] = {
        {SCN_TYPE_ECONOMIC, SCN_CTRL_START_FACTOR, 100, &s.start_factor},
        {SCN_TYPE_SIEGE, SCN_CTRL_SIEGE_GOLD, 10000, &s.starting_goods[GOODS_GOLD]},
        {SCN_TYPE_SIEGE, SCN_CTRL_SIEGE_GOODS8, 100, &s.starting_goods[8]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        scenario_saved_state.scenario_type = c.type;
        on_scenario_editor_control(c.control);
        ASSERT_TRUE(entry_open());
        EXPECT_EQ(panel_manager_layer1.range_max, c.most);
        EXPECT_EQ(panel_manager_layer1.target32, c.word);
    }
}

TEST_F(ScenarioEditorTest, TheListScrollsPastTwentyRecordsAndARowOpensItsRecord) {
    for (int32_t i = 0; i < 20; ++i)
        new_event().year = 1181 + i;
    popup_stack.close_all();
    on_scenario_editor_control(SCN_CTRL_LIST_DOWN);
    EXPECT_EQ(s.list_top, 0);  // twenty fit: nothing to scroll
    for (int32_t i = 0; i < 5; ++i)
        new_event().year = 1201 + i;
    popup_stack.close_all();
    for (int32_t i = 0; i < 8; ++i)
        on_scenario_editor_control(SCN_CTRL_LIST_DOWN);
    EXPECT_EQ(s.list_top, 5);
    on_scenario_editor_control(SCN_CTRL_LIST_UP);
    EXPECT_EQ(s.list_top, 4);

    frames(1);
    press(270, 90 + 20 * 3, 480, 18);  // row 3 shows record 7
    EXPECT_EQ(s.edited_index, 7);
    EXPECT_EQ(s.selected_row, 3);
    EXPECT_EQ(open_page(), PANEL_SCN_EVENT_RECORD);
    EXPECT_STREQ(edit_boxes.field_text(kRecordYearField), "1188");
    // While a page is open the list takes no clicks.
    on_scenario_list_row(0);
    EXPECT_EQ(s.edited_index, 7);
    // An empty row opens nothing.
    popup_stack.close_all();
    s.event_count = 22;
    on_scenario_list_row(19);
    EXPECT_EQ(open_page(), -1);
}

TEST_F(ScenarioEditorTest, AFullListTakesNoNewRecord) {
    s.event_count = kMaxScenarioEvents;
    on_scenario_editor_control(SCN_CTRL_NEW_EVENT);
    on_scenario_editor_control(SCN_CTRL_NEW_TROOPS);
    EXPECT_EQ(s.event_count, kMaxScenarioEvents);
    EXPECT_EQ(open_page(), -1);
}

// ---- The screen's pages -------------------------------------------------------------------

TEST_F(ScenarioEditorTest, MarketAndStartingGoodsPagesAddressGoodsByItem) {
    struct Case {
        int32_t button, kind, most;
    };
    // The market shows flour where gold would stand; the goods page has gold and no flour.
    const Case market[] = {
        {0, GOODS_WOOD, 0}, {10, GOODS_ALE, 0}, {11, GOODS_BOWS, 0}, {19, GOODS_FLOUR, 0}};
    for (const Case& c : market) {
        SCOPED_TRACE(c.button);
        ASSERT_EQ(s.market_flags[size_t(c.kind)], 1);
        on_market_toggle(c.button);
        EXPECT_EQ(s.market_flags[size_t(c.kind)], 0);
        on_market_toggle(c.button);
        EXPECT_EQ(s.market_flags[size_t(c.kind)], 1);
    }
    EXPECT_EQ(s.market_flags[GOODS_GOLD], 1);  // never offered

    const Case goods[] = {{0, GOODS_WOOD, 5000},
                          {4, 8, 200},
                          {11, GOODS_GOLD, 50000},
                          {12, GOODS_BOWS, 200},
                          {19, GOODS_METAL_ARMOUR, 200}};
    for (const Case& c : goods) {
        SCOPED_TRACE(c.button);
        on_start_goods_item(c.button);
        EXPECT_EQ(s.edited_item, c.button);
        EXPECT_EQ(panel_manager_layer1.range_max, c.most);
        EXPECT_EQ(panel_manager_layer1.target32, &s.starting_goods[size_t(c.kind)]);
    }
}

TEST_F(ScenarioEditorTest, StartingTroopsStayWithinFiveHundredTogether) {
    scenario_saved_state.scenario_type = SCN_TYPE_SIEGE;
    s.starting_troops[0] = 200;  // archers, their most
    s.starting_troops[2] = 250;  // spearmen
    s.starting_siege.engines[0] = 30;
    struct Case {
        int32_t item, most;
    };
    const Case cases[] = {
        {20, 200},  // at its most and 20 room left: it may stay, never grow
        {21, 20},   // crossbowmen: 20 left of the 500
        {22, 270},  // spearmen: their 250 and the 20 left
        {42, 5},    // siege towers: their own most is smaller
        {40, 10},   // catapults past their most: the entry offers no more than it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        on_start_troop_item(c.item);
        EXPECT_EQ(panel_manager_layer1.range_max, c.most);
    }
    EXPECT_EQ(s.troop_total, 480);
}

// Every troop's name on a Siege map's starting-troops page stands clear of its count, with the
// game's own names (the longest, "Portable shields", once ran into its count) and each count at
// its most. What a name and a count cover is found from the page as drawn: the pixels that
// change when the names are blanked, and those that change when the counts go to 0.
TEST_F(ScenarioEditorTest, TheStartingTroopsNamesStandClearOfTheirCounts) {
    TextSources sources;
    TextSourceError source_error;
    ASSERT_TRUE(load_text_sources(sources, source_error)) << source_error.message;
    load_fixture_fonts();
    const auto load_texts = [&](bool names) {
        datagen::CrTexWriter texts;
        for (int32_t group : {kScenarioLabels, 82})
            for (size_t i = 0; i < sources[size_t(group)].size(); ++i)
                if (!sources[size_t(group)][i].empty())
                    texts.set(group, int32_t(i), sources[size_t(group)][i]);
        if (!names)
            for (const StartTroopItem& t : START_TROOP_ITEMS)
                texts.set(kScenarioLabels, t.label, " ");
        std::string error;
        ASSERT_TRUE(texts.write("cr.tex", error)) << error;
        text_resources.load_language();
    };
    const auto set_counts = [&](bool most) {
        for (const StartTroopItem& t : START_TROOP_ITEMS)
            *start_troop_word(s, t.item) = most ? t.maximum : 0;
    };
    const int32_t pitch = display.pitch / 2;
    const auto drawn = [&] {
        std::fill_n(display.screen_pixels, size_t(pitch) * size_t(display.height), uint16_t(0));
        frame(0, 0);
        return std::vector<uint16_t>(
            display.screen_pixels, display.screen_pixels + size_t(pitch) * size_t(display.height));
    };

    popup_stack.close_all();
    scenario_saved_state.scenario_type = SCN_TYPE_SIEGE;
    load_texts(true);
    press(20, 155, 210, 27);
    ASSERT_EQ(open_page(), PANEL_SCN_START_TROOPS);
    set_counts(true);
    const std::vector<uint16_t> whole = drawn();
    set_counts(false);
    const std::vector<uint16_t> no_counts = drawn();
    load_texts(false);
    set_counts(true);
    const std::vector<uint16_t> no_names = drawn();

    struct Box {
        int32_t left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        bool empty() const { return right < left; }
        bool meets(const Box& o) const {
            return !empty() && !o.empty() && left <= o.right && o.left <= right &&
                   top <= o.bottom && o.top <= bottom;
        }
    };
    // The bounds of the pixels of one cell that differ between two drawings.
    const auto changed = [&](const Control& c, const std::vector<uint16_t>& a,
                             const std::vector<uint16_t>& b) {
        Box box;
        const int32_t x0 = panel_manager.panel.x + c.x, y0 = panel_manager.panel.y + c.y;
        for (int32_t y = y0; y < y0 + c.height; ++y)
            for (int32_t x = x0; x < x0 + c.width; ++x) {
                const size_t at = size_t(y) * size_t(pitch) + size_t(x);
                if (a[at] == b[at]) continue;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        return box;
    };
    ASSERT_NE(panel_manager.panel.list, nullptr);
    int32_t cells = 0;
    for (const Control& c : panel_manager.panel.list->table) {
        const auto it = std::ranges::find(START_TROOP_ITEMS, c.argument, &StartTroopItem::item);
        if (c.kind() != CONTROL_BUTTON || it == START_TROOP_ITEMS.end()) continue;
        ++cells;
        SCOPED_TRACE(sources[size_t(kScenarioLabels)][size_t(it->label)]);
        const Box label = changed(c, whole, no_names), count = changed(c, whole, no_counts);
        ASSERT_FALSE(label.empty()) << "the name was drawn in its cell";
        ASSERT_FALSE(count.empty()) << "the count was drawn in its cell";
        EXPECT_FALSE(label.meets(count))
            << "name " << label.left << ".." << label.right << " x " << label.top << ".."
            << label.bottom << ", count " << count.left << ".." << count.right << " x " << count.top
            << ".." << count.bottom;
    }
    EXPECT_EQ(cells, kStartTroopItems);
}

TEST_F(ScenarioEditorTest, AvailabilityRowsToggleAndLeadToTheirUnitPages) {
    // Display positions skip rows 1 and 3, two of the keeps.
    EXPECT_EQ(availability_row_at(0), 0);
    EXPECT_EQ(availability_row_at(1), 2);
    EXPECT_EQ(availability_row_at(2), 4);
    EXPECT_EQ(availability_row_at(63), 65);
    on_scenario_editor_control(SCN_CTRL_AVAILABILITY);
    on_availability_control(kAvailabilityToggle + 1);  // row 2
    EXPECT_EQ(s.availability_rows[2], 0);
    EXPECT_EQ(s.availability_rows[1], 1);
    // The items follow only when the editor is entered again (or a game starts).
    EXPECT_TRUE(s.is_item_available(62));
    s.prepare_editor();
    EXPECT_FALSE(s.is_item_available(62));

    for (int32_t i = 0; i < 80; ++i)
        on_availability_control(kAvailabilityDown);
    EXPECT_EQ(s.availability_top, 45);

    // Row 44 (item 85) has no unit page; rows of items 87, 86 and 50 do.
    struct Case {
        int32_t row, page;
    };
    const Case cases[] = {
        {44, 0}, {13, PANEL_SCN_UNITS_A}, {12, PANEL_SCN_UNITS_B}, {45, PANEL_SCN_UNITS_C}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        popup_stack.open_popup(PANEL_SCN_AVAILABILITY);
        s.availability_top = c.row - 2 - 5;  // the row shows at visible row 5
        on_availability_control(kAvailabilitySubPage + 5);
        EXPECT_EQ(open_page(), c.page ? c.page : PANEL_SCN_AVAILABILITY);
    }
    // The unit page open is the options page: its buttons toggle groups 63, 65, 67, 64, 66, 68.
    const int16_t options_65 = s.group_available[65];
    on_unit_page_button(1);
    EXPECT_EQ(s.group_available[65], options_65 ? 0 : 1);
    on_unit_page_button(6);  // no seventh button on this page
    on_scenario_page_close(kUnitPageBack);
    EXPECT_EQ(open_page(), PANEL_SCN_AVAILABILITY);
}

// ---- The record pages ---------------------------------------------------------------------

TEST_F(ScenarioEditorTest, ATroopRecordHoldsFiveHundredAndDoneWritesItsYearAndTotal) {
    new_event().year = 1183;  // a later event, to be sorted past
    popup_stack.close_all();
    ScenarioEvent& a = new_arrival();
    ASSERT_EQ(open_page(), PANEL_SCN_TROOP_RECORD);
    a.arrival.troops[0] = 200;
    a.arrival.troops[2] = 200;
    a.arrival.troops[4] = 80;
    on_record_troop_slot(1);
    EXPECT_EQ(panel_manager_layer1.range_max, 20);  // 480 in all: 20 more
    on_record_troop_slot(0);
    EXPECT_EQ(panel_manager_layer1.range_max, 200);  // at its most: it cannot grow
    on_record_troop_slot(9);
    EXPECT_EQ(panel_manager_layer1.range_max, 10);

    on_record_control(REC_CTRL_SIDE_ARABIAN);
    for (int32_t i = 0; i < 130; ++i)
        on_record_control(REC_CTRL_REPEAT_MORE);
    EXPECT_EQ(a.arrival.repeat_interval, 120);
    for (int32_t i = 0; i < 12; ++i)
        on_record_control(REC_CTRL_MONTH);
    EXPECT_EQ(a.month, 0);

    type_year(kRecordYearField, "1182");
    on_record_control(REC_CTRL_DONE);
    EXPECT_EQ(open_page(), -1);
    EXPECT_EQ(edit_boxes.active, kIdleYearField);
    EXPECT_STREQ(edit_boxes.field_text(kStartYearField), "1181");  // the pages leave it be
    ASSERT_EQ(s.event_count, 2);
    const ScenarioEvent& sorted = s.events[0];  // 1182 before 1183
    EXPECT_EQ(sorted.record_type, SCN_RECORD_TROOPS);
    EXPECT_EQ(sorted.year, 1182);
    EXPECT_EQ(sorted.arrival.first_year, 1182);
    EXPECT_EQ(sorted.amount, 480);
    EXPECT_EQ(sorted.arrival.side, 1);

    on_scenario_list_row(0);
    on_record_control(REC_CTRL_DELETE);
    ASSERT_EQ(s.event_count, 1);
    EXPECT_EQ(s.events[0].record_type, SCN_RECORD_EVENT);
}

TEST_F(ScenarioEditorTest, ANewEventStartsAtTheDateWithItsOptionsAndDefaults) {
    const ScenarioEvent& e = new_event();
    EXPECT_EQ(open_page(), PANEL_SCN_EVENT_RECORD);
    EXPECT_EQ(e.event.goals[GOAL_AT_DATE].enabled, 1);
    for (const int32_t k : {5, 6, 7, 17})
        EXPECT_EQ(e.event.goals[size_t(k)].option, 10);
    EXPECT_EQ(e.event.goals[GOAL_FEAR_LOW].value, 5);
    EXPECT_EQ(e.event.goals[GOAL_FEAR_HIGH].value, 5);
    EXPECT_EQ(e.event.all_required, 1);
    EXPECT_EQ(s.edited_goal, 0);
}

TEST_F(ScenarioEditorTest, GoalEntriesEnableRaiseToTheirLeastAndDisable) {
    ScenarioEvent& e = new_event();
    on_record_control(REC_CTRL_CONDITIONS);
    ASSERT_EQ(open_page(), PANEL_SCN_GOALS);
    struct Case {
        int32_t control, entry, least, most;
    };
    const Case cases[] = {{107, 1, 10, 500},
                          {110, 4, 1, 25000},
                          {119, 13, 1, 1000},
                          {191, 21, 0, 100},
                          {114, 8, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        panel_manager_layer1.open_panel(-1, true);
        on_goal_control(c.control);
        const GoalEntry& goal = e.event.goals[size_t(c.entry)];
        EXPECT_EQ(s.edited_goal, c.entry);
        EXPECT_EQ(goal.enabled, 1);
        EXPECT_EQ(goal.value, c.least);
        EXPECT_EQ(entry_open(), c.most != 0);
        if (c.most) {
            EXPECT_EQ(panel_manager_layer1.range_min, c.least);
            EXPECT_EQ(panel_manager_layer1.range_max, c.most);
            EXPECT_EQ(panel_manager_layer1.target16, &goal.value);
        }
    }
    // The other button disables, but not while the number entry is open, nor within a second
    // of a change made in it.
    on_goal_control(110);
    on_goal_control(110 + REC_GOAL_OTHER_CLICK);
    EXPECT_EQ(e.event.goals[4].enabled, 1);
    panel_manager_layer1.open_panel(-1, true);
    s.goal_click_time = interface_now();
    on_goal_control(110 + REC_GOAL_OTHER_CLICK);
    EXPECT_EQ(e.event.goals[4].enabled, 1);
    advance_ms(1001);
    on_goal_control(110 + REC_GOAL_OTHER_CLICK);
    EXPECT_EQ(e.event.goals[4].enabled, 0);
    // Remove disables the chosen entry.
    on_goal_control(107);
    panel_manager_layer1.open_panel(-1, true);
    on_goal_control(REC_CTRL_DELETE);
    EXPECT_EQ(e.event.goals[1].enabled, 0);
}

TEST_F(ScenarioEditorTest, GoalOptionsStepThroughTheirKinds) {
    ScenarioEvent& e = new_event();
    on_record_control(REC_CTRL_CONDITIONS);
    on_goal_control(111);  // food: goods
    panel_manager_layer1.open_panel(-1, true);
    uint8_t& goods = e.event.goals[5].option;
    goods = 0;
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 21; ++i) {
        on_goal_control(REC_CTRL_OPTION);
        seen.push_back(goods);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 11, 12, 13, 14, 2,  3,  4,  6,  8, 9,
                                          17, 18, 19, 20, 21, 22, 23, 24, 10, 11}));
    on_goal_control(108);  // lord killed: players
    std::vector<int32_t> players_seen;
    for (int32_t i = 0; i < 6; ++i) {
        on_goal_control(REC_CTRL_OPTION);
        players_seen.push_back(e.event.goals[2].option);
    }
    EXPECT_EQ(players_seen, (std::vector<int32_t>{1, 2, 3, 4, 0, 1}));
    on_goal_control(114);  // no option: the click changes nothing
    on_goal_control(REC_CTRL_OPTION);
    EXPECT_EQ(e.event.goals[8].option, 0);
}

TEST_F(ScenarioEditorTest, BackFromTheGoalsGivesUpTheDateGoalOnceAnotherIsSet) {
    ScenarioEvent& e = new_event();
    on_record_control(REC_CTRL_CONDITIONS);
    on_goal_control(REC_CTRL_DONE);
    EXPECT_EQ(e.event.goals[GOAL_AT_DATE].enabled, 1);  // alone, it stays
    EXPECT_EQ(open_page(), PANEL_SCN_EVENT_RECORD);

    on_record_control(REC_CTRL_CONDITIONS);
    on_goal_control(110);
    panel_manager_layer1.open_panel(-1, true);
    // The survive entry shows while an amount goal is set, and keeps its flag when hidden.
    EXPECT_TRUE(survive_entry_shown(e));
    on_goal_control(209);
    panel_manager_layer1.open_panel(-1, true);
    s.disable_goal(4);
    EXPECT_FALSE(survive_entry_shown(e));
    EXPECT_EQ(e.event.goals[GOAL_SURVIVE].enabled, 1);
    on_goal_control(110);
    panel_manager_layer1.open_panel(-1, true);
    // Escape leaves the goal page as Back does.
    on_escape_key();
    EXPECT_EQ(e.event.goals[GOAL_AT_DATE].enabled, 0);
    EXPECT_EQ(open_page(), PANEL_SCN_EVENT_RECORD);
}

TEST_F(ScenarioEditorTest, AnotherKindStartsWithoutAmountOrRepeatsAndAmountsWaitTwoFrames) {
    ScenarioEvent& e = new_event();
    on_record_control(REC_CTRL_KIND);
    ASSERT_EQ(open_page(), PANEL_SCN_EVENT_KIND);
    on_kind_control(139);  // plague: an amount 1..10
    EXPECT_EQ(e.event.kind, SCN_EVENT_PLAGUE);
    EXPECT_EQ(e.amount, 1);
    EXPECT_EQ(e.event.repeat_count, 10);
    EXPECT_FALSE(entry_open());
    frames(1);
    EXPECT_FALSE(entry_open());
    frames(1);
    ASSERT_TRUE(entry_open());
    EXPECT_EQ(panel_manager_layer1.range_max, 10);
    panel_manager_layer1.open_panel(-1, true);

    e.amount = 7;
    on_kind_control(REC_CTRL_REPEAT_MORE);
    on_kind_control(REC_CTRL_COUNT_LESS);
    on_kind_control(139);  // the same kind keeps what it has
    EXPECT_EQ(e.amount, 7);
    EXPECT_EQ(e.event.repeat_months, 1);
    EXPECT_EQ(e.event.repeat_count, 9);
    on_kind_control(129);  // defeat: no amount, no repeats
    EXPECT_EQ(e.amount, 0);
    EXPECT_EQ(e.event.repeat_months, 0);
    on_kind_control(REC_CTRL_REPEAT_MORE);
    EXPECT_EQ(e.event.repeat_months, 0);
    on_kind_control(REC_CTRL_DONE);
    EXPECT_EQ(open_page(), PANEL_SCN_EVENT_RECORD);
}

// ---- Stored with the map, and played ------------------------------------------------------

TEST_F(ScenarioEditorTest, AnEditedScenarioIsStoredWithTheMapAndReadBackEqual) {
    s.start_month = 4;
    s.start_factor = 60;
    s.starting_goods[GOODS_STONE] = 300;
    s.starting_troops[3] = 12;
    s.starting_siege.engines[5] = 2;
    s.market_flags[GOODS_ALE] = 0;
    s.availability_rows[7] = 0;
    s.group_available[52] = 0;
    s.group_available[64] = 0;
    ScenarioEvent& e = new_event();
    e.event.kind = SCN_EVENT_FIRE;
    e.amount = 4;
    e.event.goals[GOAL_GOLD] = {900, 0, 1};
    ScenarioEvent& a = new_arrival();
    a.arrival.troops[16] = 40;
    on_record_control(REC_CTRL_DONE);
    const Scenario before = s;

    file_manager.set_path(FILE_TYPE_NONE, "edited.map");
    ASSERT_EQ(section_file.write_file(map_save_sections), SectionError::none);
    s.reset();
    s.group_available[52] = s.group_available[64] = 1;
    ASSERT_EQ(section_file.read_all(map_save_sections), SectionError::none);

    EXPECT_EQ(s.start_month, before.start_month);
    EXPECT_EQ(s.start_factor, 60);
    EXPECT_EQ(s.starting_goods, before.starting_goods);
    EXPECT_EQ(s.starting_troops, before.starting_troops);
    EXPECT_EQ(s.starting_siege.engines, before.starting_siege.engines);
    EXPECT_EQ(s.market_flags, before.market_flags);
    EXPECT_EQ(s.availability_rows, before.availability_rows);
    EXPECT_EQ(s.group_available[52], 0);
    EXPECT_EQ(s.group_available[64], 0);
    ASSERT_EQ(s.event_count, 2);
    EXPECT_EQ(std::memcmp(s.events.data(), before.events.data(), 2 * sizeof(ScenarioEvent)), 0);
}

TEST_F(ScenarioEditorTest, RecordsMadeInTheEditorRunInPlay) {
    // A victory once the castle holds 50 people, and an arrival of 30 macemen, both in March.
    on_scenario_editor_control(SCN_CTRL_NEW_EVENT);
    on_record_control(REC_CTRL_MONTH);
    on_record_control(REC_CTRL_MONTH);
    on_record_control(REC_CTRL_CONDITIONS);
    on_goal_control(107);
    *panel_manager_layer1.target16 = 50;  // as the number entry sets it
    panel_manager_layer1.open_panel(-1, true);
    on_goal_control(REC_CTRL_DONE);
    on_record_control(REC_CTRL_DONE);
    on_scenario_editor_control(SCN_CTRL_NEW_TROOPS);
    on_record_control(REC_CTRL_MONTH);
    on_record_control(REC_CTRL_MONTH);
    on_record_troop_slot(4);
    *panel_manager_layer1.target32 = 30;
    panel_manager_layer1.open_panel(-1, true);
    on_record_control(REC_CTRL_DONE);
    ASSERT_EQ(s.event_count, 2);
    EXPECT_EQ(s.events[0].record_type, SCN_RECORD_TROOPS);  // the arrival first on its date

    // The map they play on: plain ground with a signpost the macemen come in at.
    MapPainter map(160);
    map.update_passability();
    world_map.skip_site_check = 1;
    const int32_t signpost = structure_type_to_build_kind(STRUCT_SIGNPOST);
    world_map.place_structure(0, 200, 140, signpost, footprint_size_of_build_kind(signpost), 15);
    ASSERT_TRUE(players.has_signpost());
    const auto macemen = [] {
        int32_t n = 0;
        for (int32_t row = 1; row < kChimpRows; ++row)
            n += chimp_table[row].status != CHIMP_STATUS_FREE &&
                 chimp_table[row].type == CHIMP_MACEMAN && chimp_table[row].player == 2;
        return n;
    };
    ScenarioHooks& h = scenario_hooks;
    h = {};
    h.announce = [](int32_t, int32_t, const char*, const char*) {};
    h.leave_for_end_view = [](int32_t) {};
    s.start_clock();
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    net_session.net_mode = NET_MODE_SINGLE;
    net_session.local_slot = 1;
    g.difficulty = 1;
    g.fifty_tick_flag = 1;
    EXPECT_EQ(g.game_month, 0);
    run_scenario_events();
    EXPECT_EQ(macemen(), 0);  // not yet March
    g.game_month = 2;
    players[1].pop = 20;
    run_scenario_events();
    EXPECT_EQ(macemen(), 30);
    EXPECT_EQ(players[1].game_result, 0);
    players[1].pop = 60;
    run_scenario_events();
    EXPECT_EQ(players[1].game_result, 1);
    scenario_hooks = {};
}

}  // namespace
