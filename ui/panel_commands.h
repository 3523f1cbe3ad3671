#pragma once
// The interface's part in applied chores: the minimap redrawn after a change of the map, the
// placement's help line and the tunnellers' answer, handed to the chores at start-up.
#include <cstdint>

struct ChoreServices;

void request_minimap_refresh(int32_t mode);

// Hands these to the chores, which sit below the interface, with the simulation's own apply
// steps (the engines' resupply).
void install_panel_commands(ChoreServices& services);
