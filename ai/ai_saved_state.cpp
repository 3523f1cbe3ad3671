/*
 * Defines the one saved-state object the castle builder's plans and grid live in.
 */
#include "ai/ai_saved_state.h"

AiSavedState ai_saved_state;
