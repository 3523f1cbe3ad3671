#pragma once
// Hands the sound the views, session and game words it reads, from the layers above the engine.
#include "engine/sound/sound_hooks.h"

SoundHooks app_sound_hooks();
