/*
 * Defines the one global SpriteBank; static storage starts its fields at zero.
 */
#include "engine/sprite_bank.h"

SpriteBank sprite_bank;
