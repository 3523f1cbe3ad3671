#include "engine/sound/sound_system.h"

SoundSystem sound_system;
