#pragma once
// The animation handlers that live beside the fire code; the table of all handlers is in
// fly_animation.cpp.
void animate_fire();
void animate_boiling_oil();
void animate_fire_pot();
