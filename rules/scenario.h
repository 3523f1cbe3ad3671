#pragma once
// The scenario of a map: the date play starts at, the starting goods and troops, which buildings
// may be built, which goods the market trades, and a dated list of scripted records (troop
// arrivals, and events with goal conditions). Its stored pieces are saved as sections with the
// map; maps come from other machines, so the records are checked before a file is taken.
#include <array>
#include <cstdint>
#include <span>

#include "engine/files/section_file.h"

constexpr int32_t kAvailabilityFlags = 100;  // stored; the table uses the first 66
constexpr int32_t kAvailabilityEntries = 9;
constexpr int32_t kBuildItems = 380;
constexpr int32_t kBuildGroups = 69;
// Groups from here on are the map maker's own words, stored with the map; the reset leaves them.
constexpr int32_t kFirstStoredGroup = 49;

// A row: its name (text group 8) and up to nine entries; a positive entry is a build item, a
// negative one -g names build group g, 0 ends the row.
struct AvailabilityRow {
    int32_t name;
    std::array<int32_t, kAvailabilityEntries> entries;
};
constexpr int32_t kAvailabilityRows = 66;
extern const std::array<AvailabilityRow, kAvailabilityRows> AVAILABILITY_ROWS;
// The items only the map editor places (the raider camps): a game never offers them.
bool is_editor_only_item(int32_t item);

constexpr int32_t kMaxScenarioEvents = 200;
constexpr int32_t kGoalEntries = 40;
constexpr int32_t kEventTroopSlots = 25;
constexpr int32_t kStartingTroopKinds = 20;
constexpr int32_t kStartingSiegeKinds = 6;
constexpr int32_t kScenarioGoods = 25;
constexpr int32_t kDefaultStartYear = 1181;
constexpr int32_t kMaxEventTroops = 500;  // per slot of a troop record
constexpr int32_t kMaxTroopSide = 6;      // side + 2 is the invading player
constexpr int32_t kMaxArmyTroops = 500;   // all slots of a troop record together
// The most troops of each slot the editor and the call popup let a record hold; slot 24 has no
// control.
// clang-format off
constexpr std::array<int32_t, kEventTroopSlots> TROOP_SLOT_MAXIMUM = {
    200, 100, 200, 100, 100, 100, 50, 100, 50, 10, 10, 10, 10, 10, 50, 10,
    200, 200, 200, 50, 100, 100, 50, 10, 0};
// clang-format on

enum ScenarioRecordType : int32_t {
    SCN_RECORD_TROOPS = 1,
    SCN_RECORD_SPENT = 2,  // consumed without effect when due
    SCN_RECORD_EVENT = 3,
};

enum ScenarioType : int32_t {
    SCN_TYPE_SIEGE = 0,
    SCN_TYPE_INVASION = 1,
    SCN_TYPE_ECONOMIC = 2,
    SCN_TYPE_JUST_BUILD = 3,
};

enum ScenarioEventKind : int32_t {
    SCN_EVENT_WIN = 0,
    SCN_EVENT_LOSE = 1,
    SCN_EVENT_FLAG_WOLF_PACKS = 3,
    SCN_EVENT_RELEASE_WOLF_PACKS = 4,
    SCN_EVENT_FAIR = 5,
    SCN_EVENT_STOP_TIME = 6,
    SCN_EVENT_START_TIME = 7,
    SCN_EVENT_TAKEOVER = 8,
    SCN_EVENT_UNLOCK_OPTION = 9,
    SCN_EVENT_PLAGUE = 11,
    SCN_EVENT_WHEAT_DIES = 12,
    SCN_EVENT_HOPS_DIE = 13,
    SCN_EVENT_APPLES_DIE = 14,
    SCN_EVENT_TREES_DIE = 15,
    SCN_EVENT_RABBITS = 16,
    SCN_EVENT_WOLVES = 17,
    SCN_EVENT_BANDITS = 18,
    SCN_EVENT_MAD_COWS = 19,
    SCN_EVENT_ARCHERS = 20,
    SCN_EVENT_MARRIAGE = 21,
    SCN_EVENT_JESTER = 22,
    SCN_EVENT_SCRIPTED_ARCHERS = 23,
    SCN_EVENT_ATTACK_ALERTS_ON = 24,
    SCN_EVENT_ATTACK_ALERTS_OFF = 25,
    SCN_EVENT_WIN_NEXT_MONTH = 26,
    SCN_EVENT_LOSE_NEXT_MONTH = 27,
    SCN_EVENT_CANCEL_REPEATS = 28,
    SCN_EVENT_BREAD_STOLEN = 29,
    SCN_EVENT_FIRE = 30,
    SCN_EVENT_KIND_COUNT = 31,
};

// What goal entry k of an event record tests.
enum GoalKind : int32_t {
    GOAL_AT_DATE = 0,
    GOAL_POPULATION = 1,
    GOAL_LORD_KILLED = 2,
    GOAL_RECORD_WORD = 3,
    GOAL_GOLD = 4,
    GOAL_FOOD = 5,
    GOAL_WEAPONS = 6,
    GOAL_MATERIALS = 7,
    GOAL_ALL_ENEMIES_GONE = 8,
    GOAL_SEALED = 9,
    GOAL_NO_WOLVES = 10,
    GOAL_ENEMIES_PRESENT = 11,
    GOAL_NO_UNITS = 12,
    GOAL_LOSSES = 13,
    GOAL_KILLS = 14,
    GOAL_ENEMIES_GONE = 15,
    GOAL_CATHEDRAL_LOST = 16,
    GOAL_WEAPONS_TOO = 17,
    GOAL_CATTLE_FARMS = 18,
    GOAL_INNS = 19,
    GOAL_RECORD_SHORT = 20,
    GOAL_ALE_COVERAGE = 21,
    GOAL_FEAR_LOW = 22,
    GOAL_FEAR_HIGH = 23,
    GOAL_SURVIVE = 39,
};

struct GoalEntry {
    int16_t value;
    uint8_t option;
    uint8_t enabled;
};
static_assert(sizeof(GoalEntry) == 4);

// The part of a record that only a troop arrival uses.
struct TroopArrival {
    std::array<int32_t, kEventTroopSlots> troops;  // by troop slot
    int32_t entry_marker;     // signpost 1..8; any other value lets the siege AI choose
    int32_t first_year;       // the year the map maker gave; the editor restores it
    int32_t repeat_interval;  // months until the arrival repeats; 0 = once
    int32_t side;             // 0 European invaders, 1 Arabian invaders
    std::array<uint8_t, 92> reserved;
};
static_assert(sizeof(TroopArrival) == 208);

// The part of a record that only an event uses.
struct EventGoals {
    int32_t kind;           // ScenarioEventKind
    int16_t all_required;   // 1: every enabled goal must be met; 0: one suffices
    uint8_t repeat_months;  // random events: months to the next occurrence, 0 = no repeat
    uint8_t repeat_count;   // occurrences left; 1 = last, 10 = without end
    std::array<GoalEntry, kGoalEntries> goals;
    std::array<uint8_t, 40> reserved;
};
static_assert(sizeof(EventGoals) == 208);

// One dated record of the list, stored raw. The two kinds share the bytes after the head.
struct ScenarioEvent {
    int32_t month;  // 0..11
    int32_t year;
    int32_t record_type;  // ScenarioRecordType
    int16_t done;         // fired or consumed
    int16_t warned;       // the three-month warning was considered
    int32_t amount;       // events: count, percent or packs
    union {
        TroopArrival arrival;
        EventGoals event;
    };

    void init_troops();
    void init_event();
    bool dated_after(int32_t m, int32_t y) const { return year > y || (year == y && month > m); }
};
static_assert(sizeof(ScenarioEvent) == 228);
static_assert(offsetof(ScenarioEvent, amount) == 16);
static_assert(offsetof(ScenarioEvent, arrival) == 20);
static_assert(offsetof(ScenarioEvent, arrival.entry_marker) == 120);
static_assert(offsetof(ScenarioEvent, arrival.side) == 132);
static_assert(offsetof(ScenarioEvent, event.repeat_months) == 26);
static_assert(offsetof(ScenarioEvent, event.goals) == 28);

// The build groups' words. Groups 49..68 belong to the map maker and travel in seven sections
// of their own, so they are kept in the pieces those sections store.
struct BuildGroupFlags {
    std::array<int16_t, kFirstStoredGroup> derived;
    std::array<int16_t, 7> groups_49_55;
    std::array<int16_t, 7> groups_56_62;
    int16_t group_63, group_64, group_65, group_66, group_67, group_68;

    int16_t& operator[](std::size_t g);
    int16_t operator[](std::size_t g) const { return (*const_cast<BuildGroupFlags*>(this))[g]; }
};

// The starting siege engines and tunnelers, which travel in one section.
struct StartingSiege {
    // Catapults, trebuchets, siege towers, battering rams, portable shields, Arabian ballistas.
    std::array<int32_t, kStartingSiegeKinds> engines;
    int32_t tunnelers;  // outside the editor's 500-unit total
};

struct Scenario {
    std::array<uint8_t, 128> reserved_head;  // stored; the mission loader keeps the map name here
    int32_t start_year;
    int32_t start_month;
    std::array<int32_t, kScenarioGoods> starting_goods;
    std::array<int32_t, kStartingTroopKinds> starting_troops;
    StartingSiege starting_siege;
    int32_t start_factor;                                       // 0..100
    std::array<int16_t, kAvailabilityFlags> availability_rows;  // 1 on, 0 off
    int32_t availability_row_limit;
    std::array<int16_t, kBuildItems> item_available;
    BuildGroupFlags group_available;
    int32_t event_count;
    std::array<ScenarioEvent, kMaxScenarioEvents> events;
    // 1 while goal entry k of record i was met at its last evaluation.
    std::array<std::array<int32_t, kGoalEntries>, kMaxScenarioEvents> condition_met;
    std::array<int32_t, kScenarioGoods> market_flags;
    int32_t survive_total;  // ticks the survive timer started with
    int32_t survive_left;
    int32_t survive_active;
    // Words of the screens above that the build queries read, not stored: the network set-up's
    // options that bar the dog cage (set) and allow item 78 (set), and the map editor's single
    // (0) or multiplayer (1) map setting.
    int32_t net_dog_cage_barred;
    int32_t net_item78_allowed;
    int32_t editor_multiplayer_map;
    // Set by the scenario's own events: no announcements of arrivals. Cleared for a new game.
    int32_t attack_alerts_off;
    // The army and the event the player calls on a Just-build map, not stored: the troop counts
    // and side of the army being assembled, the event waiting for its amount and its range.
    ScenarioEvent scratch_troops;
    int32_t scratch_troop_total;
    int32_t called_event;
    int32_t called_event_max;
    int32_t called_amount;
    // The scenario editor's words, not stored: the list's first shown record and the clicked
    // row (-1 none), the record open in a record panel and its type, the item of the goods,
    // troops or market page last clicked, the availability page's first row, the start year
    // when the screen was entered, the starting troops' total; in the record panels the chosen
    // goal entry, the record's troop total, the frames until the kind page opens its number
    // entry and where, and when a goal's number last changed (0 none).
    int32_t list_top;
    int32_t selected_row;
    int32_t edited_index;
    int32_t edited_type;
    int32_t edited_item;
    int32_t availability_top;
    int32_t editor_start_year;
    int32_t troop_total;
    int32_t edited_goal;
    int32_t edited_troop_total;
    int32_t amount_entry_delay;
    int32_t amount_entry_x, amount_entry_y;
    uint32_t goal_click_time;

    // Defaults for a new map in the editor.
    void reset();
    // Every row flag on: a set-up game lets its players build everything a map can forbid.
    void make_every_row_available();
    // The item and group words from the row flags. Groups 0..9 and the always-open groups are
    // on; a row that is on opens its groups, but a row that is off never closes one. Items that
    // no row names keep their word.
    void reset_availability();
    bool is_item_available(int32_t item) const;
    bool is_group_available(int32_t group) const;
    // What the build menu asks: the editor shows everything a map of its kind can hold; network
    // games bar what the set-up's options bar.
    bool is_building_available(int32_t item) const;
    bool is_build_group_available(int32_t group) const;

    // Records in date order; on one date troops come before events, and equal records keep
    // their order.
    void sort_events();
    void delete_event(int32_t index);
    // Appends fail (false) when the list is full, so the stored list never outgrows its section.
    bool add_event_next_month();
    bool add_goal_events(int32_t mode);
    bool has_troop_events() const;
    int32_t find_deadline_event() const;
    void disable_goal_events();
    // The start of a test or play of the edited map: the date, the victory class, fresh flags.
    void start_clock();
    int32_t sum_troop_entries() const;
    int32_t sum_event_troops(int32_t index) const;
    void sum_scratch_troops();

    // Bringing records of older files up to date, by the file's version.
    void upgrade_for_version(int32_t version);
    void upgrade_events_v153();
    void upgrade_event_entries();
    void upgrade_events_v154();

    // The scenario editor (scenario_editor.cpp). Entering the screen: a sane start year, the
    // list from its top, repeating arrivals moved on by a test play back at their own year.
    void prepare_editor();
    // The screen's start date: the next month, and the typed year taken when the screen is
    // left; both move the game's date to the start date when they change it.
    void next_start_month();
    void commit_start_year(int32_t year);
    // New records go at the end of the list, dated at the start month of the typed year, and
    // become the edited record; false when the list is full.
    bool new_troop_record(int32_t year);
    bool new_event_record(int32_t year);
    ScenarioEvent* edited_record();
    // Done and Delete of a record panel; the list is sorted again either way.
    void finish_edited_record(int32_t year);
    void delete_edited_record();
    // The goal page: choosing an entry enables it and lifts its value to its minimum; the
    // other click and Remove disable one; the option steps through its kind's values.
    void select_goal(int32_t entry);
    void disable_goal(int32_t entry);
    void step_goal_option();
    // Leaving the goal page: the date goal gives way once another goal is set.
    void leave_goal_page();
    // The kind page: another kind starts without amount or repeats.
    void choose_event_kind(int32_t kind);

    std::span<ScenarioEvent> live_events() { return {events.data(), std::size_t(event_count)}; }

private:
    ScenarioEvent* append_event();
};

extern Scenario scenario;

bool is_campaign_mission(int32_t mission);
// An amount of a goal or event scaled by the game's difficulty (50, 100, 150, 200 percent),
// except in the one campaign mission balanced without it.
int32_t scale_by_difficulty(int32_t amount);
// The market's prices, counters and traded goods for a new map; the trader cycle starts over.
void reset_market();
// The fixed prices into both price tables and the trade counters cleared: how every game's
// market opens, whatever goods and trader cycle its kind of game then gives it.
void reset_market_prices();
// The scenario's events for this tick (scenario_events.cpp).
void run_scenario_events();

// The load check of the scenario's sections and of the difficulty it scales by: true when they
// pass, else false with the refusal filled in.
bool check_scenario_sections(std::span<const StagedSection> sections, LoadRefusal& refusal);
// The same checks over the live event list, for readers that take single sections.
bool check_scenario_events(const Scenario& s, LoadRefusal& refusal);
