// The right-drag gestures, driven frame by frame with mouse positions relative to the anchor and
// a settable clock.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "platform/screen.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/support/game_fixture.h"
#include "tools/datagen/formats.h"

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

// ---- Gesture icons ----------------------------------------------------------------------------

namespace {

bool over_map, game_view, zoomed, height_lock;

// Sprite file 16 with 130 frames, each a 4 x 2 block whose colour is its frame number, drawn on a
// 555 display so that the map buffer shows which frame went where.
class GestureIconTest : public GestureTest {
protected:
    DataFolder folder;
    void SetUp() override {
        GestureTest::SetUp();
        platform::null_screen_offer({{800, 600}});
        platform::null_screen_set_format(platform::kPixelFormat555);
        display.set_video_mode(1, SCREEN_MODE_800X600);
        datagen::Gm1File icons;
        icons.type = GM1_TYPE_RLE;
        for (int32_t f = 1; f <= 130; ++f)
            icons.images.push_back({datagen::Picture(4, 2, uint16_t(f)), {}, {}});
        ASSERT_TRUE(datagen::write_gm1("gm/icons.gm1", icons));
        std::vector<const char*> names(15, "none");
        names.push_back("icons");
        names.push_back("null");
        sprite_bank.load_gm1_list(names.data(), int32_t(names.size()));
        over_map = game_view = true;
        zoomed = height_lock = false;
        input_hooks.mouse_over_map_view = [] { return over_map; };
        input_hooks.gesture_view = [] { return game_view; };
        input_hooks.map_zoomed_out = [] { return zoomed; };
        input_hooks.full_height_lock = [] { return height_lock; };
        input_hooks.map_scroll_origin = [](int32_t& x, int32_t& y) {
            x = 1000;
            y = 20;
        };
    }
    void TearDown() override {
        platform::null_screen_offer({});
        platform::null_screen_set_format(platform::kPixelFormat565);
        GestureTest::TearDown();
    }
    // The frames drawn at the up, down, right and left icon places (0 for none).
    std::array<uint16_t, 4> drawn() {
        std::fill(display.map_buffer.begin(), display.map_buffer.end(), uint16_t(0));
        mouse.draw_overlay_icons();
        const int32_t ax = kAnchorX + 1000, ay = kAnchorY + 20;
        auto at = [](int32_t x, int32_t y) {
            return display.map_buffer[size_t(y) * kMapBufferWidth + size_t(x)];
        };
        return {at(ax, ay - 50), at(ax, ay + 50), at(ax + 80, ay), at(ax - 80, ay)};
    }
};

using Frames = std::array<uint16_t, 4>;

}  // namespace

TEST_F(GestureIconTest, IconFramesFollowRotationResultAndKind) {
    struct Case {
        const char* what;
        void (*set)();
        Frames frames;
    };
    const Case cases[] = {
        {"at rest", [] {}, {38, 36, 47, 125}},
        {"rotation 2", [] { view_rotation = 2; }, {41, 36, 47, 125}},
        {"rotation 4", [] { view_rotation = 4; }, {40, 36, 47, 125}},
        {"rotation 6", [] { view_rotation = 6; }, {39, 36, 47, 125}},
        {"zoomed out, full-height lock", [] { zoomed = height_lock = true; }, {38, 36, 46, 126}},
        {"down completed", [] { mouse.gesture_result = GESTURE_DOWN_DONE; }, {38, 37, 47, 125}},
        {"right stroke", [] { mouse.last_gesture_kind = GESTURE_KIND_RIGHT; }, {38, 36, 49, 125}},
        {"left stroke", [] { mouse.last_gesture_kind = GESTURE_KIND_LEFT; }, {38, 36, 47, 127}},
        {"locked up and left",
         [] {
             mouse.gesture_locks = {1, 0, 1, 0};
         },
         {0, 36, 47, 0}},
        {"not armed", [] { mouse.gesture_armed = 0; }, {}},
        {"right button up", [] { mouse.right_down = 0; }, {}},
        {"mouse off the map", [] { over_map = false; }, {}},
        {"another view", [] { game_view = false; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        arm();
        over_map = game_view = true;
        zoomed = height_lock = false;
        view_rotation = 0;
        mouse.gesture_result = GESTURE_NONE;
        sprite_bank.draw_target = 0;
        c.set();
        EXPECT_EQ(drawn(), c.frames);
        EXPECT_EQ(sprite_bank.draw_target, 0) << "drawing goes back to the screen";
    }
}
