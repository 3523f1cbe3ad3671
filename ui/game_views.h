#pragma once
// The game view: the map over the whole screen, the map input that selects troops, gives orders
// and places buildings, and the bottom panel with the build menu pages and the line that shows
// what the player is doing or why a site was refused.
#include <cstdint>

// Registers VIEW_GAME and its control list; once at start-up.
void register_game_views();
// Clears the selection, the orders and the placement: a game starts or ends.
void reset_game_interface();
// The build kinds of a build menu page, up to ten, 0 after the last.
const int32_t* build_page_kinds(int32_t page);
