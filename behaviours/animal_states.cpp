/*
 * Moves a chimp's record on by one tick through its fades, its death and the stand-up from lying,
 * and spaces out two shared sounds. A carcass runs its course over many calls: lie_as_carcass
 * clears state_counter as it sets AI_STATUS_DEAD, and fade_as_corpse then counts from zero until
 * it marks the row CHIMP_STATUS_REMOVE. The fades and the carcass share that counter, so a state
 * that starts one with it uncleared ends too early.
 */
#include "behaviours/animal_states.h"

#include <algorithm>

#include "chimps/tribe_table.h"
#include "platform/clock.h"

namespace {

constexpr int8_t kInvisible = 32;
constexpr int16_t kCorpseTicks = 32;

}  // namespace

SoundPause wolf_warning_pause;
SoundPause ghost_sound_pause;

PlayerRecord& owner_record(const Chimp& c) {
    return players[std::clamp<int32_t>(c.player, 0, kPlayerRows - 1)];
}

bool fade_over(Chimp& c, int32_t top) {
    // change_flag is taken as a signed byte, so 1 steps the shade up and 255 steps it down by 1.
    c.shade = int8_t(std::clamp(c.shade + int8_t(c.change_flag), 0, top));
    if (++c.state_counter <= kCorpseTicks) return false;
    c.state_counter = 0;
    c.shade = 0;
    return true;
}

Tribe* pack_of(const Chimp& c) {
    return c.tribe > 0 ? tribe_table.in_use(c.tribe) : nullptr;
}

int32_t pack_leader(const Chimp& c) {
    return c.tribe > 0 ? tribe_table.tribe_leader(c.tribe) : 0;
}

void turn_toward_leader(int32_t row) {
    const int32_t leader = pack_leader(chimp_table[row]);
    if (leader > 0 && leader != row) chimp_table.turn_chimp_toward_chimp(row, leader);
}

void fade_while_seen(Chimp& c) {
    if (c.shade > 0 && c.ai_status != AI_STATUS_DEAD) --c.shade;
}

void lie_as_carcass(Chimp& c, int32_t ticks) {
    c.anim_mode = 0;
    if (++c.state_counter <= ticks) return;
    c.state_counter = 0;
    c.ai_status = AI_STATUS_DEAD;
}

bool fade_as_corpse(Chimp& c, int32_t step) {
    c.shade = int8_t(std::min<int32_t>(c.shade + step, kInvisible));
    // From a cleared counter a step of 1 passes 32 on the 33rd tick, a step of 4 on the ninth, at
    // 36.
    c.state_counter = int16_t(c.state_counter + step);
    if (c.state_counter <= kCorpseTicks) return false;
    c.status = CHIMP_STATUS_REMOVE;
    return true;
}

bool play_death(Chimp& c, FrameTable table, int32_t base, int32_t end_sprite, int32_t delay) {
    c.frame_delay = delay;
    c.facing = 0;
    return play_sequence(c, table, base, end_sprite, 1);
}

void lie_dead(Chimp& c) {
    c.ai_status = AI_STATUS_DEAD;
    c.shade = 0;
    c.state_counter = 0;
}

bool standing_up(Chimp& c, const StandUp& looks, int32_t delay, int16_t next_idle) {
    if (c.idle_anim != kStandUpFirst) return false;
    c.base_move_delay = 20;
    c.frame_delay = delay;
    if (play_sequence(c, looks.table, looks.base, looks.end_sprite, looks.directions)) return true;
    c.seated = 0;
    c.idle_anim = next_idle;
    c.anim_frame_no = 0;
    return true;
}

void sound_at_index(const Chimp& c, int32_t index, int32_t group) {
    if (c.frame_advanced && c.anim_frame_no == index) play_at_chimp(c, group);
}

bool SoundPause::due(uint32_t gap_ms) {
    const uint32_t now = platform::clock_ms();
    // Unsigned differences stay right when the 32-bit clock wraps.
    if (started && now - stamp <= gap_ms) return false;
    started = true;
    stamp = now;
    return true;
}
