/*
 * Polls the play time and the local clock and makes a computer lord speak when a rule of a fixed
 * table is met. play_time_reminders first passes a few cheap gates, then asks speaker() about each
 * rule not yet said and hands the lord it gets to lord_say_extra. The outside world is reached
 * only through play_time_services, whose defaults report no map view and no game, so the gates
 * stay shut until the program fills them in.
 */
#include "engine/video/play_time_reminders.h"

#include "engine/core/lord_numbers.h"
#include "platform/clock.h"

PlayTimeServices play_time_services = default_play_time_services();
PlayTimeReminderState play_time_reminder_state;

namespace {

enum class When {
    christmas,  // 25 December: the first of the four lords in the game speaks
    played,     // after the play time
    full_hour,  // after the play time, in the minute hh:00 of the local clock
    leading,    // after the play time, while the lord leads the ranking
};

struct ReminderRule {
    When when;
    int32_t lord;
    uint32_t after_ms;  // the play time must be greater
    int32_t hour;       // for full_hour
};

constexpr uint32_t kHour = 3600000;
constexpr uint32_t kNightOwl = 2 * kHour;

// A rule's position is also its index in PlayTimeReminderState::said, so the row count must match
// kReminderRules. As an example of the limits, 12000000 ms is 3 hours 20 minutes.
constexpr std::array<ReminderRule, kReminderRules> kRules{{
    {When::christmas, SK_WOLF, 0, 0},
    {When::played, SK_ABBOT, 24 * kHour, 0},
    {When::leading, SK_CALIPH, 3 * kHour, 0},
    {When::played, SK_EMIR, 5 * kHour, 0},
    {When::full_hour, SK_OSTRABEND, kNightOwl, 2},
    {When::played, SK_MARSHAL, 4 * kHour, 0},
    {When::full_hour, SK_QUESSA, kNightOwl, 3},
    {When::full_hour, SK_MELIANT, kNightOwl, 0},
    {When::full_hour, SK_CORWENNA, kNightOwl, 4},
    {When::full_hour, SK_HALDRIC, kNightOwl, 5},
    {When::leading, SK_SHERIFF, 12000000, 0},
    {When::full_hour, SK_SULTAN, kNightOwl, 1},
    {When::leading, SK_WAZIR, 12600000, 0},
}};

// The Christmas speakers in the order they are asked.
constexpr std::array<int32_t, 4> kChristmasLords{SK_WOLF, SK_PIG, SK_SNAKE, SK_RAT};

// The lord who speaks for a rule now, or SK_NULL.
int32_t speaker(const ReminderRule& rule, uint32_t played_ms, const platform::LocalTime& now) {
    const PlayTimeServices& s = play_time_services;
    if (rule.when == When::christmas) {
        if (now.month != 12 || now.day != 25) return SK_NULL;
        for (int32_t lord : kChristmasLords)
            if (s.is_lord_playing(lord)) return lord;
        return SK_NULL;
    }
    if (played_ms <= rule.after_ms || !s.is_lord_playing(rule.lord)) return SK_NULL;
    // Checks are at least ten seconds apart, so with frequent calls several of them fall within
    // the one minute that counts.
    if (rule.when == When::full_hour && (now.hour != rule.hour || now.minute != 0)) return SK_NULL;
    if (rule.when == When::leading && s.leading_ai_lord() != rule.lord) return SK_NULL;
    return rule.lord;
}

}  // namespace

PlayTimeServices default_play_time_services() {
    PlayTimeServices s{};
    s.is_map_view = [] { return false; };
    s.net_mode = [] { return int32_t(0); };
    s.local_slot = [] { return int32_t(0); };
    s.inactive_since_ms = [] { return uint32_t(0); };
    s.session_start_ms = [] { return uint32_t(0); };
    s.is_lord_playing = [](int32_t) { return false; };
    s.leading_ai_lord = [] { return int32_t(SK_NULL); };
    s.lord_say_extra = [](int32_t, int32_t) {};
    s.local_time = platform::local_time;
    return s;
}

void play_time_reminders() {
    PlayTimeReminderState& state = play_time_reminder_state;
    const PlayTimeServices& s = play_time_services;
    const uint32_t now = platform::clock_ms();
    // The first call only starts the interval, so the first real check comes ten seconds later at
    // the earliest.
    if (!state.started) {
        state.started = true;
        state.last_check_ms = now;
    }
    if (!s.is_map_view() || s.net_mode() == 0 || s.inactive_since_ms() != 0 ||
        now - state.last_check_ms < kReminderCheckMs)
        return;
    // Moved only when the gates are passed, so time spent outside the map view counts towards the
    // interval.
    state.last_check_ms = now;
    const platform::LocalTime local = s.local_time();
    const uint32_t played = now - s.session_start_ms();
    for (size_t i = 0; i < kRules.size(); ++i) {
        if (state.said[i]) continue;
        const int32_t lord = speaker(kRules[i], played, local);
        if (lord == SK_NULL) continue;
        s.lord_say_extra(s.local_slot(), lord);
        // Set only after a lord was found: a rule whose lord is not playing stays open for later
        // checks.
        state.said[i] = 1;
    }
}

void clear_play_time_reminder_flags() {
    play_time_reminder_state.said = {};
}
