#pragma once
// The map lists: the maps of the maps folder as the set-up view lists them (maps for set-up games
// with room for more than one player) and as the map select view lists them (single maps and
// scenarios of one list kind), their sorting by column headings, scrolling, selection with the
// double click that starts a map, and the troop budget by difficulty of a siege scenario.
//
// Both lists read the file manager's name table and its cached set-up bytes; rows refer to name
// table entries by number.
#include <array>
#include <cstdint>
#include <string>

#include "engine/files/file_manager.h"

constexpr int32_t kMapSelectRows = 13;  // visible rows of the map select view
constexpr int32_t kSetupMapRows = 8;    // visible rows of the set-up view's list
constexpr uint32_t kDoubleClickMs = 500;

struct MapList {
    int32_t count;
    int32_t first_row;
    int32_t selected;                       // relative to first_row; -1 none
    std::array<int16_t, kListSize> sorted;  // row -> name table entry
    std::array<int16_t, kListSize> unsorted;
    // Per name table entry.
    std::array<int32_t, kListSize> dates;  // packed DOS date << 16 | time
    std::array<int8_t, kListSize> marks;   // settings byte 3 (map select view)
    std::array<int8_t, kListSize> start_counts;
    std::array<int8_t, kListSize> option_marks;  // settings byte 2 (set-up list)
    // Sort states: the map select view's name/date word (0..3), and the word the set-up list
    // shares with the map select view's mark column (1..11).
    int32_t date_sort_state;
    int32_t sort_state;
    int32_t list_kind;  // map select view: 0..3
    std::array<char, kPathSize> remembered_name;
    int32_t click_row;  // absolute row of the last click; -1 none
    uint32_t click_time;

    // The name table entry of a visible row, or -1.
    int32_t entry_of_row(int32_t row) const;
    int32_t selected_entry() const { return selected < 0 ? -1 : entry_of_row(selected); }
    const char* entry_name(int32_t entry) const;
    // Why the entry's map cannot be played, in the player's words; "" when it can.
    const char* refusal(int32_t entry) const { return file_manager.map_refusal(entry); }
    bool refused(int32_t entry) const { return refusal(entry)[0] != 0; }
};
extern MapList map_list;

// A scenario's kind code (settings byte 6) as the list kind of the map select view.
int32_t list_kind_of_scenario_kind(int32_t code);

// "dd/mm/yy hh:mm" of a packed DOS date and time.
std::string format_map_date(int32_t packed);

// Rebuilds the map select view's list for map_list.list_kind: single maps (multiplayer mark 0)
// of that kind below level 2, and every map that cannot be played (its kind may be unknown), so
// that the player sees it named with its reason. Selects row 0, or the remembered map's row
// (scrolled so that it is the last visible row when it lies below the first screen), and forgets
// the remembered name.
void rebuild_map_select_list();
// Rebuilds the set-up list: maps for set-up games with more than one start position, and every
// map that cannot be played; each is marked by whether it has room for `occupied` players.
// Selection and scroll are kept.
void rebuild_setup_map_list(int32_t occupied);

// Map select view: selects a visible row and reads its map's header for the preview. True when
// the same row was clicked twice within the double-click time (the map is to be started).
bool select_map_row(int32_t row, uint32_t now, bool clicked);
void on_map_list_sort_button(int32_t column);
// Set-up list: sort by column 0 (name), 1 (start positions, cycling), 2 (mark); a negative
// column re-applies the stored state.
void sort_map_list(int32_t column);
// Sorts the set-up list again by its stored state (after a rebuild).
void resort_map_list();
// Scrolls a list of `visible` rows by one row up (-1) or down (+1); false at its end.
bool scroll_map_list(int32_t step, int32_t visible);
// Makes the entry the selection, scrolled so that it is within the visible rows; false when it
// is not listed.
bool select_map_entry(int32_t entry, int32_t visible);
int32_t find_listed_map(const char* name);

// The troop budget of a siege scenario: four rows by difficulty of 21 troop counts (seven groups
// of three) with the points left, and the working list the game start reads.
constexpr int32_t kTroopCounts = 21;
struct TroopBudgetRow {
    std::array<int32_t, kTroopCounts> counts;
    int32_t points;
};
struct SiegeTroopBudget {
    std::array<TroopBudgetRow, 4> rows;  // difficulty_troop_rows
    TroopBudgetRow working;
    int32_t second_side;  // the scenario is played from the attacking side
};
extern SiegeTroopBudget siege_troop_budget;
extern const std::array<int32_t, kTroopCounts> troop_point_weights;
extern const std::array<int32_t, 4> difficulty_percent;

int32_t troop_list_cost(const std::array<int32_t, kTroopCounts>& counts);
void clear_difficulty_troop_rows();
void compute_difficulty_troops(int32_t difficulty);
void apply_difficulty_troops(int32_t difficulty);
