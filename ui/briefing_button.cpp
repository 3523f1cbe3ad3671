/*
 * Decides when the briefing can be reached from a running game and takes the player there.
 * briefing_button_greyed() is the single rule: the button's drawing uses it to grey itself and
 * open_briefing_over_game() asks it again before acting.
 */
#include "ui/briefing_button.h"

#include <algorithm>

#include "engine/sound/sound_system.h"
#include "engine/video/video_player.h"
#include "frontend/front_end_state.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/announcement_queue.h"
#include "ui/controls.h"
#include "ui/game_views.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

bool briefing_button_greyed() {
    const int32_t mode = game_session.game_mode;
    if (mode == GAME_MODE_COMBAT_CAMPAIGN && game_session.editor_play) return true;
    const NetSession& n = net_session;
    // Settled before the network test, so a skirmish follows its own rule: open for a trail or the
    // combat campaign, greyed otherwise.
    if (n.net_mode == NET_MODE_SKIRMISH_SETUP)
        return mode != GAME_MODE_COMBAT_CAMPAIGN && !front_end_state.trail_game;
    if (n.in_network_game()) return true;
    return mode != GAME_MODE_COMBAT_CAMPAIGN && mode != GAME_MODE_MAP_PLAY;
}

void open_briefing_over_game() {
    // Once the game is decided the briefing is no way back into it.
    if (briefing_button_greyed() ||
        players[std::clamp(net_session.local_slot, 0, 8)].game_result != 0)
        return;
    ScreenManager& sm = screen_manager;
    game_session.campaign_continues = 1;
    // Announcements, speech and video are ended before the screen changes, so none of them runs on
    // over the briefing.
    announcement_queue.clear(interface_now());
    sound_system.stop_speech();
    video_player.close_slot(0);
    // A trail's skirmish goes back to its mission screen.
    const bool trail =
        net_session.net_mode == NET_MODE_SKIRMISH_SETUP && front_end_state.trail_game;
    sm.switch_screen(trail ? VIEW_TRAIL_MISSION : VIEW_BRIEFING, 0);
    panel_manager.open_panel(-1, false);
    panel_manager_layer1.open_panel(-1, false);
    panel_manager_layer2.open_panel(-1, false);
}

void draw_briefing_menu_button(int32_t) {
    CurrentButton& b = current_button;
    b.disabled = briefing_button_greyed() ? 1 : 0;
    // A greyed button must not look lit under the pointer, so the flag is cleared before the
    // caption is drawn.
    if (b.disabled) b.lit = 0;
    draw_caption_button("Briefing", b.lit != 0, false, b.disabled != 0);
}
