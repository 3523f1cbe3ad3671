/*
 * Holds the one shared sector map, zero-filled before any code runs.
 */
#include "chimps/chimp_saved_state.h"

ChimpSavedState chimp_saved_state;
