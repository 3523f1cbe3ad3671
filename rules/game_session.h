#pragma once
// The running game's session words, which the simulation reads and writes: the game mode, the turn
// and serial counter, speed and pause, the current mission with the campaign and trail progress.
#include <array>
#include <cstdint>

enum : int32_t {
    GAME_MODE_COMBAT_CAMPAIGN = 0,
    GAME_MODE_MAP_EDITOR = 1,
    GAME_MODE_MAP_PLAY = 2,
    GAME_MODE_SETUP_GAME = 3,
    GAME_MODE_TUTORIAL = 4,
    GAME_MODE_ECONOMIC_CAMPAIGN = 5,
    GAME_MODE_EDITOR_PLAY = 6,
};

constexpr int32_t kNoMission = 1000;
// A set-up game plays mission 22 + its game type.
constexpr int32_t kFirstSetupMission = 22;
constexpr int32_t kWeaponKinds = 6;  // goods kinds 17..22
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

struct GameSession {
    // Campaign progress: the chapter and mission being played, the best reached, the outcome.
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
    int32_t serial_counter;
    int32_t game_speed;  // logic ticks per second; 0 is taken as 40
    int32_t calendar_stopped;
    int32_t mission_end;
    std::array<TrailBlock, 3> trail_blocks;
    int32_t trail_selected;
    // The map list's flag for the map being played: its invaders keep their numbers at every
    // difficulty when the local player is not player 1.
    int32_t map_list_scaling;
    // The keep household's jester and lady, granted by the combat campaign by mission; the
    // household chimps they remove follow with the chimp table.
    int32_t jester_flag;
    int32_t lady_flag;

    // Words the frame loop and the game tick share.
    int32_t game_paused;  // > 0 paused, < 0 the one tick that follows loading
    int32_t game_running;
    uint32_t play_start_time;
    int32_t game_speed_factor;  // > 1 faster, < 0 slower by that factor, else normal
    // Read by the game tick and the players' rules (with calendar_stopped and trail_selected).
    // Set while the notice that a keep or granary is missing is shown; the calendar of a game
    // without other machines stands still meanwhile. Cleared with the calendar stop.
    int32_t calendar_word;
    int32_t editor_simulate;  // the map editor's own pause
    int32_t free_build;       // a debugging switch of the window procedure: nothing is charged
    // Set by the front-end menus for the game they start: a new blacksmith then makes swords
    // first instead of maces.
    int32_t menu_game_flag;
    // Whether this game lets each weapon be made (goods kinds 17..22, bows first; 0 left out):
    // a game type or a mission's build list may leave some out. Kept in saved games.
    std::array<int32_t, kWeaponKinds> weapon_availability;

    void construct();
    // False for a weapon (goods kind 17..22) this game leaves out; true for every other kind.
    bool weapon_allowed(int32_t goods) const;
    // Every weapon but those the current mission's set-up game type leaves out.
    void allow_setup_game_weapons();
    // A saved game written before the words were kept holds none of them set: they are taken
    // again from what it says of the game (its mode, mission and build list).
    void settle_loaded_weapons();
    // The start times of trail 1..3 from their best times; 0 recomputes all three.
    void compute_trail_start_times(int32_t trail);
    // The jester and lady the current mission grants; a member not granted leaves the castle.
    void apply_campaign_progress_flags();
    void clear_campaign_progress_flags();
};

extern GameSession game_session;

// The weapon words a mission's build list gives (the scenario's weapon groups).
std::array<int32_t, kWeaponKinds> mission_weapons();

// What the simulation asks of the interface, which takes it at its next frame. Nothing in the
// simulation reads it back, so it is no part of the lockstep state.
struct InterfaceRequests {
    int32_t full_redraw;  // frames of full interface redraw asked for, 0 none
};

extern InterfaceRequests interface_requests;
