#pragma once
// What the animals, the performers and the fire's people share: their pack and its leader, the
// fade counted down while they are seen, the carcass and the corpse, the stand-up before a walk
// and the timed sounds that one machine hears.
#include <cstdint>

#include "behaviours/worker_states.h"
#include "chimps/chimp_table.h"
#include "rules/players.h"

constexpr int16_t AI_STATUS_WANDER = 120;
constexpr int16_t AI_STATUS_CARCASS = 117;
// The animals' own states.
enum : int16_t {
    ANIMAL_RUN_ON = 202,
    ANIMAL_GRAZE = 203,
    ANIMAL_WATCH = 204,
    ANIMAL_REST = 205,
    ANIMAL_LIE = 206,
    ANIMAL_HALT = 208,
    ANIMAL_IN_PEN = 210,
    ANIMAL_BACK_TO_PEN = 211,
};
constexpr int16_t kStandUpFirst = 100;  // idle_anim: the animal lies and must stand up first

// Words of the record used here under the names their routines give them.
inline uint8_t& age_class(Chimp& c) {
    return c.behaviour_113;
}
inline uint8_t& grazing(Chimp& c) {
    return c.behaviour_962[0];
}
inline uint8_t& wake_count(Chimp& c) {
    return c.behaviour_962[1];
}
inline int16_t& hunt_cooldown(Chimp& c) {
    return c.word_980;
}
inline int16_t& pen_index(Chimp& c) {
    return c.behaviour_1100;
}
inline int16_t& trader_row(Chimp& c) {
    return c.behaviour_876;
}

// The record of the chimp's player (player 0's for the ownerless).
PlayerRecord& owner_record(const Chimp& c);
// Playing one of its falls (111..116).
inline bool falling(const Chimp& c) {
    return c.ai_status >= AI_STATUS_DYING && c.ai_status < AI_STATUS_CARCASS;
}
// A fade under way in AI_STATUS_CHANGE_TYPE, its step kept within 0..top: true on the tick it
// is over (after 33 ticks), the chimp then opaque and its counter cleared.
bool fade_over(Chimp& c, int32_t top);

// The pack's record, and its leader (0 when the animal has no pack).
Tribe* pack_of(const Chimp& c);
int32_t pack_leader(const Chimp& c);
// One step of turning toward the pack's leader.
void turn_toward_leader(int32_t row);

// The fade a seen animal keeps counting down (not while it lies as a corpse).
void fade_while_seen(Chimp& c);
// A carcass lies `ticks` ticks, then fades as a corpse.
void lie_as_carcass(Chimp& c, int32_t ticks);
// The corpse fades by `step` a tick and its row goes once the counter passes 32; true then.
bool fade_as_corpse(Chimp& c, int32_t step = 1);
// A death sequence in one direction: false once it has ended, the end sprite shown.
bool play_death(Chimp& c, FrameTable table, int32_t base, int32_t end_sprite, int32_t delay);
// Dead at once: the corpse from its first fade.
void lie_dead(Chimp& c);

// The stand-up of a lying animal before it walks: true while it lasts. At its end the animal
// no longer lies and takes `next_idle` as its idle animation.
struct StandUp {
    FrameTable table;
    int32_t base, end_sprite, directions;
};
bool standing_up(Chimp& c, const StandUp& looks, int32_t delay, int16_t next_idle);

// The sound of the group at the chimp's tile on the tick its sequence reached `index`.
void sound_at_index(const Chimp& c, int32_t index, int32_t group);

// Real-time pauses between warnings and eerie sounds that every chimp of a kind shares; they
// play on this machine alone and change no game state. A pause not yet started has passed.
struct SoundPause {
    uint32_t stamp = 0;
    bool started = false;
    // True, and the pause starts again, when more than `gap_ms` passed since it last did.
    bool due(uint32_t gap_ms);
};
extern SoundPause wolf_warning_pause;
extern SoundPause ghost_sound_pause;
