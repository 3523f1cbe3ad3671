#pragma once
// What the sound reads from the layers above the engine (the interface, the session, the players,
// the siege AI, the world map), handed in as functions at start-up so that the engine never
// includes them. Every hook has a neutral default: no view, single player, no enemies.
#include <cstdint>

// The siege AI's military alert words that the music director reads and clears.
struct SiegeAlertWords {
    int32_t structures_hit;
    int32_t invasion_alert;
    int32_t troops_attacked;
    int32_t invasion_arrived;
    int32_t invasion_spent;
};

struct SoundHooks {
    // The interface's views.
    bool (*in_map_view)();               // the map editor or a game view shows
    bool (*in_briefing_continuing)();    // the briefing view while a campaign continues
    bool (*in_mission_picture_views)();  // mission picture, mission map or briefing
    bool (*in_credits_view)();
    bool (*credits_ending)();
    int32_t (*game_mode)();        // GAME_MODE_*
    int32_t (*current_mission)();  // the campaign mission, 1..20 while one runs
    int32_t (*campaign_chapter)();
    bool (*game_paused)();
    // The map view's centre tile and its rotation (0, 2, 4, 6).
    void (*view_centre)(int32_t* x, int32_t* y);
    int32_t (*view_rotation)();
    // The session.
    int32_t (*net_mode)();  // 0 single, 1 network, 99 skirmish set-up
    int32_t (*logic_turn)();
    // The local player.
    int32_t (*local_enemies)();
    int32_t (*local_population)();
    int32_t (*local_game_result)();
    bool (*local_has_campground_and_lord)();
    int32_t (*scenario_type)();
    // The siege AI.
    SiegeAlertWords* siege_alerts;
    void (*count_troop_points)();                         // recounts the sums below
    void (*troop_points)(int32_t* own, int32_t* others);  // the local player's, the other seven's
    // The vegetation's two wind flags, bits 0 and 1.
    int32_t (*wind_flags)();
    // The advisor's per-frame check in network games.
    void (*advisor_frame_check)();
};

SoundHooks default_sound_hooks();
extern SoundHooks sound_hooks;
