#include "ui/briefing_button.h"

#include <algorithm>

#include "engine/sound/sound_system.h"
#include "engine/video/video_player.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/announcement_queue.h"
#include "ui/controls.h"
#include "ui/game_views.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

bool briefing_button_shown() {
    const int32_t mode = game_session.game_mode;
    if (mode != GAME_MODE_COMBAT_CAMPAIGN && mode != GAME_MODE_ECONOMIC_CAMPAIGN &&
        mode != GAME_MODE_MAP_PLAY)
        return false;
    // A network game has no briefing to go back to.
    if (mode == GAME_MODE_MAP_PLAY && net_session.in_network_game()) return false;
    return players[std::clamp(net_session.local_slot, 0, 8)].game_result == 0;
}

void open_briefing_over_game() {
    if (!briefing_button_shown()) return;
    ScreenManager& sm = screen_manager;
    game_session.campaign_continues = 1;
    announcement_queue.clear(interface_now());
    sound_system.stop_speech();
    video_player.close_slot(0);
    sm.switch_screen(VIEW_BRIEFING, 0);
    panel_manager.open_panel(-1, false);
    panel_manager_layer1.open_panel(-1, false);
    panel_manager_layer2.open_panel(-1, false);
}

void draw_briefing_menu_button(int32_t) {
    current_button.disabled = !briefing_button_shown();
    if (current_button.disabled) return;
    draw_caption_button("Briefing", current_button.lit != 0, false, false);
}
