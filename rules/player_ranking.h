#pragma once
// The ranking of the players by a wealth score: the diplomacy panel shows the score, the advisor
// announces the local player's rank and the computer lords' reminders ask who leads.
#include <cstdint>

// Goods at their market sell price, people, gold and the troop strength gathered over the game.
int32_t player_ranking_score(int32_t player);
// Rank 1.. among the players who took part and whose lord lives; 0 when not ranked.
int32_t player_rank(int32_t player);
// The player holding rank index + 1; -1 when nobody holds it or the index is outside 0..7.
int32_t player_at_rank(int32_t index);
// The lord number of the top-ranked player when that player is a computer lord, else 0.
int32_t leading_ai_lord();
// The ranked player in last place; -1 when nobody is ranked.
int32_t last_ranked_player();
int32_t local_player_rank();
