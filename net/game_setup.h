#pragma once
// The game set-up: the chosen map and the option words of the set-up screen, and the snapshot of
// them taken at each game start so that a restart or the end-of-game views can bring the same
// set-up back and maps and saved games carry it. The set-up screen edits the block; it sits with
// the session because the session resets it, sends it to the other machines and snapshots it,
// and the front end sits above the session.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t kSetupMapNameBytes = 1000;

struct GameSetup {
    std::array<char, kSetupMapNameBytes> map_name;
    int32_t map_index;  // the map list index the choice came from; -1 none
    int32_t map_list_sort_column;
    int32_t map_list_first_row;
    int32_t map_list_chosen_row;
    // The option words in the order the settings chore carries them, with their reset values.
    std::array<int32_t, 4> option_switches;  // 1
    int32_t slider_option;                   // 0, up to 10,000
    int32_t percent_option;                  // 100
    int32_t option_one_a;                    // 1
    int32_t option_one_b;                    // 1
    int32_t handicap;                        // 3
    int32_t option_four;                     // 4
    int32_t three_way_choice;                // 0
    int32_t on_off_one;                      // 1
    std::array<int32_t, 5> on_off_options;   // 0
    int32_t game_rule_option;                // 0
    int32_t on_off_one_b;                    // 1
    int32_t last_on_off;                     // 0
    std::array<int32_t, 2> after_handicap;   // -1, not carried by the settings chore
    int32_t trail_game;                      // a skirmish trail mission is being set up
    // The name a network game is saved and loaded under: the typed 8-bit name on the host, its
    // encoded form on the other machines.
    std::array<char, kSetupMapNameBytes> save_name;
};

extern GameSetup game_setup;

struct GameSetupSnapshot {
    int32_t autosave_minutes;
    int32_t game_rule_option;
    std::array<char, kSetupMapNameBytes> map_name;
    std::array<uint8_t, 9> team_order;
    std::array<uint8_t, 9> slot_teams;
    std::array<int8_t, 8> position_owner;
    std::array<uint8_t, 2> padding;
    int32_t local_slot;
    int32_t handicap;
    int32_t option_one;
    int32_t option_four;
    std::array<int32_t, 9> computer_slots;
    std::array<int32_t, 9> computer_name_index;
    std::array<int32_t, 9> slot_side;
    int32_t reserved_side;  // written and read back, used by nothing else
    int32_t local_side;
    int32_t percent_option;
    int32_t map_list_sort_column;
    int32_t map_list_first_row;
    int32_t map_list_chosen_row;

    void capture();
    void restore();
};

static_assert(sizeof(GameSetupSnapshot) == 1184);
static_assert(offsetof(GameSetupSnapshot, map_name) == 8);
static_assert(offsetof(GameSetupSnapshot, team_order) == 1008);
static_assert(offsetof(GameSetupSnapshot, slot_teams) == 1017);
static_assert(offsetof(GameSetupSnapshot, position_owner) == 1026);
static_assert(offsetof(GameSetupSnapshot, local_slot) == 1036);
static_assert(offsetof(GameSetupSnapshot, handicap) == 1040);
static_assert(offsetof(GameSetupSnapshot, option_one) == 1044);
static_assert(offsetof(GameSetupSnapshot, option_four) == 1048);
static_assert(offsetof(GameSetupSnapshot, computer_slots) == 1052);
static_assert(offsetof(GameSetupSnapshot, computer_name_index) == 1088);
static_assert(offsetof(GameSetupSnapshot, slot_side) == 1124);
static_assert(offsetof(GameSetupSnapshot, local_side) == 1164);
static_assert(offsetof(GameSetupSnapshot, percent_option) == 1168);
static_assert(offsetof(GameSetupSnapshot, map_list_chosen_row) == 1180);

extern GameSetupSnapshot game_setup_snapshot;

void reset_game_setup_options();
