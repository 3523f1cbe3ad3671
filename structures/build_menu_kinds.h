#pragma once
// The build kinds a player's build menu holds: what the place-structure chore may carry for him.
// A game's menu is its pages of buildings and the engineers' and tunnellers' build buttons, less
// the editor's own items; a keep comes with the start of a network game and is never offered
// there; the map editor offers every item. Walls, tile objects, engines on towers and troops travel
// in chores of their own.
#include <cstdint>

bool build_menu_offers(int32_t player, int32_t kind);
