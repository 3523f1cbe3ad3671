#pragma once
// The world's saved tables whose owners are not built yet, held as plain storage of their
// stored sizes so that maps and saved games round-trip: the fly table, the vegetation and the
// two scenario marker tables the world reset empties. Each owner replaces its part here with
// its own record.
#include <array>
#include <cstddef>
#include <cstdint>

template <size_t N>
using SavedBytes = std::array<uint8_t, N>;

struct WorldSavedState {
    std::array<int16_t, 1000> reset_words16;
    std::array<int32_t, 1000> reset_words32;
    // Fly table: 6,000 rows of 232 bytes and 100 circling records.
    SavedBytes<6000 * 232> fly_rows;
    SavedBytes<10000> circling_records;
    // Vegetation: 2,000 Veg rows, 4,000 SmallVeg rows and the wind pulse.
    SavedBytes<2000 * 156> veg_rows;
    SavedBytes<4000 * 32> small_veg_rows;
    SavedBytes<28> wind;
};

extern WorldSavedState world_saved_state;
