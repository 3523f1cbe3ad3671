// Fuzz target: the trail list. Whatever its bytes, the reader stays within them, and every
// mission of the third trail afterwards is one a set-up can be filled from: numbers in their
// ranges and a map name that stays inside the maps folder.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "frontend/trails.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_trail_table();
    const int32_t taken = read_trail_list(std::span(data, size));
    if (taken < 0 || taken > kTrailListRows) std::abort();
    for (const TrailMission& m : trail_missions(2)) {
        const std::string name = m.map_name ? m.map_name : "";
        if (name.empty()) continue;  // a built-in mission: it names no map
        if (!trail_row_refusal(m).empty()) std::abort();
    }
    return 0;
}
