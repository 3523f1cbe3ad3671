#pragma once
// A clean interface for each test: a clean game, an 800x600 screen, the screen manager as
// constructed, and a mouse driven frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "platform/screen.h"
#include "structures/structure_table.h"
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
    // A finished structure of the type and owner in the row, serial 700 + row, within the table's
    // rows; `cleared` first wipes what an earlier use of the row left there.
    static int32_t finished_structure(int32_t row, int32_t type, int32_t owner = 1,
                                      bool cleared = false) {
        Structure& s = structure_table.rows[size_t(row)];
        if (cleared) s = {};
        s.type = int16_t(type);
        s.owner = int16_t(owner);
        s.state = STRUCT_STATE_FINISHED;
        s.serial = 700 + row;
        structure_table.row_limit = std::max(structure_table.row_limit, row + 1);
        return row;
    }
    // The same with its corner on the tile (x, y).
    static int32_t finished_structure_at(int32_t row, int32_t type, int32_t owner, int32_t x,
                                         int32_t y) {
        Structure& s = structure_table.rows[size_t(finished_structure(row, type, owner))];
        s.tile_x = int16_t(x);
        s.tile_y = int16_t(y);
        return row;
    }
};
