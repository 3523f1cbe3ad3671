#pragma once
// Ties the network game's transfer, saving and leaving chores to the program: the sections a save
// holds, the panels and boxes they open and close, the way back to the menus and the load.
void install_network_game_hooks();
