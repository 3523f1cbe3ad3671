#pragma once
// The views that run before any game: the start-up logo pages, the intro video and the main menu.
// The player-name screen greets the player by his first name when it knows it, then passes
// straight on, or asks a first-time player for his name. The main menu leads to the campaigns,
// the skirmish menu, network games, the map editor, the options and the credits, and quits.
#include <array>
#include <cstdint>

// Registers the front-end views and gives them their control lists (at start-up).
void register_front_end_views();

// Shared by the front-end views: every view is laid out for 800x600 at the layout origin, over
// a cleared screen with the border on large screens and its own picture centred.
void draw_centred_picture(int32_t slot);
void clear_screen();
void draw_menu_border();
void set_front_layout_origin();
// The last refused map's notice, over the menu until the next menu choice.
void draw_front_end_notice();

// The main menu's buttons by argument: where they sit in the 800x600 layout.
struct MenuButtonPlace {
    int32_t argument;
    int32_t x, y;
    int32_t width;  // the credits button in the corner is narrower, to stay inside the layout
};
inline constexpr int32_t kMenuButtonHeight = 36;
// The intro video cannot be left before it has played this long.
inline constexpr int32_t kIntroSkipAfterMs = 400;
// When the intro view was last entered (the interface clock): its wait counts from then.
uint32_t intro_entered_ms();
inline constexpr MenuButtonPlace kMainMenuButtons[] = {
    {2, 141, 187, 170}, {4, 141, 257, 170}, {9, 141, 327, 170}, {5, 21, 500, 170},
    {7, 698, 519, 100}, {8, 509, 507, 170}, {1, 141, 117, 170}, {6, 509, 437, 170},
};

// The first names the game has a spoken greeting for, each with its speech file (under the
// speech folder). The first row whose name stands in the player's name as a whole word (any
// case) greets him; nullptr when none does, and the generic line greets him instead.
struct KnownPlayerName {
    const char* name;
    const char* speech;
};
extern const std::array<KnownPlayerName, 10> known_player_names;
const char* player_name_greeting(const char* player_name);

// Logo page state, readable by tests.
struct LogoState {
    int32_t page;   // 0..2
    int32_t phase;  // 0 fade-in, 1 hold, 2 fade-out
    int32_t level;  // 0..32
    uint32_t phase_start;
    int32_t skip_armed;
};
extern LogoState logo_state;
extern int32_t main_menu_hovered;  // the argument of the hovered button, 0 none
