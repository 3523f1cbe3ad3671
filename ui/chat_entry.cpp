/*
 * Decides when typed keys belong to a chat line and what Enter does with one. Both functions watch
 * the same edit field, in the set-up view or in the chat panel over the map. Over the map a first
 * Enter opens the panel with an empty line under edit, and a second sends the line and closes the
 * panel; in a skirmish, Enter opens the allies panel instead.
 */
#include "ui/chat_entry.h"

#include "engine/text/edit_boxes.h"
#include "net/chat.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "ui/game_menu.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {
constexpr int32_t kChatPanel = 27, kAlliesPanel = 121;
constexpr int32_t kChatField = 4;
}  // namespace

bool chat_entry_open() {
    const ScreenManager& sm = screen_manager;
    if (game_session.game_mode != GAME_MODE_SETUP_GAME) return false;
    if (panel_manager.open_id == kChatPanel) return true;
    return sm.current_view == VIEW_GAME_SETUP && edit_boxes.editing &&
           edit_boxes.active == kChatField;
}

bool send_chat_entry() {
    const ScreenManager& sm = screen_manager;
    const bool setup_view = sm.current_view == VIEW_GAME_SETUP;
    const bool chat_panel = game_session.game_mode == GAME_MODE_SETUP_GAME &&
                            panel_manager.open_id == kChatPanel &&
                            net_session.net_mode != NET_MODE_SKIRMISH_SETUP;
    EditBoxes& e = edit_boxes;
    if (setup_view || chat_panel) {
        // The field is cleared only after the send succeeds, so a refused line stays as typed.
        if (e.active != kChatField || !send_typed_chat(e.field_text(kChatField))) return false;
        e.clear_field(kChatField);
        if (!setup_view) panel_manager.open_panel(-1, true);
        return true;
    }
    // Over the map with nothing open: the skirmish's allies, or the chat line of a network game.
    if (game_session.game_mode == GAME_MODE_SETUP_GAME && panel_manager.open_id <= 0 &&
        popup_stack.current == 0 && sm.is_map_view()) {
        if (net_session.net_mode == NET_MODE_SKIRMISH_SETUP) {
            panel_manager.open_panel(kAlliesPanel, false);
            return true;
        }
        // Outside a network game, Enter over the bare map is reported as unused.
        if (!net_session.in_network_game()) return false;
        panel_manager.open_panel(kChatPanel, false);
        e.clear_field(kChatField);
        e.begin_edit(kChatField);
        return true;
    }
    if (popup_stack.current == kPlayerNamePanel) {
        on_player_name_back(MENU_BACK);
        return true;
    }
    return false;
}
