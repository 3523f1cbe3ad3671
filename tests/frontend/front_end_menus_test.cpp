#include "frontend/front_end_menus.h"

#include <string_view>

#include "app/win_main.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "engine/sound/sound_system.h"
#include "engine/text/edit_boxes.h"
#include "frontend/credits_view.h"
#include "frontend/help_viewer.h"
#include "frontend/settings_file.h"
#include "platform/screen.h"
#include "rules/game_session.h"
#include "tests/support/game_fixture.h"
#include "ui/help_tip.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"

namespace {

class FrontEndMenusTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        platform::null_screen_offer({{800, 600}});
        display.set_video_mode(1, SCREEN_MODE_800X600);
        register_screens();
        logo_state = {};
        edit_boxes.set_field_text(0, "Rowan");  // a player who gave his name before
        screen_manager.switch_screen(VIEW_LOGOS, 0);
    }
    void TearDown() override {
        platform::null_screen_offer({});
        GameTest::TearDown();
    }
    // One frame as the loop runs it for a view without a map: input (an open panel's first), then
    // the full redraw.
    void frame(int32_t x, int32_t y, bool left = false) {
        screen_manager.apply_pending_switch();
        mouse.raw_buttons = left ? 0x01 : 0;
        mouse.on_mouse_message(x, y, 0);
        mouse.update();
        panel_manager.drag_panel();
        ControlList* list = view_control_set.active_list;
        list->handle_input();
        run_current_view();
        list->walk(WALK_DRAW);
        list->update();
    }
};

TEST_F(FrontEndMenusTest, LogoPagesFadeHoldAndGiveWayToTheMainMenu) {
    frame(0, 0);
    EXPECT_EQ(screen_manager.current_view, VIEW_LOGOS);
    EXPECT_EQ(sound_system.requested_track, 3);  // like every view without a rule of its own
    // Page 0: 640 ms in, 2,500 ms held, 640 ms out.
    for (uint32_t ms = 20; ms < 3780; ms += 20) {
        advance_ms(20);
        frame(0, 0);
    }
    EXPECT_EQ(logo_state.page, 0);
    advance_ms(20);
    frame(0, 0);  // 3,780 ms: the page ends
    frame(0, 0);
    EXPECT_EQ(logo_state.page, 1);
    EXPECT_EQ(logo_state.phase, 0);
    // A press and its release end a page at once.
    frame(0, 0, true);
    frame(0, 0);
    frame(0, 0);
    EXPECT_EQ(logo_state.page, 2);
    frame(0, 0, true);
    for (int32_t i = 0; i < 5; ++i)
        frame(0, 0);
    EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
    EXPECT_EQ(sound_system.requested_track, 3);
}

// Clicks in a row, each pressed for a frame and let go the next: the press of every second click
// comes in the frame that brings the next page in, and must still count.
TEST_F(FrontEndMenusTest, EveryClickEndsALogoPage) {
    frame(0, 0);
    for (int32_t page = 0; page < 3; ++page) {
        EXPECT_EQ(screen_manager.current_view, VIEW_LOGOS);
        EXPECT_EQ(logo_state.page, page);
        frame(0, 0, true);
        frame(0, 0);
    }
    EXPECT_EQ(screen_manager.requested_view, VIEW_INTRO_VIDEO);
    frame(0, 0);  // the intro, without its video, passes on at once
    frame(0, 0);  // the player's name is known: the menu comes in this same frame
    EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_COMBAT_CAMPAIGN);
}

TEST_F(FrontEndMenusTest, HoveringAMainMenuButtonLightsItAndShowsItsHelpLine) {
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    frame(0, 0);
    frame(0, 0);
    EXPECT_EQ(main_menu_hovered, 0);
    EXPECT_EQ(help_tip.kind, 0);
    const MenuButtonPlace& skirmish = kMainMenuButtons[0];
    const int32_t x = display.origin_x + skirmish.x + 10, y = display.origin_y + skirmish.y + 10;
    frame(x, y);
    frame(x, y);
    EXPECT_EQ(main_menu_hovered, skirmish.argument);
    EXPECT_EQ(help_tip.kind, 1);
    EXPECT_EQ(help_tip.group, 8);
    EXPECT_EQ(help_tip.index, 319 + skirmish.argument);
    frame(0, 0);
    frame(0, 0);
    frame(0, 0);
    EXPECT_EQ(main_menu_hovered, 0);
    EXPECT_EQ(help_tip.kind, 0);
}

// The main menu's credits button: the pictures fade in and hold, the credits page rises from
// below the screen a pixel every 30 ms and starts again from below past its end, and a click
// returns to the menu.
TEST_F(FrontEndMenusTest, TheCreditsRiseFromTheMenuAndAClickReturnsToIt) {
    screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
    frame(0, 0);
    const MenuButtonPlace* credits = nullptr;
    for (const MenuButtonPlace& p : kMainMenuButtons)
        if (p.argument == 7) credits = &p;
    ASSERT_NE(credits, nullptr);
    const int32_t x = display.origin_x + credits->x + 10, y = display.origin_y + credits->y + 10;
    frame(x, y);
    frame(x, y, true);
    frame(x, y);
    frame(0, 0);
    ASSERT_EQ(screen_manager.current_view, VIEW_CREDITS);
    ASSERT_EQ(help_viewer.open, 1);
    EXPECT_EQ(credits_state.position, -600);
    ASSERT_GT(help_viewer.page_height, 0) << "the credits page was read";
    advance_ms(1600);  // 32 fade steps of 50 ms
    frame(0, 0);
    EXPECT_EQ(credits_state.level, 32);
    EXPECT_EQ(credits_state.fade_direction, 0);
    EXPECT_EQ(credits_state.position, 1600 / 30 - 600);
    EXPECT_EQ(help_viewer.scroll, credits_state.position);
    // Past the page's last line the text starts again from below.
    advance_ms(uint32_t(30 * (600 + help_viewer.page_height)) + 30);
    frame(0, 0);
    EXPECT_EQ(credits_state.position, -600);
    frame(0, 0, true);
    frame(0, 0);
    frame(0, 0);
    EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
    EXPECT_EQ(help_viewer.open, 0);
}

// A first start: nobody has named the player yet. The entry panel comes over the menu background
// holding the standing name; what he types stands once he confirms it, with Enter or the panel's
// button, and is what the settings keep.
TEST_F(FrontEndMenusTest, AFirstStartAsksForTheNameAndKeepsWhatIsConfirmed) {
    for (const bool by_button : {false, true}) {
        SCOPED_TRACE(by_button ? "the button" : "Enter");
        edit_boxes.clear_field(0);
        screen_manager.switch_screen(VIEW_INTRO_VIDEO, 0);
        frame(0, 0);
        frame(0, 0);
        frame(0, 0);
        ASSERT_EQ(screen_manager.current_view, VIEW_PLAYER_NAME);
        ASSERT_EQ(panel_manager.open_id, PANEL_PLAYER_NAME_ENTRY);
        ASSERT_EQ(edit_boxes.editing, 1);
        EXPECT_EQ(edit_boxes.active, 0);
        edit_boxes.clear_text();
        for (const char ch : std::string_view("Ysolde"))
            edit_boxes.handle_key(uint8_t(ch));
        frame(0, 0);
        EXPECT_EQ(screen_manager.current_view, VIEW_PLAYER_NAME);  // nothing until confirmed
        if (by_button) {
            const int32_t x = panel_manager.panel.x + 100 + 20,
                          y = panel_manager.panel.y + 160 + 10;
            frame(x, y, true);
            frame(x, y);
        } else {
            edit_boxes.set_done_flag();
            frame(0, 0);
        }
        frame(0, 0);
        EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
        EXPECT_NE(panel_manager.open_id, PANEL_PLAYER_NAME_ENTRY);
        EXPECT_NE(edit_boxes.active, 0);  // further keys no longer go into the name
        const auto record = settings_record();
        edit_boxes.clear_field(0);
        apply_settings_record(record);
        EXPECT_STREQ(edit_boxes.field_text(0), "Ysolde");
        // The next start knows him and goes straight on.
        screen_manager.switch_screen(VIEW_PLAYER_NAME, 0);
        frame(0, 0);
        EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
        EXPECT_NE(panel_manager.open_id, PANEL_PLAYER_NAME_ENTRY);
    }
}

TEST(PlayerNameGreeting, AKnownFirstNameStandingAsAWholeWordGreetsThePlayer) {
    struct Case {
        const char* name;
        const char* speech;  // nullptr: the generic line
    };
    const Case cases[] = {
        {"Aldric", "name_aldric.wav"},
        {"sir ALDRIC of the hills", "name_aldric.wav"},
        {"Aldricson", nullptr},            // only inside a longer word
        {"Hugh Walter", "name_hugh.wav"},  // the first row that matches
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        const char* speech = player_name_greeting(c.name);
        if (!c.speech) {
            EXPECT_EQ(speech, nullptr);
        } else {
            ASSERT_NE(speech, nullptr);
            EXPECT_STREQ(speech, c.speech);
        }
    }
}

}  // namespace
