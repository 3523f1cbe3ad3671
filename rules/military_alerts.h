#pragma once
// The last five missions of the combat campaign are played against computer lords, without a
// scenario event list: a small script per mission gives the military advisor's alerts, sends
// the scripted waves and decides the win. Also the two ways troops are put on the map at once:
// a script's wave and the army a player calls on a Just-build map.
#include <cstdint>

enum : int32_t {
    kFirstScriptedMission = 16,
    kLastScriptedMission = 20,
};

// Every tick of a lord game in the combat campaign: a decided game counts down to its end view,
// the death of the local lord loses, and the mission's script runs.
void run_military_alerts();

// A scripted wave: the next invasion slot for the player, and up to two kinds of troops handed
// to the computer lords' groups at its entry; type B of 0 or less sends only the first kind.
// Counts are scaled by the arrival difficulty.
void spawn_script_invasion(int32_t player, int32_t type_a, int32_t count_a, int32_t type_b,
                           int32_t count_b, int32_t group);

// The army of `Scenario::scratch_troops` arrives at once, unscaled, announced by its side, and
// the scenario's dated records are dropped.
void launch_scratch_invasion();

// The script's calendar: the alert date has come in its very month; it is reached or past
// from then on, but only a later year counts as past, so a date earlier in the same year waits
// for the year to turn.
bool alert_date_has_come();
bool alert_date_reached_or_past();
void set_alert_in_months(int32_t months);
