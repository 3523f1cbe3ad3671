#pragma once
// The screen manager: which view is current and the pending switch with its entry actions and
// music, and the panel kinds and interface words of the views; the game's session is rules/'s.
#include <array>
#include <cstdint>

#include "ui/controls.h"
#include "ui/local_view.h"

// Kinds of VIEW_GAME beyond the build-menu pages 10..49.
enum : int32_t {
    GAME_PAGE_FIRST = 10,
    GAME_PAGE_NO_KEEP = 13,
    GAME_PAGE_NO_BUILDING = 48,
    GAME_PAGE_NO_GRANARY = 49,
    GAME_PANEL_HIDDEN = 60,
    GAME_PANEL_TROOPS = 61,
    GAME_PANEL_TROOPS_HIDDEN = 62,
    EDITOR_PANEL_DEFAULT = 231,
};

// What a view switch asks of the music.
struct MusicRequest {
    bool track15_then_fade = false;
    bool stop_speech = false;
    bool stop = false;
    bool fade = false;
    bool director = false;  // the music director chooses: its time now / 2, no track selected
    bool restart = false;
    int32_t track = -1;   // -1 none
    int32_t volume = -1;  // -1: the track's list volume, else scaled by volume / 127
};

// The facts the music choice of a switch reads.
struct MusicContext {
    int32_t from_view;
    int32_t game_mode;
    int32_t campaign_continues;
    int32_t selected_track;  // -1 none
    int32_t music_fading;
    int32_t current_mission;
    int32_t chapter;
    int32_t map_view_shown;
    int32_t end_credits;
};
MusicRequest music_for_view_switch(int32_t to_view, const MusicContext& context);

// The view words the simulation may read are the LocalView base's.
struct ScreenManager : LocalView {
    int32_t directx_level;
    int32_t switch_delay;  // -1 none pending, 0 next frame
    uint32_t switch_time;
    int32_t sub_panel;
    int32_t requested_view;
    int32_t requested_kind;
    int32_t game_view_kind;
    int32_t object_view_kind;
    int32_t editor_view_kind;
    int32_t saved_kind;
    int32_t troops_saved_kind;
    int32_t map_view_shown;
    int32_t redraw_counter;  // frames of full interface redraw still due
    int32_t help_tips;
    int32_t pending_slot;
    int32_t no_highlights;  // one-frame block of view input and highlights
    ControlAction leave_callback;
    int32_t paused;
    int32_t hover_word;
    int32_t end_credits;
    int32_t jester_clicks;  // the jester's panel opened, up to three times

    // Words of the frame loop.
    int32_t view_fading;
    int32_t preview_has_built_in_title;  // the previewed map is a built-in map with a description
    // The minimap shows sides only: the local team in the local colour, every enemy in one other
    // colour, no animals. Cleared when a file is read.
    int32_t minimap_switch;

    // Words of the keys. The hidden mode lasts for the run; the return tiles (-1 none) are where
    // the view stood before a go-to key jumped to a main structure, by the key's category slot;
    // the bookmarks (-1 none) are the tiles stored with Alt, Control and a digit.
    int32_t hidden_mode;
    int32_t dungeon_trigger;  // Alt+U armed it on a dungeon's panel
    std::array<int32_t, 8> return_tiles;
    std::array<int32_t, 10> view_bookmarks;

    void construct();
    void switch_screen(int32_t view, int32_t delay_ms);
    void apply_pending_switch();
    bool panel_needs_full_redraw() const;
    void tick_interface_redraw();
    // Takes the simulation's redraw requests into the redraw counter before a frame is drawn.
    void take_interface_requests();
    void save_game_panel();
    void restore_game_panel();
    // Where a won or lost campaign mission leads, with the progress it records.
    void on_combat_mission_won();
    void on_economic_mission_won();
    void retry_combat_mission();
    void retry_economic_mission();

private:
    int32_t requested_kind_for(int32_t view);
};

extern ScreenManager screen_manager;

// The Tab key's cycle: hides and shows the bottom panel of the map views.
void cycle_game_panel_state();
