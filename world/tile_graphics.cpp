// The tile-graphics refreshers turn the terrain state into the ground, side-face and overlay
// images the renderer draws. Not built yet: the terrain blends, the autotiler and the blend
// blocks only consume their requests, so that a reset and the game tick run through them.
#include "world/world_map.h"

void WorldMap::refresh_terrain_blends() {
    if (terrain_blend_request > 0) terrain_blend_request = 0;
}

void WorldMap::refresh_tile_graphics() {
    if (tile_graphics_request > 0) --tile_graphics_request;
}

void WorldMap::refresh_terrain_blend_blocks() {
    if (blend_blocks_request > 0) --blend_blocks_request;
}
