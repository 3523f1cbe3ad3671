/*
 * Defines the one global SoundSystem; static storage zeroes the fields without initialisers.
 */
#include "engine/sound_system.h"

SoundSystem sound_system;
