#pragma once
// The sound's own generator. Whether a sound plays depends on what each machine's view shows, so
// its draws must never move the shared random table that the simulation reads.
#include "engine/core/local_random.h"

using SoundRandom = LocalRandom;
