// The in-game menu and its option pages, clicked through their own controls over the game view.
#include <algorithm>

#include "engine/gfx/display.h"
#include "engine/gfx/draw2d.h"
#include "engine/input/input.h"
#include "engine/sound/sound_system.h"
#include "engine/text/edit_boxes.h"
#include "frontend/front_end_menus.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "platform/window.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/frontend/front_end_clicks.h"
#include "ui/called_invasion_popups.h"
#include "ui/confirm_box.h"
#include "ui/game_menu.h"
#include "ui/map_view.h"
#include "ui/network_game_panels.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/window_proc.h"

namespace {

constexpr int32_t kLoadListPanel = 9, kRestartQuestion = 44;

class GameMenuTest : public FrontEndClickTest {
protected:
    void SetUp() override {
        FrontEndClickTest::SetUp();
        screen_manager.current_view = VIEW_GAME;
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        net_session.local_slot = 1;
    }
    // One frame of the popups alone, as the frame loop runs them over the game view.
    static void panel_frame(int32_t x, int32_t y, bool left) {
        mouse.raw_buttons = left ? 0x01 : 0;
        mouse.on_mouse_message(x, y, 0);
        mouse.update();
        panel_manager.drag_panel();
        panel_manager.draw_open_panel();
    }
    // The open panel's control for a button or slider argument.
    static Control* control(int32_t argument) {
        ControlList* list = panel_manager.panel.list;
        if (panel_manager.open_id < 1 || !list) return nullptr;
        for (Control& c : list->table)
            if (c.kind() != CONTROL_END && c.argument == argument && c.width > 0) return &c;
        return nullptr;
    }
    // A click on the open panel's button, `dx` pixels from its left edge (its middle when -1).
    static void press(int32_t argument, int32_t dx = -1) {
        Control* c = control(argument);
        ASSERT_NE(c, nullptr) << "no control " << argument << " on panel " << panel_manager.open_id;
        const int32_t x = panel_manager.panel.x + c->x + (dx < 0 ? c->width / 2 : dx);
        const int32_t y = panel_manager.panel.y + c->y + c->height / 2;
        panel_frame(x, y, false);
        panel_frame(x, y, true);
        panel_frame(x, y, false);
    }
    static void open_menu() {
        popup_stack.close_all();
        popup_stack.open_popup(PANEL_GAME_MENU);
        panel_frame(0, 0, false);
    }
    static void key(int32_t vk, bool repeat = false) {
        main_window_proc(platform::Message{platform::MessageKind::key_down, vk, repeat ? 1 : 0, 0});
    }
};

// Load, save and restart by the kind of game and this machine's part in it; a greyed button
// does nothing, an available one opens its list or question.
TEST_F(GameMenuTest, LoadSaveAndRestartAreOfferedByTheGameAndTheMachine) {
    const struct {
        const char* name;
        int32_t net_mode, is_host, game_mode, game_result, editor_play;
        bool load, save, restart;
    } cases[] = {
        {"map game", NET_MODE_SINGLE, 0, GAME_MODE_MAP_PLAY, 0, 0, true, true, true},
        {"campaign lost", NET_MODE_SINGLE, 0, GAME_MODE_COMBAT_CAMPAIGN, 2, 0, false, false, true},
        {"tutorial", NET_MODE_SINGLE, 0, GAME_MODE_TUTORIAL, 0, 0, false, false, false},
        {"editor's test play", NET_MODE_SINGLE, 0, GAME_MODE_MAP_PLAY, 0, 1, false, false, false},
        {"skirmish", NET_MODE_SKIRMISH_SETUP, 1, GAME_MODE_SETUP_GAME, 0, 0, true, true, true},
        {"network host", NET_MODE_NETWORK, 1, GAME_MODE_SETUP_GAME, 0, 0, false, true, false},
        {"network joiner", NET_MODE_NETWORK, 0, GAME_MODE_SETUP_GAME, 0, 0, false, false, false},
        {"host who left", NET_MODE_DROPPED, 1, GAME_MODE_SETUP_GAME, 2, 0, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net_session.net_mode = c.net_mode;
        net_session.is_host = c.is_host;
        game_session.game_mode = c.game_mode;
        game_session.editor_play = c.editor_play;
        players[1].game_result = c.game_result;
        EXPECT_EQ(game_menu_may_load(), c.load);
        EXPECT_EQ(game_menu_may_save(), c.save);
        EXPECT_EQ(game_menu_may_restart(), c.restart);

        open_menu();
        press(MENU_LOAD);
        EXPECT_EQ(popup_stack.current, c.load ? kLoadListPanel : PANEL_GAME_MENU);
        open_menu();
        press(MENU_RESTART);
        EXPECT_EQ(popup_stack.current, c.restart ? PANEL_CONFIRM : PANEL_GAME_MENU);
        if (c.restart) {
            EXPECT_EQ(popup_stack.confirm_purpose, kRestartQuestion);
        }
    }
    // From the main menu a saved game may always be loaded.
    net_session.net_mode = NET_MODE_NETWORK;
    screen_manager.current_view = VIEW_MAIN_MENU;
    EXPECT_TRUE(game_menu_may_load());
}

// Quitting asks first alone; in a network game it opens the network menu, from which the
// player leaves or asks for the vote. Resume closes the menu; back from the options menu returns
// to it.
TEST_F(GameMenuTest, QuitAsksAloneAndOpensTheNetworkMenuInANetworkGame) {
    open_menu();
    press(MENU_QUIT);
    EXPECT_EQ(popup_stack.current, PANEL_CONFIRM);
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_QUIT_TO_MENU);
    open_menu();
    press(MENU_EXIT);
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_QUIT_PROGRAM);

    net_session.net_mode = NET_MODE_NETWORK;
    open_menu();
    press(MENU_QUIT);
    EXPECT_EQ(popup_stack.current, 0);
    EXPECT_EQ(panel_manager.open_id, kNetworkMenuPanel);
    // The click that closes the network menu is spent: the map under it does not take it too.
    const Control* close = control(kNetworkMenuClose);
    ASSERT_NE(close, nullptr);
    const int32_t cx = panel_manager.panel.x + close->x + 10;
    const int32_t cy = panel_manager.panel.y + close->y + 10;
    panel_frame(cx, cy, false);
    panel_frame(cx, cy, true);
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_FALSE(mouse.left_pressed);

    open_menu();
    press(MENU_OPTIONS);
    EXPECT_EQ(popup_stack.current, kOptionsMenuPanel);
    press(MENU_BACK);
    EXPECT_EQ(popup_stack.current, PANEL_GAME_MENU);
    press(MENU_RESUME);
    EXPECT_EQ(popup_stack.current, 0);
    EXPECT_EQ(panel_manager.open_id, -1);
}

// The game options page edits copies: apply writes them, back forgets them. In a network game
// the slider shows the session's speed and does not move.
TEST_F(GameMenuTest, GameOptionsApplyOrForgetAndTheNetworkSpeedStands) {
    ScreenManager& sm = screen_manager;
    game_session.game_speed = 40;
    sm.help_tips = 1;
    const auto open_page = [] {
        open_menu();
        press(MENU_OPTIONS);
        press(MENU_GAME_OPTIONS);
        ASSERT_EQ(popup_stack.current, kGameOptionsPanel);
    };
    open_page();
    press(0, kPageButtonWidth - 2);  // the slider's right end
    press(GAME_HELP_TIPS);
    EXPECT_GT(option_copies.game_speed, 40);
    EXPECT_EQ(option_copies.help_tips, 0);
    press(MENU_BACK);
    EXPECT_EQ(popup_stack.current, kOptionsMenuPanel);
    EXPECT_EQ(game_session.game_speed, 40);
    EXPECT_EQ(sm.help_tips, 1);

    open_page();
    press(0, kPageButtonWidth - 2);
    press(GAME_HELP_TIPS);
    const int32_t chosen = option_copies.game_speed;
    press(MENU_APPLY);
    EXPECT_EQ(game_session.game_speed, chosen);
    EXPECT_LE(game_session.game_speed, kGameSpeedMax);
    EXPECT_EQ(sm.help_tips, 0);

    net_session.net_mode = NET_MODE_NETWORK;
    net_session.session_speed = 30;
    game_session.game_speed = 40;
    open_page();
    EXPECT_EQ(control(0)->count, 30);
    press(0, kPageButtonWidth - 2);
    EXPECT_EQ(control(0)->count, 30);
    press(MENU_APPLY);
    EXPECT_EQ(game_session.game_speed, 40);
    EXPECT_EQ(net_session.session_speed, 30);
}

// The screen mode steps through the modes the display found; apply switches to it and keeps the
// power bar at the new right edge; back leaves mode and scroll speed as they were.
TEST_F(GameMenuTest, VideoModesStepOverMissingModesAndApplyMovesThePowerBar) {
    platform::null_screen_offer({{800, 600}, {1024, 768}});
    display.set_video_mode(1, SCREEN_MODE_800X600);
    EXPECT_EQ(next_supported_screen_mode(SCREEN_MODE_800X600), SCREEN_MODE_1024X768);
    EXPECT_EQ(next_supported_screen_mode(SCREEN_MODE_1024X768), SCREEN_MODE_800X600);

    key_scroller.speed_mode = 2;
    open_menu();
    press(MENU_OPTIONS);
    press(MENU_VIDEO);
    ASSERT_EQ(popup_stack.current, kVideoOptionsPanel);
    press(VIDEO_MODE);
    EXPECT_EQ(option_copies.screen_mode, SCREEN_MODE_1024X768);
    press(VIDEO_SCROLL_SPEED);
    EXPECT_EQ(option_copies.scroll_speed, 0);
    press(MENU_BACK);
    EXPECT_EQ(display.screen_mode, SCREEN_MODE_800X600);
    EXPECT_EQ(key_scroller.speed_mode, 2);

    panel_manager_layer2.open_panel(PANEL_POWERS, false);
    press(MENU_VIDEO);
    press(VIDEO_MODE);
    press(VIDEO_SCROLL_SPEED);
    press(VIDEO_CURSORS_2);
    press(MENU_APPLY);
    EXPECT_EQ(display.screen_mode, SCREEN_MODE_1024X768);
    EXPECT_EQ(display.width, 1024);
    EXPECT_EQ(key_scroller.speed_mode, 0);
    EXPECT_EQ(mouse.cursor_set, 2);
    EXPECT_EQ(panel_manager_layer2.panel.x, 1024 - 55);
    EXPECT_EQ(panel_manager_layer2.panel.y, 56);
    EXPECT_EQ(popup_stack.current, kOptionsMenuPanel);
}

// Volumes and switches take effect at once and stay when the page is left by back.
TEST_F(GameMenuTest, SoundChangesHoldAtOnceAndBackKeepsThem) {
    apply_volume(0, 40);
    screen_manager.speech_flag = 1;
    open_menu();
    press(MENU_OPTIONS);
    press(MENU_SOUND);
    ASSERT_EQ(popup_stack.current, kSoundOptionsPanel);
    EXPECT_EQ(option_copies.music_volume, 40);
    EXPECT_EQ(control(0)->count, 40);
    press(SOUND_RESET_MUSIC);
    EXPECT_EQ(current_volume(0), 90);
    panel_frame(0, 0, false);
    EXPECT_EQ(control(0)->count, 90) << "the slider reads the volume back";
    const int32_t speech = current_volume(2);
    press(2, 0);  // the speech slider's left end: a step down
    EXPECT_LT(current_volume(2), speech);
    EXPECT_EQ(sound_system.user_volume[4], current_volume(2));
    press(SOUND_ADVISOR);
    EXPECT_EQ(screen_manager.speech_flag, 0);
    const int32_t sound = sound_system.enabled;
    press(SOUND_ON_OFF);
    EXPECT_NE(sound_system.enabled, sound);
    press(MENU_BACK);
    EXPECT_EQ(current_volume(0), 90);
    EXPECT_EQ(screen_manager.speech_flag, 0);
}

// The face choice wraps at both ends; a figure's choice takes its stock face, unless the player
// has a face of his own (choices 20 and 21).
TEST_F(GameMenuTest, FaceChoicesWrapAndAFigureKeepsAnOwnFace) {
    const struct {
        int32_t face, button, side_after, face_after;
    } cases[] = {
        {21, FACE_NEXT, 0, 2},      {2, FACE_PREVIOUS, 0, 21},  {9, FACE_NEXT, 0, 10},
        {20, FACE_FIGURE_1, 1, 20}, {21, FACE_FIGURE_1, 1, 21}, {5, FACE_FIGURE_1, 1, 3},
        {12, FACE_FIGURE_0, 0, 2},
    };
    for (const auto& c : cases) {
        net_session.local_side = 0;
        net_session.local_face_choice = c.face;
        on_face_button(c.button);
        EXPECT_EQ(net_session.local_side, c.side_after) << c.face << " " << c.button;
        EXPECT_EQ(net_session.local_face_choice, c.face_after) << c.face << " " << c.button;
    }
    // From the main menu's options button the page opens with the name being edited, and its
    // back ends the edit.
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    frames(2);
    const MenuButtonPlace& options = kMainMenuButtons[5];
    ASSERT_EQ(options.argument, 8);
    click({options.x, options.y, options.width, kMenuButtonHeight});
    ASSERT_EQ(popup_stack.current, PANEL_FRONT_END_OPTIONS_MENU);
    press(MENU_PLAYER_NAME);
    EXPECT_EQ(popup_stack.current, kPlayerNamePanel);
    EXPECT_EQ(edit_boxes.active, 0);
    press(MENU_BACK);
    EXPECT_EQ(popup_stack.current, PANEL_FRONT_END_OPTIONS_MENU);
    EXPECT_NE(edit_boxes.active, 0);
}

// Escape opens the game menu over the game, steps back through the pages, refuses the vote, and
// opens nothing while the game is on its way to the menus; a held key's repeats do nothing.
TEST_F(GameMenuTest, EscapeOpensTheMenuAndStepsBack) {
    key(platform::VK_ESCAPE);
    EXPECT_EQ(popup_stack.current, PANEL_GAME_MENU);
    panel_frame(0, 0, false);
    press(MENU_OPTIONS);
    key(platform::VK_ESCAPE, true);
    EXPECT_EQ(popup_stack.current, kOptionsMenuPanel);
    key(platform::VK_ESCAPE);
    EXPECT_EQ(popup_stack.current, PANEL_GAME_MENU);
    key(platform::VK_ESCAPE);
    EXPECT_EQ(popup_stack.current, 0);
    EXPECT_EQ(panel_manager.open_id, -1);

    net_session.net_mode = NET_MODE_NETWORK;
    net_session.vote_state = 1;  // asked by another player
    panel_manager.open_panel(NET_PANEL_VOTE, false);
    key(platform::VK_ESCAPE);
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_EQ(popup_stack.current, 0) << "refusing the vote opens no menu";

    screen_manager.switch_screen(VIEW_MAIN_MENU, 500);
    key(platform::VK_ESCAPE);
    EXPECT_EQ(popup_stack.current, 0);
}

// Over a map view the window shows the map buffer from the view's offset: the popups' contents
// (their buttons) are drawn there, where their frames are.
TEST_F(GameMenuTest, PopupContentsStandInTheMapBufferOverAMapView) {
    map_view.view_offset_x = 163;
    map_view.view_offset_y = 21;
    const auto map_pixel = [](int32_t x, int32_t y) {
        return display.buffer_pixels[size_t(y) * kMapBufferWidth + size_t(x)];
    };
    const struct {
        int32_t panel, button;
    } cases[] = {
        {PANEL_GAME_MENU, MENU_SAVE},
        {kNetworkMenuPanel, kNetworkMenuLeave},
        {NET_PANEL_VOTE, kVoteAgreeButton},
        {PANEL_CALLED_ARMY, 0},  // the army's first troop slot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        panel_manager.open_panel(c.panel, false);
        std::fill_n(display.buffer_pixels, size_t(kMapBufferWidth) * 700, uint16_t(0xFFFF));
        panel_manager.draw_open_panel();
        const Control* b = control(c.button);
        ASSERT_NE(b, nullptr);
        // The button's black outline at its corner, moved by the offset.
        const int32_t x = panel_manager.panel.x + b->x, y = panel_manager.panel.y + b->y;
        EXPECT_EQ(map_pixel(x + 163, y + 21), colour_black);
        EXPECT_NE(map_pixel(x + 163 + b->width, y + 21 + b->height / 2), colour_black);
    }
}

}  // namespace
