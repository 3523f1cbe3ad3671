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
    uint32_t rate;                   // display time of every step, in 1/60 s
    std::vector<uint32_t> rates;     // per-step display times, when they differ
    std::vector<uint32_t> sequence;  // the frames in the order shown, when not 0, 1, 2...
};

// The parts of an animated cursor file: whole .cur files as frames, the default rate, and the
// optional "rate" and "seq " chunks (written only when not empty).
struct AniParts {
    std::vector<std::vector<uint8_t>> frames;
    uint32_t rate = 10;
    std::vector<uint32_t> rates;
    std::vector<uint32_t> sequence;
};

const std::vector<CursorSpec>& cursor_list();
// A .cur file of one 32-bit picture (0xAARRGGBB, top row first, 0 where see-through).
std::vector<uint8_t> cur_bytes(const std::vector<uint32_t>& pixels, int width, int height,
                               int hot_x, int hot_y);
std::vector<uint8_t> ani_file_bytes(const AniParts& parts);
std::vector<uint8_t> ani_bytes(const CursorSpec& spec);
bool write_cursors(const std::string& folder);

}  // namespace datagen
