#include "engine/input/input.h"

Mouse mouse;
KeyboardState keyboard_state;
KeyScroller key_scroller;

namespace {
constexpr uint8_t kLeftBit = 0x01, kRightBit = 0x10, kMiddleBit = 0x40;
}

void Mouse::on_mouse_message(int32_t mx, int32_t my, int32_t event) {
    raw_x = mx;
    raw_y = my;
    switch (event) {
        case 1:
            raw_buttons |= kLeftBit;
            break;
        case 2:
            raw_buttons &= uint8_t(~kLeftBit);
            break;
        case 3:
            raw_buttons |= kRightBit;
            break;
        case 4:
            raw_buttons &= uint8_t(~kRightBit);
            break;
        case 5:
            raw_buttons |= kMiddleBit;
            break;
        case 6:
            raw_buttons &= uint8_t(~kMiddleBit);
            break;
        default:
            break;
    }
}

void Mouse::set_wheel_delta(int32_t delta) {
    raw_wheel_delta = delta;
}

void Mouse::update() {
    x = raw_x;
    y = raw_y;
    const int32_t left = raw_buttons & kLeftBit ? 1 : 0;
    const int32_t right = raw_buttons & kRightBit ? 1 : 0;
    left_pressed = left && !left_down;
    left_released = !left && left_down;
    right_pressed = right && !right_down;
    right_released = !right && right_down;
    left_down = left;
    right_down = right;
    middle_down = raw_buttons & kMiddleBit ? 1 : 0;
    wheel = raw_wheel_delta < 0   ? MOUSE_WHEEL_TOWARD
            : raw_wheel_delta > 0 ? MOUSE_WHEEL_AWAY
                                  : MOUSE_WHEEL_NONE;
    raw_wheel_delta = 0;
}

void Mouse::clear_clicks() {
    if (!keep_clicks) {
        left_pressed = left_released = right_pressed = right_released = 0;
        left_down = middle_down = right_down = 0;
        raw_buttons = 0;
    }
    keep_clicks = 0;
}

bool Mouse::is_inside(int32_t bx, int32_t by, int32_t width, int32_t height) const {
    return bx <= x && x < bx + width && by <= y && y < by + height;
}
