#pragma once
// The crops of the wheat and hops farms: each field tile carries a crop byte; the farm's stage
// (what its farmer does next) follows from all of its tiles, and each tile's picture from its own
// byte. The farm handlers read the bytes off the map and hand them here.
#include <cstdint>
#include <span>

// Wheat crop bytes: 0 bare, 1 sown, 2..10 sprouting, 11..100 growing, 101 cut, 102..119 stubble,
// 120 ploughed, 121 ripe; 128 and more count as bare.
int16_t wheat_farm_stage(std::span<const uint8_t> crops);
// Hops crop bytes: below 2 bare, 14..27 mature, above 80 high.
int16_t hops_farm_stage(std::span<const uint8_t> crops);
// The tile graphic of a field tile as an offset from the field graphics base; `tile_random` is
// the tile's entry of the tile-random layer.
int32_t wheat_field_picture(int32_t crop, int32_t tile_random);
int32_t hops_field_picture(int32_t crop, int32_t tile_random);
