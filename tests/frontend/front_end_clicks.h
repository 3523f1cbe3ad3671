#pragma once
// The front end driven as a player drives it: frames run as the frame loop runs them, with the
// mouse moved and clicked over the views' and panels' own controls.
#include <cstdint>

#include "app/win_main.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "frontend/game_setup_view.h"
#include "platform/screen.h"
#include "tests/frontend/front_end_fixture.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

class FrontEndClickTest : public FrontEndGameTest {
protected:
    void SetUp() override {
        FrontEndGameTest::SetUp();
        platform::null_screen_offer({{800, 600}});
        display.set_video_mode(1, SCREEN_MODE_800X600);
        register_screens();
    }
    void TearDown() override {
        platform::null_screen_offer({});
        FrontEndGameTest::TearDown();
    }
    void frame(int32_t x, int32_t y, bool left = false) {
        screen_manager.apply_pending_switch();
        mouse.raw_buttons = left ? 0x01 : 0;
        mouse.on_mouse_message(x, y, 0);
        mouse.update();
        // As the frame loop: the open popups take the mouse before the view, the top layer (the
        // drop-down slider) first.
        panel_manager_layer1.drag_panel();
        if (panel_manager_layer1.busy == 0) panel_manager.drag_panel();
        ControlList* list = view_control_set.active_list;
        if (panel_manager_layer1.busy == 0 && panel_manager.busy == 0) list->handle_input();
        run_current_view();
        list->walk(WALK_DRAW);
        list->update();
        panel_manager.draw_open_panel();
        panel_manager_layer1.draw_open_panel();
    }
    // A click in the middle of a control placed in an open panel.
    void click_in_panel(int32_t x, int32_t y, int32_t width, int32_t height) {
        int32_t px = 0, py = 0, w = 0, h = 0;
        ASSERT_TRUE(panel_manager.open_panel_rect(px, py, w, h));
        click({px + x - display.origin_x, py + y - display.origin_y, width, height});
    }
    void click_in_panel(const LayoutRect& r, int32_t dy = 0) {
        click_in_panel(r.x, r.y + dy, r.width, r.height);
    }
    void frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            frame(0, 0);
    }
    // A click in the middle of a control placed in the 800x600 layout.
    void click(const LayoutRect& r, int32_t dx = 0, int32_t dy = 0) {
        const int32_t x = display.origin_x + r.x + dx + r.width / 2;
        const int32_t y = display.origin_y + r.y + dy + r.height / 2;
        frame(x, y);
        frame(x, y, true);
        frame(x, y);
    }
    void settle() {  // the set-up view's fade
        for (int32_t i = 0; i < 4; ++i) {
            advance_ms(500);
            frames(1);
        }
    }
};
