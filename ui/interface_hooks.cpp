#include "ui/interface_hooks.h"

#include "chimps/tribe_table.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "rules/scenario_events.h"
#include "ui/chimp_selection.h"
#include "ui/interface_services.h"
#include "ui/overlays.h"
#include "ui/scenario_interface.h"
#include "ui/screen_manager.h"
#include "ui/tutorial_hint.h"
#include "world/veg_table.h"

namespace {
constexpr int32_t kHoldOverlay = 20;  // the overlay under which the world stands still
}

void install_interface_hooks() {
    game_tick_hooks.placement_mode = []() -> int32_t& { return placement_mode; };
    game_tick_hooks.expire_minimap_pings = [] { minimap_expire_pings(); };
    interface_holds_world = [] { return is_overlay_visible(kHoldOverlay); };
    // The troop panel is drawn only on a full redraw, which stops while the mouse is over the map.
    tribe_stance_changed = [] { screen_manager.redraw_counter = 1; };
    local_gold_paid = [] { screen_manager.redraw_counter = 1; };
    clear_local_selection = [] { clear_selection(); };
    deselect_local_chimp = [](int32_t row) { deselect_chimp(row); };
    selected_chimp_lost = [] { screen_manager.redraw_counter = 2; };
    install_scenario_hooks();
    scenario_hooks.minimap_ping = minimap_add_ping;
    install_tutorial_hint();
}
