#pragma once
// The interface's side of the scenario: the processor's hooks wired to the game's owners, and
// the announcement panel that shows the queue's current announcement over the map views.

// Sets every scenario hook whose owner exists and the announcement queue's show and close.
void install_scenario_hooks();

// Whether an announcement's video plays in the minimap's place.
bool announcement_video_playing();
