#pragma once
// The computer lords' remarks to the player. Not built yet: no lord is ever in a game, and none
// speaks.
#include <cstdint>

inline bool is_lord_playing(int32_t) {
    return false;
}
inline void lord_say_extra(int32_t, int32_t) {}
