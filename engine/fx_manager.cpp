/*
 * Gives the global fx_manager its storage, which lasts until program exit.
 */
#include "engine/fx_manager.h"

FxManager fx_manager;
