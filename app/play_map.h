#pragma once
// A game on a generated map without the front end: "-playmap [NAME]" on the command line loads
// the map NAME (Riverlands when none is named) from the map folder, gives the player a start of
// goods and a company of troops beside an enemy's, and opens the game view with the build menu.
// The front end's way into a game reaches the same start through start_play_map.
#include <cstdint>
#include <string>

// True when the command line asks for it; the map's name goes to `name`.
bool parse_play_map(const char* command_line, std::string& name);
// Reads the map NAME of the map folder, every section; false when it cannot (a line on stderr
// says why, for `purpose`: "play", "edit"), the section file's last error set.
bool read_folder_map(const std::string& name, const char* purpose);
// False when the map cannot be read; the section file's last error says why.
bool start_play_map(const std::string& name);
// Reads mapsZenlith/NAME.map into the world and prepares it; false as start_play_map.
bool load_named_map(const std::string& name);
// "-animals" with it: as the map maker's animal brush would, a deer herd on the meadow by the
// player's keep and a wolf pack at the herd's edge, since no generated map carries packs of its
// own.
void place_quick_game_animals();
// "-townsfolk" with it: by the keep a granary with chickens about it, a well with its fireman
// and a house set alight, and a ghost at the keep, so that each is seen at work at once.
void place_quick_game_townsfolk();
// "-fair" with it: a fair at the player's campground, its three jugglers and two fire eaters
// fading in as the fair brings them, and the view on them.
void place_quick_game_fair();
// "-diplomacy-PANEL" with it: an allied computer lord and a rival lord whose own lord has
// fallen, four chat lines, and the panel shown: allies, give, standings, chat or none.
void place_quick_game_diplomacy(const char* panel);
