#pragma once
// The confirm boxes: a question with yes and no, opened for a purpose; yes carries the purpose
// out, no steps back to the popup that was open before. The purpose also titles the progress
// box of a load or save.
#include <cstdint>

enum ConfirmPurpose : int32_t {
    CONFIRM_QUIT_RESET_COLOURS = -7,
    CONFIRM_QUIT_TO_MENU = 7,
    CONFIRM_QUIT_PROGRAM = 9,
    CONFIRM_OVERWRITE_SAVE = 30,
    CONFIRM_LOAD = 31,
    CONFIRM_SAVE = 32,
    CONFIRM_LEAVE_EDITOR = 43,
    CONFIRM_RESTART = 44,
    CONFIRM_AUTOSAVE = 46,
    // A map game won: see the victory, or play on.
    CONFIRM_MISSION_WON = 47,
    CONFIRM_ALERT = 49,
    CONFIRM_QUIT_TO_MISSIONS = 1000,
};

// What the boxes' answers need of the front end above the interface, set at start-up; an empty
// entry does nothing.
struct ConfirmBoxHooks {
    // After a game was left outside network games: the menu that kind of game (the network mode
    // it had) returns to.
    void (*return_to_menus)(int32_t net_mode, bool to_mission_list);
    // The game starts again as it was set up.
    void (*restart_game)();
    // A test play of the map editor's map ended: the editor gets its map back.
    bool (*end_editor_play)();
};
extern ConfirmBoxHooks confirm_box_hooks;

// Gives the two boxes their drawing and their buttons (at start-up).
void register_confirm_boxes();
void open_confirm_box(int32_t purpose);
// The wide box, for the questions with a longer title.
void open_wide_confirm_box(int32_t purpose);
// Button 22 is yes, 23 no.
void on_confirm_box_answer(int32_t button);
// Leaves the game for the menus (yes to quitting to the menu).
void leave_game_for_menus(int32_t purpose);

// Where the yes and no buttons sit in the narrow box (the screenshots script clicks them).
inline constexpr int32_t kConfirmYesX = 105, kConfirmNoX = 245, kConfirmButtonY = 103;
inline constexpr int32_t kConfirmButtonWidth = 100, kConfirmButtonHeight = 27;
