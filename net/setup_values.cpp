#include "net/setup_values.h"

#include <algorithm>

#include "engine/files/file_manager.h"

bool setup_positions_valid(const std::array<int8_t, kSetupStartPositions>& owners) {
    std::array<bool, kSetupStartPositions> seen{};
    for (const int8_t o : owners) {
        if (o < 0) continue;
        if (o >= kSetupStartPositions || seen[size_t(o)]) return false;
        seen[size_t(o)] = true;
    }
    return true;
}

bool setup_map_name_from_wide(const std::array<char16_t, 1000>& wide,
                              std::array<char, 1000>& name) {
    constexpr size_t kRoomForExtension = 4;
    const auto end = std::find(wide.begin(), wide.end(), char16_t(0));
    const size_t length = size_t(end - wide.begin());
    // A name that fills its field has no end, and a character beyond one byte names no file
    // this machine lists: both are refused with the names that would leave the folder.
    if (length + kRoomForExtension >= wide.size()) return false;
    if (!std::all_of(wide.begin(), end, [](char16_t c) { return c < 0x100; })) return false;
    std::array<char, 1000> narrow{};
    for (size_t i = 0; i < length; ++i)
        narrow[i] = char(wide[i]);
    if (length > 0 && !FileManager::name_stays_in_folder(narrow.data())) return false;
    name = narrow;
    return true;
}
