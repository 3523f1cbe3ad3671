#pragma once
// The play-time reminders: while a skirmish or network game runs, the computer lords remark now
// and then on how long the player has been playing, on the small hours of the night and on
// 25 December. Each remark is made at most once per run of the program.
#include <array>
#include <cstdint>

#include "platform/os.h"

constexpr int32_t kReminderRules = 13;
// The reminders look at the clock at most this often.
constexpr uint32_t kReminderCheckMs = 10000;

// What the reminders read and call in the layers above the engine; the program sets them at
// start-up. Until then no game is ever running and nothing is said.
struct PlayTimeServices {
    bool (*is_map_view)();
    int32_t (*net_mode)();
    int32_t (*local_slot)();
    // When the window went into the background (0 while it is active), and when the session's
    // play time started counting (moved on by every span spent in the background).
    uint32_t (*inactive_since_ms)();
    uint32_t (*session_start_ms)();
    bool (*is_lord_playing)(int32_t lord);
    int32_t (*leading_ai_lord)();
    void (*lord_say_extra)(int32_t recipient_slot, int32_t lord);
    platform::LocalTime (*local_time)();
};
PlayTimeServices default_play_time_services();
extern PlayTimeServices play_time_services;

struct PlayTimeReminderState {
    bool started;
    uint32_t last_check_ms;
    std::array<int32_t, kReminderRules> said;  // one once-per-run flag per rule
};
extern PlayTimeReminderState play_time_reminder_state;

void play_time_reminders();
void clear_play_time_reminder_flags();
