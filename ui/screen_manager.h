#pragma once
// The screen manager: which view is current, the pending switch, and the interface state the
// frame loop reads. Only what the loop and start-up use is here so far; the views, their
// callbacks, panels and the per-view music requests are not built yet.
#include <cstdint>

enum : int32_t {
    VIEW_NONE = 0,
    VIEW_LOGOS = 3,
    VIEW_MAP_EDITOR = 12,
    VIEW_GAME = 14,
    VIEW_GAME_OBJECT_PANEL = 16,
    VIEW_NETWORK_ENTRY = 19,
    VIEW_MAIN_MENU = 41,
};

enum : int32_t {
    GAME_MODE_COMBAT_CAMPAIGN = 0,
    GAME_MODE_MAP_EDITOR = 1,
    GAME_MODE_MAP_PLAY = 2,
    GAME_MODE_SETUP_GAME = 3,
    GAME_MODE_TUTORIAL = 4,
    GAME_MODE_ECONOMIC_CAMPAIGN = 5,
    GAME_MODE_EDITOR_PLAY = 6,
};

struct ScreenManager {
    int32_t directx_level;
    int32_t switch_delay;  // -1 none pending, 0 next frame
    uint32_t switch_time;
    int32_t current_view;
    int32_t current_kind;  // the bottom-panel kind of the map views
    int32_t requested_view;
    int32_t current_mission;
    int32_t game_mode;
    int32_t turn;
    int32_t game_paused;
    int32_t game_running;
    int32_t redraw_counter;  // frames of full interface redraw still due
    int32_t view_fading;
    uint32_t play_start_time;
    int32_t game_speed;                  // logic ticks per second; 0 is taken as 40
    int32_t game_speed_factor;           // > 1 faster, < 0 slower by that factor, else normal
    int32_t preview_has_built_in_title;  // the previewed map is a built-in map with a description
    // Read by the game tick and the players' rules.
    int32_t calendar_stopped;
    int32_t calendar_word;    // cleared with the calendar stop at a new game
    int32_t editor_simulate;  // the map editor's own pause
    int32_t trail_selected;   // 1..3, 0 none
    int32_t free_build;       // a debugging switch of the window procedure: nothing is charged

    void construct();
    void switch_screen(int32_t view, int32_t delay_ms);
    void apply_pending_switch();
    bool is_map_view() const;
    bool panel_needs_full_redraw() const;
    void tick_interface_redraw();
};

extern ScreenManager screen_manager;
