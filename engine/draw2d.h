#pragma once
// 2D drawing. Not built yet: rectangles draw nothing.
#include <cstdint>

struct Draw2D {
    void shade_rect(int32_t, int32_t, int32_t, int32_t, int32_t) {}
    void draw_rect(int32_t, int32_t, int32_t, int32_t, uint16_t) {}
};

extern Draw2D draw2d;

extern uint16_t colour_black;
