#include "app/network_hooks.h"

#include "ai/ai_lords.h"
#include "app/section_table.h"
#include "engine/files/section_file.h"
#include "engine/sound/fx_manager.h"
#include "frontend/end_game_views.h"
#include "frontend/map_preview.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "rules/game_session.h"
#include "ui/confirm_box.h"
#include "ui/map_view.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "world/world_map.h"

void install_network_game_hooks() {
    NetworkGameHooks& h = network_game_hooks;
    h = {};
    h.game_sections = map_save_sections;
    h.open_panel = [](int32_t panel, int32_t purpose) {
        if (panel == NET_PANEL_CONFIRM_WIDE) return open_wide_confirm_box(purpose);
        // The progress box titles itself with what it runs (a save or an autosave).
        if (panel == NET_PANEL_SAVE_PROGRESS) popup_stack.confirm_purpose = purpose;
        panel_manager.open_panel(panel, false);
    };
    h.close_panel = [] { panel_manager.open_panel(-1, true); };
    // The leave action is the confirm box's: the session closes and a machine that left or was
    // kicked goes back to the network entry view.
    h.leave_game = [] { leave_game_for_menus(CONFIRM_QUIT_TO_MENU); };
    h.show_victory = [] { screen_manager.switch_screen(VIEW_VICTORY, 0); };
    h.show_end_overlay = show_game_over_overlay;
    h.play_speech = [](const char* file) { fx_manager.play_speech_file(file); };
    h.hill_game = [] { return map_header.king_of_the_hill != 0; };
    // A save's picture is the world as it stands, so the load list shows the game it holds; the
    // start positions stay the map's own.
    h.picture_for_save = [] {
        const auto preset_slots = map_header.map_preset_slots;
        render_map_preview();
        pack_map_preview();
        map_header.map_preset_slots = preset_slots;
    };
    h.load_game = [](const char* path) {
        if (!file_manager.set_path(FILE_TYPE_NONE, path)) return false;
        if (section_file.read_all(map_save_sections) != SectionError::none) return false;
        reseat_computer_lords_after_load();
        world_map.prepare_saved_game_after_load();
        map_view.clamp_scroll();  // the saved view's place, within the loaded map
        // A game played alone goes on as the kind of game it was saved as; in a network game
        // every machine waits in the start view until each player of the save has answered.
        if (!net_session.in_network_game()) return true;
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        screen_manager.switch_screen(VIEW_GAME_START, 0);
        return true;
    };
}
