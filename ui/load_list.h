#pragma once
// The load list of saved games: the player's saves, sixteen rows at a time, one of which he
// chooses to load. In a network game it lists the multiplayer saves, asks every other machine
// whether it holds the same save, greys the ones some machine lacks, and loads on every machine
// at once.
#include <array>
#include <cstdint>

#include "engine/files/file_manager.h"

// The list keeps its own copy of the listing: the set-up view lists its maps again whenever the
// set-up changes, while the list is open.
struct LoadList {
    int32_t file_count;
    int32_t selected_row;                                      // visible row, -1 none
    int32_t scroll_row;                                        // list position in the first row
    std::array<std::array<char, kPathSize>, kListSize> names;  // without extension
    std::array<int32_t, kListSize> dates;                      // DOS date << 16 | DOS time
};
extern LoadList load_list;

// Lists the saves and opens the list (kind 9; the save list, kind 10, is not built). During a
// network save it closes the popups instead.
void list_saved_games(int32_t kind);
// -1 scrolls up a row, -2 down, 2 loads the selected save, 17 goes back.
void on_file_list_button(int32_t id);
// A click on a visible row selects it.
void on_load_list_row(int32_t row);
// Gives the load list its drawing and its controls (at start-up).
void register_load_list();

inline constexpr int32_t kFileRows = 16;
inline constexpr int32_t kFileRowX = 310, kFileRowY = 55, kFileRowWidth = 340, kFileRowHeight = 20;
inline constexpr int32_t kLoadButtonX = 50, kLoadButtonY = 310, kBackButtonY = 350;
inline constexpr int32_t kListButtonWidth = 210, kListButtonHeight = 27;
