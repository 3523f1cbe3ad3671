#pragma once
// The titles of the maps that come with the game. Their files carry English names; lists,
// previews and briefings show the title in the installed language from the text table, and a
// single or multiplayer map also shows its description, the text after its title.
#include <cstdint>

struct BuiltInMapTitle {
    const char* file_name;  // without extension
    int32_t group;          // TEXT_GROUP_BUILT_IN_MAPS or TEXT_GROUP_TRAIL_TITLES
    int32_t title_index;
};

// The row of a built-in map, its whole name compared without regard to case; null for any other.
const BuiltInMapTitle* find_built_in_map(const char* name);

// The title to show for a map file name (without extension): a built-in map's title from the
// text table, any other map's name itself. `number` is the index of the map's description, the
// title index + 1, for the single and multiplayer maps that have one; for the trail maps, whose
// group holds titles only, and for every other name it is 0. A number other than 0 is what the
// screen manager's preview keeps as its built-in title flag.
const char* built_in_map_title(const char* name, int32_t& number);
