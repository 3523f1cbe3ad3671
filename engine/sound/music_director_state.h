#pragma once
// The music director's eight words that travel in saved games, in their stored order.
#include <cstddef>
#include <cstdint>

enum : int32_t { MUSIC_PHASE_NORMAL = 1, MUSIC_PHASE_BATTLE = 5 };

struct MusicDirectorState {
    int32_t music_phase;   // 1 normal, 5 battle (0 before the first reset)
    int32_t spare_pick;    // drawn at reset; nothing reads it
    int32_t battle_mood;   // 1 honour, 2 glory, 3 and 4 drums, 5 suspense
    int32_t battle_step;   // progress of the battle sequence
    int32_t battle_kind;   // 0 skirmish-sized, 1 real attack, 2 large or forced
    int32_t mood_turn;     // 1..4, advanced at every battle start
    int32_t battle_ended;  // the battle's end music has been chosen
    int32_t music_hold;    // set by the view switch: forces battle music of kind 2
};

static_assert(sizeof(MusicDirectorState) == 32);
static_assert(offsetof(MusicDirectorState, music_phase) == 0);
static_assert(offsetof(MusicDirectorState, spare_pick) == 4);
static_assert(offsetof(MusicDirectorState, battle_mood) == 8);
static_assert(offsetof(MusicDirectorState, battle_step) == 12);
static_assert(offsetof(MusicDirectorState, battle_kind) == 16);
static_assert(offsetof(MusicDirectorState, mood_turn) == 20);
static_assert(offsetof(MusicDirectorState, battle_ended) == 24);
static_assert(offsetof(MusicDirectorState, music_hold) == 28);
