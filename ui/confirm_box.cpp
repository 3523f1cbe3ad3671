#include "ui/confirm_box.h"

#include <array>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/input/input.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/map_transfer.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "rules/scenario_events.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kLitColour = 0xCCFAFF;
constexpr int32_t kCaptionColour = 0xC2F0EB;
constexpr int32_t kMenuGroup = 74, kSetupGroup = 79, kMapOfferText = 107;
constexpr int32_t kYes = 22, kNo = 23;
constexpr int32_t kConfirmWide = 29;
constexpr int32_t kWideYesX = 80, kWideNoX = 320;

void draw_confirm_panel(int32_t x, int32_t y, int32_t width, int32_t) {
    const int32_t purpose = popup_stack.confirm_purpose;
    // The offer of a map this machine lacks: the question and the map's name.
    if (purpose == kConfirmMapOffer) {
        text_resources.draw_text_id(kSetupGroup, kMapOfferText, x, y + 15, width, kCaptionColour,
                                    FONT_NORMAL, 0);
        text_resources.draw_string(net_session.offered_map_name.data(), x, y + 42, width,
                                   kCaptionColour, FONT_NORMAL, 0);
        return;
    }
    if (purpose != CONFIRM_QUIT_TO_MENU && purpose != CONFIRM_QUIT_PROGRAM &&
        purpose != CONFIRM_MISSION_WON)
        return;
    text_resources.draw_text_id(kMenuGroup, purpose, x, y + 40, width, kCaptionColour, FONT_MEDIUM,
                                0);
}

void draw_confirm_button(int32_t button) {
    draw_caption_box(kMenuGroup, button, 6, current_button.lit ? kLitColour : kCaptionColour);
}

constexpr Control confirm_button(int32_t x, int32_t button) {
    return control_record(CONTROL_BUTTON, x, kConfirmButtonY, kConfirmButtonWidth,
                          kConfirmButtonHeight, on_confirm_box_answer, button, draw_confirm_button,
                          0, DRAW_KIND_PLAIN);
}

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

}  // namespace

void register_confirm_boxes() {
    narrow_list.init(narrow_records);
    wide_list.init(wide_records);
    attach(PANEL_CONFIRM, narrow_list);
    attach(kConfirmWide, wide_list);
}

void open_confirm_box(int32_t purpose) {
    popup_stack.confirm_purpose = purpose;
    popup_stack.open_popup(PANEL_CONFIRM);
}

void open_wide_confirm_box(int32_t purpose) {
    popup_stack.confirm_purpose = purpose;
    popup_stack.open_popup(kConfirmWide);
}

void on_confirm_box_answer(int32_t button) {
    const int32_t purpose = popup_stack.confirm_purpose;
    if (button == kYes && purpose == CONFIRM_QUIT_PROGRAM) {
        net_session.close();
        request_quit(0);
    }
    if (purpose == kConfirmMapOffer) answer_map_offer(button == kYes);
    if (purpose == CONFIRM_MISSION_WON) {
        ScreenManager& sm = screen_manager;
        if (button == kYes) {
            sm.switch_screen(VIEW_VICTORY, 0);
            popup_stack.close_all();
            sm.mission_end = 0;
            panel_manager.busy = -1;
            mouse.clear_clicks();
            return;
        }
        play_on_after_win();
        sm.mission_end = 2;
    }
    // Not built here: leaving a game for the menu and the other purposes (the in-game menus);
    // their yes steps back like no until they exist.
    popup_stack.go_back();
    panel_manager.busy = -1;
    mouse.clear_clicks();
}
