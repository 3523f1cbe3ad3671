#pragma once
// Small map questions the siege planner asks over and over: a tile's neighbour, its x and y, and
// who stands on a structure.
#include <cstdint>

namespace siege_map {

// The neighbour of a tile in direction d (0 toward smaller y, then clockwise), or -1 off the
// diamond.
int32_t neighbour(int32_t tile, int32_t d);
int32_t tile_x(int32_t tile);
int32_t tile_y(int32_t tile);
// |dx| + |dy| between two tiles.
int32_t grid_distance(int32_t a, int32_t b);
// True when a chimp of a human-held slot stands on any cell of the structure's footprint.
bool human_on_footprint(int32_t structure);
// The troop points of the chimps on the structure's footprint: of the player's team, of the
// other teams.
void footprint_points(int32_t structure, int32_t player, int32_t& own, int32_t& others);

// The tile beside the player's keep where a guard or a storming tribe stands, by keep type;
// false without a keep of the five types.
bool keep_stand_tile(int32_t player, int32_t& x, int32_t& y);

}  // namespace siege_map
