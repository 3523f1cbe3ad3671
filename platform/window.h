#pragma once
// The program's one window and its event pump. Events arrive as the messages the game's window
// procedure handles; keys carry Windows-style virtual key codes so the game's key tables hold.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class MessageKind : uint8_t {
    activate,     // value: 1 active, 0 inactive
    close,        // the user asked to close the window
    quit,         // ends the message loop
    key_down,     // value: virtual key code; x: 1 when the key's auto-repeat sent it
    key_up,       // value: virtual key code
    text_char,    // value: typed character (UTF-32); the window procedure narrows it
    mouse_move,   // x, y in the window's client area
    mouse_down,   // value: button 1 left, 2 right, 3 middle; x, y
    mouse_up,     // value: button; x, y
    mouse_wheel,  // value: signed delta, 120 per notch, positive away from the user
    paint,        // the window content must be shown again
};

struct Message {
    MessageKind kind = MessageKind::paint;
    int32_t value = 0;
    int32_t x = 0;
    int32_t y = 0;
};

enum class WindowBackend { sdl, null };

// Chooses the backend before the window is created. The null backend has no window: messages
// come only from post_message, and waiting returns at once.
void set_window_backend(WindowBackend backend);
WindowBackend window_backend();

// Creates the window, full screen on the desktop. False when no window can be had.
bool create_window(const std::string& title, int width, int height);
void destroy_window();
bool window_exists();
// Resizes the window's drawable area (a screen-mode switch).
void resize_window(int width, int height);

// True when a message waits (PeekMessage without removing).
bool message_waiting();
// Takes the next message, waiting for one; false when it is the quit message.
bool get_message(Message& message);
// Waits until a message arrives; the SDL backend gives up after timeout_ms so that a network
// game keeps polling while the window is in the background.
void wait_message(uint32_t timeout_ms = 50);
void post_message(const Message& message);
void post_quit();
// Drops every waiting message (tests and shut-down).
void clear_messages();

// Keyboard state as of the events read so far (read ahead of the messages taken, as an
// asynchronous key state is). Every key counts as up once the window loses the focus, so a key
// released elsewhere never stays held.
bool key_is_down(int virtual_key);
// The pointer in desktop coordinates, wherever it is; false when no pointer position is known.
bool global_mouse_position(int& x, int& y);
// Tests drive the null backend's key state and pointer with these.
void fake_key_state(int virtual_key, bool down);
void fake_global_mouse_position(int x, int y);

// ---- Cursors ----------------------------------------------------------------------------------

// One cursor picture: 0xAARRGGBB pixels, top row first, with its hot spot.
struct CursorFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hot_x = 0;
    int32_t hot_y = 0;
    std::vector<uint32_t> pixels;
};
// One step of an animated cursor: which frame shows, and for how long.
struct CursorStep {
    int32_t frame = 0;
    uint32_t duration_ms = 0;
};
using CursorId = int32_t;  // 0: no cursor

// A cursor of one or more frames; with more than one step it cycles through the steps by their
// durations, on its own, while it is shown. 0 when a frame is empty or a step names no frame.
CursorId create_cursor(std::span<const CursorFrame> frames, std::span<const CursorStep> steps);
// The system's busy cursor.
CursorId system_wait_cursor();
// Shows a cursor over the window; showing the cursor already shown keeps its animation going.
void show_cursor(CursorId cursor);
// Releases every cursor made (shut-down and tests); the system cursor shows again.
void destroy_cursors();
// What shows now: the cursor and the frame of its current step (tests).
CursorId shown_cursor();
int32_t shown_cursor_frame();

// Virtual key codes the program uses.
enum : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
};

}  // namespace platform
