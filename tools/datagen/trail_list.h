#pragma once
// "zenlithtrail.csv": the third skirmish trail's twenty missions, over the generated maps, each
// with no more players than its map has start positions.
#include <string>

namespace datagen {

std::string trail_list_text();
// False, with a line on stderr, when it cannot be written.
bool write_trail_list(const std::string& folder);

}  // namespace datagen
