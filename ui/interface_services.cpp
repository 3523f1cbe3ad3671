#include "ui/interface_services.h"

int32_t placement_mode;
void tick_power_hint_flash() {}
void minimap_draw_terrain_rows(int32_t, int32_t) {}
void minimap_draw_overlay_rows(int32_t, int32_t) {}
void minimap_update_at(int32_t, int32_t, int32_t, int32_t) {}
