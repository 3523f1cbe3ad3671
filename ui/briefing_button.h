#pragma once
// The menu bar's way back to the briefing of a campaign mission or of a single map: the briefing
// is shown over the running game, which its start button returns to.
#include <cstdint>

inline constexpr int32_t MENU_BAR_BRIEFING = -5;

// Shown in the campaigns and in a single map's game while the local player's game is
// undecided.
bool briefing_button_shown();
// The button's action: the briefing over the running game.
void open_briefing_over_game();
void draw_briefing_menu_button(int32_t);
