#pragma once
// The local player's gathering flags over the map, shown while a panel that sets them is open.
#include <cstdint>

// Queues a waving flag on every gathering point the open panel's troops have (the barracks, the
// mercenary post, the guilds, the large church); other panels show none.
void draw_gathering_point_markers();
