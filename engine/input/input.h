#pragma once
// The player's hands. The window procedure only records raw input here (positions, button bits,
// the wheel, held arrow keys); once per frame the updates turn it into the state every view
// reads: the mouse with its button edges, clean-click test, drag boxes, right-drag gestures and
// cursors; the modifier keys; and the key scroller's direction and growing speed.
#include <array>
#include <cstdint>

#include "platform/window.h"

// What the input objects read from the layers above the engine, installed at start-up. Every
// hook may be left null, which reads as 0 / false.
struct InputHooks {
    int32_t (*view_rotation)();                         // the map's view rotation: 0, 2, 4 or 6
    void (*map_scroll_origin)(int32_t& x, int32_t& y);  // the map view's origin in the map buffer
    bool (*map_zoomed_out)();                           // the map view draws at half size
    bool (*mouse_over_map_view)();
    bool (*popup_open)();        // a popup panel holds the keyboard
    bool (*gesture_view)();      // the current view shows gesture icons (game or map editor)
    bool (*full_height_lock)();  // the world map's full-height lock
};
extern InputHooks input_hooks;

enum : int32_t {
    MOUSE_EVENT_MOVE = 0,
    MOUSE_EVENT_LEFT_DOWN = 1,
    MOUSE_EVENT_LEFT_UP = 2,
    MOUSE_EVENT_RIGHT_DOWN = 3,
    MOUSE_EVENT_RIGHT_UP = 4,
    MOUSE_EVENT_MIDDLE_DOWN = 5,
    MOUSE_EVENT_MIDDLE_UP = 6,
};

enum : uint8_t {
    MOUSE_RAW_LEFT = 0x01,
    MOUSE_RAW_RIGHT = 0x10,
    MOUSE_RAW_MIDDLE = 0x40,
};

enum : int32_t {
    WHEEL_TOWARD_USER = 7,
    WHEEL_AWAY = 8,
    WHEEL_STILL = 9,
};

// The left click state after the press time: the mouse left the press point while held; the
// button came up where it went down without leaving; it came up elsewhere.
enum : int32_t {
    CLICK_MOVED = -1,
    CLICK_CLEAN = -2,
    CLICK_NOT_CLEAN = -3,
};

enum : int32_t {
    DRAG_NONE = 0,
    DRAG_STARTED = 1,
    DRAG_DRAGGING = 2,
};

enum : int32_t {
    GESTURE_NONE = 0,
    GESTURE_DOWN_DONE = 1,
    GESTURE_DOWN_GOING = 2,
    GESTURE_ROTATED = 3,
    GESTURE_RIGHT = 4,
    GESTURE_LEFT = 5,
};

enum : int32_t {
    GESTURE_KIND_DOWN = 1,
    GESTURE_KIND_UP = 2,
    GESTURE_KIND_RIGHT = 3,
    GESTURE_KIND_LEFT = 4,
};

// Indexes of Mouse::gesture_locks.
enum : int32_t {
    LOCK_UP = 0,
    LOCK_DOWN = 1,
    LOCK_LEFT = 2,
    LOCK_RIGHT = 3,
};

enum : int32_t {
    CURSOR_SET_UNCHOSEN = 0,
    CURSOR_SET_ANIMATED = 1,
    CURSOR_SET_PLAIN = 2,
};

inline constexpr int32_t kCursorShapes = 7;
inline constexpr int32_t kLoadedCursors = 6;  // shapes 0, 2..6; shape 1 is resource c in both sets
inline constexpr int32_t kOrderHintNone = 1000;
// Beyond this the boxes' corners are apart by more than a click.
inline constexpr int32_t kDragThreshold = 16;

struct Mouse {
    int32_t x, y;
    int32_t previous_x, previous_y;
    int32_t left_released, right_released;
    int32_t left_pressed, right_pressed;
    int32_t left_down, middle_down, right_down;
    int32_t previous_left_down, previous_right_down;
    int32_t wheel;
    std::array<int32_t, 4> drag_box;         // x1, y1, x2, y2 in full-scale map-buffer pixels
    std::array<int32_t, 4> drag_screen_box;  // the same in the drawn view's map-buffer pixels
    std::array<int32_t, 4> area_box;
    int32_t drag_state;
    int32_t dragged;
    int32_t gesture_armed;
    int32_t gesture_anchor_x, gesture_anchor_y;
    int32_t gesture_amount;
    int32_t gesture_result;
    int32_t gesture_rotation;
    int32_t gesture_rotation_seen;
    int32_t right_gesture_fired, left_gesture_fired;
    uint32_t stage_start_ms, stage_timeout_ms;
    int32_t up_gesture_fired;
    int32_t last_gesture_kind;
    std::array<int32_t, 4> gesture_locks;  // by LOCK_*
    int32_t left_click_state;              // the press time while held (never negative), or CLICK_*
    int32_t left_press_x, left_press_y;
    int32_t keep_clicks;
    int32_t order_hint;
    int32_t busy;
    int32_t cursor_set;
    int16_t raw_x, raw_y;
    int16_t raw_wheel_delta;
    uint8_t raw_buttons;
    // Buttons (MOUSE_RAW_* bits) whose last change no frame has seen yet, and buttons whose
    // next change waits for the frame after that: a click quicker than a frame is never lost.
    uint8_t raw_unseen_changes;
    uint8_t raw_held_changes;
    std::array<platform::CursorId, kCursorShapes> cursor_shapes;
    std::array<platform::CursorId, kLoadedCursors> animated_cursors;
    std::array<platform::CursorId, kLoadedCursors> plain_cursors;
    platform::CursorId resource_c_cursor;  // shape 1 of both sets
    int32_t shown_shape;
    uint32_t last_activity_ms;

    void construct();
    void on_mouse_message(int32_t raw_x, int32_t raw_y, int32_t event);
    void set_raw_button(uint8_t bit, bool down);
    void set_wheel_delta(int32_t delta);
    void update();
    void clear_clicks();
    void init_state();
    bool is_inside(int32_t x, int32_t y, int32_t width, int32_t height) const;

    void begin_drag_box();
    void update_drag_box();
    void set_area_box(int32_t width, int32_t height);
    void clear_drag_boxes();
    void draw_drag_box();

    void track_gesture();
    void draw_overlay_icons();

    void load_cursors(int32_t resource_a, int32_t resource_b, int32_t resource_c);
    void apply_cursor_set();
    void set_cursor_shape(int32_t shape);
};

struct KeyboardState {
    int32_t control, shift, alt;
    int32_t flatten_by_down_key;
    int32_t flatten_by_v_key;
    void update();
};

// Indexes of the key scroller's requests and held keys.
enum : int32_t {
    SCROLL_RIGHT = 0,
    SCROLL_LEFT = 1,
    SCROLL_DOWN = 2,
    SCROLL_UP = 3,
};

enum : int32_t {
    SCROLL_SPEED_NORMAL = 0,
    SCROLL_SPEED_FAST = 1,
    SCROLL_SPEED_SLOW = 2,
};

struct KeyScroller {
    int32_t active;
    int32_t direction;                // DIR_N .. DIR_NW, DIR_NONE
    std::array<int32_t, 4> requests;  // this frame's, by SCROLL_*
    std::array<int32_t, 4> keys;      // held arrow keys, by SCROLL_*
    int32_t base_speed;
    int32_t step_ms;
    int32_t max_speed;
    int32_t speed_mode;
    int32_t speed;
    uint32_t hold_start_ms;

    void construct();
    void update();
    int32_t scroll_speed() const { return speed; }
};

extern Mouse mouse;
extern KeyboardState keyboard_state;
extern KeyScroller key_scroller;
