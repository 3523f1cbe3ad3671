#pragma once
// Interface services that start-up and the frame loop call. The settings file is the front end's
// (frontend/settings_file).
#include <cstdint>

#include "ui/controls.h"
#include "ui/map_view.h"
#include "ui/minimap.h"
#include "ui/popup_panels.h"
#include "ui/view.h"

// The current placement or cursor mode of the map view; 0 none.
extern int32_t placement_mode;

// Counts down the power panel's flashing hint, once a logic tick (ui/power_panel.cpp).
void tick_power_hint_flash();
void minimap_update_panel();
void load_settings_file();
void save_settings_file();
