// The F1 popups of a Just-build map: when they open, the army's number entry and the chores
// the popups send.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "tests/support/chore_recorder.h"
#include "tests/ui/ui_fixture.h"
#include "ui/called_invasion_popups.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/window_proc.h"

namespace {

// Puts the game in the state where F1 opens the Just-build menu: map play, game view, Just-build
// scenario. Chore services are replaced by recorders, so a test can follow a press from the
// popup's handler through the issued chore to the service call it ends in.
class CalledInvasionPopupsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        register_panel_descriptors();
        register_called_invasion_popups();
        record_chore_services();
        // With no latency a chore falls due on the turn it is issued, so applied() can run it
        // while the turn stays at 10.
        net_session.chore_latency = 0;
        game_session.turn = 10;
        ASSERT_TRUE(net_session.issue_chore(CHORE_JOIN_SESSION));
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        screen_manager.current_view = VIEW_GAME;
        scenario_saved_state.scenario_type = SCN_TYPE_JUST_BUILD;
    }
    static void press_f1(bool shift = false) {
        keyboard_state.shift = shift ? 1 : 0;
        main_window_proc(platform::Message{platform::MessageKind::key_down, platform::VK_F1, 0, 0});
    }
    // Old records are dropped before the due chores run, so the result holds only calls made by
    // chores still waiting. A second call with nothing new issued returns an empty list.
    static std::vector<ServiceCall> applied(const std::string& name) {
        service_calls.clear();
        net_session.run_due_chores();
        return calls_named(name);
    }
};

TEST_F(CalledInvasionPopupsTest, FOneOpensTheMenuOnlyOnAJustBuildMapInPlay) {
    struct Case {
        const char* what;
        int32_t mode, type, view;
        bool shift, opens;
    };
    // Each row after the first changes exactly one condition of the row that opens the menu, so a
    // failing row names the condition that was not respected.
    const Case cases[] = {
        {"Just-build map", GAME_MODE_MAP_PLAY, SCN_TYPE_JUST_BUILD, VIEW_GAME, false, true},
        {"with shift", GAME_MODE_MAP_PLAY, SCN_TYPE_JUST_BUILD, VIEW_GAME, true, false},
        {"economic map", GAME_MODE_MAP_PLAY, SCN_TYPE_ECONOMIC, VIEW_GAME, false, false},
        {"editor's test play", GAME_MODE_EDITOR_PLAY, SCN_TYPE_JUST_BUILD, VIEW_GAME, false, false},
        {"campaign", GAME_MODE_COMBAT_CAMPAIGN, SCN_TYPE_JUST_BUILD, VIEW_GAME, false, false},
        {"menu", GAME_MODE_MAP_PLAY, SCN_TYPE_JUST_BUILD, VIEW_MAIN_MENU, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row leaves the menu open. Without closing it, the rows that expect no menu
        // would still find it on the stack.
        popup_stack.close_all();
        game_session.game_mode = c.mode;
        scenario_saved_state.scenario_type = c.type;
        screen_manager.current_view = c.view;
        // The 9 is a marker: an opening clears it to 0, and a refused key must leave it alone.
        scenario.scratch_troops.arrival.troops[0] = 9;
        press_f1(c.shift);
        // Shift with F1 is the save list's key, never this menu's.
        EXPECT_EQ(popup_stack.current == PANEL_CALL_MENU, c.opens);
        // Each opening starts a new army.
        EXPECT_EQ(scenario.scratch_troops.arrival.troops[0], c.opens ? 0 : 9);
    }
}

// The number entry of a slot stops at the slot's most and at 500 for the army.
TEST_F(CalledInvasionPopupsTest, ASlotTakesNoMoreThanTheArmysRoomOrItsKind) {
    auto& troops = scenario.scratch_troops.arrival.troops;
    troops[0] = 200;
    troops[2] = 200;
    troops[16] = 50;
    troops[6] = 50;  // swordsmen: 50 at most
    // 200 + 200 + 50 + 50 is 500, so slot 1 has no room left. Taking 50 out of slot 0 makes the
    // sum 450 and the room 50.
    on_army_slot(1);
    EXPECT_EQ(panel_manager_layer1.range_max, 0);  // 500 already
    troops[0] = 150;
    on_army_slot(1);
    EXPECT_EQ(panel_manager_layer1.range_max, 50);
    // The entry is pointed at the slot's own count in the scratch army.
    EXPECT_EQ(panel_manager_layer1.target32, &troops[1]);
    // The army still stands at 450, so its room of 50 and the swordsmen's limit agree here. For
    // slot 9 below, the kind's limit of 10 is the smaller and decides.
    on_army_slot(6);
    EXPECT_EQ(panel_manager_layer1.range_max, 50);
    on_army_slot(9);  // catapults: 10 at most
    EXPECT_EQ(panel_manager_layer1.range_max, 10);
}

TEST_F(CalledInvasionPopupsTest, SendingTheArmyIssuesItsChore) {
    open_troop_event_panel(0);
    on_call_menu_control(46);
    EXPECT_EQ(popup_stack.current, PANEL_CALLED_ARMY);
    scenario.scratch_troops.arrival.troops[4] = 50;
    on_army_control(222);
    on_army_control(212);
    EXPECT_EQ(popup_stack.current, 0);
    // Sent and applied as the chore's counts, so every machine launches the same army.
    scenario.scratch_troops.arrival.troops[4] = 0;
    // This call runs the chore, so it must come before the two checks below, which read what the
    // chore wrote back over the zero.
    EXPECT_EQ(applied("launch_scratch_invasion").size(), 1u);
    EXPECT_EQ(scenario.scratch_troops.arrival.troops[4], 50);
    EXPECT_EQ(scenario.scratch_troops.arrival.side, 1);
}

TEST_F(CalledInvasionPopupsTest, EventsFireAtOnceOrAfterTheirAmount) {
    using Calls = std::vector<ServiceCall>;
    open_troop_event_panel(0);
    on_call_menu_control(23);
    on_event_control(150);
    EXPECT_EQ(popup_stack.current, 0);
    // An event that takes no amount is sent with 0 in its place.
    EXPECT_EQ(applied("carry_out_called_event"), (Calls{{"carry_out_called_event", {150, 0}}}));

    on_event_control(146);
    EXPECT_EQ(popup_stack.current, PANEL_CALLED_AMOUNT);
    EXPECT_EQ(scenario.called_event_max, 50);
    // 60 presses run past the maximum of 50 and are held there, so the single press down gives 49.
    for (int32_t i = 0; i < 60; ++i)
        on_amount_control(-2);
    on_amount_control(-1);
    EXPECT_EQ(scenario.called_amount, 49);
    on_amount_control(37);
    EXPECT_EQ(applied("carry_out_called_event"), (Calls{{"carry_out_called_event", {146, 49}}}));

    // The maximum belongs to the event: 10 for this one, against 50 for event 146 above.
    on_event_control(179);
    EXPECT_EQ(scenario.called_event_max, 10);
    on_amount_control(36);  // closed: nothing is sent
    EXPECT_TRUE(applied("carry_out_called_event").empty());
}

}  // namespace
