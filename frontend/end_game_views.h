#pragma once
// The victory and defeat views at the end of a game: the outcome video and, after set-up games,
// the end-of-game statistics screen with its sixteen rankings; continuing leads where the kind
// of game goes next (the set-up again, the campaign's next step, the menus, the hall of fame).
#include <cstdint>

void register_end_game_views();

// The result box a decided game shows over the map before its end view.
void show_game_over_overlay();
// The view a decided game ends in, by the local player's result.
void show_end_game_view(bool won);
// Shows a hall-of-fame record's statistics again in the victory view; continuing goes back to
// the hall of fame and records nothing.
void view_statistics_again(int32_t record);

// The view's state, which the tests read.
struct EndGameViewState {
    int32_t stats_page;
    int32_t stats_table;  // 0 or 1 in the 800x600 mode, 2 or 3 in larger ones
    int32_t caption_hover;
    int32_t continue_requested;
    int32_t viewing_again;
    int32_t result_recorded;
    int32_t game_time_ms;
    uint32_t video_wait_start;
    const char* replay_picture;
};
extern EndGameViewState end_game_view;

// The statistics screen's buttons: pages 0..15, -2 page 0, -1 continue, -100 and -101 the two
// column sets.
void on_end_statistics_button(int32_t argument);
