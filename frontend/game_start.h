#pragma once
// Starting a game: a set-up game from the chosen map and the set-up values (the map's own keeps
// and lords give way to a castle for every occupied slot, with the starting goods, troops and
// options), or a single map picked from the map select view.
#include <array>
#include <cstdint>

#include "net/teams.h"
#include "rules/players.h"

extern const std::array<std::array<int32_t, 25>, 4> start_goods_table;  // by level 1..3
extern const std::array<int32_t, 4> start_gold_table;
extern const std::array<int32_t, 6> troop_handicap_percent_human;  // by handicap 0..5
extern const std::array<int32_t, 6> troop_handicap_percent_lord;
extern const std::array<int32_t, 6> peace_time_ticks;  // by peace time choice 0..5

constexpr int32_t kTroopKinds = 20;
struct TroopCount {
    int32_t kind;
    int32_t count;
};
struct StartingTroopRow {
    int32_t giver;  // lord 1..16, 18 a human, 19 a human with the player-active flag
    int32_t level;  // start resources 1..3
    std::array<TroopCount, 3> counts;
};
constexpr int32_t kStartingTroopRows = 54;
extern const std::array<StartingTroopRow, kStartingTroopRows> starting_troop_rows;

constexpr int32_t kHumanGiver = 18, kActiveHumanGiver = 19;
// The 20 troop counts a giver starts with at a level, scaled by percent (rounded toward zero).
std::array<int32_t, kTroopKinds> starting_troops(int32_t giver, int32_t level, int32_t percent);

// The keep position of each start position 1..8 in the map just loaded; (-1, -1) where none.
struct KeepPosition {
    int32_t x = -1, y = -1;
};

// Starts a set-up game from the chosen map. `layouts` is null, or eight castle layouts for the
// computer slots 1..8. False when the map could not be read: the set-up is as it was, the world
// empty, and the notice names the file and the reason.
bool start_game_from_map(const std::array<int32_t, 8>* layouts);
// How the set-up start reads its map ("NAME.map"): from the maps folder. The whole-game harness
// paints its generated map here instead, so that its network games start as the program's do.
extern bool (*load_setup_map)(const char* file_name);
// The part of the set-up start that follows the map's load: turns the map just loaded, whose
// keeps mark its start positions, into a set-up game from the set-up values (teams, a keep for
// every occupied slot, starting goods, gold and troops, market and options). The view is left
// as it is; the caller enters the game. The whole-game harness starts its set-up games here
// from a map it painted itself.
void begin_setup_game(const std::array<int32_t, 8>* layouts = nullptr);
// A network save just loaded on every machine: once every player of the save has answered, the
// host sends the loaded game's slot table and its hello, the slots nobody plays lose their
// castles (the hill's keep stays while King of the Hill is on) and the lords are named. False
// while players are missing. The start view of a loaded game runs it every frame; the
// whole-game harness runs it from its own loop.
bool take_loaded_network_game();
// The pass-through view of a loaded network save: it enters the game once the save is taken.
void register_game_start_view();
// Starts the map selected in the map select view (restart 0) or the remembered one (1).
bool start_map_list_game(int32_t restart);

// Slots: a slot is occupied by a human (an id) or a computer lord; the human takes precedence.
bool slot_is_human(int32_t slot);
bool slot_is_occupied(int32_t slot);
int32_t count_occupied_slots();
