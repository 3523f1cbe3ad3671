#pragma once
// The tutorial's gate on the player's actions. Not built yet: the script's steps, so every
// action is allowed and nothing is recorded.
#include <cstdint>

inline bool tutorial_check_step(int32_t, int32_t) {
    return true;
}
inline void tutorial_mark_event() {}
inline void tutorial_note_action(int32_t, int32_t) {}
