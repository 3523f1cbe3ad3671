#pragma once
// What a lord's attack asks of the siege planner, in one place.
#include <cstdint>

#include "ai/siege_ai.h"

// The points of a kind the lord's last analysis listed for the attacker.
int32_t siege_points_listed(int32_t attacker, SiegePointKind kind);
// The castle-distance value the attacker's troops stand back from.
int32_t siege_reference_distance(int32_t attacker);
