#pragma once
// Services the behaviour routines share, each working on one chimp row: the work average and
// the rests a low work rate owes, the idle animation, the extra output of a high work rate, and
// the spoken placement warnings.
#include <cstdint>

constexpr int16_t kWorkRateNormal = 100;

// One more unit of work in the current slot; at the end of a cycle the average over the slots
// that saw work, and on to the next slot.
void roll_chimp_work_average(int32_t row, int32_t end_of_cycle);
// 1 when the worker sets off to rest the time its lord's low work rate owes (status is where it
// resumes); 0 when it owes nothing or has rested enough before.
int32_t rest_when_rate_low(int32_t row, int32_t status);
int32_t rest_if_rate_low(int32_t row);
// Called every tick of the rest: 0 while the chimp rests on the spot, 1 while it walks or when
// it has gone back to work.
int32_t rest_at_workplace(int32_t row);
// 1 when it started the idle animation again (count animations, taken in turn).
int32_t chimp_idle_step(int32_t row, int32_t restart, int32_t count);
bool chimp_is_resting(int32_t row);
// The amount with the extra a work rate above normal adds; the fractions are carried in the row
// from call to call, so over many calls the extra comes out exact. With `network_bonus`, network
// and skirmish games add half as much again.
int32_t apply_player_rate(int32_t row, int32_t amount, int32_t network_bonus);

// Spoken at most once in 55 to 60 seconds each, on this machine only.
void warn_placement_10();
void warn_placement_11();
void warn_placement_12();
