#pragma once
// Where a farm's fields lie around its 3 by 3 building: the wheat and hops farms alternate
// between two layouts and the cattle farm cycles through four, by a counter of the owner's; the
// apple farm's orchard is always the same. The placement lays them; the placement preview shows
// the layout the next farm will get.
#include <array>
#include <cstdint>

struct FarmFieldCell {
    int8_t x, y;   // from the farm's anchor
    int8_t fence;  // the cattle farm's fence piece code, 0 for any other cell
};

constexpr int32_t kMaxFarmFieldCells = 36;

// The field cells of farm type `type` for the owner's layout counter, in the order the farm
// keeps them; their count (0 for a type that is no farm). Any counter value picks a layout.
int32_t farm_field_cells(int32_t type, int32_t layout,
                         std::array<FarmFieldCell, kMaxFarmFieldCells>& out);
