#pragma once
// The map select view: the single maps and scenarios of one list kind, with the selected map's
// preview and description, sorted by column headings, scrolled, and started with the start
// button or a double click on a row.
#include "frontend/game_setup_view.h"

void register_map_select_view();

// Where its controls sit in the 800x600 layout.
inline constexpr LayoutRect kMapSelectRow = {140, 274, 500, 20};  // row k at y + 20k
inline constexpr LayoutRect kMapSelectStart = {620, 484, 144, 40};
inline constexpr LayoutRect kMapSelectBack = {10, 484, 120, 40};
inline constexpr int32_t kMapSelectPreviewX = 300, kMapSelectPreviewY = 22;
