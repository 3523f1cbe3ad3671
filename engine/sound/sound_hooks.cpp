/*
 * Answers every hook with a neutral value, so callers can use the table before the real layers are
 * wired in, without testing for null.
 */
#include "engine/sound/sound_hooks.h"

namespace {

// Real storage behind the siege_alerts pointer, because reset_music_director writes through it.
SiegeAlertWords unwired_siege_alerts;

bool no() {
    return false;
}
int32_t zero() {
    return 0;
}

}  // namespace

SoundHooks default_sound_hooks() {
    // All default tables share these words, so each new table starts them from zero.
    unwired_siege_alerts = {};
    SoundHooks h{};
    h.in_map_view = no;
    h.in_briefing_continuing = no;
    h.in_mission_picture_views = no;
    h.in_credits_view = no;
    h.credits_ending = no;
    h.game_mode = zero;
    h.current_mission = zero;
    h.campaign_chapter = zero;
    h.game_paused = no;
    h.view_centre = [](int32_t* x, int32_t* y) { *x = *y = 0; };
    h.view_rotation = zero;
    h.net_mode = zero;
    h.logic_turn = zero;
    h.local_enemies = zero;
    h.local_population = zero;
    h.local_game_result = zero;
    h.local_has_campground_and_lord = no;
    h.scenario_type = zero;
    h.siege_alerts = &unwired_siege_alerts;
    h.count_troop_points = [] {};
    h.troop_points = [](int32_t* own, int32_t* others) { *own = *others = 0; };
    h.wind_flags = zero;
    h.advisor_frame_check = [] {};
    return h;
}

SoundHooks sound_hooks = default_sound_hooks();
