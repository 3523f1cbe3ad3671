#pragma once
// The panel commands: what the bottom panels' buttons do once their chore is applied on every
// machine. Not built yet: the panels and the structure and troop services behind them;
// the commands do nothing. Each checks the serial where it takes one and acts for the player.
#include <cstdint>

struct ChoreServices;

void request_minimap_refresh(int32_t mode);

// Hands these to the chores, which sit below the interface, with the simulation's own apply
// steps (the engines' resupply).
void install_panel_commands(ChoreServices& services);
