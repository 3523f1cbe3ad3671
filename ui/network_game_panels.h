#pragma once
// The panels of a running network game: the progress box in which a save runs and stays open
// until every machine has saved, the network menu from which a player leaves or asks the others
// to end the game, and the vote panel that asks the other players whether to end it.
#include <cstdint>

// Gives the progress box, the network menu and the vote panel their drawing and their buttons
// (at start-up).
void register_network_game_panels();

// The network menu's buttons: 1 leaves, 2 asks to end the game by vote, 3 closes the menu.
inline constexpr int32_t kNetworkMenuLeave = 1, kNetworkMenuVote = 2, kNetworkMenuClose = 3;
inline constexpr int32_t kNetworkMenuButtonX = 50, kNetworkMenuFirstY = 90, kNetworkMenuStep = 50;
inline constexpr int32_t kNetworkMenuPanel = 33;
void on_network_menu_button(int32_t button);

// The vote panel's buttons: 4 agrees, 5 refuses.
inline constexpr int32_t kVoteAgreeButton = 4, kVoteRefuseButton = 5;
inline constexpr int32_t kVoteButtonX = 50, kVoteAgreeY = 95, kVoteRefuseY = 146;
inline constexpr int32_t kVoteButtonWidth = 300, kVoteButtonHeight = 27;
// Whole seconds the vote panel still waits for an answer, from the vote's start.
int32_t vote_seconds_left(uint32_t now_ms);
