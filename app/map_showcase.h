#pragma once
// A map shown without the front end: "-showmap [rotation] [zoom] [x y]" on the command line
// paints a small scene around the map's centre (terrain, water, cliffs, trees and a wall ring),
// places a keep, stores, workshops, farms, towers and a military corner (stables, a catapult
// tent, three punishments) through the game's placement service, stages a siege at a wall on
// the open ground south of it, sets people of the chimp table walking and
// a corner of the wood burning, and opens the game view on it, scrolled by the arrow keys and the
// screen edges; (x, y) is the tile the view opens on; a "-calm" word puts every player on one
// team, so that nobody fights and the household keeps its peacetime steps. The game's own tick
// moves everything. It lets the map view be looked at before a game can be started from the
// menus; it never runs otherwise.
#include <cstdint>

// True when the command line asks for the showcase; rotation 0, 2, 4 or 6, zoom 0 or 1.
bool parse_map_showcase(const char* command_line, int32_t& rotation, int32_t& zoom);
void start_map_showcase(int32_t rotation, int32_t zoom);
