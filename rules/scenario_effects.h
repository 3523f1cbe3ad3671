#pragma once
// What the scenario's random events do to the map: the wolves, bandits and archers that come in,
// the rabbits at their marker, fires and blighted trees. The processor and the player's calls
// on a Just-build map reach these through the effect hook.
#include <array>
#include <cstdint>

#include "rules/scenario.h"

// One event kind's effect for the player, with the record's amount; `called` when the player
// called it on a Just-build map. False when what it needs is missing from the map (no entry
// point, no signpost, no marker for the rabbits).
using ScenarioEffect = bool (*)(int32_t player, int32_t amount, bool called);
// The effects by event kind; an empty entry is a kind that has none.
extern const std::array<ScenarioEffect, SCN_EVENT_KIND_COUNT> scenario_effect_table;

// The effect of an event kind for the player through the table; false for a kind without one.
bool perform_scenario_effect(int32_t kind, int32_t player, int32_t amount, bool called);

// The scenario's hooks into the game's own subsystems: the invasion slots' stand-in, the
// tribes an arrival brings, the effects. Set with the global objects, and the slots emptied.
void install_scenario_game_hooks();
