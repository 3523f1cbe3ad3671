#include "ui/interface_services.h"

namespace {
ControlList view_lists[64];
}

ViewControlSet view_control_set;
PanelManager panel_manager;
PanelManager panel_manager_layer1;
PanelManager panel_manager_layer2;
MapView map_view;
int32_t view_redraw_request;
int32_t placement_mode;

void ViewControlSet::activate_for_view(int32_t view) {
    active = &view_lists[view >= 0 && view < 64 ? view : 0];
}

void run_current_view() {
    view_redraw_request = 0;
}
void draw_visible_overlays() {}
bool is_game_paused_by_popup() {
    return false;
}
void tick_power_hint_flash() {}
void minimap_draw_terrain_rows(int32_t, int32_t) {}
void minimap_draw_overlay_rows(int32_t, int32_t) {}
void minimap_update_at(int32_t, int32_t, int32_t, int32_t) {}
void minimap_update_panel() {}
void load_settings_file() {}
void save_settings_file() {}
