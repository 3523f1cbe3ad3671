#pragma once
// The sector map as plain storage of its stored size, so that maps and saved games round-trip.
// Its owner is not built yet and replaces it with its records.
#include <array>
#include <cstdint>

struct ChimpSavedState {
    std::array<uint8_t, 256000> sector_map;
};

extern ChimpSavedState chimp_saved_state;
