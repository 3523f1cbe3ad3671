#pragma once
// The interface's own generator, for every draw a panel or view makes (which announcer line, which
// picture): the interface runs on one machine only, so it never draws the shared random table.
#include <cstdint>

#include "engine/core/local_random.h"

extern LocalRandom interface_random;
// Seeded once at start-up from the clock: every run may differ, and no other machine cares.
void seed_interface_random(uint32_t value);
