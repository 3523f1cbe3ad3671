#pragma once
// Engine words stored in maps and saved games: the music director's state and the value kept
// beside the key scroller.
#include <cstdint>

#include "engine/sound/music_director_state.h"

struct EngineSavedState {
    MusicDirectorState music_director_state;
    int32_t key_scroller_value;
};

extern EngineSavedState engine_saved_state;
