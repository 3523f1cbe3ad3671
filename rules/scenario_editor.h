#pragma once
// The scenario editor's fixed tables: what the screen's goods, troop and market pages address,
// the record panels' goal entries and event kinds, and the limits every control keeps to. The
// operations on the scenario are members of Scenario (scenario_editor.cpp).
#include <array>
#include <cstdint>
#include <optional>

#include "rules/scenario.h"

// The goods pages address goods through items: item i is a goods kind, with the most a map may
// start with (items 0..19; the market page shows flour, item 20, where gold would stand).
constexpr int32_t kStartItems = 21;
constexpr int32_t kStartGoodsItems = 20;
constexpr int32_t kGoldItem = 11;
// clang-format off
constexpr std::array<int32_t, kStartItems> START_ITEM_GOODS = {
    2, 3, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 16};
constexpr std::array<int32_t, kStartGoodsItems> START_ITEM_MAXIMUM = {
    5000, 200, 1000, 200, 200, 200, 1000, 1000, 1000, 1000, 200, 50000,
    200, 200, 200, 200, 200, 200, 200, 200};
// clang-format on

// A Siege map's starting troops: items 20..29 are the first ten troop kinds, items 40..45 the
// six siege engines; each has its most and its label (text group 199).
struct StartTroopItem {
    int32_t item;
    int32_t maximum;
    int32_t label;
};
constexpr int32_t kStartTroopItems = 16;
constexpr int32_t kFirstTroopItem = 20, kFirstSiegeItem = 40;
extern const std::array<StartTroopItem, kStartTroopItems> START_TROOP_ITEMS;
// The word a troop item edits; nullptr for an item that is not one.
int32_t* start_troop_word(Scenario& s, int32_t item);
// The most a troop item may be raised to: its own most, and never past the 500 all together.
int32_t start_troop_limit(const Scenario& s, int32_t item);
constexpr int32_t kMaxStartingTroops = 500;

// A troop record's slot s may grow to this: its kind's most, within the record's 500.
int32_t troop_slot_limit(const ScenarioEvent& e, int32_t slot);

// Goal entry k of an event record: its control on the goal page, the least and most of its
// number (most 0: no number), and what its option byte names.
enum GoalOption : int32_t { GOAL_OPTION_NONE = 0, GOAL_OPTION_GOODS = 1, GOAL_OPTION_PLAYER = 2 };
struct GoalEntrySpec {
    int32_t entry;
    int32_t control;
    int32_t minimum, maximum;
    int32_t option;
};
constexpr int32_t kGoalControls = 22;
extern const std::array<GoalEntrySpec, kGoalControls> GOAL_ENTRY_SPECS;
const GoalEntrySpec* find_goal_entry(int32_t entry);
const GoalEntrySpec* find_goal_control(int32_t control);
// Goods options step through these kinds and wrap; player options go 0..4 and wrap.
constexpr std::array<int32_t, 19> GOAL_GOODS_ORDER = {10, 11, 12, 13, 14, 2,  3,  4,  6, 8,
                                                      9,  17, 18, 19, 20, 21, 22, 23, 24};
constexpr int32_t kPlayerOptions = 5;
// The entry shown only while a goal with a number is set: how long to survive.
constexpr std::array<int32_t, 10> SURVIVE_SHOWN_WITH = {1, 4, 5, 6, 7, 17, 20, 21, 22, 23};
bool survive_entry_shown(const ScenarioEvent& e);
// The label (group 199) of a goods option or player option.
int32_t goal_option_label(int32_t option_kind, int32_t option);

// The event kinds the kind page offers, by control; some take an amount up to their most.
struct EventKindSpec {
    int32_t control;
    int32_t kind;
    int32_t max_amount;  // 0: no amount
};
constexpr int32_t kOfferedKinds = 20;
extern const std::array<EventKindSpec, kOfferedKinds> EVENT_KIND_SPECS;
const EventKindSpec* find_kind_control(int32_t control);
const EventKindSpec* find_event_kind(int32_t kind);
// Kinds that repeat by months and counts.
bool event_kind_repeats(int32_t kind);
constexpr int32_t kMaxRepeatMonths = 60, kEndlessRepeats = 10;
constexpr int32_t kMaxArrivalRepeat = 120;
// The name of an event kind (group 199).
int32_t event_kind_label(int32_t kind);

// The availability page lists 64 rows; rows 1 and 3 (two of the keeps) are never shown.
constexpr int32_t kAvailabilityPositions = 64, kAvailabilityShownRows = 19;
int32_t availability_row_at(int32_t position);
// The build groups a unit page toggles, by its panel; -1 ends a page.
std::optional<std::array<int32_t, 7>> unit_page_groups(int32_t panel);
// The unit page a row's first item leads to, 0 none.
int32_t unit_page_of_row(int32_t row);

// A year as the editor reads a field: the leading digits, 0 without any.
int32_t read_typed_year(const char* text);
