#include "engine/files/engine_saved_state.h"

EngineSavedState engine_saved_state;
