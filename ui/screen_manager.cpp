#include "ui/screen_manager.h"

#include "platform/clock.h"

ScreenManager screen_manager;

void ScreenManager::construct() {
    *this = {};
    current_kind = 10;
    redraw_counter = 1;
    game_speed = 40;
    game_speed_factor = 1;
    current_mission = 1000;
    switch_delay = -1;
}

void ScreenManager::switch_screen(int32_t view, int32_t delay_ms) {
    requested_view = view == 23 ? VIEW_MAIN_MENU : view;
    switch_delay = delay_ms < 0 ? 0 : delay_ms;
    switch_time = platform::clock_ms();
}

void ScreenManager::apply_pending_switch() {
    if (switch_delay < 0) return;
    if (platform::clock_ms() - switch_time < uint32_t(switch_delay)) return;
    current_view = requested_view;
    switch_delay = -1;
    redraw_counter = 1;
}

bool ScreenManager::is_map_view() const {
    return current_view == VIEW_MAP_EDITOR || current_view == VIEW_GAME ||
           current_view == VIEW_GAME_OBJECT_PANEL;
}

bool ScreenManager::panel_needs_full_redraw() const {
    if (current_view != VIEW_GAME_OBJECT_PANEL) return false;
    switch (current_kind) {
        case 2: case 4: case 58: case 59: case 60: case 61: case 62: case 95:
            return true;
        default:
            return false;
    }
}

void ScreenManager::tick_interface_redraw() {
    // The mouse over the map or the arrow-key scroller are not known yet: keep the count only.
    if (redraw_counter > 0) --redraw_counter;
}
