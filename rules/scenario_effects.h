#pragma once
// What the scenario does to the map: the troops that arrive in the siege AI's invasion slots,
// the effects of the event kinds (packs, bandits, archers, performers, blights, swarms, fires,
// the takeover) and the questions its goals ask of the map.
#include <array>
#include <cstdint>

#include "rules/players.h"
#include "rules/scenario.h"

// One event kind's effect for the player, with the record's amount: true when it happened and
// is to be announced, false when what it needs is missing from the map (no entry point, no
// signpost, no farm, no food, no campground). `called` when the player called it himself on a
// Just-build map.
using ScenarioEffect = bool (*)(int32_t player, int32_t amount, bool called);
// The effects by event kind; an empty entry is a kind the processor carries out itself.
extern const std::array<ScenarioEffect, SCN_EVENT_KIND_COUNT> scenario_effect_table;

// The effect of an event kind for the player through the table; false for a kind without one.
bool perform_scenario_effect(int32_t kind, int32_t player, int32_t amount, bool called);

// ---- Arrivals ----
// Arrivals grow with the difficulty: 50, 100, 140 or 200 percent.
int32_t arrival_difficulty_percent();
// The siege AI's invasion slots: the next after the current one (after 49 comes 1), reset for
// the entry marker and made current; or an earlier one made current again.
int32_t open_invasion_slot(int32_t entry_marker);
void make_invasion_slot_current(int32_t slot);
void set_invasion_player(int32_t slot, int32_t player);
// The next invasion slot, made ready for the player's troops, whose entry the slot picks.
int32_t open_invasion_slot_for(int32_t player);
// Siege engines are the siege AI's to build: their count waits in the slot's data, which holds
// no more than a byte's worth of each.
void add_invasion_engines(int32_t slot, int32_t byte, int32_t n);
// Where the slot's troops come in: spawn position `position` of its entry signpost, taken round
// the signpost's map-edge points, nearest first (the signpost's own point on a map whose edge
// it cannot reach). False when the map has no signpost.
bool arrival_tile(int32_t slot, int32_t position, int32_t& x, int32_t& y);
int32_t arrival_positions(int32_t slot);
// The troops of an arrival's 25 slots for the player, each count scaled by `percent`: engines
// into the slot's data, the others in batches at the entry's spawn positions in turn.
// `tribes` counts the tribes made and `position` the next spawn position, across calls.
void spawn_arrival_troops(const std::array<int32_t, kEventTroopSlots>& troops, int32_t player,
                          int32_t slot, int32_t percent, int32_t& tribes, int32_t& position);

// ---- What the goals ask of the map ----
// Whether the player still has a unit: a chimp on the map that is no animal, not inside a
// building, no siege engine or ladderman, and an engineer only while he has a task.
bool player_has_units(int32_t player);
bool wolves_alive();
// Goal 18: idle cattle farms; goal 19: inns that serve (any owner).
int32_t structures_for_goal(int32_t goal);
// The fire's announcement names the well or water pot the player has, if any.
bool has_water_against_fire(int32_t player);
