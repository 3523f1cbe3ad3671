#pragma once
// Interface services that start-up and the frame loop call. Not built yet: control lists, popup
// panels, the map view, the minimap and the settings file. Each keeps the least state the loop
// reads; the panel managers never take the mouse.
#include <cstdint>

struct ControlList {
    int32_t origin_x;
    int32_t origin_y;
    void handle_input() {}
    void walk(int32_t) {}
    void update() {}
};

struct ViewControlSet {
    int32_t origin_x;
    int32_t origin_y;
    ControlList* active;
    void install() {}
    void init(int32_t, int32_t) {}
    void activate_for_view(int32_t);
};

struct PanelManager {
    int32_t took_mouse;
    void drag_panel() { took_mouse = 0; }
    void draw_open_panel() {}
};

struct MapView {
    int32_t scroll_x;  // the scroll origin of the map view in the map buffer
    int32_t scroll_y;
    void draw() {}
    void pick_under_mouse(int32_t, int32_t) {}
    void clamp_scroll() {}
};

extern ViewControlSet view_control_set;
extern PanelManager panel_manager;
extern PanelManager panel_manager_layer1;
extern PanelManager panel_manager_layer2;
extern MapView map_view;
extern int32_t view_redraw_request;

void run_current_view();
void draw_visible_overlays();
bool is_game_paused_by_popup();
// The minimap pings; none are added yet, so none expire.
inline void minimap_expire_pings() {}
void tick_power_hint_flash();
void minimap_draw_terrain_rows(int32_t from_percent, int32_t to_percent);
void minimap_draw_overlay_rows(int32_t from_percent, int32_t to_percent);
void minimap_update_at(int32_t x, int32_t y, int32_t width, int32_t height);
void minimap_update_panel();
void load_settings_file();
void save_settings_file();
