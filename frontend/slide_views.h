#pragma once
// The views that play shows: the one-picture logo show on the way from the campaign map to a
// briefing, the four history views of the combat campaign (a chapter's intro and end, a
// mission's picture and its map with the typewriter story), and the animated ending of a
// skirmish trail.
#include <array>
#include <cstdint>

// Registers the views and the trail ending's control list (at start-up, with the front end's).
void register_slide_views();

// Ways into the views for the campaign flow and the trails: each sets what the view shows and
// asks the screen manager for it.
void open_logo_slideshow();
void open_chapter_intro(int32_t chapter);
void open_chapter_end(int32_t chapter);
void open_mission_history(int32_t mission);  // the mission's picture, then its map
void open_trail_ending(int32_t trail);

// The shows themselves, readable by tests.
void build_logo_slideshow();
void build_history_slideshow();
void build_trail_ending_slideshow(int32_t trail);
void draw_history_animation();

enum : int32_t { HISTORY_STEADY = 0, HISTORY_FADING_IN = 1, HISTORY_FADING_OUT = 2 };

// The state the history views share.
struct HistoryViewState {
    int32_t history_picture;  // picture slot of the main picture
    int32_t history_phase;
    float history_fade;  // frame steps into the fade; the chapter intro's wait before speech
    float history_animation_step;
    int32_t speech_started;
};
extern HistoryViewState history_view;
// The corner animation: frames of "pc0.tgx".."pc7.tgx".
extern const std::array<int32_t, 50> history_animation_frames;

// The trail ending's music: changed once, when the closing caption starts.
extern int32_t trail_ending_music_changed;
