#pragma once
// The order overlay the map view draws for the local player's tribes: a flag on every waypoint
// of a tribe that walks a route. It only adds tile overlays for this frame; nothing it does is
// stored, shared or read by the simulation.
#include <cstdint>

// The flags of one tribe, when it is the local player's and walks a route: waypoints 0 to the
// route's length - 1, from 1 for a route walked once.
void draw_tribe_order_markers(int32_t tribe);
// Every tribe's, each frame the game view draws.
void draw_local_tribe_order_markers();
