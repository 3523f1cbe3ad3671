#pragma once
// The map editor's own map: the template its test play starts a map from, a small single-player
// map with the player's keep standing, written as the generated maps are.
#include <string>

namespace datagen {

// "mapsZenlith/mission22.map". False, with the reason on stderr, on a fault.
bool write_editor_template(const std::string& folder);

}  // namespace datagen
