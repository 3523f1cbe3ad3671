/*
 * Defines the shared marker tables, which static storage zero-fills at program start.
 */
#include "world/world_saved_state.h"

WorldSavedState world_saved_state;
