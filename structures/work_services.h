#pragma once
// Services a structure offers the chimps that work at it: the work state its workers set and
// the cycle it reports back, and the quarry pile a grunt fetches stone from.
#include <cstdint>

// State 2 restarts the structure's work animation and reports 0. Any other state is set (held
// at 0 while the structure may not work; 0 also clears the production, and 3 pauses the
// animation) and the finished-cycle word is reported: non-zero once the structure's own work
// animation has come round.
int32_t set_work_state(int32_t row, int32_t state);
// The player's finished quarry pile holding stone, with a usable access tile, that scores best
// for a grunt at (x, y): 400 less the distance, and while the grunt prefers stocked piles half
// the pile's stone (8..40 held) or all of it (41 and more). Ties go to the later row; 0 none.
int32_t find_best_quarry_pile(int32_t player, int32_t x, int32_t y, int32_t chimp);
