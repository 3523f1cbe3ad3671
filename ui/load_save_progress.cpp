#include "ui/load_save_progress.h"

#include <algorithm>
#include <array>
#include <string>

#include "chimps/chimp_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/input/input.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "frontend/editor_menus.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "net/network_saves.h"
#include "platform/clock.h"
#include "ui/announcement_queue.h"
#include "ui/chimp_selection.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/load_list.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kMenuGroup = 74;
constexpr int32_t kBarWidth = 300, kBarHeight = 15, kBarTop = 65, kTitleTop = 25;
constexpr uint32_t kBarRedrawMs = 30;
constexpr int32_t kLoadSpeech = 2, kSaveSpeech = 3;
constexpr int32_t kGameViewPanelKind = 10;
// The overlays a loaded game starts without: they showed the game left behind.
constexpr std::array<int32_t, 4> kOverlaysOffAfterLoad = {17, 20, 21, 16};

// Where the bar stands on the screen while the file work runs (the box may be closed by then).
struct ProgressBar {
    int32_t left, top;
    uint32_t drawn_at;
};
ProgressBar bar;

void place_bar() {
    int32_t x = 0, y = 0, width = 0, height = 0;
    panel_manager.open_panel_rect(x, y, width, height);
    bar = {x + (width - kBarWidth) / 2, y + kBarTop, platform::clock_ms()};
}

// The box's title is what it runs; its bar stands full while the game waits for every machine
// to finish a network save.
void draw_progress_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    const int32_t language = text_resources.language;
    const int32_t font =
        language == LANGUAGE_ENGLISH || language == LANGUAGE_AMERICAN ? FONT_MEDIUM : FONT_SMALL;
    const PanelCanvas c;
    text_resources.draw_text_id(kMenuGroup, popup_stack.confirm_purpose, x + c.dx,
                                y + c.dy + kTitleTop, width, kCaptionColour, font, 0);
    const int32_t left = x + c.dx + (width - kBarWidth) / 2, top = y + c.dy + kBarTop;
    const NetSession& n = net_session;
    if (n.in_network_game() && n.save_freeze)
        draw2d.fill_rect(left, top, left + kBarWidth - 1, top + kBarHeight - 1, colour_gold);
    else
        draw2d.darken_rect(left, top, left + kBarWidth - 1, top + kBarHeight - 1);
}

// A loaded game starts with nothing of the interface's old game showing or chosen.
void forget_interface_state() {
    announcement_queue.clear(platform::clock_ms());
    popup_stack.close_all();
    for (const int32_t overlay : kOverlaysOffAfterLoad)
        set_overlay_visible(overlay, 0);
    panel_manager_layer1.open_panel(-1, true);
    chimp_table.watched_chimp = 0;
    clear_selection();
    chimp_table.clear_all_shared_selections();
}

// Outside network games the loaded game is this machine's alone: no other slot has a player.
void seat_local_player() {
    NetSession& n = net_session;
    n.slot_player_ids.fill(kNoPlayerId);
    if (n.local_slot == 0) n.local_slot = 1;
    if (n.local_player_id == 0 || n.local_player_id == kNoPlayerId) n.local_player_id = 1;
    n.slot_player_ids[size_t(n.local_slot)] = n.local_player_id;
}

// The map editor's menus load maps and work files: a refused one leaves the editor's map as it
// was, with the reason on the menu.
void load_listed_map(const char* name) {
    if (!read_editor_map_file(name)) return popup_stack.close_all();
    forget_interface_state();
    load_list.loaded_flag = 1;
    on_editor_map_loaded();
}

void load_selected_save() {
    LoadList& l = load_list;
    const int32_t position = l.scroll_row + l.selected_row;
    place_bar();
    panel_manager.open_panel(-1, true);
    if (l.selected_row < 0 || position >= l.file_count) return popup_stack.close_all();
    const char* name = l.names[size_t(l.file_order[size_t(position)])].data();
    edit_boxes.set_field_text(kSaveNameField, name);
    if (!set_list_file_path(name, false)) return popup_stack.close_all();
    const std::string path = file_manager.current_path();
    fx_manager.play_speech_line(kLoadSpeech);
    section_file.progress_callback = draw_progress_bar;
    if (l.map_files) return load_listed_map(name);
    const NetworkGameHooks& h = network_game_hooks;
    // A refused file loads nothing: the game or menu the player was in stays as it was.
    if (!h.load_game || !h.load_game(path.c_str())) {
        report_file_failure("load", name, "the file is damaged or not a saved game");
        return popup_stack.close_all();
    }
    forget_interface_state();
    l.loaded_flag = 1;
    ScreenManager& sm = screen_manager;
    sm.game_view_kind = kGameViewPanelKind;
    sm.switch_screen(VIEW_GAME, 0);
    seat_local_player();
}

void save_under_field_name() {
    LoadList& l = load_list;
    place_bar();
    const std::string name = edit_boxes.field_text(kSaveNameField);
    edit_boxes.begin_edit(9);
    if (!set_list_file_path(name.c_str(), true)) {
        report_file_failure("save", name.c_str(), "the name cannot be a file name");
        return popup_stack.close_all();
    }
    fx_manager.play_speech_line(kSaveSpeech);
    section_file.progress_callback = draw_progress_bar;
    const NetworkGameHooks& h = network_game_hooks;
    if (l.map_files)
        prepare_editor_map_save(name.c_str());
    else if (h.picture_for_save)
        h.picture_for_save();
    // The writer replaces the old file only once the new one is whole.
    const SectionError e = section_file.write_file(h.game_sections);
    if (e != SectionError::none)
        report_file_failure("save", name.c_str(), section_error_text(e));
    else
        l.saved_flag = 1;
    popup_stack.close_all();
    // The set-up's map list shows the map saved from the editor.
    if (screen_manager.current_view == VIEW_EDITOR_MENU) file_manager.build_map_list(0);
}

std::array<Control, 2> progress_records = {
    control_routine(run_load_save_action),
    control_end(),
};
ControlList progress_list;

}  // namespace

void open_progress_box(int32_t purpose) {
    popup_stack.confirm_purpose = purpose;
    load_list.action_due = 1;
    popup_stack.open_popup(PANEL_LOAD_SAVE_PROGRESS);
}

void run_load_save_action(int32_t) {
    const NetSession& n = net_session;
    if (n.in_network_game() && n.save_freeze) return;
    LoadList& l = load_list;
    // A network save opens the box as well, and runs its save at once in the chore.
    if (!l.action_due) return;
    l.action_due = 0;
    const int32_t purpose = popup_stack.confirm_purpose;
    if (purpose == CONFIRM_LOAD) load_selected_save();
    if (purpose == CONFIRM_SAVE || purpose == CONFIRM_AUTOSAVE) save_under_field_name();
    mouse.clear_clicks();
}

void draw_progress_bar(int32_t per_mille) {
    const uint32_t now = platform::clock_ms();
    if (now - bar.drawn_at <= kBarRedrawMs) return;
    bar.drawn_at = now;
    const PanelCanvas c;
    const int32_t filled = std::clamp(per_mille, 0, 1000) * kBarWidth / 1000;
    const int32_t left = bar.left + c.dx, top = bar.top + c.dy;
    if (filled > 0)
        draw2d.fill_rect(left, top, left + filled - 1, top + kBarHeight - 1, colour_gold);
    // Over a map view the bar is in the map buffer, which only a whole frame shows.
    if (screen_manager.is_map_view()) return display.present();
    display.present_rect(bar.left, bar.top, bar.left + kBarWidth - 1, bar.top + kBarHeight - 1);
}

void register_load_save_progress() {
    progress_list.init(progress_records);
    PanelDescriptor::attach(PANEL_LOAD_SAVE_PROGRESS, draw_progress_panel, progress_list);
}
