#pragma once
// The popup panels of the game set-up view: the lord choice (a lord's portrait puts him into the
// first free slot), the teams panel (rows of players joined into teams of up to four), the
// options panel (the on/off rules, peace time, game speed and autosave) and the box that fills
// the slots with lords chosen at random.
#include <array>
#include <cstdint>

enum : int32_t {
    PANEL_GAME_SETUP_OPTIONS = 37,
    PANEL_ADD_COMPUTER_PLAYER = 118,
    PANEL_ADD_COMPUTER_PLAYER_LARGE = 119,
    PANEL_TEAMS = 120,
    PANEL_RANDOM_OPPONENTS = 126,
};

// Gives the panels their drawing and controls (at start-up, after the descriptors exist).
void register_setup_panels();

// The set-up view's buttons open them; the start marks of the selected map place new lords.
void open_lord_panel(const std::array<int32_t, 8>& position_marks_x);
// The lord panel open in the size for the lords now offered (the host's list can change).
void fit_lord_panel_to_offer();
void open_teams_panel();
void open_options_panel();
void open_random_opponents_panel(const std::array<int32_t, 8>& position_marks_x);

// The game speed (the options panel's row) and the King of the Hill points (the set-up view's
// button) are set on the drop-down slider, opened with its corner at the screen point.
enum : int32_t { SETUP_SLIDER_GAME_SPEED = 0, SETUP_SLIDER_HILL_POINTS = 1 };
void open_setup_slider(int32_t which, int32_t x, int32_t y);

bool teams_panel_open();
// A joiner shows the teams panel while the host edits the teams: opened over nothing, closed
// when the host closed his. Only in the set-up view (and on the host).
void follow_host_teams_panel(bool shown);
// The lord choice (either size) or the teams panel.
bool setup_side_panel_open();
// Panels 118..120 leave the set-up view drawn and working below them; any other popup covers it.
bool setup_covered_by_popup();

// Where the panels' controls sit, relative to each panel (the screenshots script clicks them).
inline constexpr int32_t kLordPortraitX = 24, kLordPortraitY = 24, kLordPortraitStep = 76;
inline constexpr int32_t kLordCloseX = 540, kLordCloseY = 244;
inline constexpr int32_t kTeamRowX = 16, kTeamRowY = 40, kTeamRowWidth = 372, kTeamRowHeight = 68;
inline constexpr int32_t kTeamColumnStep = 388, kTeamRowStep = 72;
inline constexpr int32_t kOptionRowX = 29, kOptionRowY = 90, kOptionRowStep = 30;

// The front end's framed text button at the current button: greyed and taking no click when not
// enabled, lit under the mouse or when selected. Its small arrow button, and a framed panel's
// filled inside (the view beneath does not show through the panel's rows).
void draw_box_button(int32_t group, int32_t index, bool enabled, bool selected = false);
void draw_arrow_box(bool up);
void fill_panel_inside(int32_t x, int32_t y, int32_t width, int32_t height);
