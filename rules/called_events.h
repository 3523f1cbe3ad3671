#pragma once
// The events a player may call at once on a Just-build map, by the id of their control in the
// call popup, each announced with its own line, video and speech.
#include <cstdint>

struct CalledEvent {
    int32_t control;
    int32_t kind;        // ScenarioEventKind
    int32_t max_amount;  // the amount the player picks, 1..max; 0 when none is asked
    int32_t text;        // of the random events' text group
    const char* video;
    const char* speech;
};

// The row of a control, nullptr for any other id.
const CalledEvent* find_called_event(int32_t control);

// Carries the event out for the local player with the amount (clamped to its range) and
// announces it; false, with nothing done or said, when its condition fails on this map.
bool carry_out_called_event(int32_t control, int32_t amount);
