/*
 * Reads the armourer's single-game table by step, giving 0 outside it, and pins two table sizes at
 * compile time.
 */
#include "structures/workshop_programs.h"

#include <iterator>

static_assert(std::size(workshop_tables::kBowCarve) == 298 &&
              std::size(workshop_tables::kBakeKnead) == 393);

int32_t armourer_single_frame(int32_t step) {
    const auto& beat = workshop_tables::kArmourBeat;
    if (step < 0 || size_t(step) >= beat.size()) return 0;
    return beat[size_t(step)];
}
