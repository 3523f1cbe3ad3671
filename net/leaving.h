#pragma once
// Players leaving a network game, the host kicking a player from the set-up, the vote by which the
// players end a game together, renaming during a session, and the end of a game when one team is
// left. Players are taken out of a running game at a chore's turn, so their castles fall at the
// same turn everywhere.
#include <cstdint>

// The set-up's kick button: the host sends the kick once per slot.
void kick_player(int32_t slot);
// The network menu's vote button: asks the others to end the game (with no other human, leaves).
void ask_vote_end();
// The vote panel's answers: 0 agree, 1 refuse.
void answer_vote_end(int32_t answer);
// The network menu's leave button.
void leave_network_game();

void chore_player_quit();
void chore_drop_player();
void chore_kick_player();
void chore_vote_end();
void chore_vote_end_answer();
void chore_end_game();
void chore_set_player_name();
