#include "engine/sound/fx_manager.h"

FxManager fx_manager;
