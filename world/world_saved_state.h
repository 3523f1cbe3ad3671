#pragma once
// The two scenario marker tables of maps and saves (sections 1134 and 1135): the world reset and
// the reset before a load empty them, and otherwise they round-trip as stored. The game reads
// nothing else of them.
#include <array>
#include <cstddef>
#include <cstdint>

template <size_t N>
using SavedBytes = std::array<uint8_t, N>;

struct WorldSavedState {
    std::array<int16_t, 1000> reset_words16;
    std::array<int32_t, 1000> reset_words32;
};

extern WorldSavedState world_saved_state;
