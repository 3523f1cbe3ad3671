#pragma once
// The world's saved tables whose owners are not built yet, held as plain storage of their
// stored sizes so that maps and saved games round-trip: the two scenario marker tables the world
// reset empties. Each owner replaces its part here with its own record.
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
