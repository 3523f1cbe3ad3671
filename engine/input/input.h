#pragma once
// Mouse and keyboard state. Not built yet beyond what the frame loop calls: the busy flag and the
// per-frame updates, which for now only copy the platform's pointer position.
#include <cstdint>

struct Mouse {
    int32_t busy;
    int32_t x;
    int32_t y;
    void update();
    void load_cursors(int32_t, int32_t, int32_t) {}
    void draw_drag_box() {}
    void draw_overlay_icons() {}
};

struct KeyboardState {
    void update() {}
};

struct KeyScroller {
    void update() {}
};

extern Mouse mouse;
extern KeyboardState keyboard_state;
extern KeyScroller key_scroller;
