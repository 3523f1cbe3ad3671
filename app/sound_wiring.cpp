#include "app/sound_wiring.h"

#include <array>

#include "ai/siege_ai.h"
#include "net/net_session.h"
#include "rules/advisor.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

// What is not wired yet keeps its neutral default: the briefing, mission-picture and credits
// views, the campaign chapter, the map view's centre tile, the local player's campground and lord
// and the vegetation's wind flags all belong to subsystems that are not built yet.
namespace {

// The local player's record; row 0 (nobody) while no slot is set.
const PlayerRecord& local_player() {
    const int32_t slot = net_session.local_slot;
    return players[slot >= 1 && slot < kPlayerRows ? slot : 0];
}

// The music's own count of the troops: the music runs at frame rate on this machine alone, so it
// never writes the siege planner's sums.
std::array<int32_t, kSiegePlayers> music_troop_points;

}  // namespace

SoundHooks app_sound_hooks() {
    SoundHooks h = default_sound_hooks();
    h.in_map_view = [] { return screen_manager.is_map_view(); };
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
