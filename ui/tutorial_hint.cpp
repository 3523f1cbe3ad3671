#include "ui/tutorial_hint.h"

#include <array>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "platform/clock.h"
#include "rules/tutorial.h"
#include "ui/announcement_queue.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {

constexpr int32_t kTitleColour = 0xCCFAFF, kTextColour = 0xC2F0EB, kLitColour = 0xFFFFFF;
// The refusal stands out in the blue of its 16-bit colour word 0x00FF.
constexpr int32_t kRefusalColour = 0x001CFF;
constexpr int32_t kTitleTop = 15, kBodyTop = 38, kTextInset = 16;
// A refusal of one or two lines is centred; a longer one is set like a page.
constexpr int32_t kCentredRefusalHeight = 36;
constexpr int32_t kArrowFile = 172, kArrowFrame = 261, kArrowLitFrame = 271;
// The arrow's picture has its tip this far right of and below its corner.
constexpr int32_t kArrowTipX = 36, kArrowTipY = 101;
constexpr int32_t kLayoutHeight = 600;
constexpr int32_t kButtonTop = 112, kButtonWidth = 96, kButtonHeight = 26;

void draw_hint_button(int32_t code) {
    int32_t group = 0, index = 0;
    CurrentButton& b = current_button;
    b.disabled = tutorial_hint_button_label(code, group, index) ? 0 : 1;
    if (b.disabled) return;
    draw_caption_box(group, index, 6, b.lit ? kLitColour : kTextColour);
}

void press_hint_button(int32_t code) {
    on_tutorial_hint_button(code);
}

constexpr Control hint_button(int32_t x, int32_t code) {
    return control_record(CONTROL_BUTTON, x, kButtonTop, kButtonWidth, kButtonHeight,
                          press_hint_button, code, draw_hint_button, 0, DRAW_KIND_PLAIN);
}

std::array<Control, 3> hint_records = {
    hint_button(kTextInset, TUTORIAL_BUTTON_QUIT),
    hint_button(600 - kTextInset - kButtonWidth, TUTORIAL_BUTTON_NEXT),
    control_end(),
};
ControlList hint_list;

void draw_hint_text(const TutorialHint& h, int32_t x, int32_t y, int32_t width) {
    text_resources.draw_text_id(h.title_group, h.title_index, x, y + kTitleTop, width, kTitleColour,
                                FONT_SMALL, 0);
    const int32_t top = y + kBodyTop, inner = width - 2 * kTextInset;
    if (!h.refusal) {
        text_resources.draw_text_id_block(h.body_group, h.body_index, x + kTextInset, top, inner,
                                          kTextColour, FONT_TINY, 0);
        return;
    }
    const int32_t height =
        text_resources.text_id_block_height(h.body_group, h.body_index, inner, FONT_TINY);
    if (height < kCentredRefusalHeight)
        text_resources.draw_text_id(h.body_group, h.body_index, x, top, width, kRefusalColour,
                                    FONT_TINY, 0);
    else
        text_resources.draw_text_id_block(h.body_group, h.body_index, x + kTextInset, top, inner,
                                          kRefusalColour, FONT_TINY, 0);
}

void quit_tutorial() {
    mouse.clear_clicks();
    announcement_queue.count = 0;
    panel_manager.open_panel(-1, false);
    panel_manager_layer1.open_panel(-1, false);
    panel_manager_layer2.open_panel(-1, false);
    popup_stack.clear_history();
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
}

}  // namespace

void tutorial_arrow_origin(int32_t x, int32_t y, int32_t& screen_x, int32_t& screen_y) {
    // The bottom panel keeps to the foot of every screen, so the arrow's height follows the
    // screen's rather than the layout's origin.
    screen_x = display.origin_x + x - kArrowTipX;
    screen_y = y - kArrowTipY + (display.height - kLayoutHeight);
}

void tutorial_draw_arrow(int32_t x, int32_t y) {
    if (tutorial.wait_kind != TUTORIAL_WAIT_NONE) return;
    const int32_t phase = tutorial_arrow_phase(platform::clock_ms());
    int32_t sx = 0, sy = 0;
    tutorial_arrow_origin(x, y, sx, sy);
    auto draw = [phase](int32_t x0, int32_t y0) {
        sprite_bank.draw_image(kArrowFile, kArrowFrame + phase, x0, y0);
        sprite_bank.draw_image(kArrowFile, kArrowLitFrame + phase, x0, y0);
    };
    // Over a map view the arrow's shaft lies over the map, which shows the map buffer, and its
    // head over the bottom panel, which shows the screen: it goes into both.
    const PanelCanvas c;
    draw(sx + c.dx, sy + c.dy);
    if (!screen_manager.is_map_view()) return;
    const int32_t kept = sprite_bank.draw_target;
    sprite_bank.draw_target = 0;
    draw(sx, sy);
    sprite_bank.draw_target = kept;
}

void draw_tutorial_hint(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (tutorial.step > kTutorialLastStep) return;
    const TutorialHint h = tutorial_hint_contents();
    {
        const PanelCanvas c;
        draw2d.draw_tiled_box_shaded(x + c.dx, y + c.dy, width, height, h.fade_level);
        tutorial_speak_new_refusal();
        draw_hint_text(h, x + c.dx, y + c.dy, width);
    }
    if (int32_t ax = 0, ay = 0; tutorial_point_at(ax, ay)) tutorial_draw_arrow(ax, ay);
}

void install_tutorial_hint() {
    hint_list.init(hint_records);
    for (const int32_t id : {PANEL_TUTORIAL_HINT, PANEL_TUTORIAL_HINT_LAST})
        PanelDescriptor::attach(id, draw_tutorial_hint, hint_list);
    TutorialHooks& h = tutorial_hooks;
    h.open_panel = [] { return panel_manager.open_id; };
    h.show_panel = [](int32_t id) { panel_manager.open_panel(id, false); };
    h.placement_mode = [] { return placement_mode; };
    h.quit_to_menu = quit_tutorial;
}
