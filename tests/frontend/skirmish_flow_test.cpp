// The way from the main menu into a skirmish, clicked through the views' own controls.
#include <algorithm>
#include <filesystem>

#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "frontend/front_end_menus.h"
#include "frontend/game_setup_view.h"
#include "frontend/game_start.h"
#include "frontend/map_lists.h"
#include "frontend/mission_loading.h"
#include "frontend/setup_rules.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "platform/screen.h"
#include "rules/players.h"
#include "tests/frontend/front_end_fixture.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "world/world_map.h"

namespace {

class SkirmishFlowTest : public FrontEndGameTest {
protected:
    void SetUp() override {
        FrontEndGameTest::SetUp();
        platform::null_screen_offer({{800, 600}});
        display.set_video_mode(1, SCREEN_MODE_800X600);
        register_interface_views();
        register_panel_descriptors();
        register_overlays();
        install_view_lists();
        register_front_end_views();
        write_generated("Islet", "Islet");
        write_generated("Marsh", "Marsh");
        screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
        frames(2);
    }
    void TearDown() override {
        platform::null_screen_offer({});
        FrontEndGameTest::TearDown();
    }
    void frame(int32_t x, int32_t y, bool left = false) {
        screen_manager.apply_pending_switch();
        mouse.raw_buttons = left ? 0x01 : 0;
        mouse.on_mouse_message(x, y, 0);
        mouse.update();
        ControlList* list = view_control_set.active_list;
        list->handle_input();
        run_current_view();
        list->walk(WALK_DRAW);
        list->update();
    }
    void frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            frame(0, 0);
    }
    // A click in the middle of a control placed in the 800x600 layout.
    void click(const LayoutRect& r, int32_t dx = 0, int32_t dy = 0) {
        const int32_t x = display.origin_x + r.x + dx + r.width / 2;
        const int32_t y = display.origin_y + r.y + dy + r.height / 2;
        frame(x, y);
        frame(x, y, true);
        frame(x, y);
    }
    void settle() {  // the set-up view's fade
        for (int32_t i = 0; i < 4; ++i) {
            advance_ms(500);
            frames(1);
        }
    }
};

TEST_F(SkirmishFlowTest, MainMenuToSkirmishSetUpToTheGameView) {
    const MenuButtonPlace& skirmish = kMainMenuButtons[0];
    click({skirmish.x, skirmish.y, skirmish.width, kMenuButtonHeight});
    EXPECT_EQ(screen_manager.current_view, VIEW_SKIRMISH_MENU);
    click(kSkirmishPlainButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    settle();
    ASSERT_EQ(map_list.count, 2);
    EXPECT_EQ(net_session.net_mode, NET_MODE_SKIRMISH_SETUP);
    EXPECT_EQ(net_session.local_slot, 1);
    // The first map is chosen; the start needs a second team.
    EXPECT_STREQ(game_setup.map_name.data(), "Islet");
    click(kSetupStartButton);
    EXPECT_EQ(screen_manager.requested_view, VIEW_GAME_SETUP);

    click(kSetupMapRow, 0, 20);  // the second map
    EXPECT_STREQ(game_setup.map_name.data(), "Marsh");
    click(kSetupAddLordButton);
    frames(1);
    EXPECT_EQ(count_occupied_slots(), 2);
    EXPECT_NE(start_position_of_slot(2), 0);  // the lord has a place on the chosen map
    click(kSetupResourceButton, 2 * kResourceSpacing);
    EXPECT_EQ(net_session.start_resources, 3);
    click(kSetupHandicapButton, 4 * kHandicapSpacing);
    EXPECT_EQ(game_setup.handicap, 5);

    click(kSetupStartButton);
    EXPECT_EQ(screen_manager.requested_view, VIEW_GAME);
    EXPECT_EQ(world_map.map_size, 160);  // the marsh's size
    EXPECT_EQ(screen_manager.game_mode, GAME_MODE_SETUP_GAME);
    settle();
    screen_manager.apply_pending_switch();
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME);
}

TEST_F(SkirmishFlowTest, ButtonsWithoutDestinationsAreGreyedAndDoNothing) {
    for (const MenuButtonPlace& b : kMainMenuButtons) {
        if (b.argument == 2 || b.argument == 5) continue;  // skirmish and quit lead somewhere
        SCOPED_TRACE(b.argument);
        click({b.x, b.y, b.width, kMenuButtonHeight});
        frames(1);
        EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
        EXPECT_EQ(popup_stack.current, 0);
    }
    const MenuButtonPlace& skirmish = kMainMenuButtons[0];
    click({skirmish.x, skirmish.y, skirmish.width, kMenuButtonHeight});
    click(kSkirmishTrailButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_SKIRMISH_MENU);
    click(kSkirmishPlainButton);
    frames(1);
    settle();
    for (const LayoutRect& r : {kSetupTeamsButton, kSetupOptionsButton, kSetupHallButton}) {
        click(r);
        frames(1);
        EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
        EXPECT_EQ(popup_stack.current, 0);
    }
    click(kSetupBackButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
    EXPECT_EQ(net_session.net_mode, NET_MODE_SINGLE);
}

TEST_F(SkirmishFlowTest, AMapGoneBeforeTheStartLeadsBackToTheMenuWithANotice) {
    const MenuButtonPlace& skirmish = kMainMenuButtons[0];
    click({skirmish.x, skirmish.y, skirmish.width, kMenuButtonHeight});
    click(kSkirmishPlainButton);
    frames(1);
    settle();
    click(kSetupAddLordButton);
    frames(1);
    ASSERT_STREQ(game_setup.map_name.data(), "Islet");
    std::string path = written_path();
    path.replace(path.rfind("Marsh"), 5, "Islet");
    std::replace(path.begin(), path.end(), '\\', '/');
    ASSERT_TRUE(std::filesystem::remove(path)) << path;

    click(kSetupStartButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
    EXPECT_NE(front_end_notice.find("Islet.map"), std::string::npos) << front_end_notice;
    EXPECT_EQ(world_map.map_size, 400);
}

}  // namespace
