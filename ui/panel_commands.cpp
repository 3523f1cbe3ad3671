/*
 * Fills the hooks through which applied chores reach the minimap, the help line and the tunneler's
 * speech.
 */
#include "ui/panel_commands.h"

#include "net/chore_services.h"
#include "ui/help_tip.h"
#include "ui/minimap.h"
#include "ui/order_speech.h"
#include "world/world_map.h"

// Fits the hook's signature: the mode is dropped and the call goes to the form without arguments.
void request_minimap_refresh(int32_t) {
    request_minimap_refresh();
}

void install_panel_commands(ChoreServices& s) {
    s.request_minimap_refresh = request_minimap_refresh;
    show_placement_tip = [](int32_t kind, int32_t group, int32_t index, int32_t value,
                            int32_t priority, int32_t time_out) {
        help_tip.set(kind, group, index, value, priority, time_out);
    };
    speak_tunneler_acknowledgement = speak_tunneler_acknowledgement_now;
}
