#pragma once
// What the mouse does to a structure on the map that is not a click on an own building: the
// hover over a team mate's or a computer player's building.
#include <cstdint>

// Every frame for the structure under the mouse while the left button is up: the buildings of a
// team mate's (or the player's own) or an unmanned computer player's type are shown busy, and
// another player's keep or campground raises its owner's flag. Nothing of it is shared between
// machines.
void click_structure_anyone(int32_t row);
