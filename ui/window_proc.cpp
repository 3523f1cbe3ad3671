#include "ui/window_proc.h"

#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "ui/screen_manager.h"
#include "ui/view.h"

void main_window_proc(const platform::Message& message) {
    using platform::MessageKind;
    switch (message.kind) {
        case MessageKind::activate:
            display.active = message.value ? 1 : 0;
            // Back in the foreground the whole screen is shown again at once.
            if (message.value)
                display.suspended = 0;
            else
                display.suspended = 1;
            display.present_kind = 1;
            break;
        case MessageKind::close:
            platform::destroy_window();
            platform::post_quit();
            break;
        case MessageKind::mouse_move:
            mouse.on_mouse_message(message.x, message.y, 0);
            break;
        case MessageKind::mouse_down:
        case MessageKind::mouse_up: {
            // Buttons 1 left, 2 right, 3 middle become the events 1/2, 3/4, 5/6 (down/up).
            const int32_t up = message.kind == MessageKind::mouse_up ? 1 : 0;
            if (message.value >= 1 && message.value <= 3)
                mouse.on_mouse_message(message.x, message.y, 2 * message.value - 1 + up);
            break;
        }
        case MessageKind::mouse_wheel:
            mouse.set_wheel_delta(message.value);
            break;
        case MessageKind::key_down:
            if (message.value == platform::VK_TAB) cycle_game_panel_state();
            // Captures are numbered from 1, each taking the first number not used by an
            // earlier capture, so none is ever overwritten.
            if (message.value == platform::VK_SNAPSHOT && screen_manager.is_map_view())
                display.save_screenshot(1);
            break;
        case MessageKind::paint:
            view_redraw_request = 1;
            break;
        default:
            break;
    }
}
