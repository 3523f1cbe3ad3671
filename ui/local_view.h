#pragma once
// What this machine's interface shows (the current view, its panel kind, the speech switch), for
// the few simulation reads that need it. Local to one machine and written only by the interface.
#include <cstdint>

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

struct LocalView {
    int32_t current_view;
    int32_t current_kind;
    int32_t speech_flag;       // the player's speech switch: advisor and alert lines are spoken
    int32_t ticks_last_frame;  // logic ticks the frame loop ran in its last frame

    bool is_map_view() const;
};

// The screen manager's own copy; the simulation only reads it.
extern const LocalView& local_view;

// Outside network games: a popup or the large help page pauses the game.
bool is_game_paused_by_popup();
