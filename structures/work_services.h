#pragma once
// Services a structure offers the chimps that work at it: the work state its workers set and
// the cycle it reports back, and the quarry pile a grunt fetches stone from.
#include <cstdint>

#include "structures/structure_table.h"

// State 2 restarts the structure's work animation and reports 0. Any other state is set (held
// at 0 while the structure may not work; 0 also clears the production, and 3 pauses the
// animation) and the finished-cycle word is reported: non-zero once the structure's own work
// animation has come round.
// Inline: most handlers of most rows set their state every tick.
inline int32_t set_work_state(int32_t row, int32_t state) {
    constexpr int32_t kStateRestart = 2, kStateIdle = 0, kStatePaused = 3;
    if (!structure_table.is_row(row)) return 0;
    Structure& s = structure_table[row];
    if (state == kStateRestart) {
        s.cycle_done = 0;
        s.work_phase = 0;
        s.anim_step = 0;
        return 0;
    }
    // A paused structure keeps its state but its animation stands still.
    s.step_size = int16_t(state == kStatePaused ? 0 : 1);
    s.work_state = int16_t(s.work_allowed ? state : kStateIdle);
    if (s.work_state == kStateIdle) {
        s.anim_step = 0;
        s.work_cycles = 0;
        s.cycle_done = 0;
    }
    return s.cycle_done;
}
// The structure's animation counter set back to 32, so that its own animation starts again (the
// hunter's hut when he comes in with a carcass).
void restart_structure_animation(int32_t row);
// The player's finished quarry pile holding stone, with a usable access tile, that scores best
// for a grunt at (x, y): 400 less the distance, and while the grunt prefers stocked piles half
// the pile's stone (8..40 held) or all of it (41 and more). Ties go to the later row; 0 none.
int32_t find_best_quarry_pile(int32_t player, int32_t x, int32_t y, int32_t chimp);
