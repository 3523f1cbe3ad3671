/*
 * Builds, edits, upgrades and starts the map's scenario, and sets the market and difficulty values
 * that go with it. The row flags are the source of most item and group words, so a change to them
 * shows only after reset_availability has run. Live events fill the front of a fixed array up to
 * event_count; new ones are appended there and then sorted into date order. Before play,
 * start_clock copies the start date into the game state and clears the events' progress flags.
 */
#include "rules/scenario.h"

#include <algorithm>
#include <cstddef>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario_tables.h"

Scenario scenario;

namespace {

constexpr int32_t kOpenGroupsBelow = 10;
constexpr int32_t kAlwaysOpenGroups[] = {10, 20, 25, 28, 30, 40};
constexpr std::array<int32_t, 4> DIFFICULTY_PERCENT = {50, 100, 150, 200};
constexpr int32_t kUnbalancedMission = 8;  // the combat mission whose amounts are not scaled
constexpr int32_t kLastCampaignMission = 20;
constexpr std::array<int32_t, 6> kNewMapTraderWords = {0, 0, 10, 6, 0, 0};

// Items only the map editor places (wolves, rabbits), and the editor's keeps that a
// multiplayer map gives its players instead (item 61 stays: it is the single keep).
constexpr int32_t kEditorOnlyItems[] = {178, 179};
constexpr int32_t kSinglePlayerKeeps[] = {60, 62, 63, 64};
constexpr int32_t kDogCage = 312;
constexpr int32_t kNetworkOptionItem = 78;

// SCN_EVENT_LOSE_NEXT_MONTH is not included; a caller that wants it must test for it as well, as
// disable_goal_events does.
bool is_goal_kind(int32_t kind) {
    return kind == SCN_EVENT_WIN || kind == SCN_EVENT_LOSE || kind == SCN_EVENT_WIN_NEXT_MONTH;
}

// One month after the game's date.
void date_next_month(ScenarioEvent& e) {
    const GameStateArea& g = players.game_state;
    e.month = g.game_month + 1;
    e.year = g.game_year;
    // Months run from 0 to 11, so after month 11 of 1181 the sum 12 becomes month 0 of 1182.
    if (e.month > 11) e.month = 0, ++e.year;
}

}  // namespace

// Maps a group number onto the separately stored pieces: 50 is groups_49_55[1] and 58 is
// groups_56_62[2]. Callers must keep g below kBuildGroups, because any number from 68 up lands on
// group_68.
int16_t& BuildGroupFlags::operator[](std::size_t g) {
    if (g < derived.size()) return derived[g];
    if (g < 56) return groups_49_55[g - 49];
    if (g < 63) return groups_56_62[g - 56];
    switch (g) {
        case 63:
            return group_63;
        case 64:
            return group_64;
        case 65:
            return group_65;
        case 66:
            return group_66;
        case 67:
            return group_67;
        default:
            return group_68;
    }
}

// The arrival and event parts share their bytes, so the initialiser must match the use of the
// record. This one leaves done, warned, entry_marker and first_year as they were.
void ScenarioEvent::init_troops() {
    month = 0;
    year = kDefaultStartYear;
    record_type = SCN_RECORD_TROOPS;
    amount = 0;
    arrival.troops.fill(0);
    arrival.repeat_interval = 0;
    arrival.side = 0;
}

// Overwrites bytes that a troop record in the same slot would use. The done and warned flags keep
// their old values until start_clock clears them.
void ScenarioEvent::init_event() {
    month = 0;
    year = kDefaultStartYear;
    record_type = SCN_RECORD_EVENT;
    amount = 0;
    event.kind = SCN_EVENT_WIN;
    event.all_required = 1;
    event.repeat_months = 0;
    event.goals.fill({});
}

void Scenario::reset() {
    GameStateArea& g = players.game_state;
    start_year = g.game_year = kDefaultStartYear;
    start_month = g.game_month = 0;
    starting_goods.fill(0);
    starting_troops.fill(0);
    starting_siege.engines.fill(0);
    start_factor = 100;
    market_flags.fill(1);
    // The old records stay in the array; walks over the list stop at event_count, so a zero count
    // empties it.
    event_count = 0;
    list_top = 0;
    selected_row = -1;
    // The flags must be set before the next call, which derives the item and group words from
    // them.
    availability_rows.fill(1);
    reset_availability();
}

// Sets the flags only; the item and group words follow at the next reset_availability.
void Scenario::make_every_row_available() {
    availability_rows.fill(1);
}

void Scenario::reset_availability() {
    for (int32_t g = 0; g < kFirstStoredGroup; ++g)
        group_available[std::size_t(g)] = g < kOpenGroupsBelow ? 1 : 0;
    for (std::size_t r = 0; r < AVAILABILITY_ROWS.size(); ++r) {
        const int16_t on = availability_rows[r] != 0 ? 1 : 0;
        for (const int32_t entry : AVAILABILITY_ROWS[r].entries) {
            if (entry == 0) break;
            // An item takes its row's state, on or off, so if two rows name the same item the
            // later row decides.
            if (entry > 0 && entry < kBuildItems) item_available[std::size_t(entry)] = on;
            // With its row on, an entry of -12 opens group 12; with the row off, the group keeps
            // whatever it had.
            if (entry < 0 && -entry < kBuildGroups && on) group_available[std::size_t(-entry)] = 1;
        }
    }
    for (const int32_t g : kAlwaysOpenGroups)
        group_available[std::size_t(g)] = 1;
    availability_row_limit = kAvailabilityRows - 2;
}

bool Scenario::is_item_available(int32_t item) const {
    return item >= 0 && item < kBuildItems && item_available[std::size_t(item)] != 0;
}

bool Scenario::is_group_available(int32_t group) const {
    return group >= 0 && group < kBuildGroups && group_available[std::size_t(group)] != 0;
}

bool is_editor_only_item(int32_t item) {
    return std::ranges::find(kEditorOnlyItems, item) != std::end(kEditorOnlyItems);
}

bool Scenario::is_building_available(int32_t item) const {
    const bool editor = game_session.game_mode == GAME_MODE_MAP_EDITOR;
    // Settled before the availability words are asked, so a map's flags cannot offer these items
    // in a game.
    if (is_editor_only_item(item)) return editor;
    // The editor ignores the item words; only a multiplayer map hides anything here, namely the
    // four single-player keeps.
    if (editor)
        return editor_multiplayer_map < 1 ||
               std::ranges::find(kSinglePlayerKeeps, item) == std::end(kSinglePlayerKeeps);
    const int32_t net = net_session.net_mode;
    // These two network tests can only refuse. An item that gets past them must still be available
    // on the map. The skirmish set-up is exempt from the dog cage bar but not from the one on item
    // 78.
    if (item == kDogCage && net != NET_MODE_SINGLE && net != NET_MODE_SKIRMISH_SETUP &&
        net_dog_cage_barred != 0)
        return false;
    if (item == kNetworkOptionItem && net != NET_MODE_SINGLE && net_item78_allowed == 0)
        return false;
    return is_item_available(item);
}

bool Scenario::is_build_group_available(int32_t group) const {
    return game_session.game_mode == GAME_MODE_MAP_EDITOR || is_group_available(group);
}

// Only the live front of the array is sorted. Whole records move, so an index or pointer taken
// earlier may name another record afterwards.
void Scenario::sort_events() {
    std::stable_sort(events.begin(), events.begin() + event_count,
                     [](const ScenarioEvent& a, const ScenarioEvent& b) {
                         if (a.year != b.year) return a.year < b.year;
                         if (a.month != b.month) return a.month < b.month;
                         return a.record_type < b.record_type;
                     });
}

void Scenario::delete_event(int32_t index) {
    if (index < 0 || index >= event_count) return;
    // Closes the gap by moving later records down one place, which keeps the date order but lowers
    // their indices by one.
    std::copy(events.begin() + index + 1, events.begin() + event_count, events.begin() + index);
    --event_count;
}

// Returns null when all 200 slots are taken. The new record is an event dated one month after the
// game's date, and it stays at the end until the caller sorts.
ScenarioEvent* Scenario::append_event() {
    if (event_count >= kMaxScenarioEvents) return nullptr;
    ScenarioEvent& e = events[std::size_t(event_count++)];
    e.init_event();
    date_next_month(e);
    return &e;
}

bool Scenario::add_event_next_month() {
    ScenarioEvent* e = append_event();
    if (e) {
        // With all_required at 0, any goal enabled later is enough by itself to bring the loss,
        // besides the lord's death.
        e->event.all_required = 0;
        e->event.kind = SCN_EVENT_LOSE;
        e->event.goals[GOAL_LORD_KILLED].enabled = 1;
        edited_index = int32_t(e - events.data());
        edited_type = SCN_RECORD_EVENT;
    }
    sort_events();
    return e != nullptr;
}

// Mode 1 loses when no units are left or the lord is killed, and wins when the enemies are gone.
// Mode 2 loses only when no units are left, and wins on the enemies being gone or on
// GOAL_RECORD_WORD. Any other mode adds nothing, sorts the list and reports success.
bool Scenario::add_goal_events(int32_t mode) {
    if (mode != 1 && mode != 2) {
        sort_events();
        return true;
    }
    // Both records or neither: a lone loss without its win would end every game in defeat.
    if (event_count > kMaxScenarioEvents - 2) return false;
    // Room for both was checked above: 198 records still pass, 199 do not. Appending moves no
    // record, so both references hold until the sort.
    ScenarioEvent& lose = *append_event();
    ScenarioEvent& win = *append_event();
    lose.event.kind = SCN_EVENT_LOSE;
    lose.event.goals[GOAL_NO_UNITS].enabled = 1;
    win.event.kind = SCN_EVENT_WIN;
    win.event.all_required = 0;
    win.event.goals[GOAL_ENEMIES_GONE].enabled = 1;
    if (mode == 2) {
        win.event.goals[GOAL_RECORD_WORD].enabled = 1;
    } else {
        lose.event.all_required = 0;
        lose.event.goals[GOAL_LORD_KILLED].enabled = 1;
    }
    sort_events();
    return true;
}

bool Scenario::has_troop_events() const {
    return std::any_of(events.begin(), events.begin() + event_count,
                       [](const ScenarioEvent& e) { return e.record_type == SCN_RECORD_TROOPS; });
}

// Returns the index of the first loss with an enabled date goal, which in a sorted list is the
// earliest, or -1 if there is none or the game mode has no deadline.
int32_t Scenario::find_deadline_event() const {
    const int32_t mode = game_session.game_mode;
    if (mode != GAME_MODE_COMBAT_CAMPAIGN && mode != GAME_MODE_MAP_PLAY &&
        mode != GAME_MODE_ECONOMIC_CAMPAIGN)
        return -1;
    for (int32_t i = 0; i < event_count; ++i) {
        const ScenarioEvent& e = events[std::size_t(i)];
        if (e.record_type == SCN_RECORD_EVENT &&
            (e.event.kind == SCN_EVENT_LOSE || e.event.kind == SCN_EVENT_LOSE_NEXT_MONTH) &&
            e.event.goals[GOAL_AT_DATE].enabled)
            return i;
    }
    return -1;
}

// Marks the records as done instead of deleting them, so a later start_clock brings them back.
void Scenario::disable_goal_events() {
    for (ScenarioEvent& e : live_events())
        if (e.record_type == SCN_RECORD_EVENT &&
            (is_goal_kind(e.event.kind) || e.event.kind == SCN_EVENT_LOSE_NEXT_MONTH))
            e.done = 1;
}

// Works out the victory class before the clock is set. Maps with troops get 2 for a siege and 3
// for other types; without troops the class is 1 if a goal event exists, else 0.
void Scenario::start_clock() {
    bool troops = has_troop_events();
    for (int32_t row = 1; row < kChimpRows && !troops; ++row) {
        const Chimp& c = chimp_table.rows[std::size_t(row)];
        // Any occupied row owned by a player above 1 counts as troops, even if the map has no
        // arrivals.
        troops = c.status != CHIMP_STATUS_FREE && c.player > 1;
    }
    const bool goals =
        std::any_of(events.begin(), events.begin() + event_count, [](const ScenarioEvent& e) {
            return e.record_type == SCN_RECORD_EVENT && is_goal_kind(e.event.kind);
        });
    const int32_t type = scenario_saved_state.scenario_type;
    const auto non_zero = [](int32_t n) { return n != 0; };
    // In a siege, starting troops or engines are enough to count as troops; tunnelers alone are
    // not.
    if (type == SCN_TYPE_SIEGE && (std::ranges::any_of(starting_troops, non_zero) ||
                                   std::ranges::any_of(starting_siege.engines, non_zero)))
        troops = true;
    // The map lists read the victory class as the map's list category.
    scenario_saved_state.list_category = troops ? 2 + (type != SCN_TYPE_SIEGE) : goals ? 1 : 0;
    players.game_state.game_month = start_month;
    players.game_state.game_year = start_year;
    for (ScenarioEvent& e : live_events())
        e.done = e.warned = 0;
}

int32_t Scenario::sum_troop_entries() const {
    int32_t sum = 0;
    for (const int32_t n : starting_troops)
        sum += n;
    for (const int32_t n : starting_siege.engines)
        sum += n;
    return sum;
}

// The index must name a live troop record: it is not checked, and an event's shared bytes would be
// added up as troop counts.
int32_t Scenario::sum_event_troops(int32_t index) const {
    int32_t sum = 0;
    for (const int32_t n : events[std::size_t(index)].arrival.troops)
        sum += n;
    return sum;
}

// The total is a stored copy, so this has to run again after any change to the scratch troop
// counts.
void Scenario::sum_scratch_troops() {
    scratch_troop_total = 0;
    for (const int32_t n : scratch_troops.arrival.troops)
        scratch_troop_total += n;
}

// ---- Older files ----------------------------------------------------------------------------

void Scenario::upgrade_for_version(int32_t version) {
    // Version 152 takes all three steps, 153 skips the first, and 154 or later takes only the
    // last. upgrade_event_entries calls upgrade_events_v154 itself, so the date rule sees the new
    // layout. Run this once per loaded file: a second pass for an old version would multiply the
    // intervals again and misread the converted goals.
    if (version < 153) upgrade_events_v153();
    if (version < 154)
        upgrade_event_entries();
    else
        upgrade_events_v154();
}

// Arrivals repeated by the year, and the map maker's groups did not exist.
void Scenario::upgrade_events_v153() {
    // An interval of 2 years becomes 24 months, and 0 still means no repeat.
    for (ScenarioEvent& e : live_events())
        if (e.record_type == SCN_RECORD_TROOPS) e.arrival.repeat_interval *= 12;
    for (std::size_t g = kFirstStoredGroup; g < kBuildGroups; ++g)
        group_available[g] = 1;
}

// Twenty goals kept their enabled flags apart from their values.
void Scenario::upgrade_event_entries() {
    constexpr std::size_t kOldGoals = 20;
    for (ScenarioEvent& e : live_events()) {
        if (e.record_type != SCN_RECORD_EVENT) continue;
        // The copy is needed because clearing an entry below also wipes the old flag kept in that
        // slot.
        const std::array<GoalEntry, kGoalEntries> old = e.event.goals;
        for (std::size_t j = 0; j < kGoalEntries; ++j) {
            GoalEntry& n = e.event.goals[j];
            n = {};
            // Entries 20 to 39 held the old values and stay cleared in the new layout.
            if (j >= kOldGoals) continue;
            // The old flag slot's first byte is the low byte of the entry's value word.
            const uint8_t enabled = uint8_t(uint16_t(old[j].value) & 0xFF);
            // Goal 4, for example, takes its flag from old entry 4 and its value and option from
            // old entry 24.
            const GoalEntry& value = old[kOldGoals + j];
            n = {value.value, value.option, enabled};
        }
    }
    upgrade_events_v154();
}

// A goal "at the date" alongside other goals would fire on the date alone.
void Scenario::upgrade_events_v154() {
    for (ScenarioEvent& e : live_events()) {
        if (e.record_type != SCN_RECORD_EVENT || !e.event.goals[GOAL_AT_DATE].enabled) continue;
        // The search starts after entry 0, the date goal itself, so a record with only that goal
        // keeps it.
        if (std::any_of(e.event.goals.begin() + 1, e.event.goals.end(),
                        [](const GoalEntry& g) { return g.enabled != 0; }))
            e.event.goals[GOAL_AT_DATE].enabled = 0;
    }
}

// ---- Whole-game values ----------------------------------------------------------------------

bool is_campaign_mission(int32_t mission) {
    return mission >= 1 && mission <= kLastCampaignMission;
}

int32_t scale_by_difficulty(int32_t amount) {
    if (game_session.game_mode == GAME_MODE_COMBAT_CAMPAIGN &&
        game_session.current_mission == kUnbalancedMission)
        return amount;
    // The difficulty is used as an index unchecked and must be 0 to 3.
    const int32_t percent = DIFFICULTY_PERCENT[std::size_t(players.game_state.difficulty)];
    // The product is taken in 64 bits so that a large amount cannot overflow before the division.
    // Fractions are cut off: 15 at 50 percent gives 7.
    return int32_t(int64_t(amount) * percent / 100);
}

void reset_market_prices() {
    GameStateArea& g = players.game_state;
    g.default_market_prices = SCENARIO_MARKET_PRICES;
    g.market_prices = SCENARIO_MARKET_PRICES;
    g.market_counters_a.fill(0);
    g.market_counters_b.fill(0);
}

// Reads the scenario's market flags, so they must already be those of the new map when this runs.
void reset_market() {
    GameStateArea& g = players.game_state;
    std::copy(kNewMapTraderWords.begin(), kNewMapTraderWords.end(), g.trader_words.begin());
    reset_market_prices();
    std::copy(scenario.market_flags.begin(), scenario.market_flags.end(),
              g.market_goods_enabled.begin());
}
