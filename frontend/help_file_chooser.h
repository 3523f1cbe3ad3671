#pragma once
// The page editor's file chooser: a popup list of the files a record may name (pictures of the
// picture folder, sounds, the help file's pages) from which the editor picks one, and the name
// entry of a page to save. It stands in for a desktop's open and save dialogs, which the program
// has none of: the choice comes back through the callback once the user makes it, and a chooser
// closed without one calls nothing.
#include <cstdint>

enum : int32_t { PANEL_HELP_FILE_CHOOSER = 45 };

enum HelpFileKind : int32_t {
    HELP_FILE_PICTURE = 0,  // gfx\*.tgx
    HELP_FILE_SOUND = 1,    // fx\*.wav
    HELP_FILE_PAGE = 2,     // the pages of the help file
    HELP_FILE_SAVE = 3,     // a page's name, typed or taken from the list
};

using HelpFileChosen = void (*)(const char* name);

// Lists the files of the kind and opens the chooser under its title; `start_name` fills the
// save entry.
void open_help_file_chooser(HelpFileKind kind, const char* title, HelpFileChosen chosen,
                            const char* start_name = "");
bool help_file_chooser_open();

// The chooser's controls: rows 0..13, the arrows, the name entry, OK and Cancel.
enum : int32_t {
    CHOOSER_UP = -1,
    CHOOSER_DOWN = -2,
    CHOOSER_NAME = 100,
    CHOOSER_OK = 101,
    CHOOSER_CANCEL = 102,
};
constexpr int32_t kChooserRows = 14;
void on_help_chooser_control(int32_t id);
// What it lists (for the tests and the drawing).
int32_t help_chooser_count();
const char* help_chooser_name(int32_t index);

void register_help_file_chooser();
