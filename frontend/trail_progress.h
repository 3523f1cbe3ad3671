#pragma once
// A skirmish trail's progress: the missions played and skipped, the months each took, the dates
// they start at, and the set-up and start of a trail mission. The progress lives in the screen
// manager's trail blocks (played count, best times, start times, position) and is kept in the
// settings file; the views of the trail map and the mission screen read and change it here.
#include <array>
#include <cstdint>

#include "frontend/trails.h"
#include "rules/game_session.h"
#include "ui/screen_manager.h"

inline constexpr int32_t kTrailSkips = 3;

// The block and length of the chosen trail (`ScreenManager::trail_selected`, clamped to 0..2).
int32_t selected_trail();
TrailBlock& trail_block(int32_t trail);
int32_t trail_last_mission(int32_t trail);
// The date the trail has reached, in months: its start plus every best time so far (a skipped
// mission counts a hundred years).
int32_t trail_date_reached(int32_t trail);
// Skips still allowed: three less the skipped missions among those played.
int32_t trail_skips_left(int32_t trail);
// The skip button: the next unplayed mission is passed over (its time a hundred years). False
// when nothing changed: no skips left, the trail's last mission, or a mission won before (the
// flag then only moves to it).
bool skip_trail_mission(int32_t trail);

// Where a finished trail game goes, with the progress it records: a defeat back to the trail
// map; a victory keeps the fewer months, opens the next mission, and after the last one shows
// the ending. Returns the view to switch to.
int32_t record_trail_game(bool victory);

// The hall-of-fame kind of a trail mission: its number 1..50, 51..80 or 81..100.
int32_t trail_hall_of_fame_kind(int32_t trail, int32_t mission);

// Fills the skirmish set-up from mission m of the chosen trail; `start` starts the game too
// (false: the mission screen's preview, which starts nothing).
void fill_trail_setup(int32_t mission, bool start);
void setup_trail_game(int32_t mission);
void preview_trail_mission(int32_t mission);
