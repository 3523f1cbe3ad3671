// The modifier keys and the key scroller, with held keys and the pointer injected through the
// null window backend and a settable clock.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/math_helper.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "tests/support/game_fixture.h"

namespace {

// At file scope so that the hook's lambda, which captures nothing, can read it.
bool popup;

class KeyScrollerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        popup = false;
        input_hooks.popup_open = [] { return popup; };
        // This size puts the last column at 1919 and the last row at 1079, the edges used in the
        // cases below.
        display.desktop_width = 1920;
        display.desktop_height = 1080;
    }
    // Replaces all four keys; they stay held over later frames until the next call.
    void hold(std::array<int32_t, 4> keys) { key_scroller.keys = keys; }
    // One frame as the loop runs it: the mouse update makes the edge requests, then the scroller.
    void frame(uint32_t ms = 0) {
        // The clock moves first so that both updates see the new time. The scroller must run last,
        // as it uses up the requests the mouse update has just made; the other way round, an edge
        // would act a frame late.
        advance_ms(ms);
        mouse.update();
        key_scroller.update();
    }
};

// By SCROLL_* index: right, left, down, up.
constexpr std::array<int32_t, 4> R{1, 0, 0, 0}, L{0, 1, 0, 0}, D{0, 0, 1, 0}, U{0, 0, 0, 1}, NONE{};

// a is a copy, so combining the key constants leaves them unchanged.
std::array<int32_t, 4> operator|(std::array<int32_t, 4> a, std::array<int32_t, 4> b) {
    for (size_t i = 0; i < 4; ++i)
        a[i] |= b[i];
    return a;
}

}  // namespace

TEST_F(KeyScrollerTest, DirectionFromHeldKeysAndScreenEdges) {
    struct Case {
        const char* what;
        std::array<int32_t, 4> keys;
        bool popup;
        int pointer_x, pointer_y;
        int32_t direction;
    };
    // Opposite keys do not cancel: left beats right and up beats down. A popup holds back the keys
    // but not the edges, so right held with the pointer at x = 0 gives west. Keys and edges add
    // up: left key plus top edge is north-west. An edge is one pixel deep, and positions beyond it
    // count too.
    const Case cases[] = {
        {"nothing", NONE, false, 500, 500, DIR_NONE},
        {"up", U, false, 500, 500, DIR_N},
        {"right and up", R | U, false, 500, 500, DIR_NE},
        {"down and right", D | R, false, 500, 500, DIR_SE},
        {"down and left", D | L, false, 500, 500, DIR_SW},
        {"all four: left over right, up over down", R | L | D | U, false, 500, 500, DIR_NW},
        {"left and right", L | R, false, 500, 500, DIR_W},
        {"up and down", U | D, false, 500, 500, DIR_N},
        {"popup keeps the keys out", R, true, 500, 500, DIR_NONE},
        {"popup leaves the left edge", R, true, 0, 500, DIR_W},
        {"right edge", NONE, false, 1919, 500, DIR_E},
        {"bottom right corner", NONE, false, 1919, 1079, DIR_SE},
        {"top edge and left key", L, false, 700, 0, DIR_NW},
        {"beyond the left edge", NONE, false, -5, 500, DIR_W},
        {"one pixel inside", NONE, false, 1918, 1078, DIR_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hold(c.keys);
        popup = c.popup;
        platform::fake_global_mouse_position(c.pointer_x, c.pointer_y);
        frame();
        EXPECT_EQ(key_scroller.direction, c.direction);
        EXPECT_EQ(key_scroller.active, c.direction == DIR_NONE ? 0 : 1);
        EXPECT_EQ(key_scroller.requests, NONE) << "requests last one frame";
    }
}

TEST_F(KeyScrollerTest, SpeedGrowsWithTheHoldUpToTheModesCap) {
    // While a key is held, the speed is the held time over the step time, rounded down and capped;
    // base_speed is not added. Normal at 519 ms gives 519 / 20 = 25, and fast at 476 ms gives 476
    // / 14 = 34.
    struct Case {
        int32_t mode;
        uint32_t held_ms;
        int32_t speed;
    };
    // Start values: 20 ms a step, cap 40 x 2 / 3 = 26; fast: 14 ms, cap 26 x 133 / 100 = 34;
    // slow: 30 ms, cap 26 / 2 = 13.
    const Case cases[] = {
        {SCROLL_SPEED_NORMAL, 19, 0},
        {SCROLL_SPEED_NORMAL, 20, 1},
        {SCROLL_SPEED_NORMAL, 519, 25},
        {SCROLL_SPEED_NORMAL, 520, 26},
        {SCROLL_SPEED_NORMAL, 60000, 26},
        {SCROLL_SPEED_FAST, 14, 1},
        {SCROLL_SPEED_FAST, 475, 33},
        {SCROLL_SPEED_FAST, 476, 34},
        {SCROLL_SPEED_FAST, 60000, 34},
        {SCROLL_SPEED_SLOW, 29, 0},
        {SCROLL_SPEED_SLOW, 30, 1},
        {SCROLL_SPEED_SLOW, 60000, 13},
        {7, 520, 26},  // an unknown mode scrolls at the normal pace
    };
    for (const Case& c : cases) {
        key_scroller.construct();
        key_scroller.speed_mode = c.mode;
        frame();  // nothing held: the hold starts now
        EXPECT_EQ(key_scroller.speed, key_scroller.base_speed);
        hold(R);
        // The whole hold passes in one frame, since the speed depends on elapsed time and not on
        // the number of frames.
        frame(c.held_ms);
        EXPECT_EQ(key_scroller.scroll_speed(), c.speed) << c.mode << " " << c.held_ms;
        hold(NONE);
    }
}

TEST_F(KeyScrollerTest, TurningKeepsTheHoldAndLettingGoResetsIt) {
    frame();
    hold(R);
    frame(200);
    EXPECT_EQ(key_scroller.speed, 10);
    hold(U);  // a new direction without a frame of none: the speed keeps growing
    frame(200);
    EXPECT_EQ(key_scroller.direction, DIR_N);
    EXPECT_EQ(key_scroller.speed, 20);
    hold(NONE);
    // A frame without a direction restarts the hold and shows base_speed. The 40 ms after it give
    // 40 / 20 = 2; counted from the first press, 450 / 20 would be 22.
    frame(10);
    EXPECT_EQ(key_scroller.speed, 1);
    hold(U);
    frame(40);
    EXPECT_EQ(key_scroller.speed, 2);
}

TEST_F(KeyScrollerTest, MapViewGeometryChangesStepAndCap) {
    // base_speed shows while nothing is held. After that 170 / 17 = 10, and the cap is 60 x 2 / 3
    // = 40.
    key_scroller.base_speed = 3;
    key_scroller.step_ms = 17;
    key_scroller.max_speed = 60;
    frame();
    EXPECT_EQ(key_scroller.speed, 3);
    hold(L);
    frame(170);
    EXPECT_EQ(key_scroller.speed, 10);
    frame(10000);
    EXPECT_EQ(key_scroller.speed, 40);
    // A step of 0 would divide by zero: the speed is the cap at once.
    key_scroller.step_ms = 0;
    frame(1);
    EXPECT_EQ(key_scroller.speed, 40);
}

TEST_F(KeyScrollerTest, NoEdgeScrollWithoutAPointerOrADesktopSize) {
    hold(NONE);
    frame();  // no pointer position known yet
    EXPECT_EQ(key_scroller.direction, DIR_NONE);
    // The top left corner would scroll north-west on a desktop of known size, so here the zero
    // size alone prevents it.
    platform::fake_global_mouse_position(0, 0);
    display.desktop_width = display.desktop_height = 0;
    frame();
    EXPECT_EQ(key_scroller.direction, DIR_NONE);
}

TEST_F(KeyScrollerTest, StartValues) {
    EXPECT_EQ(key_scroller.direction, DIR_NONE);
    EXPECT_EQ(key_scroller.base_speed, 1);
    EXPECT_EQ(key_scroller.step_ms, 20);
    // This is the raw value; at normal speed the working cap is two thirds of it, 26.
    EXPECT_EQ(key_scroller.max_speed, 40);
    EXPECT_EQ(key_scroller.speed_mode, SCROLL_SPEED_NORMAL);
}

TEST_F(GameTest, ModifierKeysAndFlattenLatches) {
    struct Case {
        std::vector<int> held;
        int32_t control, shift, alt, down_latch, v_latch;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, 0, 0},
        {{platform::VK_CONTROL}, 1, 0, 0, 0, 0},
        {{platform::VK_SHIFT, platform::VK_MENU}, 0, 1, 1, 0, 0},
        {{platform::VK_DOWN}, 0, 0, 0, 1, 0},  // the latch holds while its key is down
        {{'V', platform::VK_CONTROL}, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Keys faked for one case must not reach the next: after the control case, control has to
        // read 0.
        platform::clear_messages();
        for (int vk : c.held)
            platform::fake_key_state(vk, true);
        // Both latches start set, so a 0 afterwards shows that update() cleared the latch because
        // its key was up.
        keyboard_state.flatten_by_down_key = keyboard_state.flatten_by_v_key = 1;
        keyboard_state.update();
        EXPECT_EQ(keyboard_state.control, c.control);
        EXPECT_EQ(keyboard_state.shift, c.shift);
        EXPECT_EQ(keyboard_state.alt, c.alt);
        EXPECT_EQ(keyboard_state.flatten_by_down_key, c.down_latch);
        EXPECT_EQ(keyboard_state.flatten_by_v_key, c.v_latch);
    }
}
