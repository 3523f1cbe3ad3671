#pragma once
// Where a popup's contents are drawn. Over a map view the window shows the map buffer from the
// view's offset, so the panel's frame is drawn there and so must everything inside it be; the
// screen surface would stay hidden under the map. Elsewhere the screen surface is the target.
#include <cstdint>

#include "engine/gfx/draw2d.h"
#include "engine/text/text_resources.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"

// While it lives, 2D drawing and text go to the panel's target; add dx, dy to screen
// coordinates. The targets it found are put back when it goes.
class PanelCanvas {
public:
    PanelCanvas() : kept_target_(text_resources.draw_target), kept_buffer_(draw2d.to_map_buffer) {
        const bool over_map = screen_manager.is_map_view();
        draw2d.to_map_buffer = over_map ? 1 : 0;
        text_resources.draw_target = over_map ? 1 : 0;
        dx = over_map ? map_view.view_offset_x : 0;
        dy = over_map ? map_view.view_offset_y : 0;
    }
    ~PanelCanvas() {
        text_resources.draw_target = kept_target_;
        draw2d.to_map_buffer = kept_buffer_;
    }
    PanelCanvas(const PanelCanvas&) = delete;
    PanelCanvas& operator=(const PanelCanvas&) = delete;
    int32_t dx = 0, dy = 0;

private:
    int32_t kept_target_, kept_buffer_;
};
