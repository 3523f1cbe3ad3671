// The input half of the window procedure: raw window messages in, the mouse, keyboard, key
// scroller and edit boxes' state out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/math_helper.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "tests/support/game_fixture.h"
#include "ui/interface_services.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/window_proc.h"
#include "world/world_map.h"

namespace window_proc_input_test {

namespace {

using platform::Message;
using platform::MessageKind;

void send(MessageKind kind, int32_t value = 0, int32_t x = 0, int32_t y = 0) {
    main_window_proc(Message{kind, value, x, y});
}

std::vector<int32_t> drain_key_queue() {
    std::vector<int32_t> codes;
    for (int32_t c; (c = edit_boxes.pop_key()) != -1;)
        codes.push_back(c);
    return codes;
}

class WindowProcInput : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        text_resources.init_fonts();
        edit_boxes.begin_edit(0);
    }
};

}  // namespace

TEST_F(WindowProcInput, MouseMessagesSetTheRawButtons) {
    struct Case {
        MessageKind kind;
        int32_t button;
        uint8_t raw_after;
    };
    const Case cases[] = {
        {MessageKind::mouse_down, 1, MOUSE_RAW_LEFT},
        {MessageKind::mouse_down, 2, MOUSE_RAW_LEFT | MOUSE_RAW_RIGHT},
        {MessageKind::mouse_down, 3, MOUSE_RAW_LEFT | MOUSE_RAW_RIGHT | MOUSE_RAW_MIDDLE},
        {MessageKind::mouse_down, 4, MOUSE_RAW_LEFT | MOUSE_RAW_RIGHT | MOUSE_RAW_MIDDLE},
        {MessageKind::mouse_up, 1, MOUSE_RAW_RIGHT | MOUSE_RAW_MIDDLE},
        {MessageKind::mouse_move, 0, MOUSE_RAW_RIGHT | MOUSE_RAW_MIDDLE},
        {MessageKind::mouse_up, 3, MOUSE_RAW_RIGHT},
        {MessageKind::mouse_up, 2, 0},
    };
    int32_t x = 10;
    for (const Case& c : cases) {
        send(c.kind, c.button, ++x, 20);
        EXPECT_EQ(mouse.raw_buttons, c.raw_after) << int(c.kind) << " " << c.button;
        // A button the mouse object does not know is dropped whole.
        EXPECT_EQ(mouse.raw_x, c.button == 4 ? x - 1 : x);
        // A frame sees each change before the next comes (quicker changes wait for a frame).
        mouse.update();
    }
    send(MessageKind::mouse_wheel, -240);
    mouse.update();
    EXPECT_EQ(mouse.wheel, WHEEL_TOWARD_USER);
    EXPECT_EQ(mouse.x, x);
}

TEST_F(WindowProcInput, ArrowKeysHoldTheScrollerAndFeedTheKeyQueue) {
    struct Case {
        int vk;
        int32_t scroll, queued;
    };
    const Case cases[] = {
        {platform::VK_RIGHT, SCROLL_RIGHT, EDIT_KEY_RIGHT},
        {platform::VK_LEFT, SCROLL_LEFT, EDIT_KEY_LEFT},
        {platform::VK_UP, SCROLL_UP, EDIT_KEY_UP},
        {platform::VK_DOWN, SCROLL_DOWN, EDIT_KEY_DOWN},
    };
    for (const Case& c : cases) {
        send(MessageKind::key_down, c.vk);
        EXPECT_EQ(key_scroller.keys[size_t(c.scroll)], 1);
        EXPECT_EQ(drain_key_queue(), std::vector<int32_t>{c.queued});
    }
    key_scroller.update();
    EXPECT_EQ(key_scroller.direction, DIR_NW);
    for (const Case& c : cases)
        send(MessageKind::key_up, c.vk);
    EXPECT_EQ(key_scroller.keys, (std::array<int32_t, 4>{}));
}

// On a map view Control turns the arrows into view commands, which never scroll: Left and Right
// turn the view (from rotation 4 here), Down starts the flattened view with its latch, which the
// key-up of Down clears.
TEST_F(WindowProcInput, ControlArrowsOnTheMapView) {
    constexpr int32_t kNone = kNoPendingRotation, kFlat = HEIGHT_VIEW_TO_FLAT;
    struct Case {
        int32_t view, control, right_down;
        int vk;
        int32_t scroll, down_latch, rotation, height_view;
    };
    const Case cases[] = {
        {VIEW_GAME, 1, 0, platform::VK_LEFT, 0, 0, 6, 0},
        {VIEW_GAME, 1, 0, platform::VK_RIGHT, 0, 0, 2, 0},
        {VIEW_MAP_EDITOR, 1, 0, platform::VK_DOWN, 0, 1, kNone, kFlat},
        {VIEW_GAME, 1, 1, platform::VK_DOWN, 1, 0, kNone, 0},  // not during a right-button drag
        {VIEW_GAME, 0, 0, platform::VK_DOWN, 1, 0, kNone, 0},
        {VIEW_MAIN_MENU, 1, 0, platform::VK_LEFT, 1, 0, kNone, 0},
        {VIEW_GAME, 1, 0, platform::VK_UP, 1, 0, kNone, 0},  // Up scrolls in any case
    };
    for (const Case& c : cases) {
        screen_manager.current_view = c.view;
        keyboard_state = {};
        keyboard_state.control = c.control;
        mouse.right_down = c.right_down;
        key_scroller.keys = {};
        world_map.view_rotation = 4;
        world_map.pending_view_rotation = kNoPendingRotation;
        world_map.height_view_request = 0;
        send(MessageKind::key_down, c.vk);
        EXPECT_EQ(world_map.pending_view_rotation, c.rotation) << c.view << " " << c.vk;
        EXPECT_EQ(world_map.height_view_request, c.height_view) << c.view << " " << c.vk;
        const int32_t held = key_scroller.keys[0] | key_scroller.keys[1] | key_scroller.keys[2] |
                             key_scroller.keys[3];
        EXPECT_EQ(held, c.scroll) << c.view << " " << c.vk;
        EXPECT_EQ(keyboard_state.flatten_by_down_key, c.down_latch) << c.view << " " << c.vk;
        send(MessageKind::key_up, c.vk);
        EXPECT_EQ(keyboard_state.flatten_by_down_key, 0);
    }
    screen_manager.current_view = VIEW_GAME;
    mouse.right_down = 0;
    world_map.height_view_request = 0;
    send(MessageKind::key_down, 'V');
    EXPECT_EQ(keyboard_state.flatten_by_v_key, 1);
    EXPECT_EQ(world_map.height_view_request, HEIGHT_VIEW_TO_FLAT);
}

TEST_F(WindowProcInput, EditingKeys) {
    for (char ch : std::string("abc"))
        send(MessageKind::text_char, ch);
    drain_key_queue();
    struct Case {
        int vk;
        int32_t queued;
        const char* text;
        int32_t caret;
    };
    const Case cases[] = {
        {platform::VK_LEFT, EDIT_KEY_LEFT, "abc", 2},
        {platform::VK_HOME, EDIT_KEY_HOME, "abc", 0},
        {platform::VK_DELETE, EDIT_KEY_DELETE, "bc", 0},
        {platform::VK_END, EDIT_KEY_END, "bc", 2},
        {platform::VK_BACK, EDIT_KEY_BACKSPACE, "b", 1},
        {platform::VK_PRIOR, EDIT_KEY_PAGE_UP, "b", 1},
        {platform::VK_NEXT, EDIT_KEY_PAGE_DOWN, "b", 1},
        {platform::VK_RETURN, EDIT_KEY_ENTER, "b", 1},
    };
    for (const Case& c : cases) {
        send(MessageKind::key_down, c.vk);
        EXPECT_STREQ(edit_boxes.active_text(), c.text) << c.vk;
        EXPECT_EQ(edit_boxes.caret[0], c.caret) << c.vk;
        EXPECT_EQ(drain_key_queue(), std::vector<int32_t>{c.queued}) << c.vk;
    }
    EXPECT_EQ(edit_boxes.done, 1);
}

TEST_F(WindowProcInput, InsertKeyTogglesOverwrite) {
    send(MessageKind::text_char, 'a');
    send(MessageKind::text_char, 'b');
    send(MessageKind::key_down, platform::VK_HOME);
    send(MessageKind::key_down, platform::VK_INSERT);
    EXPECT_EQ(edit_options.insert_mode, 0);
    send(MessageKind::text_char, 'x');
    EXPECT_STREQ(edit_boxes.active_text(), "xb");
    send(MessageKind::key_down, platform::VK_INSERT);
    EXPECT_EQ(edit_options.insert_mode, 1);
    send(MessageKind::text_char, 'y');
    EXPECT_STREQ(edit_boxes.active_text(), "xyb");
}

// Typed text arrives as code points and reaches the edit boxes in the code page (1252 here).
TEST_F(WindowProcInput, TypedCharactersInTheCodePage) {
    struct Case {
        int32_t code_point;
        uint8_t byte;
    };
    const Case cases[] = {
        {'Q', 'Q'},     {0x00E9, 0xE9},  // é
        {0x0160, 0x8A},                  // Š lies in the page's upper half
        {0x4E2D, '?'},                   // not in the page
        {0x1F600, '?'},                  // beyond 16 bits
    };
    for (const Case& c : cases) {
        edit_boxes.clear_text();
        drain_key_queue();
        send(MessageKind::text_char, c.code_point);
        const char* text = edit_boxes.active_text();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(uint8_t(text[0]), c.byte) << c.code_point;
        EXPECT_EQ(drain_key_queue(), std::vector<int32_t>{c.byte}) << c.code_point;
    }
}

// Coming back to the foreground forgets what the buttons did while away and restarts the
// gesture at the mouse.
TEST_F(WindowProcInput, ReactivationClearsClicksAndGestures) {
    send(MessageKind::mouse_down, 1, 30, 40);
    mouse.update();
    mouse.gesture_locks = {1, 1, 1, 1};
    send(MessageKind::key_down, platform::VK_LEFT);
    send(MessageKind::activate, 0);
    EXPECT_EQ(key_scroller.keys, (std::array<int32_t, 4>{})) << "no key-up comes from elsewhere";
    EXPECT_EQ(display.suspended, 1);
    send(MessageKind::activate, 1);
    EXPECT_EQ(display.active, 1);
    EXPECT_EQ(mouse.raw_buttons, 0);
    EXPECT_EQ(mouse.left_down, 0);
    EXPECT_EQ(mouse.gesture_locks, (std::array<int32_t, 4>{}));
    EXPECT_EQ(mouse.gesture_anchor_x, 30);
}

// On a building's panel the digits choose the panel's gathering markers for the next click on
// the map; elsewhere they stay the control groups' keys.
TEST_F(WindowProcInput, DigitsOnABuildingsPanelChooseItsGatheringMarkers) {
    struct Case {
        int32_t view, kind, digit, mode;
    };
    net_session.local_slot = 1;
    const Case cases[] = {
        {VIEW_GAME_OBJECT_PANEL, 1, 1, 332},  {VIEW_GAME_OBJECT_PANEL, 1, 2, 334},
        {VIEW_GAME_OBJECT_PANEL, 1, 4, 333},  {VIEW_GAME_OBJECT_PANEL, 1, 7, 338},
        {VIEW_GAME_OBJECT_PANEL, 1, 8, 0},    {VIEW_GAME_OBJECT_PANEL, 44, 2, 362},
        {VIEW_GAME_OBJECT_PANEL, 44, 7, 365}, {VIEW_GAME_OBJECT_PANEL, 23, 2, 368},
        {VIEW_GAME_OBJECT_PANEL, 23, 3, 0},   {VIEW_GAME_OBJECT_PANEL, 24, 1, 369},
        {VIEW_GAME_OBJECT_PANEL, 96, 1, 370}, {VIEW_GAME_OBJECT_PANEL, 96, 2, 0},
        {VIEW_GAME_OBJECT_PANEL, 30, 1, 0},   {VIEW_GAME, 1, 1, 0},
    };
    for (const Case& c : cases) {
        screen_manager.current_view = c.view;
        screen_manager.current_kind = c.kind;
        keyboard_state = {};
        placement_mode = 0;
        send(MessageKind::key_down, '0' + c.digit);
        send(MessageKind::key_up, '0' + c.digit);
        EXPECT_EQ(placement_mode, c.mode) << c.view << " " << c.kind << " " << c.digit;
    }
    placement_mode = 0;
}

// F11 and F12 show and hide the network's debug page and splinter box over the map, nowhere else;
// Shift with F11 the statistics page, Control the chimp page, both the sector map; Control with
// F12 the siege page, Shift the lords' status.
TEST_F(WindowProcInput, DebugReadOutKeys) {
    register_panel_descriptors();
    constexpr int32_t kF11 = platform::VK_F1 + 10;
    screen_manager.current_view = VIEW_MAIN_MENU;
    send(MessageKind::key_down, kF11);
    EXPECT_EQ(panel_manager.open_id, -1);
    screen_manager.current_view = VIEW_GAME;
    send(MessageKind::key_down, kF11);
    EXPECT_EQ(panel_manager.open_id, 4);
    send(MessageKind::key_down, platform::VK_F12);
    EXPECT_EQ(panel_manager.open_id, 200);
    send(MessageKind::key_down, platform::VK_F12);
    EXPECT_EQ(panel_manager.open_id, -1);
    // With Shift, F11 shows the players' statistics instead.
    keyboard_state.shift = 1;
    send(MessageKind::key_down, kF11);
    EXPECT_EQ(panel_manager.open_id, PANEL_DEBUG_TOTALS);
    send(MessageKind::key_down, kF11);
    EXPECT_EQ(panel_manager.open_id, -1);
    // With Control the chimp page, with both the sector map.
    keyboard_state.control = 1;
    send(MessageKind::key_down, kF11);
    EXPECT_EQ(panel_manager.open_id, PANEL_DEBUG_SECTORS);
    keyboard_state.shift = 0;
    send(MessageKind::key_down, kF11);
    EXPECT_EQ(panel_manager.open_id, PANEL_DEBUG_CHIMP);
    send(MessageKind::key_down, kF11);
    EXPECT_EQ(panel_manager.open_id, -1);
    // F12 with Control the siege AI's page, with Shift the computer players' status.
    send(MessageKind::key_down, platform::VK_F12);
    EXPECT_EQ(panel_manager.open_id, 3);
    keyboard_state.control = 0;
    keyboard_state.shift = 1;
    send(MessageKind::key_down, platform::VK_F12);
    EXPECT_EQ(panel_manager.open_id, 203);
    send(MessageKind::key_down, platform::VK_F12);
    EXPECT_EQ(panel_manager.open_id, -1);
    keyboard_state.shift = 0;
}

}  // namespace window_proc_input_test
