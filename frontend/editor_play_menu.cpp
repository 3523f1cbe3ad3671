// The test play of an edited map: before it starts the map as it stands is written to a backup
// map, and the end of the game reads the backup back so that the editor gets its map again.
// Between the two the test play's own menu starts a map from the template, loads and saves work
// files, saves a playable map, and plays on in the game view.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "ai/ai_lords.h"
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/editor_menus.h"
#include "frontend/front_end_menus.h"
#include "frontend/map_preview.h"
#include "frontend/mission_loading.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "ui/chimp_selection.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/load_list.h"
#include "ui/map_view.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kEditorGroup = 11;
constexpr int32_t kLitColour = 0xCCFAFF, kShadowColour = 0x000000;
constexpr int32_t kIdleField = 9;
constexpr int32_t kIntroText = 37;
constexpr int32_t kTestPlayMission = 31;
constexpr int32_t kGameViewPanelKind = 10;
constexpr int32_t kTemplateGold = 1500, kTemplateStone = 1000;

enum : int32_t {
    PLAY_LOAD = 2,
    PLAY_TEMPLATE = 4,
    PLAY_BACK = 5,
    PLAY_PLAY = 6,
    PLAY_SAVE_WORK = 35,
    PLAY_SAVE_MAP = 36,
};

View play_menu_view;

// Tells whether the slot played on this machine owns a keep. A slot outside 1..8 counts as having
// none and is turned away before it can index the player table.
bool local_player_has_keep() {
    const int32_t slot = net_session.local_slot;
    if (slot < 1 || slot > kMapPlayers) return false;
    return players[slot].key_structures[kKeepSlot].structure != 0;
}

// A map file of the maps folder read whole in place of the world.
bool read_editor_map(const char* name) {
    // The path has to be set first, because read_editor_map_file takes its file from the file
    // manager's current path and uses the name only for the notice. A name that is turned down
    // here leaves the world untouched.
    if (!file_manager.set_path(FILE_TYPE_MAPS, name)) {
        front_end_notice = std::string(name) + ": the name cannot be a file name";
        return false;
    }
    return read_editor_map_file(name);
}

// The template's world with the test play's starting purse, ready to play.
void start_from_template() {
    // A refused template stops here, before the resets below, so the map already in the editor
    // keeps its players and scenario type.
    if (!read_editor_map(kEditorTemplateMap)) return;
    game_session.mission_end = 0;
    players.reset_for_new_game();
    clear_selection();
    chimp_table.clear_all_shared_selections();
    // The purse is written after the reset, so the reset cannot overwrite it. The clamp keeps the
    // index within 1..8: a local slot of 0 pays player 1.
    PlayerRecord& p = players[std::clamp(net_session.local_slot, 1, kMapPlayers)];
    p.goods[GOODS_GOLD] = kTemplateGold;
    p.goods[GOODS_STONE] = kTemplateStone;
    editor_scenario_type() = SCN_TYPE_SIEGE;
    editor_template_map() = 1;
    editor_menus.play_has_keep = 1;
    reset_market();
    siege_ai.reset();
    ai_measure_home_area_player1();
    // Starts the play through the same handler as the play button, so a template game and a menu
    // game go through play_the_map alike.
    press_editor_menu_button_b(PLAY_PLAY);
}

void play_the_map() {
    ScreenManager& sm = screen_manager;
    // From here on the back button asks before leaving, until a finished save is noticed in
    // run_editor_play_menu_view and clears this word again.
    editor_menus.unsaved = 1;
    placement_mode = 0;
    game_session.game_mode = GAME_MODE_EDITOR_PLAY;
    clear_selection();
    chimp_table.clear_all_shared_selections();
    // The test is played as player 1 in slot 1, whatever local slot was set before.
    net_session.slot_player_ids[1] = 1;
    net_session.local_slot = 1;
    game_session.current_mission = kTestPlayMission;
    // The game view with the build menu's first page, as the map editor's play button opens it.
    sm.game_view_kind = kGameViewPanelKind;
    sm.switch_screen(VIEW_GAME, 0);
    editor_menus.play_has_keep = 1;
}

void save_the_test_map(int32_t argument) {
    // Without a keep the press does nothing. The two save buttons are drawn greyed on the same
    // word, so both places must keep testing the same thing.
    if (!editor_menus.play_has_keep) return;
    editor_scenario_type() = SCN_TYPE_SIEGE;
    scenario.start_clock();
    // Cleared before the list opens. A flag left at 1 by an earlier save would be taken for this
    // one and clear the unsaved word although nothing was written.
    load_list.saved_flag = 0;
    if (argument == PLAY_SAVE_WORK) {
        // The kind travels in the map's header, so it is set before the list opens and the saved
        // file carries it: editable for a work file, playable for a finished map.
        editor_map_kind() = MAP_KIND_EDITABLE;
        list_editor_work_files(PANEL_SAVE_LIST);
    } else {
        editor_map_kind() = MAP_KIND_PLAYABLE;
        list_map_files(PANEL_SAVE_LIST);
    }
    editor_menus.map_named = 1;
}

// Help texts of the buttons, shown in the help box while the mouse is on one.
int32_t help_text_of(int32_t argument) {
    switch (argument) {
        case PLAY_BACK:
            return 42;
        case PLAY_TEMPLATE:
            return 38;
        case PLAY_LOAD:
            return 39;
        case PLAY_SAVE_WORK:
            return 40;
        case PLAY_SAVE_MAP:
            return 41;
        case PLAY_PLAY:
            return 43;
        default:
            // Zero stands for no button, and the caller then shows the intro text instead.
            return 0;
    }
}

void draw_editor_play_menu_button(int32_t argument) {
    if (editor_list_or_popup_open()) return;
    // Noted while drawing. The view's run reads the word for its help text and sets it back to 0,
    // so it lasts only while a button goes on being drawn lit.
    if (current_button.lit) editor_menus.hovered = argument;
    const bool save = argument == PLAY_SAVE_WORK || argument == PLAY_SAVE_MAP;
    draw_editor_text_button(argument, save && !editor_menus.play_has_keep);
}

// All buttons share one press handler and one draw handler and are told apart by the argument
// alone. A new button therefore needs a case in press_editor_menu_button_b and, for its help, one
// in help_text_of.
constexpr Control play_button(int32_t argument, int32_t x, int32_t y, int32_t width = 300,
                              int32_t height = 35) {
    return control_record(CONTROL_BUTTON, x, y, width, height, press_editor_menu_button_b, argument,
                          draw_editor_play_menu_button, 0, DRAW_KIND_PLAIN);
}

// Six buttons and the closing record make the seven entries. The end record must stay last, and
// the array size must grow with each added button.
std::array<Control, 7> play_menu_records = {
    play_button(PLAY_BACK, 10, 460, 80, 36),
    play_button(PLAY_TEMPLATE, 100, 420),
    play_button(PLAY_LOAD, 100, 470),
    play_button(PLAY_SAVE_WORK, 450, 420),
    play_button(PLAY_SAVE_MAP, 450, 470),
    play_button(PLAY_PLAY, 450, 520),
    control_end(),
};
ControlList play_menu_list;

void enter_editor_play_menu_view() {
    screen_manager.map_view_shown = 0;
    edit_boxes.begin_edit(kIdleField);
    // The count goes back to 0 before loading so that frontend_builder2.tgx becomes picture 0, the
    // one the run draws as its background. Swapping the two loads would change the background.
    sprite_bank.tgx_count = 0;
    sprite_bank.load_tgx("frontend_builder2.tgx");
    sprite_bank.load_tgx("kvr_back.tgx");
    editor_menus.map_named = 0;
    editor_menus.hovered = 0;
    render_map_preview();
}

void run_editor_play_menu_view() {
    EditorMenus& m = editor_menus;
    // Set again on each run, so a work file loaded from this menu with another scenario type is
    // turned back into a siege.
    editor_scenario_type() = SCN_TYPE_SIEGE;
    draw_centred_picture(0);
    // Asked once for the whole run: under an open list or popup the help text and the preview are
    // left out, while the title and the notice are still drawn.
    const bool covered = editor_list_or_popup_open();
    const int32_t help = help_text_of(m.hovered);
    if (!covered)
        text_resources.draw_text_id_block_shadowed(kEditorGroup, help ? help : kIntroText,
                                                   menu_x(18), menu_y(118), 456, kLitColour,
                                                   kShadowColour, FONT_NORMAL, 0);
    draw_editor_title_line(true);
    if (!covered) draw_editor_map_preview(menu_x(600), menu_y(140));
    // Takes up a finished save exactly once: the chained assignment clears the flag and the
    // unsaved word together, after which the back button leaves without asking.
    if (load_list.saved_flag) load_list.saved_flag = m.unsaved = 0;
    // Worked out afresh from the world on each run, so a 1 set in advance by the load or play
    // button holds only until this line looks at the map itself.
    m.play_has_keep = local_player_has_keep() ? 1 : 0;
    m.hovered = 0;
    draw_editor_notice();
}

}  // namespace

void press_editor_menu_button_b(int32_t argument) {
    switch (argument) {
        case PLAY_BACK:
            // With unsaved changes the view stays and the confirm box opens; the direct switch to
            // the builder menu happens only when nothing is unsaved.
            if (editor_menus.unsaved) return open_wide_confirm_box(CONFIRM_LEAVE_EDITOR);
            return screen_manager.switch_screen(VIEW_BUILDER_MENU, 0);
        case PLAY_TEMPLATE:
            return start_from_template();
        case PLAY_PLAY:
            return play_the_map();
        case PLAY_LOAD:
            list_editor_work_files(PANEL_LOAD_LIST);
            editor_menus.play_has_keep = 1;
            return;
        case PLAY_SAVE_WORK:
        case PLAY_SAVE_MAP:
            return save_the_test_map(argument);
        default:
            return;
    }
}

bool start_editor_test_play() {
    if (!file_manager.set_path(FILE_TYPE_MAPS, kEditorBackupMap)) return false;
    // The preview is rendered, then packed, before the write, so that the backup carries a picture
    // of the map as it stands.
    render_map_preview();
    pack_map_preview();
    if (const SectionError e = section_file.write_file(game_section_list);
        e != SectionError::none) {
        front_end_notice = std::string(kEditorBackupMap) + ": " + section_error_text(e);
        return false;
    }
    // Set only once the backup is written, so a test play begun here has a map to return to.
    game_session.editor_play = 1;
    screen_manager.switch_screen(VIEW_EDITOR_PLAY_MENU, 0);
    return true;
}

bool end_editor_test_play() {
    ScreenManager& sm = screen_manager;
    popup_stack.confirm_purpose = CONFIRM_LOAD;
    // The result is kept rather than acted on at once, because the popups must close and the
    // editor_play word must be cleared whether or not the backup could be read. Only then does a
    // refusal return, without a change of screen.
    const bool read = read_editor_map(kEditorBackupMap);
    popup_stack.close_all();
    game_session.editor_play = 0;
    if (!read) return false;
    sm.switch_screen(VIEW_EDITOR_MENU, 0);
    return true;
}

bool read_editor_map_file(const char* shown_name) {
    const std::string path = file_manager.current_path();
    const SectionError e = section_file.read_all(game_section_list);
    // A refusal returns before the world is prepared. The player's notice gets the short reason,
    // while the error stream gets the full path and the detail.
    if (e != SectionError::none) {
        front_end_notice = std::string(shown_name) + ": " + section_file.error_reason(e);
        std::fprintf(stderr, "%s: %s\n", path.c_str(), section_file.error_detail(e).c_str());
        return false;
    }
    world_map.prepare_world_after_load();
    // The new map may be smaller than the one before: a view scrolled to tile 390 of a 400-tile
    // map would lie outside one of 160.
    map_view.clamp_scroll();
    front_end_notice.clear();
    return true;
}

void on_editor_map_loaded() {
    ScreenManager& sm = screen_manager;
    editor_menus.map_loaded = 1;
    // A map loaded from the test play menu needs only the word above. The change of view, slots
    // and game mode below belongs to a load from the builder menu.
    if (sm.current_view != VIEW_BUILDER_MENU) return;
    sm.switch_screen(VIEW_EDITOR_MENU, 0);
    NetSession& n = net_session;
    // Every slot is emptied first, then the local one alone gets a player id, so no players of an
    // earlier session remain. A local slot of 0 is raised to 1.
    n.slot_player_ids.fill(kNoPlayerId);
    if (n.local_slot == 0) n.local_slot = 1;
    n.slot_player_ids[size_t(n.local_slot)] = 1;
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    for (int32_t p = 1; p <= kMapPlayers; ++p)
        players[p].game_result = 0;
    // The build menu's queries follow the loaded map's kind.
    set_editor_map_multiplayer(editor_map_is_multiplayer());
}

void prepare_editor_map_save(const char* name) {
    render_map_preview();
    pack_map_preview();
    auto& stored = map_header.map_name;
    // The whole field is zeroed because a shorter name would leave the old one's tail in the
    // header: "hill" over "fortress" would keep "ess" behind its terminator. A name too long for
    // the field is cut to fit.
    stored.fill(0);
    std::snprintf(stored.data(), stored.size(), "%s", name);
}

void register_editor_play_menu() {
    View::register_view(play_menu_view, VIEW_EDITOR_PLAY_MENU, enter_editor_play_menu_view,
                        redraw_background_view, run_editor_play_menu_view);
    play_menu_list.init(play_menu_records);
    set_view_list(VIEW_EDITOR_PLAY_MENU, play_menu_list);
}
