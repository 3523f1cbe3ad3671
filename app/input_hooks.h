#pragma once
// Connects the engine's input objects to the map view, the world map and the screen manager
// above them.
#include "engine/input/input.h"

InputHooks game_input_hooks();
