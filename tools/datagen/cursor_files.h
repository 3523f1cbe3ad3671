#pragma once
// The six animated cursors of the first cursor set, as Windows animated cursor files (.ani):
// a RIFF "ACON" list of 32 x 32 cursor frames with their hot spots.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct CursorSpec {
    const char* name;  // file name in the data folder
    int hot_x, hot_y;
};

const std::vector<CursorSpec>& cursor_list();
std::vector<uint8_t> ani_bytes(const CursorSpec& spec);
bool write_cursors(const std::string& folder);

}  // namespace datagen
