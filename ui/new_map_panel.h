#pragma once
// The map editor's new-map panel: whether the map is for one player or many, and its size; a
// size builds the empty world of that size at once. The comma key in the editor menu opens and
// closes it.
#include <cstdint>

enum : int32_t { PANEL_NEW_MAP = 31 };

// The panel's buttons: 10 single-player, 11 multiplayer, 20..23 the sizes 160, 200, 300, 400.
void on_new_map_button(int32_t argument);
// The comma key: closes the panel when it is open, opens it when no popup is.
void toggle_new_map_panel();
// An empty world of the size, every layer refreshed, one tick run and the minimap redrawn: the
// editor's new map, shared with the editor menu's size view.
void build_empty_world_of_size(int32_t size);

void register_new_map_panel();
