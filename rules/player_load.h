#pragma once
// The players' words that index or bound tables, checked when a map or saved game is read: a
// file that holds a value outside its range is refused before any of it is taken.
#include <cstdint>
#include <span>

#include "engine/files/section_file.h"

// The player records: the words that index the rules' tables or bound their figures (the
// waiting-history cursor, tax level, rations, popularity, the next food kind).
bool check_player_records(std::span<const uint8_t> bytes, int32_t section, LoadRefusal& refusal);
// The game-state area: the count of recorded months, the market's prices and the trader's
// state, last player and entry tile.
bool check_game_state_words(std::span<const uint8_t> bytes, int32_t section, LoadRefusal& refusal);
// The step of the player update's cycle, 0..199.
bool check_update_step(std::span<const uint8_t> bytes, int32_t section, LoadRefusal& refusal);
