#pragma once
// Drawing helpers the map view's files share.
#include "ui/map_view.h"

// Draws one queue entry (a gm1 image, a flagged overlay image or a chimp) now.
void draw_queued_sprite(const QueuedSprite& e);
