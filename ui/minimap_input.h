#pragma once
// The panel minimap as an input: which window of the map it shows (so a point on it stands for a
// map cell), a click that moves the map view there, and the map tile under the mouse when troops
// take their orders on it. Its picture is the renderer's; this keeps only the geometry that the
// picture and the clicks share (ui/minimap.h draws the picture). All of it is view state of this
// machine.
#include <cstdint>

struct MinimapWindow {
    int32_t screen_x, screen_y;  // the target rectangle
    int32_t width, height;
    int32_t cell_w, cell_h;          // pixels per cell: 2 x 1 above 200 tiles, else 4 x 2
    int32_t scale;                   // 2: the panel shows it at half resolution
    int32_t window_col, window_row;  // the first cell shown, in view-order grid cells and rows
    // The view frame: where the map view's part lies on the minimap; shown 0 when it is cut.
    int32_t frame_x, frame_y, frame_w, frame_h;
    int32_t frame_shown;
    int32_t mouse_over;  // the mouse lies over the panel minimap this frame

    // Places the window for a target rectangle centred on the map view's centre cell, as the
    // panel's render does.
    void place(int32_t x, int32_t y, int32_t w, int32_t h);
};
extern MinimapWindow minimap_window;

// The panel minimap's rectangle at the game views' origin, with the window placed for the current
// scroll; sets `mouse_over` from the mouse.
void place_panel_minimap();
// Moves the map view so that the cell under (mx, my) becomes its centre.
void minimap_click_to_view(int32_t mx, int32_t my);
// The map tile under (mx, my) on the minimap; false (x = y = -1) when the mouse is not over it or
// the point falls off the diamond.
bool minimap_point_to_tile(int32_t mx, int32_t my, int32_t& x, int32_t& y);
