#include "frontend/tutorial_start.h"

#include "frontend/mission_loading.h"
#include "frontend/setup_rules.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/tutorial.h"
#include "ui/map_view.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {
constexpr int32_t kTutorialMission = 30;
// The lessons begin in the middle of the map, where the keep is to stand.
constexpr int32_t kMapCentreTile = 200;
}  // namespace

bool start_tutorial() {
    ScreenManager& sm = screen_manager;
    const int32_t kept_mission = game_session.current_mission, kept_mode = game_session.game_mode;
    game_session.current_mission = kTutorialMission;
    game_session.game_mode = GAME_MODE_TUTORIAL;
    // The lessons open the buildings one by one; no weapon is made.
    game_session.weapon_availability.fill(0);
    players.init_teams();
    claim_local_slot();
    if (!load_mission_map(kTutorialMap)) {
        game_session.current_mission = kept_mission;
        game_session.game_mode = kept_mode;
        return false;
    }
    map_view.centre_on_xy(kMapCentreTile, kMapCentreTile);
    map_view.clamp_scroll();
    sm.game_view_kind = GAME_PAGE_FIRST;
    sm.switch_screen(VIEW_GAME, 0);
    popup_stack.clear_history();
    panel_manager.open_panel(PANEL_TUTORIAL_HINT, false);
    reset_tutorial();
    return true;
}
