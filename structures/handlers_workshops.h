#pragma once
// The seven workshops' handlers: the work-cycle animation while the worker is at his place, his
// figure fading in and out of the window, the door, the smoke and the forge, the tool sounds.

void tick_fletchers_workshop();
void tick_blacksmiths_workshop();
void tick_poleturners_workshop();
void tick_armourers_workshop();
void tick_tanners_workshop();
void tick_bakers_workshop();
void tick_brewers_workshop();
