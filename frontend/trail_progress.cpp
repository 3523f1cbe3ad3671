/*
 * Tracks how far a trail has been played and turns a trail mission into a skirmish set-up and a
 * running game. fill_trail_setup copies a mission's row into the network session and game set-up
 * and, when starting, notes the mission and its start date in the trail block. record_trail_game
 * later relies on both notes to work out the months taken and whose best time they are. When a
 * best time changes here, the later start dates are computed again by game_session, which owns the
 * blocks.
 */
#include "frontend/trail_progress.h"

#include <algorithm>
#include <cstdio>

#include "engine/text/edit_boxes.h"
#include "frontend/front_end_state.h"
#include "frontend/game_start.h"
#include "frontend/hall_of_fame.h"
#include "frontend/setup_rules.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kMonthsPerYear = 12;
constexpr std::array<int32_t, kTrailCount> kHallOfFameKindBase = {1, 51, 81};

// The trail must already be in range, as it is not clamped here.
bool mission_inside(int32_t trail, int32_t mission) {
    return mission >= 0 && mission < kTrailLengths[size_t(trail)];
}

}  // namespace

int32_t selected_trail() {
    return std::clamp(game_session.trail_selected, 0, kTrailCount - 1);
}

// Gives the live block, so changes through the reference are kept. A trail out of range reaches
// the nearest valid one.
TrailBlock& trail_block(int32_t trail) {
    return game_session.trail_blocks[size_t(std::clamp(trail, 0, kTrailCount - 1))];
}

int32_t trail_last_mission(int32_t trail) {
    return kTrailLengths[size_t(std::clamp(trail, 0, kTrailCount - 1))] - 1;
}

int32_t trail_date_reached(int32_t trail) {
    const TrailBlock& b = trail_block(trail);
    const int32_t last = trail_last_mission(trail);
    const int32_t played = std::clamp(b.played, 0, last + 1);
    if (played <= last) return b.start_times[size_t(played)];
    // Every mission played: the last one's start and its time.
    const int32_t best = b.best_times[size_t(last)];
    // The skip mark is the cost of a skip in months, negated, so it is turned round here; another
    // negative time adds nothing.
    return b.start_times[size_t(last)] + (best == kSkippedMission ? -best : std::max(best, 0));
}

// Counts skip marks among the played missions: two marks leave one skip. Winning a skipped mission
// later overwrites its mark and so gives the skip back.
int32_t trail_skips_left(int32_t trail) {
    const TrailBlock& b = trail_block(trail);
    const int32_t played = std::clamp(b.played, 0, trail_last_mission(trail) + 1);
    const auto skipped =
        std::count(b.best_times.begin(), b.best_times.begin() + played, kSkippedMission);
    return std::max(0, kTrailSkips - int32_t(skipped));
}

bool skip_trail_mission(int32_t trail) {
    TrailBlock& b = trail_block(trail);
    if (trail_skips_left(trail) <= 0) return false;
    const int32_t next = b.played;
    if (next < 0 || next >= trail_last_mission(trail)) return false;
    // The flag moves before the test below, so a mission that already has a time returns false
    // with the position changed.
    b.position = next;
    if (b.best_times[size_t(next)] != -1) return false;
    b.best_times[size_t(next)] = kSkippedMission;
    ++b.position;
    ++b.played;
    game_session.compute_trail_start_times(trail + 1);
    return true;
}

int32_t record_trail_game(bool victory) {
    const int32_t trail = selected_trail();
    TrailBlock& b = trail_block(trail);
    const int32_t p = std::clamp(b.position, 0, trail_last_mission(trail));
    if (!victory) return VIEW_TRAIL_MAP;
    const GameStateArea& g = players.game_state;
    // Both dates are in months: a start at 14250 (year 1187, month 6) and an end in year 1188,
    // month 2 (14258) give 8.
    const int32_t months = g.game_year * kMonthsPerYear + g.game_month - b.current_start;
    int32_t& best = b.best_times[size_t(p)];
    // A negative best means unplayed or skipped, so a first win is recorded whatever its length.
    if (best < 0 || best > months) {
        best = months;
        game_session.compute_trail_start_times(trail + 1);
    }
    // The count never falls here, so replaying an early mission doesn't close later ones.
    if (p >= b.played) b.played = p + 1;
    const int32_t last = trail_last_mission(trail);
    if (p < last) {
        b.position = p + 1;
        return VIEW_TRAIL_MAP;
    }
    return VIEW_TRAIL_ENDING;
}

// The mission counts from 0, so mission 4 of trail 1 gives 55.
int32_t trail_hall_of_fame_kind(int32_t trail, int32_t mission) {
    return kHallOfFameKindBase[size_t(std::clamp(trail, 0, kTrailCount - 1))] + mission;
}

void fill_trail_setup(int32_t mission, bool start) {
    const int32_t trail = selected_trail();
    if (!mission_inside(trail, mission)) return;
    const TrailMission& row = trail_missions(trail)[size_t(mission)];
    NetSession& n = net_session;
    // Both resets have to come before the fields filled in below.
    n.reset_session_state();
    n.is_host = 1;
    n.net_mode = NET_MODE_SKIRMISH_SETUP;
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    reset_game_setup();
    for (auto& name : n.slot_names)
        name.fill(0);
    std::snprintf(n.slot_names[1].data(), n.slot_names[1].size(), "%s", edit_boxes.field_text(0));
    claim_local_slot();
    game_setup.map_index = -1;
    setup_options.king_of_the_hill = 0;
    const int32_t players_in = std::clamp(row.player_count, 1, 8);
    // Slot 1 is the local player, so lords[0] is not used: with three players, slots 2 and 3 take
    // lords[1] and lords[2].
    for (int32_t i = 1; i < players_in; ++i) {
        n.computer_slots[size_t(i + 1)] = row.lords[size_t(i)];
        choose_lord_name_variant(i + 1);
    }
    n.position_owner.fill(kFreePosition);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t p = row.positions[size_t(i)];
        // Turns player-to-position into position-to-player: position 5 for player index 2 sets
        // entry 4 to 2. Position 0 claims nothing.
        if (p >= 1 && p <= 8) n.position_owner[size_t(p - 1)] = int8_t(i);
    }
    for (int32_t i = 0; i < 8; ++i)
        n.slot_teams[size_t(i + 1)] = i < players_in ? uint8_t(row.teams[size_t(i)]) : 0;
    accept_setup_map_name(row.map_name);
    game_setup.handicap = row.handicap;
    n.start_resources = row.start_resources;
    if (!start) return;
    n.slot_ready.fill(1);
    TrailBlock& b = trail_block(trail);
    game_setup.trail_game = front_end_state.trail_game = 1;
    b.position = mission;
    if (!start_game_from_map(&row.layouts)) return;
    // The date is set once the start has succeeded; month 14250 becomes year 1187, month 6, with
    // months counted from 0.
    b.current_start = b.start_times[size_t(mission)];
    GameStateArea& g = players.game_state;
    g.game_year = b.current_start / kMonthsPerYear;
    g.game_month = b.current_start % kMonthsPerYear;
}

void setup_trail_game(int32_t mission) {
    fill_trail_setup(mission, true);
}

void preview_trail_mission(int32_t mission) {
    fill_trail_setup(mission, false);
}
