#pragma once
// The 49 tiles round a gathering point that idle troops take in turn, nearest rows first.
#include <array>

#include "rules/players.h"

inline constexpr int32_t kRallySpiralRadius = 3;  // the spots fill a 7 by 7 square

// clang-format off
inline constexpr std::array<TilePoint16, 49> kRallySpiral = {{
    {0, 0}, {1, 0}, {-1, 0}, {2, 0}, {-2, 0},
    {0, 1}, {1, 1}, {-1, 1}, {2, 1}, {-2, 1},
    {0, -1}, {1, -1}, {-1, -1}, {2, -1}, {-2, -1},
    {0, 2}, {1, 2}, {-1, 2}, {2, 2}, {-2, 2},
    {0, -2}, {1, -2}, {-1, -2}, {2, -2}, {-2, -2},
    {-3, -2}, {-3, -1}, {-3, 0}, {-3, 1}, {-3, 2},
    {3, -2}, {3, -1}, {3, 0}, {3, 1}, {3, 2},
    {-3, -3}, {-2, -3}, {-1, -3}, {0, -3}, {1, -3}, {2, -3}, {3, -3},
    {-3, 3}, {-2, 3}, {-1, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3},
}};
// clang-format on
