#include "ui/chat_entry.h"

#include "engine/text/edit_boxes.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {
constexpr int32_t kChatPanel = 27;
constexpr int32_t kChatField = 4;
}  // namespace

bool chat_entry_open() {
    const ScreenManager& sm = screen_manager;
    if (sm.game_mode != GAME_MODE_SETUP_GAME) return false;
    if (panel_manager.open_id == kChatPanel) return true;
    return sm.current_view == VIEW_GAME_SETUP && edit_boxes.editing &&
           edit_boxes.active == kChatField;
}
