/*
 * Defines the shared instances of the two saved-state blocks.
 */
#include "rules/rules_saved_state.h"

#include <cstring>

#include "rules/players.h"

PlayersSavedState players_saved_state;
ScenarioSavedState scenario_saved_state;
