#pragma once
// The game below the interface reads a little interface state (the chosen building, the minimap,
// the overlay that holds the world still) through hooks; this sets them to the interface's own.
void install_interface_hooks();
