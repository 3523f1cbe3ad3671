#include "frontend/credits_view.h"

#include <algorithm>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "frontend/front_end_menus.h"
#include "frontend/help_viewer.h"
#include "ui/controls.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"

CreditsState credits_state;

namespace {

constexpr int32_t kPictures = 4;
constexpr int32_t kFadeMsPerLevel = 50;
constexpr int32_t kFullLevel = 32;
constexpr uint32_t kHoldMs = 20000;
constexpr int32_t kScrollMsPerPixel = 30;
constexpr int32_t kScrollStart = -600;
constexpr uint32_t kHeldKeyStepMs = 60, kFastHeldKeyStepMs = 200;
constexpr int32_t kLayoutWidth = 800, kLayoutHeight = 600;

View credits_view;

void enter_credits_view() {
    CreditsState& c = credits_state;
    c.end_credits = screen_manager.end_credits != 0 ? 1 : 0;
    sprite_bank.tgx_count = 0;
    if (c.end_credits) {
        sprite_bank.load_tgx("end_credit.tgx");
    } else {
        for (const char* name :
             {"credits_1.tgx", "credits_2.tgx", "credits_3.tgx", "credits_4.tgx"})
            sprite_bank.load_tgx(name);
    }
    help_viewer.open_scrolling(help_viewer.add_file("credits.hlp"));
    c.position = kScrollStart;
    c.picture = 0;
    c.fade_direction = 1;
    c.level = 0;
    c.click_armed = 0;
    c.fade_start = c.scroll_start = interface_now();
    sprite_bank.load_tgx("kvr_back.tgx");
    clear_screen();
}

void redraw_credits_view() {
    clear_screen();
    draw_menu_border();
    set_front_layout_origin();
}

// Each picture fades in, holds for a while (the ending's one picture for good) and fades out,
// and the next one follows.
void step_picture_fade(uint32_t now) {
    CreditsState& c = credits_state;
    const int32_t steps = int32_t((now - c.fade_start) / kFadeMsPerLevel);
    if (c.fade_direction > 0) {
        c.level = std::min(steps, kFullLevel);
        if (c.level == kFullLevel) c.fade_direction = 0, c.fade_start = now;
    } else if (c.fade_direction == 0) {
        if (!c.end_credits && now - c.fade_start >= kHoldMs)
            c.fade_direction = -1, c.fade_start = now;
    } else {
        c.level = std::max(kFullLevel - steps, 0);
        if (c.level == 0) {
            c.picture = (c.picture + 1) % kPictures;
            c.fade_direction = 1;
            c.fade_start = now;
        }
    }
}

// The text rises a pixel every 30 ms from below the screen; a held down arrow hurries it, and
// past its last line it starts again from below.
void step_text(uint32_t now) {
    CreditsState& c = credits_state;
    if (key_scroller.keys[SCROLL_DOWN])
        c.scroll_start -= keyboard_state.shift ? kFastHeldKeyStepMs : kHeldKeyStepMs;
    c.position = int32_t(now - c.scroll_start) / kScrollMsPerPixel + kScrollStart;
    if (help_viewer.page_height > 0 && c.position > help_viewer.page_height) {
        c.scroll_start = now;
        c.position = kScrollStart;
    }
    help_viewer.scroll = c.position;
    // The picture under the text is drawn again every frame, so the text is too.
    help_viewer.redraw_pending = 1;
}

void leave_credits() {
    help_viewer.close();
    popup_stack.close_all();
    mouse.clear_clicks();
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
}

void run_credits_view() {
    CreditsState& c = credits_state;
    const uint32_t now = interface_now();
    // A click is a press seen here and its release: the release of the click that opened the
    // credits must not close them.
    if (mouse.left_pressed) c.click_armed = 1;
    if (c.click_armed && mouse.left_released) return leave_credits();
    step_picture_fade(now);
    clear_screen();
    draw_centred_picture(c.end_credits ? 0 : c.picture);
    if (c.level < kFullLevel) {
        const int32_t x = display.origin_x, y = display.origin_y;
        if (c.end_credits)
            draw2d.shade_rect(0, 0, display.width / 2 - 1, display.height - 1, c.level);
        else
            draw2d.shade_rect(x, y, x + kLayoutWidth - 1, y + kLayoutHeight - 1, c.level);
    }
    step_text(now);
}

}  // namespace

void register_credits_view() {
    View::register_view(credits_view, VIEW_CREDITS, enter_credits_view, redraw_credits_view,
                        run_credits_view);
}
