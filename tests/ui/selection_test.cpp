/*
 * Checks how troops are selected on the map and how a selection becomes orders. Chimps are placed
 * in the table with a screen box, picked by drag box, click, control group or the troop panel's
 * buttons, and the selected marks and counts are compared with the expected rows. Sharing and
 * ordering go a step further: a sender queues a chore, and its effect appears when the due chores
 * are run, so these tests send, run the chores and then read the table or the recorded service
 * calls. Rows are numbered from 1 in the order of placement.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "platform/window.h"
#include "rules/players.h"
#include "tests/ui/selection_fixture.h"
#include "ui/chimp_selection.h"
#include "ui/controls.h"
#include "ui/game_views.h"
#include "ui/screen_manager.h"
#include "ui/view_lists.h"
#include "ui/window_proc.h"

namespace {

using Rows = std::vector<int32_t>;

// The drag box: own units before the lord, the others' units only when the box holds no own one.
TEST_F(SelectionTest, DragBoxTakesOwnUnitsBeforeTheLordAndOthersOnlyAlone) {
    struct Placed {
        int32_t type, player, x, y;
        bool drawn = true;
    };
    // `expected` holds table rows, which follow the order of `chimps` from 1 on. `foreign` is the
    // other player the box should report, or 0 for none.
    struct Case {
        const char* what;
        std::vector<Placed> chimps;
        SelectionBox box;
        Rows expected;
        int32_t foreign;
    };
    // Sprites are 20 pixels wide, so one at x = 30 ends at 50, exactly on the box's left edge, and
    // is still taken, while one at x = 300 starts on the right edge and is not. With two enemies
    // in the box the later one is reported, player 3 after player 2. A sprite at (0, 0) counts as
    // not drawn, even in a box that covers that point.
    const SelectionBox box{50, 50, 300, 300};
    const Case cases[] = {
        {"the lord and two archers: the archers",
         {{CHIMP_LORD, 1, 100, 100}, {CHIMP_ARCHER, 1, 120, 100}, {CHIMP_ARCHER, 1, 140, 100}},
         box,
         {2, 3},
         0},
        {"the lord alone", {{CHIMP_LORD, 1, 100, 100}}, box, {1}, 0},
        {"an engine with the lord: the engine",
         {{CHIMP_LORD, 1, 100, 100}, {CHIMP_CATAPULT, 1, 120, 100}},
         box,
         {2},
         0},
        {"enemies only: the enemies",
         {{CHIMP_SPEARMAN, 2, 100, 100}, {CHIMP_ARCHER, 3, 120, 100}},
         box,
         {1, 2},
         3},
        {"own and enemy: own only, the enemy noted",
         {{CHIMP_SPEARMAN, 2, 100, 100}, {CHIMP_ARCHER, 1, 120, 100}},
         box,
         {2},
         2},
        {"an empty box", {{CHIMP_ARCHER, 1, 400, 400}}, box, {}, 0},
        {"never drawn", {{CHIMP_ARCHER, 1, 0, 0}}, SelectionBox{-10, -10, 300, 300}, {}, 0},
        // The box meets a sprite strictly on its right and bottom edges.
        {"sprite starts at the right edge", {{CHIMP_ARCHER, 1, 300, 100}}, box, {}, 0},
        {"sprite ends at the left edge", {{CHIMP_ARCHER, 1, 30, 100}}, box, {1}, 0},
        {"sprite starts at the bottom edge", {{CHIMP_ARCHER, 1, 100, 300}}, box, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the table and its row limit makes the numbering start from 1 again, which the
        // expected rows depend on.
        chimp_table.clear();
        chimp_table.row_limit = 0;
        for (const Placed& p : c.chimps)
            add(p.type, p.player, p.x, p.y);
        select_in_drag_box(c.box);
        EXPECT_EQ(selected_rows(), c.expected);
        EXPECT_EQ(chimp_selection.selection_count, int32_t(c.expected.size()));
        EXPECT_EQ(chimp_selection.box_foreign_player, c.foreign);
    }
}

// The five chimps share the same spot under the pointer, so what decides is table order and the
// reasons for passing one over. The enemy in row 4 wins over the player's own archer in row 5: a
// click has no preference for own units, unlike the drag box.
TEST_F(SelectionTest, AClickPicksTheFirstVisibleChimpButNotTunnelersBelowOrDockedTowers) {
    const SelectionBox box{90, 90, 110, 110};
    const int32_t tunneler = add(CHIMP_TUNNELER, 1);
    // Status 7 on a tunneler means that he is below ground, and status 9 on the siege tower below
    // that it is docked.
    chimp_table[tunneler].ai_status = 7;
    const int32_t tower = add(CHIMP_SIEGE_TOWER, 1);
    chimp_table[tower].ai_status = 9;
    const int32_t inside = add(CHIMP_ARCHER, 1);
    chimp_table[inside].inside_building = 1;
    const int32_t enemy = add(CHIMP_MACEMAN, 2);
    add(CHIMP_ARCHER, 1);
    select_troops_in_box(box);
    EXPECT_EQ(selected_rows(), Rows{enemy});
    EXPECT_EQ(chimp_selection.selection_count, 1);
    EXPECT_EQ(chimp_selection.box_foreign_player, 2);
    // The drag box does take the docked tower.
    clear_selection();
    // Own units are present this time, so the enemy is left out. The tunneler and the man inside a
    // building are passed over here as well.
    select_in_drag_box(box);
    EXPECT_EQ(selected_rows(), (Rows{tower, enemy + 1}));
}

TEST_F(SelectionTest, CountsByTypeListTheFirstEightSlotsAndFindersRefuseAForeignSelection) {
    // Placed in this order, the engineer is row 8, the lord row 10 and the Arab archer row 11. The
    // first eight types fill slots 0 to 7, which is all the type list has room for, although
    // eleven types are selected.
    const int32_t types[] = {CHIMP_ARCHER,    CHIMP_SPEARMAN,  CHIMP_MACEMAN,    CHIMP_XBOWMAN,
                             CHIMP_PIKEMAN,   CHIMP_SWORDSMAN, CHIMP_KNIGHT,     CHIMP_ENGINEER,
                             CHIMP_LADDERMAN, CHIMP_LORD,      CHIMP_ARAB_ARCHER};
    for (int32_t t : types)
        chimp_table[add(t, 1)].selected = 1;
    count_selection_by_type();
    const auto& s = chimp_selection;
    EXPECT_EQ(s.selected_type_counts[18], 0);
    EXPECT_EQ(s.selected_type_counts[19], 1);
    EXPECT_EQ(s.selected_type_list, (std::array<int32_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(selected_engineer(), 8);
    EXPECT_EQ(selected_lord(), 10);
    EXPECT_EQ(first_selected_type(), CHIMP_ARCHER);
    EXPECT_TRUE(selection_has_wall_barred_types());
    EXPECT_FALSE(selection_is_only_engineers());

    // The foreign engineer lands in row 12, behind the lord in row 10, so the search for the lord
    // ends before reaching him.
    chimp_table[add(CHIMP_ENGINEER, 2)].selected = 1;
    chimp_table[1].selected = 0;
    chimp_table[2].selected = 0;
    // Row 3 is still first; the foreign chimp comes later, but the scans stop there all the same
    // before they find a later own one.
    EXPECT_EQ(selected_lord(), 10);
    // Now the first selected row belongs to player 2, and the finders give up at once. They return
    // 0 for no row, which is free for this since rows start at 1, while the type query returns -1.
    chimp_table[3].player = 2;
    EXPECT_EQ(selected_lord(), 0);
    EXPECT_EQ(selected_engineer(), 0);
    EXPECT_EQ(first_selected_type(), -1);
}

// One selection per row, with the answer of each predicate. The trebuchet and mangonel row is the
// one that cannot move, and a battering ram with a portable shield counts as siege movers that
// can.
TEST_F(SelectionTest, PredicatesOfOneKindOfSelection) {
    struct Case {
        std::vector<int32_t> types;
        bool only_engineers, only_siege_movers, no_shooters, moat_diggers, mobile;
    };
    const Case cases[] = {
        {{CHIMP_ENGINEER, CHIMP_ENGINEER}, true, false, true, true, true},
        {{CHIMP_BATTERING_RAM, CHIMP_PORTABLE_SHIELD}, false, true, true, false, true},
        {{CHIMP_TREBUCHET, CHIMP_MANGONEL}, false, false, false, false, false},
        {{CHIMP_KNIGHT, CHIMP_SLAVE}, false, false, true, true, true},
        {{CHIMP_SLINGER}, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        chimp_table.clear();
        chimp_table.row_limit = 0;
        for (int32_t t : c.types)
            chimp_table[add(t, 1)].selected = 1;
        // The marks were set directly on the chimps, so the counts have to be brought up to date
        // by hand before the predicates are asked.
        count_selection_by_type();
        SCOPED_TRACE(c.types.front());
        EXPECT_EQ(selection_is_only_engineers(), c.only_engineers);
        EXPECT_EQ(selection_is_only_siege_movers(), c.only_siege_movers);
        EXPECT_EQ(selection_has_no_shooters(), c.no_shooters);
        EXPECT_EQ(selection_has_moat_diggers(), c.moat_diggers);
        EXPECT_EQ(selection_has_mobile_units(), c.mobile);
    }
}

// Three swordsmen in rows 1 to 3 and three archers in rows 4 to 6 make a tie. The leader is the
// first archer, although the swordsmen stand earlier in the table.
TEST_F(SelectionTest, LeaderAndSpeakingType) {
    const int32_t sword = add(CHIMP_SWORDSMAN, 1);
    add(CHIMP_SWORDSMAN, 1);
    add(CHIMP_SWORDSMAN, 1);
    const int32_t archer = add(CHIMP_ARCHER, 1);
    add(CHIMP_ARCHER, 1);
    add(CHIMP_ARCHER, 1);
    for (int32_t r = 1; r <= 6; ++r)
        chimp_table[r].selected = 1;
    int32_t count = 0;
    // A tie goes to the lower type.
    EXPECT_EQ(most_common_selected_type(&count), CHIMP_ARCHER);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(pick_selection_leader(1), archer);
    // A dying chimp no longer counts: two archers now face three swordsmen, so the speaking type
    // changes. The leader is still an archer, the one in row 5, so the two answers must not be
    // taken for the same choice.
    chimp_table[archer].dying = 1;
    EXPECT_EQ(pick_selection_leader(1), archer + 1);
    EXPECT_EQ(most_common_selected_type(), CHIMP_SWORDSMAN);
    clear_selection();
    // An empty selection has two different empty answers: -1 for the leader's row and 0 for the
    // type.
    EXPECT_EQ(pick_selection_leader(1), -1);
    EXPECT_EQ(most_common_selected_type(&count), 0);
    (void)sword;
}

TEST_F(SelectionTest, ControlGroupsRecallTheirLivingMembersAndShareThem) {
    const int32_t a = add(CHIMP_ARCHER, 1), b = add(CHIMP_SPEARMAN, 1), c = add(CHIMP_MACEMAN, 1);
    select({a, b});
    store_control_group(3);
    screen_manager.current_view = VIEW_GAME;
    screen_manager.current_kind = 61;
    // A match needs the same members exactly; one extra chimp, as in the next selection, is enough
    // to break it.
    EXPECT_TRUE(selection_matches_control_group(3));
    select({a, b, c});
    EXPECT_FALSE(selection_matches_control_group(3));

    // b dies and its row is reused: the stale pair drops out.
    chimp_table[b].serial += 1000;
    select({c});
    service_calls.clear();
    select_control_group(3);
    EXPECT_EQ(selected_rows(), Rows{a});
    EXPECT_EQ(players.control_groups[3].entries[1].row, -1);
    // Recalling marks the chimps locally at once, but sharing them is a chore, so the shared mark
    // appears after the due chores have run.
    net_session.run_due_chores();
    ASSERT_EQ(calls_named("share_selection_as_tribe").size(), 1u);
    EXPECT_EQ(chimp_table[a].shared_selection, 1);

    // A group whose chimps are all gone recalls nothing and sends nothing.
    chimp_table[a].status = CHIMP_STATUS_FREE;
    service_calls.clear();
    const int32_t pending = net_session.count_pending_chores();
    select_control_group(3);
    // The old selection is cleared even though nothing is recalled. The count of pending chores,
    // taken just before, must not grow.
    EXPECT_EQ(chimp_selection.selection_count, 0);
    EXPECT_EQ(net_session.count_pending_chores(), pending);
}

// The digit keys on the map: Control and a digit keeps the selection as that group; the digit
// alone brings the group back onto the troop panel, and again centres the view on it.
TEST_F(SelectionTest, DigitKeysStoreAndRecallControlGroups) {
    const int32_t a = add(CHIMP_ARCHER, 1), b = add(CHIMP_SPEARMAN, 1), c = add(CHIMP_MACEMAN, 1);
    // Sends the key through the window procedure, as a real key press would arrive. Control is
    // held for this one message, so the next key starts without it.
    auto key = [](int32_t vk, bool control) {
        keyboard_state.control = control ? 1 : 0;
        main_window_proc(platform::Message{platform::MessageKind::key_down, vk, 0, 0});
        keyboard_state.control = 0;
    };
    screen_manager.current_view = VIEW_GAME;
    screen_manager.current_kind = 10;
    select({a, b});
    key('4', true);
    select({c});
    key('4', false);
    EXPECT_EQ(selected_rows(), (Rows{a, b}));
    // Recalling a group switches the game view to the troop panel, page 61, and keeps page 10 as
    // the one to go back to.
    EXPECT_EQ(screen_manager.game_view_kind, 61);
    EXPECT_EQ(screen_manager.troops_saved_kind, 10);
    EXPECT_EQ(map_input.state, MAP_INPUT_TROOPS);
    // The keypad digits count as digits; an empty group leaves the selection alone.
    select({c});
    key(platform::VK_NUMPAD0 + 4, false);
    EXPECT_EQ(selected_rows(), (Rows{a, b}));
    select({c});
    // Group 7 was not stored, and recalling it leaves nothing selected. The Control step after
    // this depends on that.
    key('7', false);
    EXPECT_EQ(selected_rows(), (Rows{}));
    // Control with nothing selected keeps the group as it was.
    key('4', true);
    EXPECT_EQ(players.control_groups[4].entries[0].row, a);
}

// The result is 1 when a chore was sent and 0 when none was needed. The first chore has to be run
// before the second call, because it is what puts the shared marks on the chimps.
TEST_F(SelectionTest, SharingAnAlreadySharedSelectionSendsOnlyOutsideSinglePlayer) {
    const int32_t a = add(CHIMP_ARCHER, 1);
    select({a});
    EXPECT_EQ(share_local_selection(), 1);
    net_session.run_due_chores();
    EXPECT_EQ(chimp_table[a].shared_selection, 1);
    EXPECT_EQ(share_local_selection(), 0);
    net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
    EXPECT_EQ(share_local_selection(), 1);
    net_session.net_mode = NET_MODE_SINGLE;
}

// Each sender's chore arrives at its apply step with its words, for the issuing player.
TEST_F(SelectionTest, SelectionAndOrderChoresCarryTheirWords) {
    const int32_t a = add(CHIMP_ARCHER, 1), b = add(CHIMP_ARCHER, 1);
    select({a, b});
    share_local_selection();
    // The tribe number is known as soon as the selection is sent, before its chore has run, which
    // lets the expected calls below be written with it.
    const int32_t tribe = chimp_selection.current_tribe;
    ASSERT_GT(tribe, 0);
    service_calls.clear();
    net_session.run_due_chores();
    EXPECT_EQ(calls_named("share_selection_as_tribe"),
              (std::vector<ServiceCall>{{"share_selection_as_tribe", {1, tribe}}}));
    // Index 0 holds the count of player 1.
    EXPECT_EQ(chimp_table.shared_selection_counts[0], 2);
    EXPECT_EQ(chimp_table[a].tribe, tribe);
    EXPECT_EQ(tribe_owner_of(tribe), 1);

    // `send` is a plain function pointer, so the lambdas cannot capture the tribe and take it as
    // an argument instead.
    struct Case {
        void (*send)(int32_t tribe);
        ServiceCall arrives;
    };
    // The last word of a move order arrives as a signed byte, so 129 comes out as 129 - 256 =
    // -127. Four senders share clear_shared_selection and differ in its words: a row number drops
    // that chimp, -1 drops a group, -2 drops what is outside the group, and 0 drops the whole
    // selection. That last one stands at the end, and the count of 0 after the loop relies on it.
    const Case cases[] = {
        {[](int32_t t) { send_tribe_move_order(t, 205, 206, 0, 129); },
         {"apply_tribe_move_order", {tribe, 205, 206, 0, 129 - 256}}},
        {[](int32_t t) { send_tribe_order(t, 207, 208, 3); },
         {"set_tribe_waypoint", {tribe, 207, 208, 3}}},
        {[](int32_t t) { send_unit_order(t, 9, 5, 77); },
         {"order_tribe_args", {tribe, 9, 5, 77, 0}}},
        {[](int32_t) { send_add_to_shared_selection(2); },
         {"add_chimp_to_shared_selection", {1, 2, tribe}}},
        {[](int32_t) { send_deselect_chimp(2); }, {"clear_shared_selection", {1, 2, 0}}},
        {[](int32_t) { send_detach_selection_group(4); }, {"clear_shared_selection", {1, -1, 4}}},
        {[](int32_t) { send_detach_selection_except_group(4); },
         {"clear_shared_selection", {1, -2, 4}}},
        {[](int32_t) { send_clear_shared_selection(); }, {"clear_shared_selection", {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrives.name);
        service_calls.clear();
        c.send(tribe);
        net_session.run_due_chores();
        const auto got = calls_named(c.arrives.name);
        // Comparing with a list of one call also checks that the service was reached exactly once.
        EXPECT_EQ(got, std::vector<ServiceCall>{c.arrives});
    }
    EXPECT_EQ(chimp_table.shared_selection_counts[0], 0);

    // Clearing the whole shared selection takes the marks but leaves the tribe as it was.
    select({a, b});
    share_whole_selection();
    net_session.run_due_chores();
    const int32_t formed = chimp_table[a].tribe;
    EXPECT_EQ(chimp_table.shared_selection_counts[0], 2);
    send_clear_shared_selection();
    net_session.run_due_chores();
    EXPECT_EQ(chimp_table.shared_selection_counts[0], 0);
    EXPECT_EQ(chimp_table[a].shared_selection, 0);
    EXPECT_EQ(chimp_table[a].tribe, formed);
}

}  // namespace

namespace {

// The troop panel's row of the selection's types takes the clicks through the game view's list:
// a left click keeps only that type, a right click drops it.
TEST_F(SelectionTest, TheTroopPanelsTypeRowKeepsOrDropsAType) {
    install_view_lists();
    register_game_views();
    ScreenManager& sm = screen_manager;
    sm.current_view = VIEW_GAME;
    sm.current_kind = sm.game_view_kind = 61;
    view_control_set.activate_for_view(VIEW_GAME);
    ASSERT_NE(view_control_set.active_list, nullptr);
    const int32_t archer = add(CHIMP_ARCHER, 1), pike = add(CHIMP_PIKEMAN, 1);
    // The first button lists the archers (slot 0 of the type list), the second the pikemen.
    const auto click = [&](int32_t button, bool right) {
        count_selection_by_type();
        const int32_t x = 20 + button * 64 + 30, y = 575;
        // Each frame draws the panel, which hides what page 61 does not show, then takes input.
        for (const bool held : {false, true, false}) {
            mouse_frame(x, y, held && !right, held && right);
            view_control_set.active_list->walk(WALK_DRAW);
            view_control_set.active_list->handle_input();
        }
    };
    select({archer, pike});
    click(0, true);
    EXPECT_EQ(selected_rows(), (Rows{pike}));
    // Selected afresh before each click, since the click before it has already taken one of the
    // two types away.
    select({archer, pike});
    click(1, false);
    EXPECT_EQ(selected_rows(), (Rows{pike}));
    select({archer, pike});
    click(0, false);
    EXPECT_EQ(selected_rows(), (Rows{archer}));
}

}  // namespace
