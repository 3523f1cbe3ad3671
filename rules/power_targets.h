#pragma once
// Where a player may use a tile-bound power: near his own keep (or his live lord, when the set-up
// lets powers follow the lords), and not close to an enemy keep.
// The map input asks before it sends the power's chore, and the chore's apply step asks again
// for the issuing player, so that a machine sending a target out of range changes nothing.
#include <cstdint>

// Squared tile distance from the own keep within which a power kind may land; 0 when the kind
// is not bound to a tile near the player.
int32_t power_reach_squared(int32_t kind);
bool power_target_allowed(int32_t player, int32_t kind, int32_t tile);
