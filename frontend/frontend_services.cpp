#include "frontend/frontend_services.h"

#include "engine/input/input.h"
#include "frontend/front_end_state.h"
#include "frontend/map_lists.h"
#include "frontend/mission_loading.h"
#include "frontend/setup_rules.h"
#include "frontend/slide_views.h"
#include "frontend/slideshow.h"
#include "ui/interface_services.h"
#include "ui/placement_input.h"
#include "ui/screen_manager.h"

void reset_front_end_state() {
    front_end_state.reset();
    map_list = {};
    map_list.selected = map_list.click_row = -1;
    map_list.sort_state = 1;
    setup_options = {};
    siege_troop_budget = {};
    front_end_notice.clear();
    slideshow = {};
    history_view = {};
    trail_ending_music_changed = 0;
}

namespace {
constexpr int32_t kShapeDefault = 0;
constexpr int32_t kShapeOrder = 1;
constexpr int32_t kShapeDelete = 2;
constexpr int32_t kShapeBusy = 3;
constexpr int32_t kShapeDeleteRefused = 5;
}  // namespace

// Busy, an order hint of the map input, the logo view and the game view's delete tool (refused
// where enemies stand near). The editor and Arabian-campaign shapes come with the views that
// decide them.
void choose_mouse_cursor() {
    int32_t shape = kShapeDefault;
    if (mouse.busy)
        shape = kShapeBusy;
    else if ((mouse.order_hint >= 0 && mouse.order_hint < kOrderHintNone) ||
             screen_manager.current_view == VIEW_LOGOS)
        shape = kShapeOrder;
    else if (screen_manager.current_view == VIEW_GAME && placement_mode == 39)
        shape = placement_input.demolish_blocked ? kShapeDeleteRefused : kShapeDelete;
    mouse.set_cursor_shape(shape);
}
