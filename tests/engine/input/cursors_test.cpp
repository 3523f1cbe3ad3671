// The two cursor sets loaded from a data folder the generator wrote, the shapes they give, the
// plain cursors that stand in for missing or damaged files, and the animation by the files' rates.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/gfx/display.h"
#include "engine/input/ani_file.h"
#include "engine/input/input.h"
#include "platform/window.h"
#include "tests/engine/gfx/data_folder.h"
#include "tests/support/game_fixture.h"
#include "tools/datagen/cursor_files.h"

namespace {

class CursorTest : public GameTest {
protected:
    DataFolder folder;
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(datagen::write_cursors(folder.path()));
    }
    void load() { mouse.load_cursors(104, 105, 114); }
};

}  // namespace

TEST_F(CursorTest, ShapesOfEachSet) {
    load();
    EXPECT_EQ(mouse.cursor_set, CURSOR_SET_ANIMATED);
    const auto& a = mouse.animated_cursors;
    const auto& p = mouse.plain_cursors;
    for (platform::CursorId id : a)
        EXPECT_NE(id, 0);
    for (platform::CursorId id : p)
        EXPECT_NE(id, 0);
    // Shape 1 is resource c in both sets; the plain set repeats resources a and c.
    EXPECT_EQ(mouse.cursor_shapes,
              (std::array<platform::CursorId, 7>{a[0], mouse.resource_c_cursor, a[1], a[2], a[3],
                                                 a[4], a[5]}));
    mouse.cursor_set = CURSOR_SET_PLAIN;
    mouse.apply_cursor_set();
    EXPECT_EQ(mouse.cursor_shapes,
              (std::array<platform::CursorId, 7>{p[0], mouse.resource_c_cursor, p[1], p[2], p[3],
                                                 p[4], p[5]}));
}

TEST_F(CursorTest, StaticCursorsChooseThePlainSetOnlyWhenNothingWasChosen) {
    struct Case {
        int32_t stored, static_cursors, expected;
    };
    const Case cases[] = {
        {CURSOR_SET_UNCHOSEN, 1, CURSOR_SET_PLAIN},
        {CURSOR_SET_UNCHOSEN, 0, CURSOR_SET_ANIMATED},
        {CURSOR_SET_ANIMATED, 1, CURSOR_SET_ANIMATED},
    };
    for (const Case& c : cases) {
        mouse.cursor_set = c.stored;
        display.static_cursors = c.static_cursors;
        load();
        EXPECT_EQ(mouse.cursor_set, c.expected);
        platform::destroy_cursors();
    }
}

TEST_F(CursorTest, ShapeOutOfRangeShowsShapeTwo) {
    load();
    for (int32_t shape : {9, -1, 7}) {
        mouse.set_cursor_shape(0);
        mouse.set_cursor_shape(shape);
        EXPECT_EQ(platform::shown_cursor(), mouse.cursor_shapes[2]) << shape;
    }
    mouse.set_cursor_shape(1);
    EXPECT_EQ(platform::shown_cursor(), mouse.resource_c_cursor);
}

// A missing or damaged cursor file leaves its shape with the plain cursor of that shape.
TEST_F(CursorTest, MissingOrDamagedFilesFallBackToThePlainCursor) {
    std::remove((folder.path() + "/jester.ani").c_str());
    if (std::FILE* f = std::fopen((folder.path() + "/hand.ani").c_str(), "r+b")) {
        std::fputs("RIFX", f);
        std::fclose(f);
    }
    testing::internal::CaptureStderr();
    load();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("jester.ani"), std::string::npos);
    EXPECT_NE(said.find("hand.ani"), std::string::npos);
    EXPECT_EQ(mouse.cursor_set, CURSOR_SET_ANIMATED);
    EXPECT_EQ(mouse.cursor_shapes[3], mouse.plain_cursors[2]) << "busy: the system's wait cursor";
    EXPECT_EQ(mouse.cursor_shapes[4], mouse.plain_cursors[3]);
    EXPECT_EQ(mouse.cursor_shapes[0], mouse.animated_cursors[0]);
    for (platform::CursorId id : mouse.cursor_shapes)
        EXPECT_NE(id, 0);
}

// The shown cursor follows its steps by their rates: the stand-in jester runs frames
// 0, 1, 2, 3, 2, 1 at 6, 6, 6, 18, 6, 6 sixtieths of a second.
TEST_F(CursorTest, AnimatedCursorStepsByItsRates) {
    load();
    mouse.set_cursor_shape(3);
    struct Step {
        uint32_t after_ms;
        int32_t frame;
    };
    const Step steps[] = {{0, 0},   {99, 0}, {1, 1},   {100, 2}, {100, 3},
                          {299, 3}, {1, 2},  {100, 1}, {100, 0}};
    for (const Step& s : steps) {
        advance_ms(s.after_ms);
        platform::message_waiting();  // the pump moves the animation on
        EXPECT_EQ(platform::shown_cursor_frame(), s.frame) << s.after_ms;
    }
    // Showing the same shape again keeps the animation where it is; another restarts it.
    advance_ms(100);
    mouse.set_cursor_shape(3);
    platform::message_waiting();
    EXPECT_EQ(platform::shown_cursor_frame(), 1);
    mouse.set_cursor_shape(0);
    EXPECT_EQ(platform::shown_cursor_frame(), 0);
}

TEST_F(CursorTest, SwitchingSetsChangesTheShownCursorAtOnce) {
    load();
    mouse.set_cursor_shape(0);
    EXPECT_EQ(platform::shown_cursor(), mouse.animated_cursors[0]);
    mouse.cursor_set = CURSOR_SET_PLAIN;
    mouse.apply_cursor_set();
    EXPECT_EQ(platform::shown_cursor(), mouse.plain_cursors[0]);
}
