// The mouse object fed with raw messages between frames, as the window procedure feeds it, and
// a settable clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "platform/clock.h"
#include "tests/support/game_fixture.h"

namespace mouse_test {

namespace {

struct Raw {
    int32_t event, x, y;
};

class MouseTest : public GameTest {
protected:
    static constexpr uint32_t kFrameMs = 10;
    // One frame: the messages since the last frame, then the per-frame update.
    void frame(std::initializer_list<Raw> messages = {}) {
        for (const Raw& m : messages)
            mouse.on_mouse_message(m.x, m.y, m.event);
        mouse.update();
        advance_ms(kFrameMs);
    }
};

constexpr int32_t kMove = MOUSE_EVENT_MOVE, kDown = MOUSE_EVENT_LEFT_DOWN,
                  kUp = MOUSE_EVENT_LEFT_UP;

}  // namespace

TEST_F(MouseTest, LeftClickStates) {
    struct Case {
        const char* what;
        std::vector<Raw> frames;  // one message a frame
        int32_t expected;
    };
    const Case cases[] = {
        {"press and release on one pixel", {{kDown, 50, 60}, {kUp, 50, 60}}, CLICK_CLEAN},
        {"released elsewhere", {{kDown, 50, 60}, {kUp, 51, 60}}, CLICK_NOT_CLEAN},
        {"moved one pixel and back",
         {{kDown, 50, 60}, {kMove, 50, 61}, {kUp, 50, 60}},
         CLICK_NOT_CLEAN},
        {"moved away while held", {{kDown, 50, 60}, {kMove, 49, 60}}, CLICK_MOVED},
        {"moved away and back while held",
         {{kDown, 50, 60}, {kMove, 49, 60}, {kMove, 50, 60}},
         CLICK_MOVED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mouse.construct();
        for (const Raw& r : c.frames)
            frame({r});
        EXPECT_EQ(mouse.left_click_state, c.expected);
    }
}

TEST_F(MouseTest, HeldPressRecordsItsTimeAndNeverReadsAsAClickState) {
    // The clock wraps at 2^32; a press late in its range must still read as a held press.
    for (uint32_t now : {5000u, 0x80000002u, 0xFFFFFFFEu}) {
        platform::fake_clock_set(now);
        mouse.construct();
        frame({{kDown, 7, 8}});
        EXPECT_EQ(uint32_t(mouse.left_click_state), now & 0x7FFFFFFF);
        EXPECT_GE(mouse.left_click_state, 0);
        EXPECT_EQ(mouse.left_press_x, 7);
        EXPECT_EQ(mouse.left_press_y, 8);
    }
}

TEST_F(MouseTest, ButtonEdgesLastOneFrame) {
    struct Expect {
        int32_t pressed, down, released;
    };
    struct Case {
        int32_t down_event, up_event;
        int32_t Mouse::*pressed;
        int32_t Mouse::*held;
        int32_t Mouse::*released;
    };
    const Case cases[] = {
        {MOUSE_EVENT_LEFT_DOWN, MOUSE_EVENT_LEFT_UP, &Mouse::left_pressed, &Mouse::left_down,
         &Mouse::left_released},
        {MOUSE_EVENT_RIGHT_DOWN, MOUSE_EVENT_RIGHT_UP, &Mouse::right_pressed, &Mouse::right_down,
         &Mouse::right_released},
    };
    const Expect frames[] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        mouse.construct();
        const std::vector<std::vector<Raw>> messages = {
            {{c.down_event, 1, 1}}, {}, {{c.up_event, 1, 1}}, {}};
        for (size_t f = 0; f < 4; ++f) {
            for (const Raw& m : messages[f])
                mouse.on_mouse_message(m.x, m.y, m.event);
            mouse.update();
            EXPECT_EQ(mouse.*c.pressed, frames[f].pressed) << f;
            EXPECT_EQ(mouse.*c.held, frames[f].down) << f;
            EXPECT_EQ(mouse.*c.released, frames[f].released) << f;
        }
    }
    // The middle button is only held or not.
    frame({{MOUSE_EVENT_MIDDLE_DOWN, 1, 1}});
    EXPECT_EQ(mouse.middle_down, 1);
    EXPECT_EQ(mouse.raw_buttons, MOUSE_RAW_MIDDLE);
    frame({{MOUSE_EVENT_MIDDLE_UP, 1, 1}});
    EXPECT_EQ(mouse.middle_down, 0);
}

// Button changes that come quicker than the frames are spread over the frames that follow, one
// change a frame, so that no click goes unseen; a change taken back before its frame is dropped.
TEST_F(MouseTest, ClicksQuickerThanAFrameAreNeverLost) {
    struct Expect {
        int32_t pressed, down, released;
    };
    struct Case {
        const char* what;
        bool held_before;
        std::vector<bool> between;  // the button's changes between two frames (true: down)
        std::vector<Expect> frames;
    };
    const Case cases[] = {
        {"a click", false, {true, false}, {{1, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
        {"a click and a press", false, {true, false, true}, {{1, 1, 0}, {0, 1, 0}}},
        {"two clicks", false, {true, false, true, false}, {{1, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
        {"let go and pressed again", true, {false, true}, {{0, 0, 1}, {1, 1, 0}, {0, 1, 0}}},
        {"a repeated press", false, {true, true}, {{1, 1, 0}, {0, 1, 0}}},
    };
    const int32_t downs[] = {MOUSE_EVENT_LEFT_DOWN, MOUSE_EVENT_RIGHT_DOWN};
    for (int32_t down_event : downs) {
        const bool left = down_event == MOUSE_EVENT_LEFT_DOWN;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (left ? " (left)" : " (right)"));
            mouse.construct();
            if (c.held_before) frame({{down_event, 3, 3}});
            for (bool down : c.between)
                mouse.on_mouse_message(3, 3, down ? down_event : down_event + 1);
            for (size_t f = 0; f < c.frames.size(); ++f) {
                frame();
                const Expect& e = c.frames[f];
                EXPECT_EQ(left ? mouse.left_pressed : mouse.right_pressed, e.pressed) << f;
                EXPECT_EQ(left ? mouse.left_down : mouse.right_down, e.down) << f;
                EXPECT_EQ(left ? mouse.left_released : mouse.right_released, e.released) << f;
            }
        }
    }
    // A quick click that a view clears in its first frame leaves no release behind.
    mouse.construct();
    frame({{kDown, 3, 3}, {kUp, 3, 3}});
    mouse.clear_clicks();
    frame();
    EXPECT_EQ(mouse.left_down + mouse.left_released, 0);
}

TEST_F(MouseTest, PositionIsSampledOncePerFrameWithSixteenBitWords) {
    frame({{kMove, 10, 20}, {kMove, 30, 40}});
    EXPECT_EQ(mouse.x, 30);
    EXPECT_EQ(mouse.y, 40);
    frame({{kMove, -3, 65535}});
    EXPECT_EQ(mouse.previous_x, 30);
    EXPECT_EQ(mouse.x, -3);
    EXPECT_EQ(mouse.y, -1);  // the message's high word is signed
}

TEST_F(MouseTest, WheelDirectionForOneFrame) {
    const struct {
        int32_t delta, wheel;
    } cases[] = {{-120, WHEEL_TOWARD_USER}, {240, WHEEL_AWAY}, {0, WHEEL_STILL}};
    for (const auto& c : cases) {
        mouse.set_wheel_delta(c.delta);
        frame();
        EXPECT_EQ(mouse.wheel, c.wheel) << c.delta;
        frame();
        EXPECT_EQ(mouse.wheel, WHEEL_STILL);
    }
}

TEST_F(MouseTest, ClearClicksUnlessKept) {
    frame({{kDown, 5, 5}, {MOUSE_EVENT_RIGHT_DOWN, 5, 5}});
    mouse.keep_clicks = 1;
    mouse.clear_clicks();
    EXPECT_EQ(mouse.left_down, 1);
    EXPECT_EQ(mouse.keep_clicks, 0);
    mouse.clear_clicks();
    EXPECT_EQ(mouse.left_down + mouse.left_pressed + mouse.right_down + mouse.right_pressed, 0);
    EXPECT_EQ(mouse.raw_buttons, 0);
    // With the raw bits gone the button stays up, and no release is made up.
    frame();
    EXPECT_EQ(mouse.left_down + mouse.left_released, 0);
}

TEST_F(MouseTest, IsInsideTakesTheLeftAndTopEdgesOnly) {
    frame({{kMove, 100, 50}});
    EXPECT_TRUE(mouse.is_inside(100, 50, 1, 1));
    EXPECT_TRUE(mouse.is_inside(91, 41, 10, 10));
    EXPECT_FALSE(mouse.is_inside(90, 41, 10, 10));
    EXPECT_FALSE(mouse.is_inside(91, 40, 10, 10));
    EXPECT_FALSE(mouse.is_inside(100, 50, 0, 5));
}

TEST_F(MouseTest, ConstructStartsWithNothingChosen) {
    EXPECT_EQ(mouse.order_hint, -1);
    EXPECT_EQ(mouse.cursor_set, CURSOR_SET_UNCHOSEN);
    EXPECT_EQ(mouse.busy, 0);
    EXPECT_EQ(mouse.gesture_armed, 0);
    EXPECT_EQ(mouse.wheel, WHEEL_STILL);
}

// ---- Drag boxes -------------------------------------------------------------------------------

namespace {

int32_t scroll_x, scroll_y;
bool zoomed;

void use_map_view(int32_t sx, int32_t sy, bool zoomed_out) {
    scroll_x = sx;
    scroll_y = sy;
    zoomed = zoomed_out;
    input_hooks.map_scroll_origin = [](int32_t& x, int32_t& y) {
        x = scroll_x;
        y = scroll_y;
    };
    input_hooks.map_zoomed_out = [] { return zoomed; };
}

using Box = std::array<int32_t, 4>;

}  // namespace

TEST_F(MouseTest, DragBoxCornersInMapBufferPixels) {
    struct Case {
        bool zoomed;
        int32_t from_x, from_y, to_x, to_y;
        Box screen_box, drag_box;
        int32_t dragged;
    };
    // Scroll origin (1000, 500). Full scale: the corners differ by (to - from) + 1, so 15 pixels
    // of mouse travel is 16 apart, still a click. Zoomed out the drag box is twice the map-buffer
    // position with 2 pixels each side: 6 pixels of travel are 16 apart, 7 are 18.
    const Case cases[] = {
        {false, 100, 100, 115, 100, {1099, 599, 1115, 600}, {1099, 599, 1115, 600}, 0},
        {false, 100, 100, 116, 100, {1099, 599, 1116, 600}, {1099, 599, 1116, 600}, 1},
        // Upward the start corner is already a pixel up: 17 pixels of travel are 16 apart.
        {false, 100, 100, 100, 83, {1099, 599, 1100, 583}, {1099, 599, 1100, 583}, 0},
        {false, 100, 100, 100, 82, {1099, 599, 1100, 582}, {1099, 599, 1100, 582}, 1},
        {false, 100, 100, 84, 85, {1099, 599, 1084, 585}, {1099, 599, 1084, 585}, 0},
        {true, 100, 100, 106, 100, {1099, 599, 1106, 600}, {2198, 1198, 2214, 1202}, 0},
        {true, 100, 100, 107, 100, {1099, 599, 1107, 600}, {2198, 1198, 2216, 1202}, 1},
    };
    for (const Case& c : cases) {
        use_map_view(1000, 500, c.zoomed);
        frame({{kDown, c.from_x, c.from_y}});
        mouse.begin_drag_box();
        EXPECT_EQ(mouse.drag_state, DRAG_STARTED);
        frame({{kMove, c.to_x, c.to_y}});
        mouse.update_drag_box();
        EXPECT_EQ(mouse.drag_state, DRAG_DRAGGING);
        EXPECT_EQ(mouse.drag_screen_box, c.screen_box);
        EXPECT_EQ(mouse.drag_box, c.drag_box);
        EXPECT_EQ(mouse.dragged, c.dragged) << c.to_x << "," << c.to_y;
        mouse.clear_drag_boxes();
        EXPECT_EQ(mouse.drag_box, Box{});
        EXPECT_EQ(mouse.dragged, 0);
        frame({{kUp, c.to_x, c.to_y}});
    }
}

TEST_F(MouseTest, DraggedStaysOnceTheBoxShrinksBack) {
    use_map_view(0, 0, false);
    frame({{kDown, 10, 10}});
    mouse.begin_drag_box();
    for (int32_t x : {40, 11}) {
        frame({{kMove, x, 10}});
        mouse.update_drag_box();
    }
    EXPECT_EQ(mouse.dragged, 1);
}

TEST_F(MouseTest, AreaBoxHalvesTruncateAndDoubleWhenZoomedOut) {
    struct Case {
        bool zoomed;
        int32_t w, h;
        Box expected;
    };
    const Case cases[] = {
        {false, 10, 7, {1195, 597, 1205, 603}},
        {false, 1, 1, {1200, 600, 1200, 600}},
        {true, 10, 7, {2390, 1194, 2410, 1206}},
    };
    frame({{kMove, 200, 100}});
    for (const Case& c : cases) {
        use_map_view(1000, 500, c.zoomed);
        mouse.set_area_box(c.w, c.h);
        EXPECT_EQ(mouse.area_box, c.expected);
    }
}

TEST_F(MouseTest, DrawDragBoxOutlinesInTheMapBufferAndClearsOnceTheButtonIsUp) {
    constexpr int32_t kRows = 64;
    std::vector<uint16_t> buffer(size_t(kMapBufferWidth) * kRows, 0);
    uint16_t* const old_buffer = display.buffer_pixels;
    const uint16_t old_black = colour_black, old_white = colour_white;
    display.buffer_pixels = buffer.data();
    sprite_bank.map_first_row = 0;
    sprite_bank.map_last_row = kRows;
    colour_black = 0x0001;
    colour_white = 0x7FFF;
    auto at = [&](int32_t x, int32_t y) { return buffer[size_t(y) * kMapBufferWidth + size_t(x)]; };

    use_map_view(0, 0, false);
    // Dragged up and to the left: the outline still encloses the box.
    frame({{kDown, 40, 40}});
    mouse.begin_drag_box();
    frame({{kMove, 10, 20}});
    mouse.update_drag_box();
    mouse.draw_drag_box();
    // The box runs from the press point less one pixel to the mouse.
    EXPECT_EQ(at(10, 20), colour_black);
    EXPECT_EQ(at(39, 39), colour_black);
    EXPECT_EQ(at(11, 21), colour_white);
    EXPECT_EQ(at(38, 38), colour_white);
    EXPECT_EQ(at(12, 22), 0);
    EXPECT_EQ(at(40, 40), 0);
    EXPECT_EQ(draw2d.to_map_buffer, 0);

    frame({{kUp, 10, 20}});
    mouse.draw_drag_box();  // the frame of the release still draws
    EXPECT_EQ(mouse.dragged, 1);
    frame();
    mouse.draw_drag_box();
    EXPECT_EQ(mouse.dragged, 0);
    EXPECT_EQ(mouse.drag_state, DRAG_NONE);
    display.buffer_pixels = old_buffer;
    colour_black = old_black;
    colour_white = old_white;
}

}  // namespace mouse_test
