#pragma once
// The music director's eight saved ints and the value kept beside the key scroller, as plain
// storage so that saved games round-trip. The music director is not built yet.
#include <array>
#include <cstdint>

constexpr int32_t kMusicDirectorFading = 5;

struct EngineSavedState {
    std::array<int32_t, 8> music_director_state;  // [0] is the director's state
    int32_t key_scroller_value;
};

extern EngineSavedState engine_saved_state;
