#pragma once
// A map shown without the front end: "-showmap [rotation] [zoom]" on the command line paints a
// small scene (terrain, water, cliffs, trees, walls, buildings of several sizes and walking
// figures) around the map's centre and opens the game view on it, scrolled by the arrow keys
// and the screen edges. It lets the map view be looked at before a game can be started from
// the menus; it never runs otherwise.
#include <cstdint>

// True when the command line asks for the showcase; rotation 0, 2, 4 or 6, zoom 0 or 1.
bool parse_map_showcase(const char* command_line, int32_t& rotation, int32_t& zoom);
void start_map_showcase(int32_t rotation, int32_t zoom);
