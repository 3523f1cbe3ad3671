#include "ui/interface_hooks.h"

#include "rules/game_tick.h"
#include "ui/interface_services.h"
#include "ui/overlays.h"
#include "world/veg_table.h"

namespace {
constexpr int32_t kHoldOverlay = 20;  // the overlay under which the world stands still
}

void install_interface_hooks() {
    game_tick_hooks.placement_mode = []() -> int32_t& { return placement_mode; };
    game_tick_hooks.expire_minimap_pings = [] { minimap_expire_pings(); };
    interface_holds_world = [] { return is_overlay_visible(kHoldOverlay); };
}
