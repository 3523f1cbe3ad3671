#pragma once
// Mouse and keyboard state. Least code until the input layer is built: the raw button bits the
// window procedure stores, and the per-frame update that turns them into this frame's presses,
// releases and held buttons, which the control lists read. Cursors, drag boxes, gestures, the
// keyboard's modifier state and the arrow-key scroller are not built yet.
#include <cstdint>

enum : int32_t {
    MOUSE_WHEEL_TOWARD = 7,  // turned toward the user since the last frame
    MOUSE_WHEEL_AWAY = 8,
    MOUSE_WHEEL_NONE = 9,
};

struct Mouse {
    int32_t busy;
    int32_t x;
    int32_t y;
    int32_t left_released, right_released;
    int32_t left_pressed, right_pressed;
    int32_t left_down, middle_down, right_down;
    int32_t wheel;
    int32_t keep_clicks;
    int32_t raw_x, raw_y;
    int32_t raw_wheel_delta;
    uint8_t raw_buttons;  // 0x01 left, 0x10 right, 0x40 middle

    // Position and button event of one window message: 0 move, 1/2 left down/up, 3/4 right,
    // 5/6 middle.
    void on_mouse_message(int32_t x, int32_t y, int32_t event);
    void set_wheel_delta(int32_t delta);
    void update();
    void clear_clicks();
    bool is_inside(int32_t x, int32_t y, int32_t width, int32_t height) const;
    void load_cursors(int32_t, int32_t, int32_t) {}
    void draw_drag_box() {}
    void draw_overlay_icons() {}
};

struct KeyboardState {
    int32_t control;
    int32_t shift;
    int32_t alt;
    void update() {}
};

struct KeyScroller {
    int32_t active;  // 1 while a direction is held
    void update() {}
};

extern Mouse mouse;
extern KeyboardState keyboard_state;
extern KeyScroller key_scroller;
