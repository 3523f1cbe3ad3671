#pragma once
// The crops of the wheat and hops farms: each field tile carries a crop byte (the world map's
// `crop_byte`); the farm's stage (what its farmer does next) follows from all of its tiles, and
// each tile's picture from its own byte. The farm handlers read the bytes off the map and hand
// them here; the structure table's field services (farm_fields.cpp) do that for a farm row.
#include <cstdint>
#include <span>

// Wheat crop bytes: 0 bare, 1 ploughed, 2 sown, 3..10 sprouting, 11..100 standing, 101 dead,
// 102..119 withering, 120 cut, 121 a sheaf to gather; 128 and more count as bare.
int16_t wheat_farm_stage(std::span<const uint8_t> crops);
// Hops crop bytes: below 2 bare, 2..13 climbing, 14..27 ready, 28..31 withered, 80 picked,
// above 80 a picked plant dying back.
int16_t hops_farm_stage(std::span<const uint8_t> crops);
// The tile graphic of a field tile as an offset from the field graphics base; `tile_random` is
// the tile's entry of the tile-random layer.
int32_t wheat_field_picture(int32_t crop, int32_t tile_random);
int32_t hops_field_picture(int32_t crop, int32_t tile_random);
// One step of growth between two looks at the field: sown wheat comes up and stands until it is
// cut, dead wheat withers until it may be ploughed; hops climb, ripen and wither, and a picked
// or withered plant dies back to bare ground for planting again.
uint8_t grow_wheat_crop(uint8_t crop);
uint8_t grow_hops_crop(uint8_t crop);
