// The right-drag gestures, driven frame by frame with mouse positions relative to the anchor and
// a settable clock.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/input/input.h"
#include "tests/support/game_fixture.h"

namespace {

constexpr int32_t kAnchorX = 400, kAnchorY = 300;
int32_t view_rotation;

class GestureTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        view_rotation = 0;
        input_hooks.view_rotation = [] { return view_rotation; };
        arm();
    }
    // A right press over the map view arms the gesture at the mouse.
    void arm() {
        mouse.on_mouse_message(kAnchorX, kAnchorY, MOUSE_EVENT_RIGHT_DOWN);
        mouse.update();
        mouse.init_state();
        mouse.gesture_armed = 1;
    }
    // One tracked frame with the mouse at (dx, dy) from the anchor, `ms` after the last one.
    void at(int32_t dx, int32_t dy, uint32_t ms = 10) {
        advance_ms(ms);
        mouse.on_mouse_message(kAnchorX + dx, kAnchorY + dy, MOUSE_EVENT_MOVE);
        mouse.update();
        mouse.track_gesture();
    }
    std::array<int32_t, 4> locks() const { return mouse.gesture_locks; }
};

using Locks = std::array<int32_t, 4>;  // up, down, left, right

}  // namespace

TEST_F(GestureTest, DownStrokeAmountsAndCompletion) {
    struct Case {
        int32_t dy, result, amount;
        Locks locks;
    };
    const Case cases[] = {
        {11, GESTURE_NONE, 0, {0, 0, 0, 0}},        {12, GESTURE_DOWN_GOING, 6, {0, 0, 0, 0}},
        {27, GESTURE_DOWN_GOING, 13, {0, 0, 0, 0}}, {28, GESTURE_DOWN_DONE, 40, {1, 0, 1, 1}},
        {-20, GESTURE_NONE, 0, {0, 0, 0, 0}},  // up is not down
    };
    for (const Case& c : cases) {
        arm();
        at(0, c.dy);
        EXPECT_EQ(mouse.gesture_result, c.result) << c.dy;
        EXPECT_EQ(mouse.gesture_amount, c.amount) << c.dy;
        EXPECT_EQ(locks(), c.locks) << c.dy;
    }
}

// Once the down stroke completes, nothing else can fire in that drag: the other icons are gone.
TEST_F(GestureTest, CompletedDownStrokeLocksTheOthersForTheDrag) {
    at(0, 30);
    EXPECT_EQ(mouse.gesture_result, GESTURE_DOWN_DONE);
    EXPECT_EQ(mouse.last_gesture_kind, GESTURE_KIND_DOWN);
    const int32_t rotation = mouse.gesture_rotation;
    for (auto [dx, dy] : std::vector<std::pair<int32_t, int32_t>>{{0, -40}, {60, 0}, {-60, 0}}) {
        at(dx, dy, 3000);
        EXPECT_EQ(mouse.gesture_result, GESTURE_NONE) << dx << "," << dy;
        EXPECT_EQ(mouse.gesture_rotation, rotation);
    }
    EXPECT_EQ(locks(), (Locks{1, 0, 1, 1}));
}

TEST_F(GestureTest, UpStrokeRotatesOncePerStage) {
    view_rotation = 2;
    arm();
    struct Step {
        int32_t dy;
        uint32_t ms;
        int32_t result, rotation;
    };
    const Step steps[] = {
        {-21, 10, GESTURE_NONE, 2},     // not far enough
        {-22, 10, GESTURE_ROTATED, 0},  // (2 + 6) mod 8
        {-40, 10, GESTURE_NONE, 0},     // held up: once per stage
        {-40, 1490, GESTURE_NONE, 0},   // 1,500 ms since the stage began: not yet over
        {-40, 11, GESTURE_ROTATED, 6},  // past it: a new stage rotates again
        {-21, 10, GESTURE_NONE, 6},     // back below the line ...
        {-22, 10, GESTURE_ROTATED, 4},  // ... and up again rotates at once
    };
    for (const Step& s : steps) {
        at(0, s.dy, s.ms);
        EXPECT_EQ(mouse.gesture_result, s.result) << s.dy << " after " << s.ms;
        EXPECT_EQ(mouse.gesture_rotation, s.rotation) << s.dy << " after " << s.ms;
    }
    EXPECT_EQ(locks(), (Locks{0, 1, 1, 1}));
}

// The right and left strokes fire every frame until the map view marks them acted on (2). Only
// a new stage clears that mark, and while the mouse is not up each frame restarts the stage, so
// it takes a gap of more than 2,000 ms between tracked frames.
TEST_F(GestureTest, SideStrokesFireUntilActedOn) {
    struct Case {
        int32_t dx;
        int32_t result, kind;
        int32_t Mouse::*fired;
        Locks locks;
    };
    const Case cases[] = {
        {55, GESTURE_RIGHT, GESTURE_KIND_RIGHT, &Mouse::right_gesture_fired, {1, 1, 1, 0}},
        {-55, GESTURE_LEFT, GESTURE_KIND_LEFT, &Mouse::left_gesture_fired, {1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        arm();
        at(c.dx > 0 ? 54 : -54, 0);
        EXPECT_EQ(mouse.gesture_result, GESTURE_NONE);
        at(c.dx, 0);
        EXPECT_EQ(mouse.gesture_result, c.result);
        EXPECT_EQ(mouse.last_gesture_kind, c.kind);
        EXPECT_EQ(mouse.*c.fired, 1);
        EXPECT_EQ(locks(), c.locks);
        at(c.dx, 0);
        EXPECT_EQ(mouse.gesture_result, c.result);
        mouse.*c.fired = 2;
        at(c.dx, 0);
        EXPECT_EQ(mouse.gesture_result, GESTURE_NONE);
        at(c.dx, 0, 2000);
        EXPECT_EQ(mouse.gesture_result, GESTURE_NONE);
        at(c.dx, 0, 2001);
        EXPECT_EQ(mouse.gesture_result, c.result) << "a new stage";
    }
}

TEST_F(GestureTest, InitStateTakesTheViewRotationAndClearsTheStage) {
    at(60, 0);
    view_rotation = 6;
    arm();
    EXPECT_EQ(mouse.gesture_rotation, 6);
    EXPECT_EQ(mouse.gesture_anchor_x, kAnchorX);
    EXPECT_EQ(locks(), (Locks{}));
    EXPECT_EQ(mouse.right_gesture_fired, 0);
    at(0, -22);
    EXPECT_EQ(mouse.gesture_rotation, 4);
}
