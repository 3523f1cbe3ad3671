// The tutorial played as a player plays it: the main menu's button into the tutorial's map, then
// the lessons one by one through the build menu, the map, the panels and the hint box's Next,
// with the chores they issue applied at their turns by the real game tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <filesystem>
#include <string>

#include "frontend/front_end_menus.h"
#include "frontend/mission_loading.h"
#include "frontend/tutorial_start.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "rules/tutorial.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/frontend/front_end_clicks.h"
#include "tools/datagen/tutorial_map.h"
#include "ui/build_menu.h"
#include "ui/game_view_input.h"
#include "ui/interface_services.h"
#include "ui/object_clicks.h"
#include "ui/placement_input.h"
#include "ui/report_pages.h"
#include "ui/screen_manager.h"
#include "ui/town_panels.h"

namespace {

constexpr int32_t kKeepKind = 60, kGranaryKind = 80, kWoodcutterKind = 51, kHouseKind = 54;

class TutorialFlowTest : public FrontEndClickTest {
protected:
    void SetUp() override {
        FrontEndClickTest::SetUp();
        ASSERT_TRUE(datagen::write_tutorial_map(folder_.path()));
        screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
        frames(2);
    }
    // Frames of 25 ms with the mouse resting over the map, each running its due chores and one
    // game tick, as the frame loop does at the default speed.
    void play(int32_t ms) {
        for (int32_t t = 0; t < ms; t += 25) {
            advance_ms(25);
            frame(400, 300);
            net_session.run_due_chores();
            run_game_tick();
        }
    }
    // Lets the placement's chore come due.
    void settle_chores() { play(25 * (net_session.chore_latency + 2)); }
    // Until the box has faded in or out.
    void until_still() {
        for (int32_t t = 0; t < 3000 && tutorial.wait_kind != TUTORIAL_WAIT_NONE; t += 25)
            play(25);
    }
    // Next, a moment after the page came up, as a hand presses it.
    void press_next() {
        play(50);
        until_still();
        click_in_panel(600 - 16 - 96, 112, 96, 26);
        until_still();
    }
    // The player's click on the map with a build kind chosen: the placement input's chore.
    void place(int32_t kind, int32_t x, int32_t y) {
        net_session.chore_args = {
            x, y, kind, footprint_size_of_build_kind(kind), placement_variant_of(kind), 0};
        ASSERT_TRUE(net_session.issue_chore(CHORE_PLACE_STRUCTURE));
        placement_mode = 0;
        settle_chores();
    }
    static int32_t own_structure(int32_t type) {
        for (int32_t row = 1; row < kStructureRows; ++row) {
            const Structure& s = structure_table[row];
            if (s.state != STRUCT_STATE_FREE && s.type == type && s.owner == 1) return row;
        }
        return 0;
    }
    static int32_t step() { return tutorial_current_step(); }
};

TEST_F(TutorialFlowTest, TheMenusButtonOpensTheFirstLessonOnTheTutorialsMap) {
    const MenuButtonPlace& button =
        *std::find_if(std::begin(kMainMenuButtons), std::end(kMainMenuButtons),
                      [](const MenuButtonPlace& b) { return b.argument == 6; });
    ASSERT_EQ(button.argument, 6);
    click({button.x, button.y, button.width, kMenuButtonHeight});
    frames(2);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_TUTORIAL);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME);
    EXPECT_EQ(game_session.current_mission, 30);
    EXPECT_EQ(net_session.local_slot, 1);
    EXPECT_EQ(panel_manager.open_id, PANEL_TUTORIAL_HINT);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(own_structure(STRUCT_KEEP1), 0) << "the player founds his castle himself";
}

TEST_F(TutorialFlowTest, AMissingMapLeavesTheMenuWithItsReason) {
    std::filesystem::remove(folder_ / (std::string("mapsZenlith/") + kTutorialMap));
    EXPECT_FALSE(start_tutorial());
    EXPECT_NE(front_end_notice.find("Ombrevia_tutorial"), std::string::npos) << front_end_notice;
    EXPECT_NE(game_session.game_mode, GAME_MODE_TUTORIAL);
}

TEST_F(TutorialFlowTest, ThePlayerIsLedFromTheWelcomeThroughTheTownLessons) {
    ASSERT_TRUE(start_tutorial());
    until_still();
    ASSERT_EQ(step(), 0);
    press_next();
    ASSERT_EQ(step(), 1);

    // Scrolling the view with an arrow key held for a moment.
    key_scroller.keys[SCROLL_LEFT] = 1;
    for (int32_t n = 0; n < 10; ++n) {
        advance_ms(50);
        key_scroller.update();
        frame(400, 300);
    }
    key_scroller.keys[SCROLL_LEFT] = 0;
    key_scroller.update();
    play(50);
    EXPECT_EQ(tutorial.step_done, 1);
    press_next();
    ASSERT_EQ(step(), 2);

    // The keep: anything else on the build menu is refused and the box says so.
    press_build_menu_button(kGranaryKind);
    EXPECT_EQ(placement_mode, 0);
    EXPECT_TRUE(tutorial_hint_contents().refusal);
    place(kHouseKind, 190, 190);
    EXPECT_EQ(own_structure(STRUCT_HOUSE1), 0) << "a placement the step does not ask for";
    press_build_menu_button(kKeepKind);
    EXPECT_EQ(placement_mode, kKeepKind);
    play(50);
    EXPECT_EQ(tutorial.step_done, 1);
    press_next();
    EXPECT_EQ(tutorial.page, 1);
    place(kKeepKind, 196, 196);
    const int32_t keep = own_structure(STRUCT_KEEP1);
    ASSERT_NE(keep, 0);
    EXPECT_EQ(tutorial.step_done, 1);
    press_next();
    EXPECT_EQ(tutorial.page, 2);
    press_next();
    ASSERT_EQ(step(), 3);
    for (int32_t page = 0; page < 3; ++page)
        press_next();
    press_next();  // the lesson on food only tells
    ASSERT_EQ(step(), 5);

    // The granary, then a look inside it: the lesson goes on by itself.
    press_build_menu_button(kGranaryKind);
    place(kGranaryKind, 205, 190);
    const int32_t granary = own_structure(STRUCT_GRANARY);
    ASSERT_NE(granary, 0);
    press_next();
    press_next();
    ASSERT_EQ(step(), 6);
    EXPECT_EQ(click_own_structure(granary), 1);
    play(100);
    until_still();
    ASSERT_EQ(step(), 7);
    press_next();
    press_next();
    ASSERT_EQ(step(), 8);

    // Rations: double rations, which the lesson then keeps; the chore sets them.
    choose_rations(4);
    choose_rations(3);
    EXPECT_TRUE(tutorial_hint_contents().refusal);
    settle_chores();
    EXPECT_EQ(players[1].food_rations, 4);
    for (int32_t page = 0; page < 3; ++page)
        press_next();
    ASSERT_EQ(step(), 9);

    // The keep's panel and the tax: the arrows raise it a level a frame.
    EXPECT_EQ(click_own_structure(keep), 1);
    play(50);
    EXPECT_EQ(screen_manager.current_kind, 2);
    press_next();
    press_next();
    ASSERT_EQ(step(), 10);
    for (int32_t n = 0; n < 12 && players[1].ui_word_20 < 7; ++n) {
        tax_arrow(1);
        play(50);
    }
    EXPECT_EQ(players[1].ui_word_20, 7);
    settle_chores();
    EXPECT_EQ(players[1].tax_level, 7);
    press_next();
    ASSERT_EQ(step(), 11);

    // The reports and the popularity page, then back to the castle.
    press_next();
    open_report_page(71);
    play(100);
    until_still();
    ASSERT_EQ(step(), 12);
    select_report_page(72);
    play(100);
    until_still();
    ASSERT_EQ(step(), 13);
    press_next();
    press_next();
    ASSERT_EQ(step(), 14);
    screen_manager.switch_screen(VIEW_GAME, 0);
    play(100);
    until_still();
    ASSERT_EQ(step(), 15);
    // Leaving the reports set the town back for the next lessons, at the chore's turn.
    settle_chores();
    EXPECT_EQ(players[1].tax_level, 3);
    EXPECT_EQ(players[1].food_rations, 2);
    press_next();
    press_next();
    press_next();
    ASSERT_EQ(step(), 17);

    // Four woodcutter's huts, and no fifth.
    for (int32_t n = 0; n < 4; ++n) {
        press_build_menu_button(kWoodcutterKind);
        place(kWoodcutterKind, 206 + 3 * n, 204);
        EXPECT_EQ(tutorial.step_counter, n + 1);
    }
    play(100);
    EXPECT_EQ(tutorial.step_done, 1);
    press_build_menu_button(kWoodcutterKind);
    EXPECT_EQ(placement_mode, 0);
}

}  // namespace
