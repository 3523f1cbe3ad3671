// Fuzz target: the hall-of-fame file as read at start-up. Whatever its bytes, the reader stays
// within them and the list it keeps, every name it keeps ends inside its field, and what it took
// is written out and read back to the same list.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "frontend/hall_of_fame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HallOfFame list, again;
    read_hall_of_fame(std::span(data, size), list);
    if (list.count < 0 || list.count > kHallOfFameRecords) std::abort();
    for (int32_t i = 0; i < list.count; ++i) {
        const HallOfFameRecord& r = list.records[size_t(i)];
        if (strnlen(r.map_name.data(), r.map_name.size()) == r.map_name.size()) std::abort();
        for (const auto& name : r.statistics.names)
            if (strnlen(name.data(), name.size()) == name.size()) std::abort();
    }
    const std::vector<uint8_t> bytes = hall_of_fame_bytes(list);
    if (read_hall_of_fame(bytes, again) != HallOfFameError::none || again.count != list.count)
        std::abort();
    if (std::memcmp(again.records.data(), list.records.data(),
                    size_t(list.count) * sizeof(HallOfFameRecord)) != 0)
        std::abort();
    return 0;
}
