#pragma once
// The lists of saved games: the load list, which shows the player's saves sixteen rows at a time
// with a picture of the chosen one's map, and the save list, where he types a name or picks an
// old save to write over. Both sort by name or date and remember where they stood. In a network
// game they list the multiplayer saves, ask every other machine whether it holds the same save,
// grey the ones some machine lacks, and load or save on every machine at once. The map editor's
// menus list maps and work files in the same two lists; which files a list shows and where its
// file goes follow from the view it is open over.
#include <array>
#include <cstdint>
#include <string>

#include "engine/files/file_manager.h"

enum FileListKind : int32_t {
    FILE_LIST_LOAD = 1,
    FILE_LIST_MAPS = 2,
    FILE_LIST_SAVE = 3,
};

enum FileSortState : int32_t {
    FILE_SORT_LISTED = 0,
    FILE_SORT_REVERSED = 1,
    FILE_SORT_NEWEST_FIRST = 2,
    FILE_SORT_OLDEST_FIRST = 3,
};

// Where a list stood when it was last drawn.
struct RememberedList {
    int32_t scroll_row, selected_row, sort_state;
};

// The list keeps its own copy of the listing: the set-up view lists its maps again whenever the
// set-up changes, while the list is open.
struct LoadList {
    int32_t list_kind;                               // FileListKind of the open list
    std::array<RememberedList, 3> remembered_lists;  // by list kind - 1
    int32_t file_count;
    int32_t sort_state;
    int32_t selected_row;  // visible row, -1 none
    int32_t scroll_row;    // list position in the first row
    int32_t last_click_position, last_click_time;
    int32_t previewed_file;  // list position whose picture is shown, -1 none
    int32_t saved_flag;      // 1 after a save through the lists
    int32_t loaded_flag;     // 1 after a load through the lists, -1 after the back button
    int32_t map_files;       // the list shows maps or work files, not saved games
    int32_t work_file_list;  // the list shows the editor's work files
    // The progress box has a load or save of the lists' to run (not one the network started).
    int32_t action_due;
    std::array<int32_t, kListSize> file_order;                 // listing indices, display order
    std::array<std::array<char, kPathSize>, kListSize> names;  // without extension
    std::array<int32_t, kListSize> dates;                      // DOS date << 16 | DOS time
};
extern LoadList load_list;

// Lists the saves and opens the load list (kind 9) or the save list (kind 10). During a network
// save it closes the popups instead.
void list_saved_games(int32_t kind);
inline void open_load_list() {
    list_saved_games(9);
}
inline void open_save_list() {
    list_saved_games(10);
}
// The same for the maps the editor can open (maps of another kind are left out), and for the
// editor's work files, newest first.
void list_map_files(int32_t kind);
void list_editor_work_files(int32_t kind);
// -1 scrolls up a row, -2 down, 2 loads the selected save, 3 saves under the typed name, 17 goes
// back.
void on_file_list_button(int32_t id);
// A click on a visible row selects it; a second click on the same file within half a second
// loads it.
void on_load_list_row(int32_t row);
// A click on a row of the save list selects it and takes its name into the name field.
void on_save_list_row(int32_t row);
// Header 0 (name) toggles the listing order and its reverse, header 1 (date) newest first, then
// oldest first; -1 - state applies a sort state again.
void sort_file_list(int32_t code);
// A listed file's DOS date and time as a row shows it: day/month/year hours:minutes.
std::string file_date_text(int32_t stamp);
// The name field takes the typing, the caret at its end (also when the save list opens again).
void edit_save_name();
// Writes the game under the typed name; with check_existing an existing file asks first.
void save_under_typed_name(bool check_existing);
// The file of a list entry as a path for loading or saving: false when the name cannot name a
// file in the saves folder. Leaves the path in the file manager.
bool set_saved_game_path(const char* name);
// The file of a list entry for loading or saving as the list and the view it is open over ask:
// a saved game, a map or a work file. False when the name cannot name a file in its folder.
bool set_list_file_path(const char* name, bool saving);
// The extension of the files the open list writes (".sav", ".msv", ".map" or ".tmp").
const char* list_save_extension();
// Forgets every list's files and remembered position (at start-up).
void clear_load_list();
// Gives the two lists their drawing and their controls (at start-up).
void register_load_list();

inline constexpr int32_t kFileRows = 16;
inline constexpr int32_t kFileRowX = 310, kFileRowY = 55, kFileRowWidth = 340, kFileRowHeight = 20;
inline constexpr int32_t kLoadButtonX = 50, kLoadButtonY = 310, kBackButtonY = 350;
inline constexpr int32_t kListButtonWidth = 210, kListButtonHeight = 27;
inline constexpr int32_t kNameHeaderX = 310, kDateHeaderX = 510, kHeaderY = 34, kHeaderHeight = 20;
inline constexpr int32_t kNameHeaderWidth = 200, kDateHeaderWidth = 140;
inline constexpr int32_t kSaveNameX = 55, kSaveNameY = 170, kSaveNameWidth = 200;
inline constexpr int32_t kSaveNameField = 2;
inline constexpr uint32_t kFileListDoubleClickMs = 500;
