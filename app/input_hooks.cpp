#include "app/input_hooks.h"

#include "ui/interface_services.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

InputHooks game_input_hooks() {
    InputHooks h{};
    h.view_rotation = [] { return world_map.view_rotation; };
    h.full_height_lock = [] { return world_map.full_height_lock != 0; };
    h.map_scroll_origin = [](int32_t& x, int32_t& y) {
        x = map_view.view_offset_x;
        y = map_view.view_offset_y;
    };
    h.gesture_view = [] {
        return screen_manager.current_view == VIEW_GAME ||
               screen_manager.current_view == VIEW_MAP_EDITOR;
    };
    h.popup_open = [] { return popup_stack.current != 0; };
    h.mouse_over_map_view = [] { return map_view.mouse_over_map != 0; };
    // The drag box is kept at full scale, so it doubles the pointer while the view draws at half
    // size.
    h.map_zoomed_out = [] { return map_view.zoom != 0; };
    return h;
}
