// Raw window messages through the real message loop: the window procedure records them, and the
// frame's input steps turn them into the state the views read.
#include <gtest/gtest.h>

#include "app/win_main.h"
#include "engine/core/math_helper.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "platform/window.h"
#include "tests/support/game_fixture.h"

namespace {

using platform::Message;
using platform::MessageKind;

class InputLoopTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Only the input steps run for real; the rest of the frame has nothing to draw on.
        const LoopSteps real = default_loop_steps();
        LoopSteps s = real;
        for (void (**step)() :
             {&s.play_time_reminders,   &s.ally_request_tick,     &s.apply_pending_switch,
              &s.music_director,        &s.receive_packets,       &s.autosave_tick,
              &s.tick_interface_redraw, &s.run_due_chores,        &s.run_game_tick,
              &s.video_update,          &s.tick_power_hint_flash, &s.watch_stalls,
              &s.resend_face_rows,      &s.handle_view_input,     &s.draw_markers,
              &s.draw_map_view,         &s.draw_visible_overlays, &s.pick_under_mouse,
              &s.draw_drag_box,         &s.draw_overlay_icons,    &s.run_current_view,
              &s.update_controls,       &s.update_editor_minimap, &s.update_panel_minimap,
              &s.copy_panel_areas,      &s.fx_update_frame,       &s.present,
              &s.wait_message,          &s.draw_view_marks})
            *step = [] {};
        s.ticks_to_run = [](int32_t) { return 0; };
        s.drag_panel = s.draw_video_slot = s.walk_controls = s.draw_open_panel = [](int32_t) {};
        loop_steps = s;
        post({MessageKind::activate, 1});
    }
    static void post(const Message& m) { platform::post_message(m); }
    // Every waiting message goes to the window procedure, then one frame runs.
    static void frame(uint32_t ms = 10) {
        advance_ms(ms);
        while (platform::message_waiting())
            run_loop_pass();
        run_loop_pass();
    }
};

}  // namespace

TEST_F(InputLoopTest, MessagesBecomeFrameState) {
    post({MessageKind::mouse_move, 0, 120, 80});
    post({MessageKind::mouse_down, 1, 130, 90});
    post({MessageKind::key_down, platform::VK_RIGHT});
    post({MessageKind::key_down, platform::VK_UP});
    platform::fake_key_state(platform::VK_SHIFT, true);
    frame();
    EXPECT_EQ(display.active, 1);
    EXPECT_EQ(mouse.x, 130);
    EXPECT_EQ(mouse.y, 90);
    EXPECT_EQ(mouse.left_pressed, 1);
    EXPECT_EQ(keyboard_state.shift, 1);
    EXPECT_EQ(key_scroller.direction, DIR_NE);
    EXPECT_EQ(key_scroller.active, 1);

    post({MessageKind::mouse_up, 1, 130, 90});
    post({MessageKind::key_up, platform::VK_UP});
    frame(200);
    EXPECT_EQ(mouse.left_released, 1);
    EXPECT_EQ(mouse.left_click_state, CLICK_CLEAN);
    EXPECT_EQ(key_scroller.direction, DIR_E);
    EXPECT_EQ(key_scroller.speed, 10) << "the turn kept the hold";

    // In the background the frame does not run, and the held arrow is let go.
    post({MessageKind::activate, 0});
    frame();
    EXPECT_EQ(key_scroller.keys, (std::array<int32_t, 4>{}));
    post({MessageKind::activate, 1});
    frame();
    EXPECT_EQ(key_scroller.direction, DIR_NONE);
}
