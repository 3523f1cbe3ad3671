#pragma once
// The tribe table and sector map as plain storage of their stored sizes, so that maps and saved
// games round-trip. Their owner is not built yet and replaces these with its records (Tribe
// 1,672 bytes).
#include <array>
#include <cstdint>

struct ChimpSavedState {
    std::array<uint8_t, 1250 * 1672> tribe_rows;
    std::array<uint8_t, 256000> sector_map;
};

extern ChimpSavedState chimp_saved_state;
