#include "app/sound_wiring.h"

#include <array>

#include "ai/siege_ai.h"
#include "net/net_session.h"
#include "rules/advisor.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "ui/interface_services.h"
#include "ui/screen_manager.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// The local player's record; row 0 (nobody) while no slot is set.
const PlayerRecord& local_player() {
    const int32_t slot = net_session.local_slot;
    return players[slot >= 1 && slot < kPlayerRows ? slot : 0];
}

// The music's own count of the troops: the music runs at frame rate on this machine alone, so it
// never writes the siege planner's sums.
std::array<int32_t, kSiegePlayers> music_troop_points;

bool current_view_is(int32_t view) {
    return screen_manager.current_view == view;
}

}  // namespace

SoundHooks app_sound_hooks() {
    SoundHooks h = default_sound_hooks();
    h.in_map_view = [] { return screen_manager.is_map_view(); };
    // The briefing counts as a map view for the music while a campaign continues.
    h.in_briefing_continuing = [] {
        return current_view_is(VIEW_BRIEFING) && game_session.campaign_continues != 0;
    };
    h.in_mission_picture_views = [] {
        return current_view_is(VIEW_MISSION_PICTURE) || current_view_is(VIEW_MISSION_MAP) ||
               current_view_is(VIEW_BRIEFING);
    };
    h.in_credits_view = [] { return current_view_is(VIEW_CREDITS); };
    h.credits_ending = [] { return screen_manager.end_credits == 1; };
    h.campaign_chapter = [] { return game_session.chapter; };
    h.view_centre = [](int32_t* x, int32_t* y) {
        *x = map_view.centre_tile_x;
        *y = map_view.centre_tile_y;
    };
    h.local_has_campground_and_lord = [] {
        const PlayerRecord& r = local_player();
        return r.key_structures[kCampgroundSlot].structure != 0 && r.lord_chimp.row != 0;
    };
    h.scenario_type = [] { return scenario_saved_state.scenario_type; };
    // Bit 0 is the first of the two one-tick flags as the wind record stores them.
    h.wind_flags = [] {
        const VegWind& w = veg_table.wind;
        return (w.gust_2 != 0 ? 1 : 0) | (w.gust_1 != 0 ? 2 : 0);
    };
    h.game_mode = [] { return game_session.game_mode; };
    h.current_mission = [] { return game_session.current_mission; };
    h.game_paused = [] { return game_session.game_paused != 0; };
    h.net_mode = [] { return net_session.net_mode; };
    h.logic_turn = [] { return game_session.turn; };
    h.view_rotation = [] { return world_map.view_rotation; };
    h.local_enemies = [] { return local_player().enemies; };
    h.local_population = [] { return local_player().pop; };
    h.local_game_result = [] { return local_player().game_result; };
    h.advisor_frame_check = update_advisor;
    h.siege_alerts = &siege_ai.alerts;
    h.count_troop_points = [] { SiegeAi::sum_troop_points(music_troop_points); };
    h.troop_points = [](int32_t* own, int32_t* others) {
        const int32_t local = net_session.local_slot;
        *own = *others = 0;
        for (int32_t p = 1; p <= 8; ++p)
            (p == local ? *own : *others) += music_troop_points[size_t(p)];
    };
    return h;
}
