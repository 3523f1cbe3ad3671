#pragma once
// A clean interface for each test: a clean game, an 800x600 screen, the screen manager as
// constructed, and a mouse driven frame by frame.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "platform/screen.h"
#include "tests/support/game_fixture.h"

class UiTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        platform::null_screen_offer({{800, 600}, {1024, 768}});
        display.set_video_mode(1, SCREEN_MODE_800X600);
    }
    void TearDown() override {
        platform::null_screen_offer({});
        GameTest::TearDown();
    }
    // One frame of mouse state: the pointer at (x, y) with these buttons held.
    static void mouse_frame(int32_t x, int32_t y, bool left = false, bool right = false,
                            bool middle = false) {
        mouse.raw_buttons = uint8_t((left ? 0x01 : 0) | (right ? 0x10 : 0) | (middle ? 0x40 : 0));
        mouse.on_mouse_message(x, y, 0);
        mouse.update();
    }
};
