#pragma once
// The panels of a running network game: the progress box in which a save runs and stays open
// until every machine has saved, and the vote panel that asks the other players whether to end
// the game.
#include <cstdint>

// Gives the progress box and the vote panel their drawing and their buttons (at start-up).
void register_network_game_panels();

// The vote panel's buttons: 4 agrees, 5 refuses.
inline constexpr int32_t kVoteAgreeButton = 4, kVoteRefuseButton = 5;
inline constexpr int32_t kVoteButtonX = 50, kVoteAgreeY = 95, kVoteRefuseY = 146;
inline constexpr int32_t kVoteButtonWidth = 300, kVoteButtonHeight = 27;
// Whole seconds the vote panel still waits for an answer, from the vote's start.
int32_t vote_seconds_left(uint32_t now_ms);
