#pragma once
// The tutorial's mission map: open, level land with woods about the middle, where the lessons
// have the player found his castle, and the goods its first buildings cost.
#include <string>

namespace datagen {

// Writes "Ombrevia_tutorial.map" into the folder's "mapsZenlith"; false on a fault (the reason
// on stderr).
bool write_tutorial_map(const std::string& folder);

}  // namespace datagen
