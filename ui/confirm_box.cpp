/*
 * Shows a yes or no question as a popup and acts on the reply. An opener stores the purpose in
 * popup_stack.confirm_purpose before it opens the panel, and both the drawing and the answer read
 * it back from there. The buttons hand 22 or 23 to on_confirm_box_answer, which deals with a map
 * offer and a won mission itself and leaves a yes to the other purposes to carry_out.
 * register_confirm_boxes has to run before a box opens, as it ties the drawing and the button
 * lists to the two panels.
 */
#include "ui/confirm_box.h"

#include <array>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/input/input.h"
#include "engine/sound/sound_system.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/map_transfer.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "rules/game_session.h"
#include "rules/scenario_events.h"
#include "ui/controls.h"
#include "ui/load_list.h"
#include "ui/load_save_progress.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kMenuGroup = 74, kSetupGroup = 79, kMapOfferText = 107;
constexpr int32_t kYes = 22, kNo = 23;
constexpr int32_t kWideYesX = 80, kWideNoX = 320;

// The question a purpose asks; -1 for a box without a title.
int32_t title_of(int32_t purpose) {
    // A purpose returned as it stands serves as the text index in group 74, so 30 draws text 30.
    // The values -7 and 1000 borrow title 7 instead. A purpose without a case here gets a box with
    // no title.
    switch (purpose) {
        case CONFIRM_QUIT_TO_MENU:
        case CONFIRM_QUIT_PROGRAM:
        case CONFIRM_OVERWRITE_SAVE:
        case CONFIRM_LEAVE_EDITOR:
        case CONFIRM_RESTART:
        case CONFIRM_MISSION_WON:
        case CONFIRM_ALERT:
            return purpose;
        case CONFIRM_QUIT_RESET_COLOURS:
        case CONFIRM_QUIT_TO_MISSIONS:
            return CONFIRM_QUIT_TO_MENU;
        default:
            return -1;
    }
}

void draw_confirm_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    const int32_t purpose = popup_stack.confirm_purpose;
    const PanelCanvas c;
    x += c.dx, y += c.dy;
    // The offer of a map this machine lacks: the question and the map's name.
    if (purpose == kConfirmMapOffer) {
        text_resources.draw_text_id(kSetupGroup, kMapOfferText, x, y + 15, width, kCaptionColour,
                                    FONT_NORMAL, 0);
        text_resources.draw_string(net_session.offered_map_name.data(), x, y + 42, width,
                                   kCaptionColour, FONT_NORMAL, 0);
        return;
    }
    const int32_t title = title_of(purpose);
    if (title < 0) return;
    text_resources.draw_text_id(kMenuGroup, title, x, y + 40, width, kCaptionColour, FONT_MEDIUM,
                                0);
}

void draw_confirm_button(int32_t button) {
    draw_menu_caption_box(kMenuGroup, button, 6);
}

// The one button number is handed to both callbacks: it picks the caption when drawing and tells
// the answer handler which button was pressed.
constexpr Control confirm_button(int32_t x, int32_t button) {
    return control_record(CONTROL_BUTTON, x, kConfirmButtonY, kConfirmButtonWidth,
                          kConfirmButtonHeight, on_confirm_box_answer, button, draw_confirm_button,
                          0, DRAW_KIND_PLAIN);
}

// Not constant, because ControlList::init writes the owning list and the layout id into the
// records. The list keeps a span over them, so they have to live as long as it does, and each box
// needs its own set since a record points back to one list.
std::array<Control, 3> narrow_records = {
    confirm_button(kConfirmYesX, kYes),
    confirm_button(kConfirmNoX, kNo),
    control_end(),
};
std::array<Control, 3> wide_records = {
    confirm_button(kWideYesX, kYes),
    confirm_button(kWideNoX, kNo),
    control_end(),
};
ControlList narrow_list, wide_list;

void attach(int32_t id, ControlList& list) {
    if (PanelDescriptor* d = PanelDescriptor::find(id)) {
        d->draw = draw_confirm_panel;
        d->list = &list;
    }
}

// Comes last on each path of an answer, so that the click which answered the box is not taken
// again by whatever is now on the screen.
void finish_answer() {
    panel_manager.busy = -1;
    mouse.clear_clicks();
}

// Every popup of the three layers closes.
void close_every_layer() {
    popup_stack.close_all();
    panel_manager_layer1.open_panel(-1, true);
    panel_manager_layer2.open_panel(-1, true);
}

void restart_game() {
    close_every_layer();
    sound_system.stop_all_sounds();
    if (confirm_box_hooks.restart_game) confirm_box_hooks.restart_game();
}

// Yes to a purpose; false when yes steps back like no.
bool carry_out(int32_t purpose) {
    // True makes on_confirm_box_answer skip go_back, which the cases that close the popup stack
    // need, as no earlier popup is left to return to. Quitting the program gives false:
    // request_quit only raises a flag, so the box still steps back.
    switch (purpose) {
        case CONFIRM_QUIT_PROGRAM:
            net_session.close();
            request_quit(0);
            game_session.game_running = 0;
            return false;
        case CONFIRM_QUIT_RESET_COLOURS:
        case CONFIRM_QUIT_TO_MENU:
        case CONFIRM_QUIT_TO_MISSIONS:
            leave_game_for_menus(purpose);
            return true;
        case CONFIRM_OVERWRITE_SAVE:
            save_under_typed_name(false);
            return true;
        case CONFIRM_LEAVE_EDITOR:
            game_session.editor_simulate = 0;
            screen_manager.switch_screen(VIEW_BUILDER_MENU, 0);
            popup_stack.close_all();
            return true;
        case CONFIRM_RESTART:
            restart_game();
            return true;
        default:
            return false;
    }
}

}  // namespace

ConfirmBoxHooks confirm_box_hooks;

void leave_game_for_menus(int32_t purpose) {
    NetSession& n = net_session;
    // A network game leaves by host_new_game alone; none of the closing below is done here for it.
    if (n.net_mode == NET_MODE_NETWORK) return n.host_new_game();
    // Read before close() ends the session, because return_to_menus is told the mode the game was
    // played in.
    const int32_t net_mode = n.net_mode;
    n.close();
    mouse.clear_clicks();
    close_every_layer();
    sound_system.stop_all_sounds();
    game_session.game_running = 0;
    // The menus a kind of game returns to are the front end's.
    if (game_session.editor_play && confirm_box_hooks.end_editor_play)
        confirm_box_hooks.end_editor_play();
    else if (confirm_box_hooks.return_to_menus)
        confirm_box_hooks.return_to_menus(net_mode, purpose == CONFIRM_QUIT_TO_MISSIONS);
    else
        screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    // Follows the hooks and the screen switch, so that popup history they add is dropped too.
    popup_stack.clear_history();
}

void register_confirm_boxes() {
    narrow_list.init(narrow_records);
    wide_list.init(wide_records);
    attach(PANEL_CONFIRM, narrow_list);
    attach(PANEL_CONFIRM_WIDE, wide_list);
}

void open_confirm_box(int32_t purpose) {
    popup_stack.confirm_purpose = purpose;
    popup_stack.open_popup(PANEL_CONFIRM);
}

void open_wide_confirm_box(int32_t purpose) {
    popup_stack.confirm_purpose = purpose;
    popup_stack.open_popup(PANEL_CONFIRM_WIDE);
}

void on_confirm_box_answer(int32_t button) {
    const int32_t purpose = popup_stack.confirm_purpose;
    // No return here: carry_out names no case for a map offer, so yes and no both go on to
    // go_back.
    if (purpose == kConfirmMapOffer) answer_map_offer(button == kYes);
    if (purpose == CONFIRM_MISSION_WON) {
        ScreenManager& sm = screen_manager;
        if (button == kYes) {
            sm.switch_screen(VIEW_VICTORY, 0);
            popup_stack.close_all();
            game_session.mission_end = 0;
            return finish_answer();
        }
        // Set after the call, so 2 is the value that stands, where a yes leaves 0. The button is
        // not yes here, so carry_out is passed over and the box steps back.
        play_on_after_win();
        game_session.mission_end = 2;
    }
    if (button == kYes && carry_out(purpose)) return finish_answer();
    // Reached by a no and by a yes for which carry_out gave false. It has to precede the test of
    // current, which then names the popup returned to.
    popup_stack.go_back();
    // The save list comes back ready for another name.
    if (popup_stack.current == PANEL_SAVE_LIST) edit_save_name();
    finish_answer();
}
