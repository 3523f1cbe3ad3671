// Fuzz target: a map's score file. Whatever its bytes, the reader stays within them, and the ten
// scores it accepts are written and read back unchanged; a new score finds its place among them.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "frontend/score_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScoreList scores{};
    if (read_score_file(std::span(data, size), scores) != ScoreFileError::none) return 0;
    ScoreList again{};
    if (read_score_file(score_file_bytes(scores), again) != ScoreFileError::none || again != scores)
        std::abort();
    const int32_t place = score_place(scores, size > 4 ? int32_t(data[4]) - 128 : 0);
    if (place < -1 || place >= kScoresKept) std::abort();
    return 0;
}
