#include "ui/window_proc.h"

#include "engine/gfx/display.h"
#include "engine/sound/sound_system.h"
#include "ui/interface_services.h"
#include "ui/screen_manager.h"

void main_window_proc(const platform::Message& message) {
    using platform::MessageKind;
    switch (message.kind) {
        case MessageKind::activate:
            display.active = message.value ? 1 : 0;
            // Back in the foreground the whole screen is shown again at once.
            if (message.value) display.suspended = 0; else display.suspended = 1;
            // Sound holds its place while the program is in the background.
            if (message.value) sound_system.resume_all(); else sound_system.pause_all();
            display.present_kind = 1;
            break;
        case MessageKind::close:
            platform::destroy_window();
            platform::post_quit();
            break;
        case MessageKind::key_down:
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
