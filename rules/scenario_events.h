#pragma once
// What the scenario's event processor asks of the subsystems around it. The interface (views,
// overlays, panels, the announcement queue) sits above the rules, and the siege AI's invasion
// slots, the farms, fires, animal packs and the other effects' owners are not built yet: each
// is reached through one hook here, set at start-up. A null hook does nothing and answers
// "nothing there", which is what the game does until its owner exists.
#include <cstdint>

#include "rules/scenario.h"

struct ScenarioHooks {
    // ---- The interface ----
    // Posts an announcement; text group 0 means no text, a null name no video or speech.
    void (*announce)(int32_t text_group, int32_t text_index, const char* video,
                     const char* speech) = nullptr;
    // The end countdown waits while the announcement video plays or announcements wait.
    bool (*announcement_busy)() = nullptr;
    void (*drop_announcements)() = nullptr;
    // A decided game leaves for its end view (the view, popup or editor the mode's result asks
    // for); true while a map game's victory question is open.
    void (*leave_for_end_view)(int32_t result) = nullptr;
    bool (*victory_flow_open)() = nullptr;
    void (*set_overlay)(int32_t overlay, int32_t value) = nullptr;
    // The panels a win, a loss, an arrival or a takeover leave: back to the game's own panel.
    void (*restore_game_panel)() = nullptr;
    void (*clear_selection)() = nullptr;
    void (*minimap_ping)(int32_t x, int32_t y) = nullptr;
    void (*play_fx)(int32_t fx) = nullptr;

    // ---- Game subsystems not built yet ----
    void (*advance_tutorial_script)() = nullptr;
    // The siege AI's invasion slots: the next slot after the current one (after 49 comes 1),
    // reset for the entry marker; making one current; its ten bytes of slot data.
    int32_t (*open_invasion_slot)(int32_t entry_marker) = nullptr;
    void (*make_invasion_slot_current)(int32_t slot) = nullptr;
    void (*set_invasion_player)(int32_t slot, int32_t player) = nullptr;
    uint8_t* (*invasion_slot_data)(int32_t slot) = nullptr;
    bool (*all_invasions_done)() = nullptr;
    // Where the tribes of an arrival come in: spawn position p of the slot's entry signpost.
    int32_t spawn_positions = 1;
    bool (*entry_spawn_tile)(int32_t slot, int32_t position, int32_t& x, int32_t& y) = nullptr;
    // A tribe of `count` chimps; answers its row, 0 when none was made.
    int32_t (*spawn_tribe)(int32_t counter, int32_t kind, int32_t x, int32_t y, int32_t player,
                           int32_t type, int32_t count) = nullptr;
    // A scripted wave's troops on (x, y), handed to the computer lords' groups.
    void (*spawn_ai_troops)(int32_t x, int32_t y, int32_t player, int32_t type, int32_t count,
                            int32_t colour) = nullptr;
    // Goal queries of the local player's map.
    bool (*sealed_from_enemies)(int32_t player) = nullptr;
    bool (*wolves_alive)() = nullptr;
    bool (*has_units)(int32_t player) = nullptr;
    // Goals 18 and 19: the idle cattle farms, the inns that serve.
    int32_t (*structures_for_goal)(int32_t goal) = nullptr;
    int32_t (*ale_coverage_percent)(int32_t player) = nullptr;
    // Effects: the kind, the local player and the record's amount (clamped by the processor);
    // `called` when the player called the event himself on a Just-build map. Answers false when
    // what the effect needs is missing from the map (no farm, no signpost, no food), so that
    // nothing is announced.
    bool (*effect)(int32_t kind, int32_t player, int32_t amount, bool called) = nullptr;
    // The keeps' surroundings start to clear a month before an arrival.
    void (*start_keep_clearing)() = nullptr;
    // The fire's warning names the well or water pot the player has, if any.
    bool (*has_water_against_fire)(int32_t player) = nullptr;
    // The fair's performers: five chimps at the player's campground, each with its facing.
    void (*spawn_fair)(int32_t player, const int32_t (&facings)[5]) = nullptr;
    // The scripted archers of the one map that has them, when the tile is in the play area.
    bool (*tile_in_play_area)(int32_t x, int32_t y) = nullptr;
};
extern ScenarioHooks scenario_hooks;

// The troop slots of an arrival record: the chimp type, the tribe kind and the largest tribe;
// siege engines go to a byte of the invasion slot's data instead (engine_byte >= 0).
struct TroopSlot {
    int32_t chimp_type;
    int32_t tribe_kind;
    int32_t largest;
    int32_t engine_byte;
};
extern const std::array<TroopSlot, kEventTroopSlots> TROOP_SLOT_TABLE;

// The batches an arrival of n troops comes in: no tribe larger than `largest`, the first ones
// equal; calls take(size) for each.
template <typename Take>
void split_into_batches(int32_t n, int32_t largest, Take take) {
    const int32_t chunk = n / (n / largest + 1);
    while (n > 0) {
        const int32_t size = chunk < n ? chunk : n;
        take(size);
        n -= size;
    }
}

// The largest amount an event may drive a loop with (packs, fires, bandits, archers, swarms).
constexpr int32_t kMaxEventAmount = 100;

// The goals of event record `index` for the local player: how many are enabled and how many
// held. Tests that count (losses, kills) clear their counters when they hold.
struct GoalCount {
    int32_t enabled = 0;
    int32_t met = 0;
};
GoalCount evaluate_scenario_goals(int32_t index);

// The player won a map game and chose to play on: the game is undecided again, its goals are
// off, and a record next month lets the processor run on.
void play_on_after_win();

// A game decided for the local player: its result, the end countdown, the decided overlay and
// the panels and selection put back.
void decide_scenario_game(int32_t result);
// A decided game counts down, then leaves for its end view.
void count_down_decided_game();
// An event the player called on a Just-build map, for the local player: the processor's effect
// and timers, without a record, a repeat or an announcement. False when its condition fails.
bool perform_called_event(int32_t kind, int32_t amount);

// Arrivals grow with the difficulty: 50, 100, 140 or 200 percent.
int32_t arrival_difficulty_percent();
// The next invasion slot, made ready for the player's troops, whose entry the slot picks.
int32_t open_invasion_slot_for(int32_t player);
// Siege engines are the siege AI's to build: their count waits in the slot's data, which holds
// no more than a byte's worth of each.
void add_invasion_engines(int32_t slot, int32_t byte, int32_t n);
// The troops of an arrival's 25 slots for the player, each count scaled by `percent`: engines
// into the slot's data, the others in batches at the entry's spawn positions in turn.
// `tribes` counts the tribes made and `position` the next spawn position, across calls.
void spawn_arrival_troops(const std::array<int32_t, kEventTroopSlots>& troops, int32_t player,
                          int32_t slot, int32_t percent, int32_t& tribes, int32_t& position);
