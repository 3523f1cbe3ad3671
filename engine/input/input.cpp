#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/math_helper.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "platform/clock.h"

Mouse mouse;
KeyboardState keyboard_state;
KeyScroller key_scroller;
InputHooks input_hooks;

namespace {

// A held press records its time; the top bit is kept clear so that a press late in the clock's
// range can never read as one of the negative click states.
constexpr uint32_t kPressTimeMask = 0x7FFFFFFF;

struct ScrollOrigin {
    int32_t x = 0, y = 0;
};

ScrollOrigin scroll_origin() {
    ScrollOrigin o;
    if (input_hooks.map_scroll_origin) input_hooks.map_scroll_origin(o.x, o.y);
    return o;
}

bool zoomed_out() {
    return input_hooks.map_zoomed_out && input_hooks.map_zoomed_out();
}

// The pointer at an edge of the desktop asks the key scroller to move the map that way.
void request_edge_scroll() {
    int gx = 0, gy = 0;
    if (!platform::global_mouse_position(gx, gy)) return;
    if (display.desktop_width <= 0 || display.desktop_height <= 0) return;
    if (gx <= 0) key_scroller.requests[SCROLL_LEFT] = 1;
    if (gx >= display.desktop_width - 1) key_scroller.requests[SCROLL_RIGHT] = 1;
    if (gy <= 0) key_scroller.requests[SCROLL_UP] = 1;
    if (gy >= display.desktop_height - 1) key_scroller.requests[SCROLL_DOWN] = 1;
}

void update_left_button(Mouse& m) {
    const int32_t held = (m.raw_buttons & MOUSE_RAW_LEFT) ? 1 : 0;
    if (held) {
        if (!m.previous_left_down) {
            m.left_click_state = int32_t(platform::clock_ms() & kPressTimeMask);
            m.left_press_x = m.x;
            m.left_press_y = m.y;
        } else if (m.x != m.left_press_x || m.y != m.left_press_y) {
            m.left_click_state = CLICK_MOVED;
        }
    } else {
        const bool at_press = m.x == m.left_press_x && m.y == m.left_press_y;
        m.left_click_state =
            at_press && m.left_click_state != CLICK_MOVED ? CLICK_CLEAN : CLICK_NOT_CLEAN;
    }
    m.left_down = held;
    m.left_pressed = held && !m.previous_left_down;
    m.left_released = !held && m.previous_left_down;
}

}  // namespace

void Mouse::construct() {
    *this = {};
    last_activity_ms = platform::clock_ms();
    init_state();
    gesture_armed = keep_clicks = busy = 0;
    cursor_set = CURSOR_SET_UNCHOSEN;
    order_hint = -1;
    wheel = WHEEL_STILL;
    shown_shape = -1;
}

// The frames read the buttons as they stand, so a press and release that both fall between two
// frames would go unnoticed. A change that comes while the previous one is still unseen is held
// for the frame after the one that sees it; a change back before then cancels it.
void Mouse::set_raw_button(uint8_t bit, bool down) {
    const bool level = (raw_buttons & bit) != 0;
    if (raw_held_changes & bit) {
        if (down == level) raw_held_changes &= uint8_t(~bit);
    } else if (down != level) {
        if (raw_unseen_changes & bit) {
            raw_held_changes |= bit;
        } else {
            raw_buttons ^= bit;
            raw_unseen_changes |= bit;
        }
    }
}

void Mouse::on_mouse_message(int32_t new_x, int32_t new_y, int32_t event) {
    // The message carries 16-bit words, as the position of a window message does.
    raw_x = int16_t(new_x);
    raw_y = int16_t(new_y);
    switch (event) {
        case MOUSE_EVENT_LEFT_DOWN:
            set_raw_button(MOUSE_RAW_LEFT, true);
            break;
        case MOUSE_EVENT_LEFT_UP:
            set_raw_button(MOUSE_RAW_LEFT, false);
            break;
        case MOUSE_EVENT_RIGHT_DOWN:
            set_raw_button(MOUSE_RAW_RIGHT, true);
            break;
        case MOUSE_EVENT_RIGHT_UP:
            set_raw_button(MOUSE_RAW_RIGHT, false);
            break;
        case MOUSE_EVENT_MIDDLE_DOWN:
            set_raw_button(MOUSE_RAW_MIDDLE, true);
            break;
        case MOUSE_EVENT_MIDDLE_UP:
            set_raw_button(MOUSE_RAW_MIDDLE, false);
            break;
        default:
            break;
    }
}

void Mouse::set_wheel_delta(int32_t delta) {
    raw_wheel_delta = int16_t(delta);
}

void Mouse::update() {
    previous_x = x;
    previous_y = y;
    previous_left_down = left_down;
    previous_right_down = right_down;
    x = raw_x;
    y = raw_y;
    request_edge_scroll();

    const int32_t right = (raw_buttons & MOUSE_RAW_RIGHT) ? 1 : 0;
    right_pressed = right && !previous_right_down;
    right_released = !right && previous_right_down;
    right_down = right;
    middle_down = (raw_buttons & MOUSE_RAW_MIDDLE) ? 1 : 0;
    update_left_button(*this);

    raw_buttons ^= raw_held_changes;
    raw_unseen_changes = raw_held_changes;
    raw_held_changes = 0;

    wheel = raw_wheel_delta < 0   ? WHEEL_TOWARD_USER
            : raw_wheel_delta > 0 ? WHEEL_AWAY
                                  : WHEEL_STILL;
    raw_wheel_delta = 0;
}

void Mouse::clear_clicks() {
    if (!keep_clicks) {
        left_released = right_released = left_pressed = right_pressed = 0;
        left_down = middle_down = right_down = 0;
        previous_left_down = previous_right_down = 0;
        raw_buttons = raw_unseen_changes = raw_held_changes = 0;
    }
    keep_clicks = 0;
}

bool Mouse::is_inside(int32_t bx, int32_t by, int32_t width, int32_t height) const {
    return bx <= x && x < bx + width && by <= y && y < by + height;
}

void Mouse::begin_drag_box() {
    const ScrollOrigin o = scroll_origin();
    const int32_t mx = x + o.x, my = y + o.y;
    drag_screen_box = {mx - 1, my - 1, mx + 1, my + 1};
    if (zoomed_out())
        drag_box = {mx * 2 - 2, my * 2 - 2, mx * 2 + 2, my * 2 + 2};
    else
        drag_box = drag_screen_box;
    dragged = 0;
    drag_state = DRAG_STARTED;
}

void Mouse::update_drag_box() {
    const ScrollOrigin o = scroll_origin();
    const int32_t mx = x + o.x, my = y + o.y;
    drag_screen_box[2] = mx;
    drag_screen_box[3] = my;
    if (zoomed_out()) {
        drag_box[2] = mx * 2 + 2;
        drag_box[3] = my * 2 + 2;
    } else {
        drag_box[2] = mx;
        drag_box[3] = my;
    }
    drag_state = DRAG_DRAGGING;
    // The larger of |dx| and |dy|, which the distance call leaves beside its sum.
    math_helper.grid_distance(drag_box[0], drag_box[1], drag_box[2], drag_box[3]);
    if (math_helper.max_delta > kDragThreshold) dragged = 1;
}

void Mouse::set_area_box(int32_t width, int32_t height) {
    const ScrollOrigin o = scroll_origin();
    area_box = {x - width / 2 + o.x, y - height / 2 + o.y, x + width / 2 + o.x,
                y + height / 2 + o.y};
    if (zoomed_out())
        for (int32_t& v : area_box)
            v *= 2;
}

void Mouse::clear_drag_boxes() {
    drag_box = {};
    drag_screen_box = {};
    drag_state = DRAG_NONE;
    dragged = 0;
}

void Mouse::draw_drag_box() {
    if (!dragged) return;
    if (!left_down && !left_released) {
        clear_drag_boxes();
        return;
    }
    const auto& b = drag_screen_box;
    const int32_t x1 = std::min(b[0], b[2]), x2 = std::max(b[0], b[2]);
    const int32_t y1 = std::min(b[1], b[3]), y2 = std::max(b[1], b[3]);
    draw2d.to_map_buffer = 1;
    draw2d.draw_rect(x1, y1, x2, y2, colour_black);
    draw2d.draw_rect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, colour_white);
    draw2d.to_map_buffer = 0;
    draw2d.select_target();
}
