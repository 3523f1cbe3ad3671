#pragma once
// What the scenario's random events do to the map: the wolves, bandits and archers that come in,
// the rabbits at their marker, fires and blighted trees. The processor and the player's calls
// on a Just-build map reach these through the effect hook.
#include <cstdint>

// The effect of an event kind for the player; false when what it needs is missing from the map
// (no entry point, no signpost, no farm for the rabbits) or when its owner is not built.
bool perform_scenario_effect(int32_t kind, int32_t player, int32_t amount, bool called);

// The scenario's hooks into the game's own subsystems: the invasion slots' stand-in, the
// tribes an arrival brings, the effects. Set with the global objects, and the slots emptied.
void install_scenario_game_hooks();
