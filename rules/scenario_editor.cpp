// The scenario editor's work on the scenario: every change lands in the one Scenario object at
// once, so that it is stored with the map as it stands.
#include "rules/scenario_editor.h"

#include <algorithm>
#include <cstddef>

#include "rules/players.h"

// clang-format off
const std::array<StartTroopItem, kStartTroopItems> START_TROOP_ITEMS = {{
    {20, 200, 70}, {21, 100, 71}, {22, 400, 72}, {23, 100, 73}, {24, 200, 74},
    {25, 100, 75}, {26, 100, 76}, {27, 100, 98}, {28, 100, 99}, {29, 100, 162},
    {40, 10, 157}, {41, 10, 158}, {42, 5, 160}, {43, 5, 159}, {44, 20, 161}, {45, 20, 220},
}};

// Rows are searched by entry or control number, never indexed by entry: the numbers skip 16, 18,
// 19 and 24 to 38, so the row at index 16 holds entry 17.
const std::array<GoalEntrySpec, kGoalControls> GOAL_ENTRY_SPECS = {{
    {0, 106, 0, 0, GOAL_OPTION_NONE},
    {1, 107, 10, 500, GOAL_OPTION_NONE},
    {2, 108, 0, 0, GOAL_OPTION_PLAYER},
    {3, 109, 0, 0, GOAL_OPTION_NONE},
    {4, 110, 1, 25000, GOAL_OPTION_NONE},
    {5, 111, 1, 10000, GOAL_OPTION_GOODS},
    {6, 112, 1, 10000, GOAL_OPTION_GOODS},
    {7, 113, 1, 10000, GOAL_OPTION_GOODS},
    {8, 114, 0, 0, GOAL_OPTION_NONE},
    {9, 115, 0, 0, GOAL_OPTION_NONE},
    {10, 116, 0, 0, GOAL_OPTION_NONE},
    {11, 117, 0, 0, GOAL_OPTION_NONE},
    {12, 118, 0, 0, GOAL_OPTION_NONE},
    {13, 119, 1, 1000, GOAL_OPTION_PLAYER},
    {14, 120, 1, 1000, GOAL_OPTION_PLAYER},
    {15, 121, 0, 0, GOAL_OPTION_NONE},
    {17, 123, 1, 10000, GOAL_OPTION_GOODS},
    {20, 190, 0, 100, GOAL_OPTION_NONE},
    {21, 191, 0, 100, GOAL_OPTION_NONE},
    {22, 192, 1, 5, GOAL_OPTION_NONE},
    {23, 193, 1, 5, GOAL_OPTION_NONE},
    {39, 209, 0, 60, GOAL_OPTION_NONE},
}};

// The kinds have gaps (2, 6 to 10, 23 to 27), so a row's place in the table says nothing about its
// kind; go through find_kind_control or find_event_kind.
const std::array<EventKindSpec, kOfferedKinds> EVENT_KIND_SPECS = {{
    {128, 0, 0}, {129, 1, 0}, {131, 3, 0}, {132, 4, 10}, {133, 5, 0},
    {139, 11, 10}, {140, 12, 0}, {141, 13, 0}, {142, 14, 0}, {143, 15, 0},
    {144, 16, 0}, {145, 17, 10}, {146, 18, 50}, {147, 19, 0}, {148, 20, 50},
    {149, 21, 0}, {150, 22, 0}, {177, 28, 0}, {178, 29, 100}, {179, 30, 10},
}};
// clang-format on

namespace {

constexpr int32_t kFirstSiegeSlot = 40;
constexpr int32_t kSaneYear = 1000;
constexpr int32_t kLongestYear = 9;  // digits a typed year is read to, so it never overflows
constexpr int32_t kNewGoodsOption = 10, kNewFearValue = 5;
constexpr int32_t kGoodsGoals[] = {5, 6, 7, 17};
constexpr int32_t kFearGoals[] = {22, 23};

// Labels of goods options by goods kind (0: the option "all of them").
constexpr std::array<int32_t, kScenarioGoods> GOODS_OPTION_LABEL = {
    156, 0,  50, 51, 52, 0,  53, 0,  54, 55, 56, 57, 58,
    59,  60, 61, 0,  62, 63, 64, 65, 66, 67, 68, 69};

// Writes the scenario's start into the running game's own date, so the game is at the new date as
// soon as the editor changes it.
void set_game_date_to_start(const Scenario& s) {
    GameStateArea& g = players.game_state;
    g.game_month = s.start_month;
    g.game_year = s.start_year;
}

}  // namespace

// Hands out a pointer into the scenario itself, so a write through it is the edit. Item 23 gives
// starting_troops[3] and item 42 gives engines[2]; items between the two ranges, such as 35, give
// nullptr.
int32_t* start_troop_word(Scenario& s, int32_t item) {
    if (item >= kFirstTroopItem && item < kFirstTroopItem + 10)
        return &s.starting_troops[size_t(item - kFirstTroopItem)];
    if (item >= kFirstSiegeSlot && item < kFirstSiegeSlot + kStartingSiegeKinds)
        return &s.starting_siege.engines[size_t(item - kFirstSiegeSlot)];
    return nullptr;
}

int32_t start_troop_limit(const Scenario& s, int32_t item) {
    const auto it = std::ranges::find(START_TROOP_ITEMS, item, &StartTroopItem::item);
    // The cast only lets the const scenario share start_troop_word; the word is read here and not
    // written.
    int32_t* word = start_troop_word(const_cast<Scenario&>(s), item);
    if (it == START_TROOP_ITEMS.end() || !word) return 0;
    // The item's own count is added back because the limit is for its new value, not for the
    // increase. With 50 of item 22 and a sum of 480, the limit is min(400, 50 + 500 - 480) = 70. A
    // sum already past the maximum could turn this negative, hence the floor of 0.
    return std::max(0, std::min(it->maximum, *word + kMaxStartingTroops - s.sum_troop_entries()));
}

int32_t troop_slot_limit(const ScenarioEvent& e, int32_t slot) {
    // The last slot can't be raised and gets 0, yet the loop below still counts what it holds
    // toward the record's total.
    if (slot < 0 || slot >= kEventTroopSlots - 1) return 0;
    int32_t total = 0;
    for (const int32_t n : e.arrival.troops)
        total += n;
    const int32_t count = e.arrival.troops[size_t(slot)];
    return std::max(0, std::min(TROOP_SLOT_MAXIMUM[size_t(slot)], count + kMaxArmyTroops - total));
}

// The result points into the constant table, so it stays valid for the whole run; an entry without
// a row, such as 16, gives nullptr.
const GoalEntrySpec* find_goal_entry(int32_t entry) {
    const auto it = std::ranges::find(GOAL_ENTRY_SPECS, entry, &GoalEntrySpec::entry);
    return it == GOAL_ENTRY_SPECS.end() ? nullptr : &*it;
}

const GoalEntrySpec* find_goal_control(int32_t control) {
    const auto it = std::ranges::find(GOAL_ENTRY_SPECS, control, &GoalEntrySpec::control);
    return it == GOAL_ENTRY_SPECS.end() ? nullptr : &*it;
}

bool survive_entry_shown(const ScenarioEvent& e) {
    return std::ranges::any_of(SURVIVE_SHOWN_WITH,
                               [&](int32_t k) { return e.event.goals[size_t(k)].enabled != 0; });
}

// Player options 1 to 4 give labels 9 to 12, and other player options give 156. A goods kind whose
// table label is 0, or one out of range, also falls back to 156: option 2 gives 50, option 1 gives
// 156.
int32_t goal_option_label(int32_t option_kind, int32_t option) {
    if (option_kind == GOAL_OPTION_PLAYER) return option >= 1 && option <= 4 ? 8 + option : 156;
    if (option_kind != GOAL_OPTION_GOODS) return 0;
    const int32_t label =
        option >= 0 && option < kScenarioGoods ? GOODS_OPTION_LABEL[size_t(option)] : 0;
    return label ? label : 156;
}

const EventKindSpec* find_kind_control(int32_t control) {
    const auto it = std::ranges::find(EVENT_KIND_SPECS, control, &EventKindSpec::control);
    return it == EVENT_KIND_SPECS.end() ? nullptr : &*it;
}

const EventKindSpec* find_event_kind(int32_t kind) {
    const auto it = std::ranges::find(EVENT_KIND_SPECS, kind, &EventKindSpec::kind);
    return it == EVENT_KIND_SPECS.end() ? nullptr : &*it;
}

// The middle test is a range over the enum, so a kind inserted between SCN_EVENT_PLAGUE and
// SCN_EVENT_ARCHERS would repeat as well.
bool event_kind_repeats(int32_t kind) {
    return kind == SCN_EVENT_FAIR || (kind >= SCN_EVENT_PLAGUE && kind <= SCN_EVENT_ARCHERS) ||
           kind == SCN_EVENT_BREAD_STOLEN || kind == SCN_EVENT_FIRE;
}

int32_t event_kind_label(int32_t kind) {
    return kind <= SCN_EVENT_LOSE_NEXT_MONTH ? 128 + kind : 149 + kind;
}

// Skips the two hidden rows: positions 0, 1, 2 and 3 give rows 0, 2, 4 and 5.
int32_t availability_row_at(int32_t position) {
    if (position <= 0) return 0;
    return position == 1 ? 2 : position + 2;
}

std::optional<std::array<int32_t, 7>> unit_page_groups(int32_t panel) {
    switch (panel) {
        case 115:
            return std::array<int32_t, 7>{49, 50, 51, 52, 53, 54, 55};
        case 117:
            return std::array<int32_t, 7>{56, 57, 58, 59, 60, 61, 62};
        case 116:
            // This page has six groups, so -1 fills the seventh place of the fixed-size array.
            return std::array<int32_t, 7>{63, 65, 67, 64, 66, 68, -1};
        default:
            return std::nullopt;
    }
}

// The nonzero results are the panel numbers that unit_page_groups accepts, so the two switches
// must change together.
int32_t unit_page_of_row(int32_t row) {
    if (row < 0 || row >= kAvailabilityRows) return 0;
    switch (AVAILABILITY_ROWS[size_t(row)].entries[0]) {
        case 50:
        case 82:
        case 83:
            return 116;
        case 86:
            return 117;
        case 87:
            return 115;
        default:
            return 0;
    }
}

// Reading stops at the first character that is no digit: "1066x" gives 1066, while a leading blank
// or minus sign gives 0, as does a null text. Nine digits reach 999999999 at most, which fits an
// int32_t.
int32_t read_typed_year(const char* text) {
    int32_t year = 0;
    for (int32_t n = 0; text && n < kLongestYear && text[n] >= '0' && text[n] <= '9'; ++n)
        year = year * 10 + (text[n] - '0');
    return year;
}

// ---- The screen --------------------------------------------------------------------------

void Scenario::prepare_editor() {
    if (start_year < kSaneYear) start_year = kDefaultStartYear;
    selected_row = -1;
    list_top = 0;
    // Noted after the year has been put right, because commit_start_year compares against this
    // value.
    editor_start_year = start_year;
    const GameStateArea& g = players.game_state;
    for (ScenarioEvent& e : live_events()) {
        if (e.record_type != SCN_RECORD_TROOPS || e.arrival.repeat_interval == 0) continue;
        if (!(e.year < g.game_year || (e.year == g.game_year && g.game_month < e.month))) continue;
        // A nonzero first_year is the year the repeating record goes back to; 0 means none is
        // noted yet, so the record's present year is noted instead.
        if (e.arrival.first_year != 0)
            e.year = e.arrival.first_year;
        else
            e.arrival.first_year = e.year;
    }
    reset_availability();
}

void Scenario::next_start_month() {
    // Months run from 0 to 11; stepping on from 11 gives 0 and leaves the year as it is.
    start_month = (start_month + 1) % 12;
    set_game_date_to_start(*this);
}

void Scenario::commit_start_year(int32_t year) {
    start_year = year;
    // Committing the year that prepare_editor noted leaves the running game's date alone.
    if (year != editor_start_year) set_game_date_to_start(*this);
}

bool Scenario::new_troop_record(int32_t year) {
    if (event_count >= kMaxScenarioEvents) return false;
    // The record is added at the end, out of date order, and stays there until
    // finish_edited_record sorts the list.
    edited_index = event_count++;
    edited_type = SCN_RECORD_TROOPS;
    ScenarioEvent& e = events[size_t(edited_index)];
    e.init_troops();
    start_year = year;
    e.month = start_month;
    e.year = year;
    edited_item = 0;
    edited_troop_total = 0;
    return true;
}

bool Scenario::new_event_record(int32_t year) {
    if (event_count >= kMaxScenarioEvents) return false;
    edited_index = event_count++;
    edited_type = SCN_RECORD_EVENT;
    ScenarioEvent& e = events[size_t(edited_index)];
    e.init_event();
    // A new event starts with this one goal on; leave_goal_page turns it off again once another
    // goal is set.
    e.event.goals[GOAL_AT_DATE].enabled = 1;
    for (const int32_t k : kGoodsGoals)
        e.event.goals[size_t(k)].option = kNewGoodsOption;
    // Entries 22 and 23 start at 5, the most their rows in GOAL_ENTRY_SPECS allow.
    for (const int32_t k : kFearGoals)
        e.event.goals[size_t(k)].value = kNewFearValue;
    start_year = year;
    e.month = start_month;
    e.year = year;
    edited_goal = 0;
    return true;
}

// The pointer goes straight into the events array, so don't keep it across sort_events or
// delete_event, which may put another record in its place.
ScenarioEvent* Scenario::edited_record() {
    if (edited_index < 0 || edited_index >= event_count) return nullptr;
    return &events[size_t(edited_index)];
}

void Scenario::finish_edited_record(int32_t year) {
    if (ScenarioEvent* e = edited_record()) {
        e->year = year;
        if (e->record_type == SCN_RECORD_TROOPS) {
            e->arrival.first_year = year;
            e->amount = sum_event_troops(edited_index);
        }
    }
    // Sorting comes last, since edited_index names the right record only while the order stands.
    sort_events();
}

void Scenario::delete_edited_record() {
    delete_event(edited_index);
    sort_events();
}

// ---- The goal page -----------------------------------------------------------------------

void Scenario::select_goal(int32_t entry) {
    ScenarioEvent* e = edited_record();
    const GoalEntrySpec* spec = find_goal_entry(entry);
    // An entry without a row is refused before edited_goal changes, so the former selection stays.
    if (!e || !spec) return;
    edited_goal = entry;
    GoalEntry& g = e->event.goals[size_t(entry)];
    g.enabled = 1;
    goal_click_time = 0;
    // Only the lower bound is applied here: entry 1 with a value of 0 goes to 10, but a value
    // above the maximum is kept.
    if (g.value < spec->minimum) g.value = int16_t(spec->minimum);
}

void Scenario::disable_goal(int32_t entry) {
    ScenarioEvent* e = edited_record();
    if (!e || entry < 0 || entry >= kGoalEntries) return;
    // Only the flag is cleared; the value and option stay and are there again when the goal is
    // selected next.
    e->event.goals[size_t(entry)].enabled = 0;
}

void Scenario::step_goal_option() {
    ScenarioEvent* e = edited_record();
    const GoalEntrySpec* spec = find_goal_entry(edited_goal);
    if (!e || !spec) return;
    uint8_t& option = e->event.goals[size_t(edited_goal)].option;
    if (spec->option == GOAL_OPTION_PLAYER) {
        option = uint8_t((option + 1) % kPlayerOptions);
    } else if (spec->option == GOAL_OPTION_GOODS) {
        const auto it = std::ranges::find(GOAL_GOODS_ORDER, int32_t(option));
        // "All of them" and any kind off the list go to the list's first kind.
        const bool listed = it != GOAL_GOODS_ORDER.end();
        // Kind 14 steps to 2, and 24, the last on the list, wraps to 10.
        option =
            uint8_t(listed && it + 1 != GOAL_GOODS_ORDER.end() ? *(it + 1) : GOAL_GOODS_ORDER[0]);
    }
}

void Scenario::leave_goal_page() {
    ScenarioEvent* e = edited_record();
    if (!e) return;
    auto& goals = e->event.goals;
    if (!goals[GOAL_AT_DATE].enabled) return;
    // The search starts past entry 0, which relies on GOAL_AT_DATE being the first entry.
    if (std::any_of(goals.begin() + 1, goals.end(), [](const GoalEntry& g) { return g.enabled; }))
        goals[GOAL_AT_DATE].enabled = 0;
}

void Scenario::choose_event_kind(int32_t kind) {
    ScenarioEvent* e = edited_record();
    // Choosing the same kind again keeps its settings. A real change clears them, since an amount
    // that suits one kind may be past another's most: kind 18 allows 50, kind 17 only 10.
    if (!e || e->event.kind == kind) return;
    e->event.kind = kind;
    e->amount = 0;
    e->event.repeat_months = 0;
    e->event.repeat_count = kEndlessRepeats;
}
