#pragma once
// The fixed tables of the sprite bank: the compiled list of sprite files and the panel area sets.
#include <array>
#include <cstdint>

constexpr int32_t kGm1ListRows = 207;  // 206 files and the closing "null"
extern const std::array<const char*, kGm1ListRows> gm1_list;

struct PanelArea {
    int32_t x, y, width, height;
};
extern const std::array<std::array<PanelArea, 10>, 8> panel_area_sets;
