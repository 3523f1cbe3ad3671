#pragma once
// What the scenario's event processor asks of the interface above the rules: the views, overlays,
// panels, the announcement queue and the minimap. The game's own subsystems (the siege AI's
// invasion slots, the tribes, the structures) it calls directly. A null hook does nothing.
#include <cstdint>

#include "rules/scenario.h"

struct ScenarioHooks {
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
