#pragma once
// The front end's own words that several of its views share: the difficulty kept per list, the
// player colours a game starts with, which slots are played by humans, and the fade the set-up
// and map list views run on entry and before a game starts.
#include <array>
#include <cstdint>

enum : int32_t {
    DIFFICULTY_COMBAT = 0,
    DIFFICULTY_ECONOMICS = 1,
    DIFFICULTY_LIST_KIND_0 = 2,  // the entries of map list kinds 0..3 follow
};

struct FrontEndState {
    std::array<int32_t, 6> difficulties;  // combat, economics, list kinds 0..3
    std::array<int32_t, 9> player_colour_table;
    // The table as a game from the set-up started with, which the next set-up of a network
    // session gets back whatever the game did to it.
    std::array<int32_t, 9> saved_player_colours;
    std::array<int32_t, 9> human_slots;  // 1 human, -1 not
    int32_t first_entry;                 // a menu opens the map select view afresh
    int32_t trail_game;                  // a skirmish trail game is running
    int32_t restart_pending;
    // Fade of the set-up and map list views: level 0..32, direction (negative in, positive out).
    int32_t fade_level;
    int32_t fade_direction;
    uint32_t fade_start;

    void reset();
    void reset_player_colours();
};
extern FrontEndState front_end_state;

// Steps the fade by the time since its start (a level per 40 ms): fading in ends at 0, fading
// out at 32, where the pending view switch is made to happen at once.
void step_front_fade(uint32_t now);
void start_front_fade(int32_t direction, uint32_t now);
