// The power points panel: which buttons light, the bar, the presses and the hint.
#include <gtest/gtest.h>

#include "net/net_session.h"
#include "rules/players.h"
#include "tests/ui/selection_fixture.h"
#include "ui/interface_services.h"
#include "ui/map_input.h"
#include "ui/popup_panels.h"
#include "ui/power_panel.h"

namespace {

class PowerPanelTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        power_panel.hint_shown = 0;
        power_panel.reset();
        register_panel_descriptors();
        register_power_panel();
    }
    static void points(int32_t p) { players[1].power_points = p; }
    static int32_t lit_count() {
        int32_t n = 0;
        for (int32_t kind = 0; kind < 8; ++kind)
            n += power_button_lit(kind);
        return n;
    }
};

TEST_F(PowerPanelTest, ButtonsLightByThePointsAndTheBarFillsTo308) {
    struct Case {
        int32_t points, lit;
    };
    for (const Case c : {Case{0, 0}, {635, 0}, {636, 1}, {1272, 2}, {5087, 7}, {5088, 8}}) {
        points(c.points);
        EXPECT_EQ(lit_count(), c.lit) << c.points;
    }
    EXPECT_EQ(power_bar_height(0), 0);
    EXPECT_EQ(power_bar_height(3500), 154);
    EXPECT_EQ(power_bar_height(7000), 308);
    // During a network game's peace time nothing lights whatever the points.
    points(7000);
    net_session.net_mode = NET_MODE_NETWORK;
    players.game_state.peace_countdown = 100;
    EXPECT_EQ(lit_count(), 0);
    press_power_button(0);
    EXPECT_NE(map_input.state, MAP_INPUT_POWER_WAIT);
    players.game_state.peace_countdown = 0;
    EXPECT_EQ(lit_count(), 8);
}

// Gold is sent at once; the others wait for their tile; nothing goes once the lord is dead.
TEST_F(PowerPanelTest, PressingUsesOrTargetsAPower) {
    points(4000);
    press_power_button(5);
    net_session.run_due_chores();
    EXPECT_EQ(calls_named("use_power"), (std::vector<ServiceCall>{{"use_power", {1, 5, 0}}}));
    press_power_button(2);
    EXPECT_EQ(map_input.state, MAP_INPUT_POWER_WAIT);
    EXPECT_EQ(map_input.power_target_kind, 2);
    map_input.state = MAP_INPUT_IDLE;
    press_power_button(6);  // 4452 points: not lit
    EXPECT_EQ(map_input.state, MAP_INPUT_IDLE);
    players[1].lord_killed = 1;
    press_power_button(0);
    EXPECT_EQ(map_input.state, MAP_INPUT_IDLE);
    net_session.run_due_chores();
    EXPECT_EQ(calls_named("use_power").size(), 1u);
}

// The first lit button starts the hint once per installation; it flashes 1000 ticks or until a
// power is pressed.
TEST_F(PowerPanelTest, TheHintFlashesOnceForAThousandTicks) {
    points(636);
    current_button.x = current_button.y = 10;
    draw_power_button(0);
    EXPECT_EQ(power_panel.hint_flash, 1);
    EXPECT_EQ(power_panel.hint_shown, 1);
    for (int32_t i = 0; i < 999; ++i)
        tick_power_hint_flash();
    EXPECT_EQ(power_panel.hint_flash, 1);
    tick_power_hint_flash();
    EXPECT_EQ(power_panel.hint_flash, 0);
    draw_power_button(0);  // shown before: not again
    EXPECT_EQ(power_panel.hint_flash, 0);
    power_panel.hint_shown = 0;
    draw_power_button(0);
    press_power_button(0);
    EXPECT_EQ(power_panel.hint_flash, 0);
}

// The game view opens the panel on the right of the screen where the game has powers.
TEST_F(PowerPanelTest, TheGameViewPlacesThePanelByTheGame) {
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    place_power_panel();
    EXPECT_EQ(panel_manager_layer2.open_id, PANEL_POWERS);
    EXPECT_EQ(panel_manager_layer2.panel.x, 745);
    game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    place_power_panel();
    EXPECT_NE(panel_manager_layer2.open_id, PANEL_POWERS);
    net_session.net_mode = NET_MODE_NETWORK;
    players.game_state.power_switch = 1;
    place_power_panel();
    EXPECT_EQ(panel_manager_layer2.open_id, PANEL_POWERS);
}

// A click on a lit button of the open panel, as the frame loop passes the mouse to the panel
// layers, chooses the power: the map input waits for its tile.
TEST_F(PowerPanelTest, AClickOnTheOpenPanelChoosesThePower) {
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    points(700);
    place_power_panel();
    ASSERT_EQ(panel_manager_layer2.open_id, PANEL_POWERS);
    const int32_t x = panel_manager_layer2.panel.x + 20, y = panel_manager_layer2.panel.y + 275;
    mouse_frame(x, y);
    panel_manager_layer2.drag_panel();
    mouse_frame(x, y, true);
    panel_manager_layer2.drag_panel();
    mouse_frame(x, y);
    panel_manager_layer2.drag_panel();
    EXPECT_EQ(map_input.state, MAP_INPUT_POWER_WAIT);
    EXPECT_EQ(map_input.power_target_kind, 0);
}

}  // namespace
