#pragma once
// What a lord's attack asks of the siege planner, in one place.
#include <cstdint>

#include "ai/siege_ai.h"

// The analysis of the attacker's siege of the target's castle, from the attack's gathering point.
void siege_plan_lord_attack(int32_t attacker, int32_t target);
// The points of a kind the analysis listed for the attacker.
int32_t siege_points_listed(int32_t attacker, SiegePointKind kind);
// The castle-distance value the attacker's troops stand back from.
int32_t siege_reference_distance(int32_t attacker);
// A siege tent (or tunnel entrance) of the build kind at a flat spot near the tribe's leader;
// 1 when it was placed.
int32_t siege_place_tent_for_tribe(int32_t tribe, int32_t build_kind, int32_t class_value,
                                   int32_t order_kind);
// The archers' group walks to a firing tile before the castle.
void siege_post_archer_tribe(int32_t tribe, int32_t attacker);
