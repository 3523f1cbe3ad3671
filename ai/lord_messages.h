#pragma once
// The computer lords' remarks to the player. Not built yet: no lord is ever in a game, and none
// speaks.
#include <cstdint>

inline bool is_lord_playing(int32_t) {
    return false;
}
inline void lord_say_extra(int32_t, int32_t) {}
// A lord gloats over the local player's losses, or tells him how the team stands.
inline void lord_say_victory(int32_t) {}
inline void lord_say_team_winning(int32_t) {}
inline void lord_say_team_losing(int32_t) {}
// A lord's anger when his smelter, gate or tower falls, and his gloat over another's loss.
inline void lord_say_anger_at_loss(int32_t, int32_t) {}
inline void lord_say_gloat(int32_t, int32_t) {}
