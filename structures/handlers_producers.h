#pragma once
// The producers at the start of the chains: the woodcutter's hut, the pitch digger, the hunter's
// hut, the iron mine, the quarry and the oxen base that hauls its stone.

void tick_woodcutters_hut();
void tick_oxen_base();
void tick_iron_mine();
void tick_pitch_digger();
void tick_hunters_hut();
void tick_quarry();
