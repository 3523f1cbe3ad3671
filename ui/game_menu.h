#pragma once
// The in-game menu and the option pages it leads to: game speed and help tips, the screen mode,
// scroll speed and cursors, sound and its volumes, the advisor's speech, the player's name and
// face; in a network game the menu leads to the network menu instead of quitting. Each page
// edits working copies taken when it opens and writes them back only on its apply button; back
// leaves without them. Sound on or off, the volumes and the advisor's speech take effect at once.
#include <array>
#include <cstdint>

inline constexpr int32_t kOptionsMenuPanel = 12, kGameOptionsPanel = 13, kVideoOptionsPanel = 6,
                         kSoundOptionsPanel = 7, kMoreOptionsPanel = 8, kPlayerNamePanel = 35;

// Buttons of the menus (their captions are the menu texts of the same number).
enum : int32_t {
    MENU_LOAD = 2,
    MENU_SAVE = 3,
    MENU_VIDEO = 4,
    MENU_SOUND = 5,
    MENU_MORE = 6,
    MENU_QUIT = 7,
    MENU_EXIT = 9,
    MENU_RESUME = 10,
    MENU_BACK = 17,
    MENU_APPLY = 18,
    MENU_OPTIONS = 24,
    MENU_GAME_OPTIONS = 25,
    MENU_HELP = 26,
    MENU_RESTART = 44,
    MENU_PLAYER_NAME = 45,
};
// Buttons of the pages.
enum : int32_t {
    VIDEO_MODE = 11,
    VIDEO_SCROLL_SPEED = 16,
    VIDEO_CURSORS_2 = -10,
    VIDEO_CURSORS_1 = -20,
    GAME_HELP_TIPS = 33,
    SOUND_ON_OFF = 34,
    SOUND_ADVISOR = -10,
    SOUND_RESET_MUSIC = -2,
    SOUND_RESET_EFFECTS = -3,
    SOUND_RESET_SPEECH = -4,
    FACE_FIGURE_0 = 21,
    FACE_FIGURE_1 = 22,
    FACE_PICTURE = 23,
    FACE_PREVIOUS = 40,
    FACE_NEXT = 41,
};

// The copies a page edits while it is open.
struct OptionCopies {
    int32_t screen_mode, zoom, scroll_speed, cursor_set;
    int32_t game_speed, help_tips;
    int32_t speech, sound_on, music_volume, effects_volume, speech_volume;
};
extern OptionCopies option_copies;

// Gives the menus and pages their drawing and their buttons (at start-up).
void register_game_menu_panels();
void register_option_pages();
// The options menu takes these copies as it opens the video and the sound page.
void take_video_copies();
void take_sound_copies();

// Escape, the first step that applies: a question that must be answered stays; the vote is
// refused; an open popup steps back to the one before it; a map view opens the game menu, unless
// the game is already on its way to another screen; the main menu opens its options menu.
void on_escape_key();

// What the game menu's buttons may do here; a button that may not is drawn greyed.
bool game_menu_may_load();
bool game_menu_may_save();
bool game_menu_may_restart();

void on_game_menu_button(int32_t button);
void on_options_menu_button(int32_t button);
void on_game_options_button(int32_t button);
void on_video_options_button(int32_t button);
void on_sound_options_button(int32_t button);
void on_more_options_button(int32_t button);
void on_face_button(int32_t button);
// The name page's back: ends the name edit, goes back and renames this player on the other
// machines.
void on_player_name_back(int32_t button);

// The screen modes in the order the mode button steps through them, and the size each shows.
struct ScreenModeLabel {
    int32_t mode;
    const char* label;
};
extern const std::array<ScreenModeLabel, 15> kScreenModeOrder;
// The mode after `mode` in that order that the display found; `mode` itself when none other is.
int32_t next_supported_screen_mode(int32_t mode);

// The volume sliders (0 music, 1 effects, 2 speech) and their defaults.
inline constexpr std::array<int32_t, 3> kDefaultVolumes = {90, 80, 85};
int32_t current_volume(int32_t slider);
void apply_volume(int32_t slider, int32_t volume);

// Where the buttons sit in their panels (the tests and the screenshot script click them).
struct MenuButtonSpot {
    int32_t id, x, y, width, height;
};
extern const std::array<MenuButtonSpot, 8> kGameMenuSpots;
inline constexpr int32_t kMenuButtonWidth = 300, kPageButtonWidth = 200, kMenuButtonHeight27 = 27;
inline constexpr int32_t kGameSpeedSliderX = 260, kGameSpeedSliderY = 130;
inline constexpr int32_t kGameSpeedMin = 20, kGameSpeedMax = 90;
