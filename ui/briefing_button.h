#pragma once
// The menu bar's way back to the briefing of a campaign mission or of a single map, or to a
// skirmish trail's mission screen: it is shown over the running game, which its start button
// returns to.
#include <cstdint>

inline constexpr int32_t MENU_BAR_BRIEFING = -5;

// Greyed where no briefing stands behind the game: a single player's game other than the combat
// campaign (outside the editor's test play) and a single map; every network game; a skirmish
// other than a trail's.
bool briefing_button_greyed();
// The button's action: the briefing over the running game.
void open_briefing_over_game();
void draw_briefing_menu_button(int32_t);
