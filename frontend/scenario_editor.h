#pragma once
// The scenario editor: the screen where the map maker sets a single-player map's start date,
// starting goods (a Siege map's troops and gold), the market's goods, the start factor, which
// buildings may be built, and the dated list of troop arrivals and events; and its pages, each
// a popup panel. Every change lands in the scenario at once; nothing is copied or confirmed.
#include <cstdint>

// The pages of the screen and of its records.
enum : int32_t {
    PANEL_SCN_MARKET = 101,
    PANEL_SCN_START_GOODS = 102,
    PANEL_SCN_TROOP_RECORD = 103,
    PANEL_SCN_EVENT_RECORD = 105,
    PANEL_SCN_GOALS = 108,
    PANEL_SCN_EVENT_KIND = 109,
    PANEL_SCN_START_TROOPS = 111,
    PANEL_SCN_AVAILABILITY = 112,
    PANEL_SCN_UNITS_A = 115,
    PANEL_SCN_UNITS_C = 116,
    PANEL_SCN_UNITS_B = 117,
};

// The text fields: the start year, the open record's year, and the idle field that takes the
// typing once a record page closes.
constexpr int32_t kStartYearField = 10, kRecordYearField = 11, kIdleYearField = 15;
constexpr int32_t kScenarioLabels = 199;
constexpr int32_t kEventListRows = 20;

// The way in: the map editor's menu switches here with its map loaded.
void open_scenario_editor();
// The screen's and the pages' drawing and controls (at start-up, after the descriptors).
void register_scenario_editor();

// The screen's controls, by id (the ids of the tables of controls below).
enum : int32_t {
    SCN_CTRL_NEXT_MONTH = -1,
    SCN_CTRL_LIST_UP = -11,  // the list's arrows
    SCN_CTRL_LIST_DOWN = -12,
    SCN_CTRL_YEAR = 1,
    SCN_CTRL_LEAVE = 3,
    SCN_CTRL_MARKET = 38,
    SCN_CTRL_START_GOODS = 41,
    SCN_CTRL_NEW_TROOPS = 42,
    SCN_CTRL_NEW_EVENT = 43,
    SCN_CTRL_START_FACTOR = 79,
    SCN_CTRL_SIEGE_GOLD = 168,
    SCN_CTRL_SIEGE_GOODS8 = 169,
    SCN_CTRL_AVAILABILITY = 171,
};
void on_scenario_editor_control(int32_t id);
void on_scenario_list_row(int32_t row);
bool scenario_control_shown(int32_t id);

// The screen's pages: market, starting goods, starting troops, availability, unit pages.
constexpr int32_t kPageClose = 37;
constexpr int32_t kUnitPageBack = -3;
constexpr int32_t kAvailabilityToggle = 1000, kAvailabilitySubPage = 2000;
constexpr int32_t kAvailabilityUp = -1, kAvailabilityDown = -2;
void on_market_toggle(int32_t item);
void on_start_goods_item(int32_t item);
void on_start_troop_item(int32_t item);
void on_availability_control(int32_t id);
void on_unit_page_button(int32_t id);
void on_scenario_page_close(int32_t id);

// The record pages: troop arrival, event, goal conditions, event kind.
enum : int32_t {
    REC_CTRL_MONTH = -1,
    REC_CTRL_YEAR = 2,
    REC_CTRL_DELETE = 19,
    REC_CTRL_DONE = 37,
    REC_CTRL_CONDITIONS = 100,
    REC_CTRL_KIND = 101,
    REC_CTRL_ALL_ANY = 104,
    REC_CTRL_OPTION = 2002,
    REC_CTRL_SIDE_EUROPEAN = 221,
    REC_CTRL_SIDE_ARABIAN = 222,
    REC_CTRL_REPEAT_LESS = -21,  // the spinners' steps
    REC_CTRL_REPEAT_MORE = -22,
    REC_CTRL_COUNT_LESS = -23,
    REC_CTRL_COUNT_MORE = -24,
    REC_GOAL_OTHER_CLICK = 5000,  // added to an entry's control for the other button
};
void on_record_control(int32_t id);
void on_record_troop_slot(int32_t slot);
void on_goal_control(int32_t id);
void on_kind_control(int32_t id);
// Counts the kind page's pending number entry down (each frame that draws the chosen kind).
void step_kind_amount_entry();
