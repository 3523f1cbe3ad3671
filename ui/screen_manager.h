#pragma once
// The screen manager: which view is current and the pending switch with its per-view entry
// actions and music, which bottom-panel kind or build-menu page the map views show, and the
// session-wide interface state other parts share (game mode, turn and serial counter, speed,
// campaign and trail progress). Words that belong to parts not built yet (map loading, the
// set-up view, the order input, the editor) are added by those parts.
#include <array>
#include <cstdint>

#include "ui/controls.h"

enum : int32_t {
    VIEW_NONE = 0,
    VIEW_LOGOS = 3,
    VIEW_MAP_EDITOR = 12,
    VIEW_GAME = 14,
    VIEW_GAME_OBJECT_PANEL = 16,
    VIEW_EDITOR_MENU = 17,
    VIEW_EDITOR_MAP_KIND = 18,
    VIEW_NETWORK_ENTRY = 19,
    VIEW_GAME_SETUP = 20,
    VIEW_NETWORK_WAIT = 21,
    VIEW_HELP = 22,
    VIEW_MAIN_MENU_OLD = 23,  // taken as VIEW_MAIN_MENU
    VIEW_NETWORK_BACKGROUND = 25,
    VIEW_LOGO_SLIDESHOW = 26,
    VIEW_CAMPAIGN_MAP = 27,
    VIEW_BRIEFING = 28,
    VIEW_VICTORY = 29,
    VIEW_DEFEAT = 30,
    VIEW_EDITOR_NEW_MAP_SIZE = 31,
    VIEW_GAME_START = 33,
    VIEW_MAP_SELECT = 35,
    VIEW_COMBAT_MISSIONS = 38,
    VIEW_ECONOMIC_MISSIONS = 39,
    VIEW_PLAYER_NAME = 40,
    VIEW_MAIN_MENU = 41,
    VIEW_COMBAT_MENU = 42,
    VIEW_ECONOMICS_MENU = 43,
    VIEW_BUILDER_MENU = 44,
    VIEW_CREDITS = 45,
    VIEW_EDITOR_PLAY_MENU = 47,
    VIEW_INTRO_VIDEO = 48,
    VIEW_BLANK = 49,
    VIEW_MISSION_PICTURE = 50,
    VIEW_MISSION_MAP = 51,
    VIEW_CHAPTER_INTRO = 52,
    VIEW_CHAPTER_END = 53,
    VIEW_QUICK_SKIRMISH = 54,
    VIEW_SKIRMISH_MENU = 55,
    VIEW_TRAIL_MISSION = 56,
    VIEW_TRAIL_MAP = 57,
    VIEW_HALL_OF_FAME = 58,
    VIEW_SKIRMISH_RESTART = 61,
    VIEW_TRAIL_ENDING = 62,
    VIEW_SCENARIO_EDITOR = 1002,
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

constexpr int32_t kNoMission = 1000;
constexpr int32_t kTrailSlots = 50;

// One skirmish trail's progress.
struct TrailBlock {
    int32_t played;
    std::array<int32_t, kTrailSlots> best_times;
    std::array<int32_t, kTrailSlots> start_times;
    int32_t start_time;
    int32_t setup_word;
    int32_t position;
    int32_t current_start;  // the start date of the mission being played, in months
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

struct ScreenManager {
    int32_t directx_level;
    int32_t switch_delay;  // -1 none pending, 0 next frame
    uint32_t switch_time;
    int32_t current_view;
    int32_t current_kind;
    int32_t sub_panel;
    int32_t requested_view;
    int32_t requested_kind;
    int32_t game_view_kind;
    int32_t object_view_kind;
    int32_t editor_view_kind;
    int32_t saved_kind;
    int32_t troops_saved_kind;
    int32_t chapter;
    int32_t current_mission;
    std::array<int32_t, 4> chapter_best;
    int32_t economic_best;
    int32_t missions_open;
    int32_t mission_outcome;
    int32_t campaign_continues;
    int32_t win_request;  // the local player asks to win a skirmish now; the game tick answers it
    int32_t game_mode;
    int32_t editor_play;
    int32_t mission_chosen;
    int32_t turn;
    int32_t combat_noise;  // raised by every hit on a wall or structure; the music reads it
    // Raised whenever a chimp that is no animal comes under a first blow; for the music and the
    // advisor.
    int32_t chimps_attacked;
    // The map view's shake, raised by every missile that strikes a person or an engine. The map
    // view does not shake by it yet, and nothing lets it settle.
    int32_t screen_shake;
    int32_t map_view_shown;
    int32_t redraw_counter;  // frames of full interface redraw still due
    int32_t serial_counter;
    int32_t game_speed;        // logic ticks per second; 0 is taken as 40
    int32_t ticks_last_frame;  // logic ticks the frame loop ran in its last frame
    int32_t help_tips;
    int32_t calendar_stopped;
    int32_t mission_end;
    int32_t pending_slot;
    int32_t no_highlights;  // one-frame block of view input and highlights
    ControlAction leave_callback;
    std::array<TrailBlock, 3> trail_blocks;
    int32_t trail_selected;
    // The map list's flag for the map being played: its invaders keep their numbers at every
    // difficulty when the local player is not player 1.
    int32_t map_list_scaling;
    int32_t paused;
    int32_t speech_flag;
    int32_t hover_word;
    int32_t end_credits;
    // The keep household's jester and lady: words of the game state that the combat campaign
    // grants by mission; they move there with the game state, and the household chimps they
    // remove follow with the chimp table.
    int32_t jester_flag;
    int32_t lady_flag;

    // Words of the frame loop.
    int32_t game_paused;
    int32_t game_running;
    int32_t view_fading;
    uint32_t play_start_time;
    int32_t game_speed_factor;           // > 1 faster, < 0 slower by that factor, else normal
    int32_t preview_has_built_in_title;  // the previewed map is a built-in map with a description
    // Read by the game tick and the players' rules (with calendar_stopped and trail_selected).
    // Set while the notice that a keep or granary is missing is shown; the calendar of a game
    // without other machines stands still meanwhile. Cleared with the calendar stop.
    int32_t calendar_word;
    int32_t editor_simulate;  // the map editor's own pause
    int32_t free_build;       // a debugging switch of the window procedure: nothing is charged
    // The minimap shows sides only: the local team in the local colour, every enemy in one other
    // colour, no animals. Cleared when a file is read.
    int32_t minimap_switch;
    // Set by the front-end menus for the game they start: a new blacksmith then makes swords
    // first instead of maces.
    int32_t menu_game_flag;

    void construct();
    void switch_screen(int32_t view, int32_t delay_ms);
    void apply_pending_switch();
    bool is_map_view() const;
    bool panel_needs_full_redraw() const;
    void tick_interface_redraw();
    void save_game_panel();
    void restore_game_panel();
    // The start times of trail 1..3 from their best times; 0 recomputes all three.
    void compute_trail_start_times(int32_t trail);
    // Where a won or lost campaign mission leads, with the progress it records.
    void on_combat_mission_won();
    void on_economic_mission_won();
    void retry_combat_mission();
    void retry_economic_mission();
    void apply_campaign_progress_flags();
    void clear_campaign_progress_flags();

private:
    int32_t requested_kind_for(int32_t view);
};

extern ScreenManager screen_manager;

// The Tab key's cycle: hides and shows the bottom panel of the map views.
void cycle_game_panel_state();
// Outside network games: a popup or the large help page pauses the game.
bool is_game_paused_by_popup();
