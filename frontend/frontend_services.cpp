#include "frontend/frontend_services.h"

#include "engine/input/input.h"
#include "frontend/front_end_state.h"
#include "frontend/map_lists.h"
#include "frontend/mission_loading.h"
#include "frontend/setup_rules.h"
#include "frontend/slide_views.h"
#include "frontend/slideshow.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "ui/interface_services.h"
#include "ui/placement_input.h"
#include "ui/popup_panels.h"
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
constexpr int32_t kShapeEditor = 4;
constexpr int32_t kShapeDeleteRefused = 5;
constexpr int32_t kShapeArabian = 6;
constexpr int32_t kFirstArabianMission = 6, kLastArabianMission = 10;

// The curved blade of the other side: a set-up game played on that side, or the campaign's
// chapter among them (its map views, briefing and chapter pictures).
bool arabian_cursor() {
    const int32_t mode = game_session.game_mode;
    const int32_t mission = game_session.current_mission;
    const bool campaign = mode == GAME_MODE_COMBAT_CAMPAIGN && mission >= kFirstArabianMission &&
                          mission <= kLastArabianMission;
    const int32_t view = screen_manager.current_view;
    if (screen_manager.is_map_view()) {
        const int32_t slot = net_session.local_slot;
        const bool side = mode == GAME_MODE_SETUP_GAME && slot >= 0 &&
                          slot < int32_t(net_session.slot_side.size()) &&
                          net_session.slot_side[size_t(slot)] == 1;
        return side || campaign;
    }
    return campaign &&
           (view == VIEW_BRIEFING || (view >= VIEW_MISSION_PICTURE && view <= VIEW_CHAPTER_END));
}
}  // namespace

// Busy; then, with no popup or help page over the view, an order hint of the map input, the
// logo view, the game view's delete tool (refused where enemies stand near) and the map editor;
// else the plain or the other side's pointer.
void choose_mouse_cursor() {
    if (mouse.busy) return mouse.set_cursor_shape(kShapeBusy);
    const bool covered = popup_stack.current != 0 || panel_manager.open_id == PANEL_HELP_LARGE;
    int32_t shape = -1;
    if (!covered) {
        if ((mouse.order_hint >= 0 && mouse.order_hint < kOrderHintNone) ||
            screen_manager.current_view == VIEW_LOGOS)
            shape = kShapeOrder;
        else if (screen_manager.current_view == VIEW_GAME && placement_mode == 39)
            shape = placement_input.demolish_blocked ? kShapeDeleteRefused : kShapeDelete;
        else if (game_session.game_mode == GAME_MODE_MAP_EDITOR)
            shape = kShapeEditor;
    }
    if (shape < 0) shape = arabian_cursor() ? kShapeArabian : kShapeDefault;
    mouse.set_cursor_shape(shape);
}
