#pragma once
// The order overlay the map view draws for the local player's tribes: a flag on every waypoint
// of a tribe that walks a route, the marker where each man was sent, and a mark on what each is
// after (the chimp, the building, the pitch ditch, the point or tile bombarded). It only adds
// tile overlays and the map view's own marks for the next frame; nothing it does is stored,
// shared or read by the simulation.
#include <cstdint>

// The marks of one tribe of the local player's: when it walks a route the flags on waypoints 0
// to the route's length - 1 (from 1 for a route walked once), and its living members' marks.
void draw_tribe_order_markers(int32_t tribe);
// Every tribe's, each frame the game view draws.
void draw_local_tribe_order_markers();
