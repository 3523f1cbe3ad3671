/*
 * Keeps the display's state and its screen and map pixel buffers. construct sets the defaults,
 * init_window opens the window, and set_video_mode needs that window before it allocates the
 * buffers and marks the display ready. present then only updates bookkeeping, until shutdown
 * releases everything.
 */
#include "engine/display.h"

#include "platform/clock.h"
#include "platform/window.h"

Display display;

void Display::construct() {
    *this = Display{};
    full_screen = 1;
    screen_mode = -1;
    present_kind = 1;
}

void Display::init_window(void*, const char* title, int32_t) {
    if (!platform::create_window(title, 800, 600)) return;
    last_present_ms = platform::clock_ms();
}

void Display::set_video_mode(int32_t full_screen_flag, int32_t mode) {
    full_screen = full_screen_flag;
    if (!platform::window_exists()) {
        ready = 0;
        quit_request = 1;
        return;
    }
    // A negative mode, such as the -1 left by construct, becomes 1.
    screen_mode = mode < 0 ? 1 : mode;
    width = 800;
    height = 600;
    origin_x = origin_y = 0;
    pitch = width * 2;
    pixel_format = 0x565;
    screen_surface.assign(size_t(width) * size_t(height), 0);
    map_buffer.assign(size_t(4056) * 2076, 0);
    // Taken only after both assigns, which may move the storage these pointers refer to.
    screen_pixels = screen_surface.data();
    buffer_pixels = map_buffer.data();
    ready = 1;
    active = 1;
    present_kind = 2;
    surfaces_recreated = 1;
}

void Display::present() {
    if (!ready) return;
    last_present_ms = platform::clock_ms();
    map_copy_kind = 0;
    present_kind = 0;
}

void Display::shutdown() {
    ready = 0;
    // Cleared along with the buffers, since they would otherwise dangle.
    screen_pixels = buffer_pixels = nullptr;
    screen_surface = {};
    map_buffer = {};
    platform::destroy_window();
}

// There is no DirectDraw here; the display layer offers everything the probe stands for.
int32_t probe_directdraw7() { return 0x700; }
