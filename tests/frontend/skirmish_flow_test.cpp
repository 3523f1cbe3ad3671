// The way from the main menu into a skirmish, clicked through the views' own controls.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "engine/core/random_table.h"
#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_menus.h"
#include "frontend/front_end_state.h"
#include "frontend/game_setup_view.h"
#include "frontend/game_start.h"
#include "frontend/map_lists.h"
#include "frontend/map_preview.h"
#include "frontend/map_select_view.h"
#include "frontend/mission_loading.h"
#include "frontend/setup_panels.h"
#include "frontend/setup_rules.h"
#include "frontend/trail_views.h"
#include "net/diplomacy.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "net/network_saves.h"
#include "platform/os.h"
#include "platform/screen.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "tests/frontend/front_end_fixture.h"
#include "tests/frontend/setup_view_fixture.h"
#include "tests/support/scripted_peers.h"
#include "tests/support/setup_packets.h"
#include "tools/datagen/data_set.h"
#include "tools/datagen/text_sources.h"
#include "ui/announcement_queue.h"
#include "ui/confirm_box.h"
#include "ui/diplomacy_panels.h"
#include "ui/load_list.h"
#include "ui/network_game_panels.h"
#include "ui/overlays.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/view.h"
#include "ui/view_lists.h"
#include "world/world_map.h"

namespace {

class SkirmishFlowTest : public SetupViewTest {};

// The chores of a type this machine sent to the scripted peers, packed or not.
int64_t sent_of_type(const ScriptedPeers& wire, int32_t type) {
    return std::count_if(wire.sent.begin(), wire.sent.end(), [&](const auto& s) {
        return (s.bytes[0] == PACKET_PACKED ? s.bytes[1] : s.bytes[0]) == type;
    });
}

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
    EXPECT_EQ(panel_manager.open_id, PANEL_ADD_COMPUTER_PLAYER_LARGE);  // sixteen lords
    click_lord(1);
    click_in_panel(kLordCloseX, kLordCloseY, 90, 28);  // the panel's close button
    EXPECT_EQ(panel_manager.open_id, -1);
    frames(1);
    EXPECT_EQ(count_occupied_slots(), 2);
    EXPECT_NE(start_position_of_slot(2), 0);  // the lord has a place on the chosen map
    click(kSetupResourceButton, 2 * kResourceSpacing);
    EXPECT_EQ(net_session.start_resources, 3);
    click(kSetupHandicapButton, 4 * kHandicapSpacing);
    EXPECT_EQ(game_setup.handicap, 5);

    click(kSetupStartButton);
    EXPECT_EQ(screen_manager.requested_view, VIEW_GAME);
    EXPECT_EQ(world_map.map_size, 200);  // the marsh's size
    EXPECT_EQ(game_session.game_mode, GAME_MODE_SETUP_GAME);
    settle();
    screen_manager.apply_pending_switch();
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME);
}

// The skirmish menu describes the choice under the mouse, and nothing before one is hovered.
TEST_F(SkirmishFlowTest, TheSkirmishMenuDescribesTheHoveredChoice) {
    const MenuButtonPlace& skirmish = kMainMenuButtons[0];
    click({skirmish.x, skirmish.y, skirmish.width, kMenuButtonHeight});
    ASSERT_EQ(screen_manager.current_view, VIEW_SKIRMISH_MENU);
    frames(1);
    EXPECT_EQ(skirmish_menu_description(), nullptr);
    struct Case {
        LayoutRect button;
        std::array<int32_t, 4> texts;  // title group and index, text group and index
    };
    for (const Case& c : {Case{kSkirmishPlainButton, {242, 3, 250, 25}},
                          Case{kSkirmishTrailButton, {250, 23, 250, 24}}}) {
        const int32_t x = display.origin_x + c.button.x + 20;
        const int32_t y = display.origin_y + c.button.y + 20;
        frame(x, y);
        frame(x, y);
        const SkirmishChoiceTexts* d = skirmish_menu_description();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(
            (std::array<int32_t, 4>{d->title.group, d->title.index, d->text.group, d->text.index}),
            c.texts);
    }
    frames(2);
    EXPECT_EQ(skirmish_menu_description(), nullptr);
}

TEST_F(SkirmishFlowTest, ButtonsWithoutDestinationsAreGreyedAndDoNothing) {
    // Without its display driver the network button is greyed and does nothing; every other
    // button leads somewhere.
    screen_manager.directx_level = 0;
    const MenuButtonPlace& network = kMainMenuButtons[1];
    ASSERT_EQ(network.argument, 4);
    click({network.x, network.y, network.width, kMenuButtonHeight});
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
    EXPECT_EQ(popup_stack.current, 0);
    const MenuButtonPlace& skirmish = kMainMenuButtons[0];
    click({skirmish.x, skirmish.y, skirmish.width, kMenuButtonHeight});
    // The trail button leads to the third trail's map, whose back button returns.
    click(kSkirmishTrailButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_TRAIL_MAP);
    click(kTrailMapButtons[1]);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_SKIRMISH_MENU);
    click(kSkirmishPlainButton);
    frames(1);
    settle();
    // Teams need three players.
    click(kSetupTeamsButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    EXPECT_EQ(panel_manager.open_id, -1);
    // The hall of fame opens from a skirmish set-up and its back button returns to it.
    click(kSetupHallButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_HALL_OF_FAME);
    click({40, 540, 120, 30});
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    settle();
    click(kSetupBackButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
    EXPECT_EQ(net_session.net_mode, NET_MODE_SINGLE);
}

TEST_F(SkirmishFlowTest, AMapGoneBeforeTheStartStaysInTheSetUpGreyedWithANotice) {
    const MenuButtonPlace& skirmish = kMainMenuButtons[0];
    click({skirmish.x, skirmish.y, skirmish.width, kMenuButtonHeight});
    click(kSkirmishPlainButton);
    frames(1);
    settle();
    click(kSetupAddLordButton);
    click_lord(2);
    click_in_panel(kLordCloseX, kLordCloseY, 90, 28);
    frames(1);
    ASSERT_STREQ(game_setup.map_name.data(), "Islet");
    std::string path = written_path();
    path.replace(path.rfind("Marsh"), 5, "Islet");
    std::replace(path.begin(), path.end(), '\\', '/');
    ASSERT_TRUE(std::filesystem::remove(path)) << path;

    click(kSetupStartButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    // The player reads the map's name, not where its file was.
    EXPECT_EQ(front_end_notice.rfind("Islet: ", 0), 0u) << front_end_notice;
    EXPECT_EQ(world_map.map_size, 400);
    // The map is not offered again: its row is refused and Start stays shut.
    const int32_t entry = map_list.selected_entry();
    ASSERT_GE(entry, 0);
    EXPECT_STREQ(map_list.entry_name(entry), "Islet");
    EXPECT_TRUE(map_list.refused(entry));
    EXPECT_FALSE(setup_can_start());
}

TEST_F(SkirmishFlowTest, QuittingAsksFirst) {
    const MenuButtonPlace& quit = kMainMenuButtons[3];
    ASSERT_EQ(quit.argument, 5);
    click({quit.x, quit.y, quit.width, kMenuButtonHeight});
    EXPECT_EQ(popup_stack.current, PANEL_CONFIRM);
    EXPECT_EQ(display.quit_request, 0);
    click_in_panel(kConfirmNoX, kConfirmButtonY, kConfirmButtonWidth, kConfirmButtonHeight);
    EXPECT_EQ(popup_stack.current, 0);
    EXPECT_EQ(display.quit_request, 0);
    EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
    click({quit.x, quit.y, quit.width, kMenuButtonHeight});
    click_in_panel(kConfirmYesX, kConfirmButtonY, kConfirmButtonWidth, kConfirmButtonHeight);
    EXPECT_EQ(display.quit_request, 1);
    display.quit_request = 0;
}

TEST_F(SkirmishFlowTest, TheLordChoiceFillsFreeSlotsUntilNoneIsLeft) {
    enter_skirmish_setup();
    click(kSetupAddLordButton);
    ASSERT_EQ(panel_manager.open_id, PANEL_ADD_COMPUTER_PLAYER_LARGE);
    const NetSession& n = net_session;
    click_lord(3);
    click_lord(3);
    click_lord(16);
    EXPECT_EQ(n.computer_slots[2], 3);
    EXPECT_EQ(n.computer_slots[3], 3);
    EXPECT_EQ(n.computer_slots[4], 16);
    EXPECT_EQ(n.computer_name_index[3], 1);  // the second lord 3 has a name of his own
    EXPECT_EQ(panel_manager.open_id, PANEL_ADD_COMPUTER_PLAYER_LARGE);  // open for the next
    // The last free slots: the panel closes once every slot is taken.
    for (int32_t lord : {5, 6, 7, 8})
        click_lord(lord);
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_EQ(count_occupied_slots(), 8);
    frames(1);
    // A lord removed from his row frees his slot for the next choice.
    click(kSetupRemoveButton, 0, 20 * 7);
    EXPECT_EQ(count_occupied_slots(), 7);
    // With eight lords or fewer on offer the small panel opens.
    offer_lords(8);
    click(kSetupAddLordButton);
    EXPECT_EQ(panel_manager.open_id, PANEL_ADD_COMPUTER_PLAYER);
    click_lord(2);
    EXPECT_EQ(count_occupied_slots(), 8);
}

TEST_F(SkirmishFlowTest, TheTeamsPanelJoinsPlayersAndCancelPutsTheTeamsBack) {
    enter_skirmish_setup();
    add_computer_lord(2);
    add_computer_lord(4);
    add_computer_lord(6);
    frames(1);
    click(kSetupTeamsButton);
    ASSERT_EQ(panel_manager.open_id, PANEL_TEAMS);
    NetSession& n = net_session;
    auto row = [&](int32_t r) {
        click_in_panel(kTeamRowX + kTeamColumnStep * ((r - 1) / 4),
                       kTeamRowY + kTeamRowStep * ((r - 1) % 4), kTeamRowWidth, kTeamRowHeight);
    };
    auto teams = [&n] {
        return std::array<int32_t, 4>{n.slot_teams[1], n.slot_teams[2], n.slot_teams[3],
                                      n.slot_teams[4]};
    };
    // Founding a team is announced by a line each machine picks for itself: the shared table,
    // which every machine must draw alike, stays where it was.
    screen_manager.speech_flag = 1;
    const RandomTable shared = random_table;
    row(1);  // the player selects himself, then joins slot 2
    row(2);
    EXPECT_EQ(teams(), (std::array<int32_t, 4>{1, 1, 0, 0}));
    EXPECT_EQ(random_table.primary_cursor, shared.primary_cursor);
    EXPECT_EQ(random_table.primary_value, shared.primary_value);
    EXPECT_EQ(random_table.secondary_cursor, shared.secondary_cursor);
    const int32_t slot_three_row = [&n] {
        for (int32_t r = 1; r <= 8; ++r)
            if (n.team_order[size_t(r)] == 3) return r;
        return 0;
    }();
    row(slot_three_row);  // slots 3 and 4 found the second team
    row(slot_three_row + 1);
    EXPECT_EQ(teams(), (std::array<int32_t, 4>{1, 1, 2, 2}));
    click_in_panel(384, 334, 160, 30);  // done
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_EQ(net_session.count_valid_teams(), 2);

    click(kSetupTeamsButton);
    row(1);
    click_in_panel(16, 334, 160, 30);  // the selected player leaves his team
    EXPECT_EQ(teams(), (std::array<int32_t, 4>{0, 0, 1, 1}));  // a team of one is none
    click_in_panel(200, 334, 160, 30);                         // cancel
    EXPECT_EQ(teams(), (std::array<int32_t, 4>{1, 1, 2, 2}));
    EXPECT_EQ(panel_manager.open_id, -1);
}

TEST_F(SkirmishFlowTest, TheMapStaysWhileTheLordOrTeamsPanelIsOpen) {
    enter_skirmish_setup();
    ASSERT_STREQ(game_setup.map_name.data(), "Islet");
    // The row's own action, as a click that reached the list would run it.
    auto press_second_row = [] {
        for (Control& c : view_control_set.active_list->table)
            if (c.action && c.x == kSetupMapRow.x && c.y == kSetupMapRow.y + 20) {
                c.action(c.argument);
                return true;
            }
        return false;
    };
    for (int32_t panel :
         {PANEL_ADD_COMPUTER_PLAYER, PANEL_ADD_COMPUTER_PLAYER_LARGE, PANEL_TEAMS}) {
        SCOPED_TRACE(panel);
        panel_manager.open_panel(panel, false);
        ASSERT_TRUE(press_second_row());
        EXPECT_STREQ(game_setup.map_name.data(), "Islet");
        panel_manager.open_panel(-1, true);
    }
    ASSERT_TRUE(press_second_row());
    EXPECT_STREQ(game_setup.map_name.data(), "Marsh");
}

TEST_F(SkirmishFlowTest, TheOptionsPanelStepsEachRule) {
    enter_skirmish_setup();
    net_session.autosave_minutes = 0;
    click(kSetupRulesButton);
    ASSERT_EQ(panel_manager.open_id, PANEL_GAME_SETUP_OPTIONS);
    auto row = [&](int32_t k) {
        click_in_panel(kOptionRowX, kOptionRowY + kOptionRowStep * k, 350, 30);
    };
    row(3);  // peace time
    row(3);
    row(5);  // the last rule, while the one before it is off
    row(6);  // game speed: a slider drops over the row
    ASSERT_EQ(panel_manager_layer1.open_id, PANEL_DROPDOWN);
    const int32_t speed = setup_options.game_speed_choice;
    const PanelDescriptor& slider = panel_manager_layer1.panel;
    click({slider.x - display.origin_x + 200, slider.y - display.origin_y + 8, 1, 1});
    EXPECT_EQ(setup_options.game_speed_choice, speed + 1);
    click({slider.x - display.origin_x + 3, slider.y - display.origin_y + 8, 1, 1});
    click({slider.x - display.origin_x + 3, slider.y - display.origin_y + 8, 1, 1});
    EXPECT_EQ(setup_options.game_speed_choice, speed - 1);
    row(0);  // a click beside the slider only closes it
    EXPECT_EQ(panel_manager_layer1.open_id, -1);
    EXPECT_EQ(setup_options.setup_flags[0], 0);
    row(7);  // autosave
    EXPECT_EQ(setup_options.peace_time_choice, 2);
    EXPECT_EQ(setup_options.setup_flags[5], 1);
    EXPECT_EQ(setup_option_shown(-14), 0);
    EXPECT_EQ(net_session.autosave_minutes, 5);
    click_in_panel(99, 340, 210, 27);  // OK
    EXPECT_EQ(panel_manager.open_id, -1);
    // A click beside the panel only closes it.
    click(kSetupRulesButton);
    ASSERT_EQ(panel_manager.open_id, PANEL_GAME_SETUP_OPTIONS);
    click(kSetupBackButton);
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_EQ(screen_manager.requested_view, VIEW_GAME_SETUP);
}

TEST_F(SkirmishFlowTest, TheHillPointsAreSetOnASliderOnlyOnMapsWithAHill) {
    enter_skirmish_setup();
    ASSERT_EQ(setup_options.king_of_the_hill, 0);  // the generated maps have no hill
    click(kSetupHillPointsButton);
    EXPECT_EQ(panel_manager_layer1.open_id, -1);
    setup_options.king_of_the_hill = 1;
    const int32_t points = setup_options.hill_points;
    click(kSetupHillPointsButton);
    ASSERT_EQ(panel_manager_layer1.open_id, PANEL_DROPDOWN);
    const PanelDescriptor& slider = panel_manager_layer1.panel;
    click({slider.x - display.origin_x + 200, slider.y - display.origin_y + 8, 1, 1});
    EXPECT_GT(setup_options.hill_points, points);
    EXPECT_LE(setup_options.hill_points, kMaxHillPoints);
    frame(0, 0, true);  // a click elsewhere closes it
    frame(0, 0);
    EXPECT_EQ(panel_manager_layer1.open_id, -1);
}

TEST_F(SkirmishFlowTest, AQuickSkirmishFillsTheSlotsWithLordsOfTheirOwnNames) {
    screen_manager.switch_screen(VIEW_QUICK_SKIRMISH, 0);
    frames(2);
    click({kQuickSkirmishX + kQuickSkirmishStep * 6, kQuickSkirmishY, 50, 50});  // seven
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    settle();
    const NetSession& n = net_session;
    EXPECT_EQ(n.local_slot, 1);
    EXPECT_TRUE(slot_is_human(1));
    for (int32_t a = 2; a <= 8; ++a) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(slot_is_occupied(a));
        EXPECT_FALSE(slot_is_human(a));
        for (int32_t b = 2; b < a; ++b) {
            if (n.computer_slots[size_t(a)] != n.computer_slots[size_t(b)]) continue;
            EXPECT_NE(n.computer_name_index[size_t(a)], n.computer_name_index[size_t(b)]);
        }
    }
}

TEST_F(SkirmishFlowTest, BackFromASkirmishGameTheSetUpOpensAsItWas) {
    enter_skirmish_setup();
    click(kSetupMapRow, 0, 20);  // the second map
    click(kSetupAddLordButton);
    click_lord(5);
    click_in_panel(kLordCloseX, kLordCloseY, 90, 28);
    frames(1);
    const std::string map = game_setup.map_name.data();
    ASSERT_EQ(map, "Marsh");
    click(kSetupStartButton);
    settle();
    screen_manager.apply_pending_switch();
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME);

    screen_manager.switch_screen(VIEW_SKIRMISH_RESTART, 0);
    frames(2);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    settle();
    EXPECT_EQ(net_session.net_mode, NET_MODE_SKIRMISH_SETUP);
    EXPECT_EQ(net_session.local_slot, 1);
    EXPECT_EQ(net_session.computer_slots[2], 5);
    EXPECT_EQ(count_occupied_slots(), 2);
    EXPECT_EQ(game_setup.map_name.data(), map);
    EXPECT_EQ(map_list.entry_name(map_list.selected_entry()), map);
    EXPECT_TRUE(setup_can_start());
}

TEST_F(SkirmishFlowTest, RandomOpponentsReplaceTheComputerLords) {
    enter_skirmish_setup();
    for (int32_t lord = 1; lord <= 5; ++lord)
        add_computer_lord(lord);
    click(kSetupOptionsButton);
    ASSERT_EQ(panel_manager.open_id, PANEL_RANDOM_OPPONENTS);
    click_in_panel(95 + 60 * 2, 180, 50, 50);  // three opponents
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_EQ(count_occupied_slots(), 4);
    EXPECT_TRUE(slot_is_human(1));
    for (int32_t s = 2; s <= 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_GE(net_session.computer_slots[size_t(s)], 1);
        EXPECT_LE(net_session.computer_slots[size_t(s)], 16);
    }
    EXPECT_EQ(net_session.computer_slots[5], 0);
}

TEST_F(SkirmishFlowTest, TheMapSelectViewStartsASingleMapWithADoubleClick) {
    write_generated("Islet", "Solo");
    FileManager& f = file_manager;
    for (int32_t j = 0; j < f.map_list_count; ++j) {
        if (std::string(f.map_list_names[j]) != "Solo") continue;
        f.map_list_rows[j].setup[MAP_SETUP_IS_MULTIPLAYER] = 0;  // a single map of list kind 0
        f.map_list_rows[j].setup[MAP_SETUP_SCENARIO_TYPE] = 3;
    }
    map_list.list_kind = 0;
    front_end_state.first_entry = 1;
    screen_manager.switch_screen(VIEW_MAP_SELECT, 0);
    frames(1);
    settle();
    ASSERT_EQ(screen_manager.current_view, VIEW_MAP_SELECT);
    ASSERT_EQ(map_list.count, 1);
    EXPECT_EQ(map_list.selected, 0);
    EXPECT_EQ(previewed_start_marks()[0].x >= 0, true);  // the preview of the chosen map
    EXPECT_EQ(net_session.net_mode, NET_MODE_SINGLE);

    click(kMapSelectRow);
    advance_ms(600);
    click(kMapSelectRow);  // two single clicks 600 ms apart only select
    EXPECT_EQ(screen_manager.requested_view, VIEW_MAP_SELECT);
    click(kMapSelectRow);  // the second click of a double click starts the map
    EXPECT_EQ(screen_manager.requested_view, VIEW_GAME);
    EXPECT_EQ(world_map.map_size, 160);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_MAP_PLAY);
    EXPECT_STREQ(map_list.remembered_name.data(), "Solo");
}

TEST_F(SkirmishFlowTest, AnEmptyMapSelectListHasNothingToStartAndLeadsBack) {
    map_list.list_kind = 1;  // no map of this kind
    front_end_state.first_entry = 1;
    screen_manager.switch_screen(VIEW_MAP_SELECT, 0);
    frames(1);
    settle();
    ASSERT_EQ(screen_manager.current_view, VIEW_MAP_SELECT);
    EXPECT_EQ(map_list.count, 0);
    click(kMapSelectStart);
    EXPECT_EQ(screen_manager.requested_view, VIEW_MAP_SELECT);
    click(kMapSelectBack);
    // Every list but the first kind's goes back to the builder menu.
    EXPECT_EQ(screen_manager.requested_view, VIEW_BUILDER_MENU);
}

TEST_F(SkirmishFlowTest, DraggingAStartMarkOntoAnotherSwapsTheirPlayers) {
    enter_skirmish_setup();
    ASSERT_STREQ(game_setup.map_name.data(), "Islet");
    const PreviewMarks marks = previewed_start_marks();
    ASSERT_GE(marks[0].x, 0);
    ASSERT_GE(marks[1].x, 0);
    const int32_t from = start_position_of_slot(1);
    ASSERT_NE(from, 0);
    const int32_t to = from == 1 ? 2 : 1;
    auto at = [](const PreviewMark& m) {  // the middle of a mark on the screen
        return std::array<int32_t, 2>{display.origin_x + m.x + 583, display.origin_y + m.y + 19};
    };
    const auto a = at(marks[size_t(from - 1)]), b = at(marks[size_t(to - 1)]);
    frame(a[0], a[1]);
    frame(a[0], a[1], true);
    frame(b[0], b[1], true);
    frame(b[0], b[1]);
    EXPECT_EQ(start_position_of_slot(1), to);
    EXPECT_EQ(net_session.position_owner[size_t(from - 1)], kFreePosition);
    // Dropped beside every mark: nothing moves.
    frame(b[0], b[1]);
    frame(b[0], b[1], true);
    frame(b[0] - 300, b[1], true);
    frame(b[0] - 300, b[1]);
    EXPECT_EQ(start_position_of_slot(1), to);
}

}  // namespace

TEST_F(SkirmishFlowTest, InANetworkSetUpTheHostKicksAHumanOnceAndSendsAMissingMap) {
    enter_skirmish_setup();
    ScriptedPeers wire({{11, 1}, {22, 2}}, 11, 11);
    wire.seat();
    NetSession& n = net_session;
    for (int32_t s = 0; s < kSlotCount; ++s)
        n.team_order[size_t(s)] = uint8_t(s);
    const auto sent = [&](int32_t type) { return sent_of_type(wire, type); };
    click(kSetupRemoveButton, 0, 20);  // the second row: the joiner
    click(kSetupRemoveButton, 0, 20);
    EXPECT_EQ(sent(CHORE_KICK_PLAYER), 1);
    EXPECT_EQ(n.kick_sent[2], 1);
    EXPECT_EQ(n.slot_player_ids[2], 22);  // freed only when the session says he is gone

    // The joiner lacks the chosen map: the host offers it, he asks for it, the host sends it.
    const int32_t entry = map_list.selected_entry();
    ASSERT_GE(entry, 0);
    n.map_ready[size_t(entry)] = 0;
    click(kSetupSendMapButton);
    EXPECT_EQ(sent(CHORE_CHECK_MAP), 1);
    wire.send_from(22, {CHORE_MAP_STATUS, 0, 0, 0, 0});
    n.receive_packets();
    frames(1);
    EXPECT_EQ(panel_manager.open_id, NET_PANEL_SEND_MAP);
    click_in_panel(60, 290, 160, 30);  // send
    EXPECT_EQ(sent(CHORE_MAP_TRANSFER_BEGIN), 1);
    EXPECT_EQ(n.transfer_state, 1);
    const auto blocks = sent(CHORE_MAP_TRANSFER_DATA);
    frames(3);
    EXPECT_EQ(sent(CHORE_MAP_TRANSFER_DATA), blocks + 3);  // a block a frame
}

// Another player asks to end the game: the vote panel opens with its seconds, and its buttons
// answer once and close it. The save's progress box takes its title from what it runs.
TEST_F(SkirmishFlowTest, TheVotePanelAnswersOnceAndTheSaveBoxNamesItsSave) {
    enter_skirmish_setup();
    ScriptedPeers wire({{11, 1}, {22, 2}}, 11, 11);
    wire.seat();
    NetSession& n = net_session;
    const auto sent = [&](int32_t type) { return sent_of_type(wire, type); };
    struct Answer {
        int32_t button, y;
        int32_t vote_state;  // after the answer
    };
    for (const Answer& a :
         {Answer{kVoteAgreeButton, kVoteAgreeY, 1}, Answer{kVoteRefuseButton, kVoteRefuseY, 0}}) {
        SCOPED_TRACE(a.button);
        wire.send_from(22, setup_packets::chore_packet(CHORE_VOTE_END, {}));
        n.receive_packets();
        frames(1);
        ASSERT_EQ(panel_manager.open_id, NET_PANEL_VOTE);
        EXPECT_EQ(n.vote_state, 1);
        const auto answers = sent(CHORE_VOTE_END_ANSWER);
        click_in_panel(kVoteButtonX, a.y, kVoteButtonWidth, kVoteButtonHeight);
        EXPECT_EQ(sent(CHORE_VOTE_END_ANSWER), answers + 1);
        EXPECT_EQ(panel_manager.open_id, -1);
        EXPECT_EQ(n.vote_state, a.vote_state);
        n.vote_state = 0;
    }
    // The seconds left count down from 10 and stop at 0, also across the clock's wrap.
    struct Seconds {
        uint32_t start, now;
        int32_t left;
    };
    for (const Seconds& c :
         {Seconds{5000, 5000, 10}, Seconds{5000, 5999, 10}, Seconds{5000, 6000, 9},
          Seconds{5000, 15500, 0}, Seconds{5000, 900000, 0}, Seconds{0xFFFFFC18u, 1000, 8}}) {
        n.vote_time = c.start;
        EXPECT_EQ(vote_seconds_left(c.now), c.left) << c.now;
    }
    for (const int32_t purpose : {32, 46}) {
        network_game_hooks.open_panel(NET_PANEL_SAVE_PROGRESS, purpose);
        frames(1);
        EXPECT_EQ(panel_manager.open_id, NET_PANEL_SAVE_PROGRESS);
        EXPECT_EQ(popup_stack.confirm_purpose, purpose);
    }
    network_game_hooks.close_panel();
    EXPECT_EQ(panel_manager.open_id, -1);
}

// The host's load button lists the network saves once everyone is ready, asks the others about
// each, greys the one a joiner lacks, and loads the chosen one on every machine.
TEST_F(SkirmishFlowTest, TheHostsLoadButtonListsTheSavesAndLoadsOneEverywhere) {
    enter_skirmish_setup();
    ScriptedPeers wire({{11, 1}, {22, 2}}, 11, 11);
    wire.seat();
    NetSession& n = net_session;
    const auto sent = [&](int32_t type) { return sent_of_type(wire, type); };
    char folder[kPathSize];
    ASSERT_TRUE(user_saves_folder(folder, 1));
    for (const char* name : {"beta", "alpha"}) {
        std::FILE* f =
            std::fopen(platform::resolve_path(std::string(folder) + name + ".msv").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not read here", f);
        std::fclose(f);
    }
    n.slot_ready.fill(0);
    frames(1);
    click(kSetupLoadButton);
    EXPECT_EQ(popup_stack.current, 0) << "not before everyone is ready";
    n.slot_ready.fill(1);
    click(kSetupLoadButton);
    ASSERT_EQ(panel_manager.open_id, 9);
    ASSERT_EQ(load_list.file_count, 2);
    EXPECT_STREQ(load_list.names[0].data(), "alpha");
    EXPECT_EQ(sent(CHORE_CHECK_SAVE_FILE), 2);
    // The joiner lacks the second save: it greys and cannot be loaded, also after the set-up
    // listed its maps again.
    wire.send_from(22,
                   setup_packets::chore_packet(CHORE_SAVE_FILE_STATUS, {0, 0, 0, 0, 1, 0, 0, 0}));
    n.receive_packets();
    frames(2);
    EXPECT_EQ(save_list_loadable[0], 1);
    EXPECT_EQ(save_list_loadable[1], 0);
    const auto row = [&](int32_t r) {
        click_in_panel(kFileRowX, kFileRowY + kFileRowHeight * r, kFileRowWidth, kFileRowHeight);
    };
    const auto load = [&] {
        click_in_panel(kLoadButtonX, kLoadButtonY, kListButtonWidth, kListButtonHeight);
    };
    row(1);
    EXPECT_EQ(load_list.selected_row, 1);
    load();
    EXPECT_EQ(sent(CHORE_LOAD_GAME), 0);
    EXPECT_EQ(panel_manager.open_id, 9);
    row(0);
    load();
    EXPECT_EQ(sent(CHORE_LOAD_GAME), 1);
    EXPECT_STREQ(game_setup.save_name.data(), "alpha");
    EXPECT_EQ(panel_manager.open_id, -1);
}

// The network menu: the vote button asks the others and closes it, the close button only closes
// it, and with nobody else left the vote button leaves the game for the network entry view.
TEST_F(SkirmishFlowTest, TheNetworkMenuAsksForAVoteOrLeaves) {
    enter_skirmish_setup();
    ScriptedPeers wire({{11, 1}, {22, 2}}, 11, 11);
    wire.seat();
    NetSession& n = net_session;
    const auto press = [&](int32_t button) {
        panel_manager.open_panel(kNetworkMenuPanel, false);
        frames(1);
        click_in_panel(kNetworkMenuButtonX, kNetworkMenuFirstY + kNetworkMenuStep * (button - 1),
                       kVoteButtonWidth, kVoteButtonHeight);
    };
    press(kNetworkMenuClose);
    EXPECT_EQ(panel_manager.open_id, -1);
    EXPECT_EQ(sent_of_type(wire, CHORE_VOTE_END), 0);
    press(kNetworkMenuVote);
    EXPECT_EQ(sent_of_type(wire, CHORE_VOTE_END), 1);
    EXPECT_EQ(n.vote_state, 2);
    EXPECT_EQ(n.votes[1], 1);
    EXPECT_EQ(n.votes[2], 0) << "the other human has not answered";
    EXPECT_EQ(panel_manager.open_id, -1);
    n.vote_state = 0;
    n.slot_player_ids[2] = kNoPlayerId;
    front_end_state.player_colour_table[1] = 5;
    press(kNetworkMenuVote);
    EXPECT_EQ(sent_of_type(wire, CHORE_VOTE_END), 1);
    // Left: the session is closed and the network entry view comes back at its connection
    // panel, with the colours as new.
    EXPECT_EQ(n.net_mode, NET_MODE_SINGLE);
    EXPECT_EQ(screen_manager.requested_view, VIEW_NETWORK_ENTRY);
    EXPECT_EQ(n.entry_panel, NET_ENTRY_CONNECT);
    EXPECT_EQ(front_end_state.player_colour_table[1], 1);
}

// A lord in a skirmish answers in his own words: the gift the player's give panel sends reaches
// him through its chore in the game's turns, and the line he says is his thanks from the game's
// text table, under his jingle.
TEST_F(SkirmishFlowTest, ALordThanksForAGiftInHisOwnWords) {
    ASSERT_TRUE(datagen::write_text_table(folder_.path()));
    text_resources.load_language();
    TextSources texts;
    TextSourceError error;
    ASSERT_TRUE(load_text_sources(texts, error));
    constexpr int32_t kWolf = 4, kThanks = 15;
    const std::string thanks = texts[kLordTextGroup][34 * (kWolf - 1) + kThanks];
    ASSERT_EQ(thanks.find("message"), std::string::npos) << thanks;

    // The Wolf on the player's team (gifts go to allies), the Rat against them, on a map of
    // three starts.
    write_generated("Highlands", "Highlands");
    enter_skirmish_setup();
    click(kSetupAddLordButton);
    click_lord(kWolf);
    click_lord(1);
    click_in_panel(kLordCloseX, kLordCloseY, 90, 28);
    frames(1);
    ASSERT_EQ(net_session.computer_slots[2], kWolf);
    click(kSetupTeamsButton);
    ASSERT_EQ(panel_manager.open_id, PANEL_TEAMS);
    for (int32_t r : {1, 2})
        click_in_panel(kTeamRowX, kTeamRowY + kTeamRowStep * (r - 1), kTeamRowWidth,
                       kTeamRowHeight);
    click_in_panel(384, 334, 160, 30);  // done
    ASSERT_EQ(net_session.slot_teams[1], net_session.slot_teams[2]);
    ASSERT_NE(net_session.slot_teams[1], net_session.slot_teams[3]);
    for (int32_t row = 0; row < 3 && std::string(game_setup.map_name.data()) != "Highlands"; ++row)
        click(kSetupMapRow, 0, 20 * row);
    ASSERT_STREQ(game_setup.map_name.data(), "Highlands");
    click(kSetupStartButton);
    settle();
    screen_manager.apply_pending_switch();
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME);

    // What the announcements showed and queued, gathered as the frames run: a turn's chores and
    // tick, then the frame loop's pass (its clock stands still in a test, so it runs no turn).
    std::vector<std::string> said;
    const auto note = [&said](const char* text) {
        if (text && *text && (said.empty() || said.back() != text)) said.emplace_back(text);
    };
    const auto play = [&](int32_t passes) {
        for (int32_t i = 0; i < passes; ++i) {
            advance_ms(25);
            net_session.run_due_chores();
            run_game_tick();
            run_loop_pass();
            note(announcement_queue.text);
            for (int32_t q = 0; q < announcement_queue.count; ++q)
                note(announcement_queue.queued_text[size_t(q)]);
        }
    };
    display.active = 1;
    display.suspended = 0;
    const int32_t turn = game_session.turn;
    play(200);  // the keeps' households and the start goods come out
    ASSERT_GT(game_session.turn, turn) << "the game runs";
    said.clear();
    DiplomacyPanels& d = diplomacy_panels;
    d.goods_button = kGoodsButtons;  // gold
    d.amount = 100;
    ASSERT_GE(players[1].goods[GOODS_GOLD], 100);
    ASSERT_EQ(give_offer(2), OfferRefusal::sent);
    play(200);
    EXPECT_EQ(net_session.goods_received[2], 100) << "the gift's chore came due";
    EXPECT_EQ(said, std::vector<std::string>{thanks});
}
