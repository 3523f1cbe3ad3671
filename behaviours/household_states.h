#pragma once
// What the keep's household and the townsfolk share: the outing (home, wait inside, choose,
// walk, act, home), the door pass with its fade, the visit of another chimp and the corpse.
// Each routine keeps its own steps below 100.
#include <cstdint>

#include "behaviours/worker_states.h"

namespace household {

constexpr int16_t kGoingHome = 1;
constexpr int16_t kWholeTile = 8;  // sub_step at or past it: standing on a whole tile
constexpr int32_t kPlainWalk = 1, kWalkCycle = 16;
constexpr int32_t kStandingSprite = 1;  // and the seven facings after it

// The step home, its walk still to be ordered.
void go_home(Chimp& c);
// The plain walk drawn by the tick after the routine.
void walking(Chimp& c);
// The larger of the two axis distances from the chimp to the tile.
int32_t tile_distance(const Chimp& c, int32_t x, int32_t y);
// The chimp called on (`target_chimp` with its serial) no longer exists.
bool called_on_gone(const Chimp& c);
// The walk stops and, once the chimp stands on a whole tile, it goes home.
void stop_then_home(int32_t row);
// A walk to the tile of the chimp called on that stops one step short; false without a route.
bool walk_up_to(int32_t row, int32_t other);
// The chimp called on from now on.
void call_on(Chimp& c, int32_t other);

// The door pass into or out of the workplace over 17 ticks, then `resume`. Coming out the chimp
// stands on the map again with its next walk still to be ordered.
void pass_door_in(Chimp& c, int16_t resume);
void pass_door_out(int32_t row, Chimp& c, int16_t resume);
// One tick of the pass: true on its last. A pass that marks the workplace restarts its work
// state in both directions.
bool door_pass(int32_t row, Chimp& c, bool marks_workplace);

// An act before the chimp called on (a talk, a trick): it waits for the walk to end on a whole
// tile, faces the chimp and plays the act. True on the tick the act ends, the next of its
// `variants` then due.
bool act_played(int32_t row, Chimp& c, FrameTable frames, int32_t base, int32_t delay,
                int32_t variants);
// After an act: one more on this outing and, below `most` acts, the next chimp to call on
// (walked to in `walk_step`); with that many acts, or nobody left, the chimp goes home.
void call_on_next(int32_t row, Chimp& c, int16_t most, int16_t walk_step, int32_t by_distance,
                  int32_t kind);

// Step 0: a new chimp fades in; one just taken up goes home.
void first_step(Chimp& c);
// A chimp whose step into fire was just refused lies dead at once, without its fall; its corpse
// step follows in the same tick.
void die_if_refused_fire(int32_t row);
// The corpse fades out and its row goes 33 ticks on; no loss is recorded.
void corpse(Chimp& c);

}  // namespace household
