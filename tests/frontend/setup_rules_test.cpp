#include "frontend/setup_rules.h"

#include <cstring>
#include <string>

#include "engine/core/random_table.h"
#include "engine/files/file_manager.h"
#include "engine/text/text_resources.h"
#include "frontend/game_start.h"
#include "frontend/map_lists.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "tests/support/game_fixture.h"
#include "tests/support/layout_inventory.h"

namespace {

class SetupRulesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        net_session.reset_session_state();
        net_session.is_host = 1;
        net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
        give_every_lord_layouts();
        reset_game_setup();
        claim_local_slot();
        net_session.slot_ready.fill(1);
    }
    static constexpr std::array<int32_t, 8> kFourPositions = {0, 0, 0, 0, -1, -1, -1, -1};
};

TEST_F(SetupRulesTest, ValuesTheHostSetsStayWithinTheirLimits) {
    struct Case {
        const char* what;
        bool (*set)(int32_t);
        int32_t (*read)();
        int32_t below, low, high, above;
    };
    const Case cases[] = {
        {"resources", set_start_resources, [] { return net_session.start_resources; }, 0, 1, 3, 4},
        {"handicap", set_handicap, [] { return game_setup.handicap; }, 0, 1, 5, 6},
        {"speed", set_game_speed, [] { return setup_options.game_speed_choice; }, 19, 20, 90, 91},
        {"hill", set_hill_points, [] { return setup_options.hill_points; }, 1999, 2000, 150000,
         150001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.set(c.low));
        EXPECT_FALSE(c.set(c.below));
        EXPECT_EQ(c.read(), c.low);
        EXPECT_TRUE(c.set(c.high));
        EXPECT_FALSE(c.set(c.above));
        EXPECT_EQ(c.read(), c.high);
    }
    // The cycling choices come round to their start.
    std::string peace;
    for (int32_t i = 0; i < 7; ++i) {
        peace += std::to_string(setup_options.peace_time_choice);
        cycle_peace_time();
    }
    EXPECT_EQ(peace, "0123450");
    std::string autosave;
    net_session.autosave_minutes = 7;  // not a choice: starts over
    for (int32_t i = 0; i < 5; ++i) {
        cycle_autosave();
        autosave += std::to_string(net_session.autosave_minutes) + " ";
    }
    EXPECT_EQ(autosave, "5 10 20 0 5 ");
    toggle_setup_flag(5);
    toggle_setup_flag(6);  // no such flag
    EXPECT_EQ(setup_options.setup_flags, (std::array<int32_t, 6>{0, 0, 0, 0, 0, 1}));
}

TEST_F(SetupRulesTest, ValuesFromOtherMachinesAreBroughtBackWithinRange) {
    NetSession& n = net_session;
    n.computer_slots[2] = 17;
    n.computer_slots[0] = 3;  // slot 0 holds no player
    n.computer_name_index[4] = 40;
    n.slot_teams[3] = 9;
    n.slot_ready[5] = -2;
    n.position_owner = {0, 0, 12, -3, 1, -10, -10, -10};  // a slot twice, one out of range
    n.start_resources = 0;
    n.autosave_minutes = 15;
    game_setup.handicap = 99;
    game_setup.percent_option = -1;
    setup_options.peace_time_choice = 6;
    setup_options.hill_points = 5;
    setup_options.setup_flags[2] = 7;
    EXPECT_EQ(check_setup_values(), 15);
    EXPECT_EQ(n.computer_slots[2], 0);
    EXPECT_EQ(n.computer_slots[0], 0);
    EXPECT_EQ(n.computer_name_index[4], -1);
    EXPECT_EQ(n.slot_teams[3], 0);
    EXPECT_EQ(n.slot_ready[5], 0);
    EXPECT_EQ(n.position_owner, (std::array<int8_t, 8>{0, -10, -10, -10, 1, -10, -10, -10}));
    EXPECT_EQ(n.start_resources, 2);
    EXPECT_EQ(n.autosave_minutes, 0);
    EXPECT_EQ(game_setup.handicap, 3);
    EXPECT_EQ(game_setup.percent_option, 100);
    EXPECT_EQ(setup_options.peace_time_choice, 0);
    EXPECT_EQ(setup_options.hill_points, 20000);
    EXPECT_EQ(setup_options.setup_flags[2], 0);
    EXPECT_EQ(check_setup_values(), 0);
}

TEST_F(SetupRulesTest, AHandicapFromAnotherMachineIsKeptOnlyWithinItsFiveSteps) {
    struct Case {
        int32_t sent, kept;
    };
    for (const Case c : {Case{-1, 3}, Case{0, 3}, Case{1, 1}, Case{5, 5}, Case{6, 3}}) {
        SCOPED_TRACE(c.sent);
        game_setup.handicap = c.sent;
        EXPECT_EQ(check_setup_values(), c.sent == c.kept ? 0 : 1);
        EXPECT_EQ(game_setup.handicap, c.kept);
    }
}

TEST_F(SetupRulesTest, AFreshSetUpListsMarkedMapsFirst) {
    FileManager& f = file_manager;
    const char* names[] = {"Alder", "Beck", "Cairn", "Dale"};
    const int8_t marks[] = {0, 1, 0, 1};
    f.map_list_count = 4;
    for (int32_t i = 0; i < 4; ++i) {
        std::strcpy(f.map_list_names[i], names[i]);
        f.map_list_rows[i] = {};
        f.map_list_rows[i].setup[MAP_SETUP_IS_MULTIPLAYER] = 1;
        f.map_list_rows[i].setup[MAP_SETUP_PLAYER_COUNT] = 4;
        f.map_list_rows[i].setup[MAP_SETUP_MULTIPLAYER_OPTION] = marks[i];
    }
    reset_game_setup();
    rebuild_setup_map_list(count_occupied_slots());
    resort_map_list();
    std::string order;
    for (int32_t r = 0; r < map_list.count; ++r)
        order += std::string(map_list.entry_name(map_list.sorted[size_t(r)])) + " ";
    EXPECT_EQ(order, "Beck Dale Alder Cairn ");
}

TEST_F(SetupRulesTest, AMapNameNeverLeavesTheMapsFolder) {
    const std::string too_long(kSetupMapNameBytes, 'a');
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"Islet", true},           {"", true},
        {"../Islet", false},       {"..", false},
        {"maps/Islet", false},     {"maps\\Islet", false},
        {"C:Islet", false},        {"/etc/passwd", false},
        {too_long.c_str(), false}, {"Two Rivers 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(game_setup.map_name.data(), "Before");
        game_setup.map_index = 3;
        EXPECT_EQ(accept_setup_map_name(c.name), c.accepted);
        if (c.accepted) {
            EXPECT_STREQ(game_setup.map_name.data(), c.name);
        } else {
            EXPECT_STREQ(game_setup.map_name.data(), "");
            EXPECT_EQ(game_setup.map_index, -1);
        }
    }
    // A name that arrived unterminated fills its whole field: it is refused, not read past.
    game_setup.map_name.fill('x');
    EXPECT_EQ(check_setup_values(), 1);
    EXPECT_EQ(game_setup.map_name[0], 0);
}

TEST_F(SetupRulesTest, StartPositionsAreGivenFromTheFreeOnesAndSwapped) {
    NetSession& n = net_session;
    n.computer_slots[2] = 1;
    n.computer_slots[3] = 2;
    random_table.primary_value = 5;
    const int32_t cursor = random_table.primary_cursor;
    assign_setup_slot(1, kFourPositions);  // 5 mod 4 free: the second of them
    EXPECT_EQ(start_position_of_slot(1), 2);
    EXPECT_NE(random_table.primary_cursor, cursor);
    assign_setup_slot(1, kFourPositions);  // has one already
    EXPECT_EQ(start_position_of_slot(1), 2);
    assign_setup_slot(2, kFourPositions);
    assign_setup_slot(3, kFourPositions);
    n.computer_slots[4] = 3;
    assign_setup_slot(4, kFourPositions);
    n.computer_slots[5] = 4;
    assign_setup_slot(5, kFourPositions);  // every position taken
    EXPECT_EQ(start_position_of_slot(5), 0);
    // Dropping a start mark on a free position moves the player; the free byte goes back.
    release_setup_slot(4);
    int32_t free = 0;
    for (int32_t p = 1; p <= 4; ++p)
        if (n.position_owner[size_t(p - 1)] < 0) free = p;
    ASSERT_NE(free, 0);
    swap_start_positions(2, free);
    EXPECT_EQ(start_position_of_slot(1), free);
    EXPECT_EQ(n.position_owner[1], kFreePosition);
}

TEST_F(SetupRulesTest, LordsTakeFreeSlotsWithDistinctNamesAndTheStartNeedsTwoTeams) {
    EXPECT_EQ(net_session.count_valid_teams(), 1);
    EXPECT_EQ(add_computer_lord(3), 2);
    EXPECT_EQ(add_computer_lord(3), 3);
    EXPECT_EQ(add_computer_lord(0), 0);   // no lord 0
    EXPECT_EQ(add_computer_lord(17), 0);  // nor 17
    NetSession& n = net_session;
    EXPECT_EQ(n.computer_name_index[2], 0);
    EXPECT_EQ(n.computer_name_index[3], 1);
    EXPECT_EQ(net_session.count_valid_teams(), 3);
    n.slot_teams = {0, 2, 2, 0, 0, 0, 0, 0, 0};  // the player and one lord together
    EXPECT_EQ(net_session.count_valid_teams(), 2);
    net_session.normalize_teams();
    EXPECT_EQ(n.slot_teams[1], 1);  // teams close up
    EXPECT_EQ(n.team_order[1], 1);
    EXPECT_EQ(n.team_order[3], 3);
    remove_computer_lord(3);
    remove_computer_lord(1);  // a human is kicked, not removed
    EXPECT_EQ(count_occupied_slots(), 2);
    // The team now holds everybody, which is no team: the two play each for himself.
    EXPECT_EQ(n.slot_teams[1], 0);
    EXPECT_EQ(net_session.count_valid_teams(), 2);
    for (int32_t lord = 1; lord <= 6; ++lord)
        add_computer_lord(lord);
    EXPECT_EQ(count_occupied_slots(), 8);
    EXPECT_EQ(add_computer_lord(7), 0);
}

TEST_F(SetupRulesTest, TheStartWaitsForAMapWithRoomForEveryone) {
    add_computer_lord(2);
    EXPECT_FALSE(setup_can_start());  // no map chosen
    FileManager& f = file_manager;
    f.map_list_count = 2;
    std::strcpy(f.map_list_names[0], "Small");
    std::strcpy(f.map_list_names[1], "Large");
    for (int32_t i = 0; i < 2; ++i) {
        f.map_list_rows[i] = {};
        f.map_list_rows[i].setup[MAP_SETUP_IS_MULTIPLAYER] = 1;
        f.map_list_rows[i].setup[MAP_SETUP_PLAYER_COUNT] = int8_t(2 + 2 * i);
    }
    add_computer_lord(5);
    rebuild_setup_map_list(count_occupied_slots());
    map_list.selected = 0;
    EXPECT_FALSE(setup_can_start());  // three players, two positions
    map_list.selected = 1;
    EXPECT_TRUE(setup_can_start());
    net_session.slot_ready[1] = 0;
    EXPECT_FALSE(setup_can_start());  // a human is not ready
}

TEST_F(SetupRulesTest, RandomOpponentsTakeSlotsTwoOnAndDrawFromTheSecondaryCursor) {
    add_computer_lord(9);
    add_computer_lord(9);
    add_computer_lord(9);  // slots 2..4
    random_table.refill();
    const uint16_t first = random_table.secondary_value;
    add_random_computer_players(2, kFourPositions);
    NetSession& n = net_session;
    EXPECT_EQ(n.computer_slots[2], first % 16 + 1);
    EXPECT_GE(n.computer_slots[3], 1);
    EXPECT_EQ(n.computer_slots[4], 0);  // beyond the count: emptied
    EXPECT_EQ(n.slot_ready[4], 0);
    EXPECT_EQ(count_occupied_slots(), 3);
    EXPECT_NE(start_position_of_slot(2), 0);
    EXPECT_NE(start_position_of_slot(3), 0);
    EXPECT_EQ(start_position_of_slot(4), 0);
    add_random_computer_players(0, kFourPositions);  // nothing for none
    EXPECT_EQ(count_occupied_slots(), 3);
    add_random_computer_players(12, kFourPositions);  // no more than the seven slots
    EXPECT_EQ(count_occupied_slots(), 8);
}

TEST_F(SetupRulesTest, TheOptionsRowsStepTheirValues) {
    net_session.autosave_minutes = 0;
    struct Case {
        int32_t argument;
        std::array<int32_t, 4> shown;  // after one, two, three and four presses
    };
    const Case cases[] = {
        {99, {1, 0, 1, 0}},  {-10, {1, 0, 1, 0}},  {-11, {1, 0, 1, 0}},
        {-12, {1, 2, 3, 4}}, {94, {5, 10, 20, 0}}, {-13, {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        for (size_t press = 0; press < c.shown.size(); ++press) {
            EXPECT_TRUE(apply_setup_option(c.argument));
            EXPECT_EQ(setup_option_shown(c.argument), c.shown[press]);
        }
    }
    // The speed is set on a slider, not stepped by its row; what a slider leaves is held.
    const int32_t speed = setup_options.game_speed_choice;
    EXPECT_FALSE(apply_setup_option(82));
    EXPECT_EQ(setup_options.game_speed_choice, speed);
    setup_options.game_speed_choice = 95;
    setup_options.hill_points = 1;
    hold_setup_slider_values(0);
    EXPECT_EQ(setup_options.game_speed_choice, kMaxGameSpeed);
    EXPECT_EQ(setup_options.hill_points, kMinHillPoints);
    // Peace time wraps.
    for (int32_t i = 0; i < 2; ++i)
        apply_setup_option(-12);
    EXPECT_EQ(setup_options.peace_time_choice, 0);
    // The last rule shows on only while the one before it is on.
    apply_setup_option(-14);
    EXPECT_EQ(setup_options.setup_flags[5], 1);
    EXPECT_EQ(setup_option_shown(-14), 0);
    apply_setup_option(-13);
    EXPECT_EQ(setup_option_shown(-14), 1);
    EXPECT_FALSE(apply_setup_option(103));
    EXPECT_FALSE(apply_setup_option(-1));
}

// The other players read an option's change as "label :value"; the rows not announced say
// nothing.
TEST_F(SetupRulesTest, OptionChangesAreAnnouncedByLabelAndValueWord) {
    const auto text = [](int32_t group, int32_t index) {
        const char* t = text_resources.get_text(group, index);
        return std::string(t ? t : "");
    };
    struct Case {
        int32_t argument, presses;
        std::string line;
    };
    net_session.autosave_minutes = 0;
    setup_options.game_speed_choice = 50;
    const Case cases[] = {
        {99, 1, text(79, 99) + " :" + text(74, 13)},
        {99, 1, text(79, 99) + " :" + text(79, 95)},
        {-12, 2, text(252, 7) + " :" + text(79, 97)},
        {-12, 3, text(252, 7) + " :" + text(252, 8)},
        {94, 3, text(79, 94) + " :" + text(79, 98)},
        {-14, 1, text(252, 14) + " :" + text(79, 95)},  // shown off while -13 is off
        {82, 0, text(79, 82) + " :50"},
        {-1, 0, ""},
        {103, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        for (int32_t i = 0; i < c.presses; ++i)
            apply_setup_option(c.argument);
        EXPECT_EQ(setup_option_announcement(c.argument), c.line);
    }
}

TEST(StartMarks, AMarkCoversItsPictureBesideItsKeep) {
    PreviewMarks marks;
    marks[0] = {100, 50};
    marks[3] = {10, 150};
    struct Case {
        int32_t x, y, position;
    };
    const Case cases[] = {
        {672, 53, 1}, {695, 85, 1},  {671, 60, 0},  {696, 60, 0}, {680, 52, 0},
        {680, 86, 0}, {582, 153, 4}, {605, 185, 4}, {578, 13, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(start_mark_under(marks, c.x, c.y), c.position) << c.x << "," << c.y;
}

}  // namespace

namespace {

TEST(MapDescription, ScrollsBetweenTheTopMarginAndTheTextsFoot) {
    struct Case {
        int32_t offset, direction, text_height, box_height, expected;
    };
    const Case cases[] = {
        {-19, -1, 300, 120, -19},  // already at the top
        {-19, 1, 300, 120, -5},    // one step down
        {170, 1, 300, 120, 180},   // the last step stops at the text's foot
        {180, 1, 300, 120, 180},   // and stays there
        {180, -1, 300, 120, 166},
        {-19, 1, 60, 120, -19},    // a text shorter than the box does not scroll
        {-19, 1, 0, 120, -19},     // nor does an empty one
        {-10, -1, 300, 120, -19},  // a step up never passes the margin
    };
    for (const Case& c : cases)
        EXPECT_EQ(scroll_map_description(c.offset, c.direction, c.text_height, c.box_height),
                  c.expected)
            << c.offset << " " << c.direction << " " << c.text_height;
}

TEST(SetupSpeech, TheAdvisorSpeaksForTheLordAndTeamsPanelsOnlyWithSpeechOn) {
    struct Case {
        int32_t argument, speech_on;
        const char* expected;
    };
    const Case cases[] = {
        {-101, 1, "Genie_03.wav"}, {-102, 1, "Genie_01.wav"}, {-101, 0, nullptr},
        {-102, 0, nullptr},        {-103, 1, nullptr},        {-201, 1, nullptr},
    };
    for (const Case& c : cases) {
        const char* line = setup_button_speech(c.argument, c.speech_on);
        EXPECT_STREQ(line ? line : "", c.expected ? c.expected : "") << c.argument;
    }
}

}  // namespace

TEST_F(SetupRulesTest, ThePlayersBoxShowsEachOccupiedSlotsFaceInSlotOrder) {
    // The local player in slot 1; lords 3 and 12 in slots 2 and 3.
    add_computer_lord(3);
    add_computer_lord(12);
    std::array<PlayersBoxFace, kSetupSlots> faces;
    ASSERT_EQ(players_box_faces(faces), 3);
    struct Expect {
        int32_t slot, x, y, back, face;
    };
    const Expect few[] = {
        {1, 388, 370, 720, 0},
        {2, 428, 370, 721, 703},
        {3, 468, 370, 722, 712},
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(faces[i].slot, few[i].slot);
        EXPECT_EQ(faces[i].x, few[i].x) << i;
        EXPECT_EQ(faces[i].y, few[i].y) << i;
        EXPECT_EQ(faces[i].back_frame, few[i].back) << i;
        EXPECT_EQ(faces[i].face_frame, few[i].face) << i;
    }
    // Removing a lord closes the gap; more than four move the rows up a line and wrap at four.
    remove_computer_lord(2);
    ASSERT_EQ(players_box_faces(faces), 2);
    EXPECT_EQ(faces[1].slot, 3);
    EXPECT_EQ(faces[1].x, 428);
    for (int32_t lord : {1, 2, 4, 5})
        add_computer_lord(lord);
    ASSERT_EQ(players_box_faces(faces), 6);
    EXPECT_EQ(faces[0].y, 351);
    EXPECT_EQ(faces[3].x, 508);
    EXPECT_EQ(faces[4].x, 388);
    EXPECT_EQ(faces[4].y, 351 + 38);
    EXPECT_EQ(faces[5].slot, 6);
}

TEST_F(SetupRulesTest, EachSlotRowShowsItsBadgeShieldNameAndWhoPlaysIt) {
    // Slot 1 the local player, slot 2 another human, slots 3..5 lords (two of lord 4, so the
    // second has the next name variant); teams 1 and 2 and one player without a team.
    NetSession& n = net_session;
    n.slot_player_ids[2] = 77;
    add_computer_lord(4);   // slot 3
    add_computer_lord(4);   // slot 4
    add_computer_lord(16);  // slot 5
    n.slot_teams = {0, 1, 2, 1, 2, 0, 0, 0, 0};
    net_session
        .normalize_teams();  // rows: team 1 (slots 1, 3), team 2 (2, 4), then slot 5, then empties
    struct Row {
        int32_t row, slot, badge, shield, lord_name;
        bool own;
        int32_t who, team;
    };
    const Row rows[] = {
        {1, 1, 204, 470, 0, true, 403, 406},
        {2, 3, 204, 472, 231 + 9 * 4, false, 405, 406},
        {3, 2, 205, 471, 0, false, 404, 407},
        {4, 4, 205, 473, 231 + 9 * 4 + 1, false, 405, 407},
        {5, 5, 0, 474, 231 + 9 * 16, false, 405, 0},
        {6, 0, 0, 0, 0, false, 0, 0},  // an empty row shows nothing
        {0, 0, 0, 0, 0, false, 0, 0},  // the headings' row is no slot
        {9, 0, 0, 0, 0, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        const SlotRowLook look = slot_row_look(r.row);
        EXPECT_EQ(look.slot, r.slot);
        EXPECT_EQ(look.badge_frame, r.badge);
        EXPECT_EQ(look.shield_frame, r.shield);
        EXPECT_EQ(look.lord_name, r.lord_name);
        EXPECT_EQ(look.own, r.own);
        EXPECT_EQ(look.who_text, r.who);
        EXPECT_EQ(look.team_text, r.team);
    }
    // Teams 3 and 4 take the badges of 1 and 2 again; a team byte out of range is no team.
    n.slot_teams = {0, 3, 4, 3, 4, 0xFF, 0, 0, 0};
    EXPECT_EQ(slot_row_look(1).badge_frame, 204);
    EXPECT_EQ(slot_row_look(1).team_text, 408);
    EXPECT_EQ(slot_row_look(3).badge_frame, 205);
    EXPECT_EQ(slot_row_look(3).team_text, 409);
    EXPECT_EQ(slot_row_look(5).badge_frame, 0);
    EXPECT_EQ(slot_row_look(5).team_text, 0);
}

TEST(TeamsPanel, TheCarriedPortraitStaysWithinThePanel) {
    struct Case {
        int32_t mouse_x, mouse_y, x, y;
    };
    const Case cases[] = {
        {300, 200, 268, 168},  // centred under the mouse
        {10, 10, 4, 4},        // held off the top-left edges
        {-50, 500, 4, 364},    // outside the panel: kept at its edges
        {790, 430, 724, 364},  // held off the far edges
        {756, 396, 724, 364},  // exactly at the far limits
    };
    for (const Case& c : cases) {
        const PanelPoint at = carried_team_portrait(c.mouse_x, c.mouse_y);
        EXPECT_EQ(at.x, c.x) << c.mouse_x;
        EXPECT_EQ(at.y, c.y) << c.mouse_y;
    }
}

TEST_F(SetupRulesTest, TheTeamsAnnouncerSpeaksOfLordsOneAndSevenOncePerOpening) {
    const int32_t one = add_computer_lord(1), seven = add_computer_lord(7);
    const int32_t other = add_computer_lord(4);
    TeamsPanelSpeech said{};
    struct Case {
        int32_t a, b;
        const char* expected;
    };
    const Case cases[] = {
        {other, 1, nullptr},           // neither is lord 1 or 7
        {one, other, "Genie_13.wav"},  // first team with lord 1
        {other, one, nullptr},         // said once already
        {seven, 1, "Genie_14.wav"},   {1, seven, nullptr},
    };
    for (const Case& c : cases) {
        const char* line = team_lord_line(c.a, c.b, said);
        EXPECT_STREQ(line ? line : "", c.expected ? c.expected : "") << c.a << "+" << c.b;
    }
    // With only two players the lines are not said at all.
    remove_computer_lord(seven);
    remove_computer_lord(other);
    TeamsPanelSpeech fresh{};
    EXPECT_EQ(team_lord_line(one, 1, fresh), nullptr);
}

TEST_F(SetupRulesTest, TheTeamsAnnouncerNamesFoundedTeamsAndClosingWithTeams) {
    struct Case {
        int32_t value;
        const char* expected;
    };
    const Case cases[] = {{0, "genie_05.wav"},
                          {5, "genie_10.wav"},
                          {6, "genie_04.wav"},
                          {7, "genie_05.wav"},
                          {65535, "genie_06.wav"}};
    for (const Case& c : cases)
        EXPECT_STREQ(founded_team_line(c.value), c.expected) << c.value;
    const int32_t lord = add_computer_lord(2);
    add_computer_lord(5);
    EXPECT_EQ(teams_done_line(), nullptr);  // nobody in a team
    join_teams(1, lord);
    EXPECT_STREQ(teams_done_line(), "Genie_02.wav");
}
