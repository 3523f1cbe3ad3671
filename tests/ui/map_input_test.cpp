#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "tests/ui/selection_fixture.h"
#include "ui/interface_services.h"
#include "ui/screen_manager.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// The map input driven frame by frame with the mouse, as the game view runs it.
class MapInputTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        placement_mode = 0;
        players.game_state.local_has_keep_and_granary = 1;  // a castle under way: pages are free
        a = add(CHIMP_ARCHER, 1, 100, 100, 200, 200);
        b = add(CHIMP_ARCHER, 1, 108, 104, 201, 200);  // their sprites overlap
        c = add(CHIMP_SPEARMAN, 1, 300, 100, 205, 200);
    }
    // One frame with the pointer at (x, y) over tile (200 + x / 40, 210).
    static void frame(int32_t x, int32_t y, bool left, bool right = false) {
        mouse_frame(x, y, left, right);
        map_view.mouse_over_map = 1;
        map_view.atom_tile = map_view.atom_tile_raw = map_rows.tile_index(200 + x / 40, 210);
        handle_map_selection_and_orders();
        net_session.run_due_chores();
        advance_ms(20);
    }
    static void click(int32_t x, int32_t y) {
        frame(x, y, true);
        frame(x, y, false);
    }
    int32_t a = 0, b = 0, c = 0;
};

TEST_F(MapInputTest, AQuickClickPicksOneChimpAndADragSelectsTheBox) {
    click(110, 110);
    EXPECT_EQ(selected_rows(), (std::vector<int32_t>{a}));
    EXPECT_EQ(map_input.state, MAP_INPUT_TROOPS);
    EXPECT_EQ(chimp_table[a].shared_selection, 1);

    // A right click drops the selection, on this machine and in the shared one.
    frame(400, 300, false, true);
    frame(400, 300, false);
    EXPECT_TRUE(selected_rows().empty());
    EXPECT_EQ(map_input.state, MAP_INPUT_IDLE);
    EXPECT_EQ(chimp_table[a].shared_selection, 0);

    // A drag over all three.
    frame(50, 50, true);
    frame(200, 150, true);
    frame(350, 200, true);
    frame(350, 200, false);
    EXPECT_EQ(selected_rows(), (std::vector<int32_t>{a, b, c}));
    EXPECT_EQ(map_input.state, MAP_INPUT_TROOPS);
}

// A box over only another player's men shows them but gives no troops to command, in a network
// game as in a single-player one; a box over own men shares them as the troops.
TEST_F(MapInputTest, ABoxOverOnlyAnotherPlayersMenCommandsNothing) {
    const int32_t enemy = add(CHIMP_SPEARMAN, 2, 500, 300, 212, 210);
    const struct {
        const char* what;
        int32_t net_mode;
        int32_t x0, y0, x1, y1;
        std::vector<int32_t> selected;
        int32_t state;
    } cases[] = {
        {"own men, single", NET_MODE_SINGLE, 50, 50, 350, 200, {a, b, c}, MAP_INPUT_TROOPS},
        {"another's men, single", NET_MODE_SINGLE, 450, 250, 600, 400, {enemy}, MAP_INPUT_IDLE},
        {"own men, network", NET_MODE_NETWORK, 50, 50, 350, 200, {a, b, c}, MAP_INPUT_TROOPS},
        {"another's men, network", NET_MODE_NETWORK, 450, 250, 600, 400, {enemy}, MAP_INPUT_IDLE},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        net_session.net_mode = k.net_mode;
        frame(700, 500, false, true);  // a right click drops what was selected
        frame(700, 500, false);
        frame(k.x0, k.y0, true);
        frame((k.x0 + k.x1) / 2, (k.y0 + k.y1) / 2, true);
        frame(k.x1, k.y1, true);
        frame(k.x1, k.y1, false);
        EXPECT_EQ(selected_rows(), k.selected);
        EXPECT_EQ(map_input.state, k.state);
        EXPECT_EQ(chimp_table[enemy].shared_selection, 0);
        // Nothing is sent for the other player's men: the next frames keep the state.
        frame(700, 500, false);
        EXPECT_EQ(map_input.state, k.state);
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

TEST_F(MapInputTest, AClickOnTheGroundSendsTheSelectionThere) {
    click(110, 110);
    service_calls.clear();
    click(600, 500);  // ground: tile (215, 210)
    const int32_t tribe = chimp_selection.current_tribe;
    EXPECT_EQ(calls_named("apply_tribe_move_order"),
              (std::vector<ServiceCall>{{"apply_tribe_move_order", {tribe, 215, 210, 0, 1}}}));
    // They answered when the selection formed, and again to the order.
    EXPECT_EQ(spoken, (std::vector<std::string>{"ack 22 0", "ack 22 6"}));
    // A press over an own fighter starts a new selection instead of an order.
    service_calls.clear();
    click(305, 110);
    EXPECT_EQ(selected_rows(), (std::vector<int32_t>{c}));
    EXPECT_TRUE(calls_named("apply_tribe_move_order").empty());
}

// The icon judged each frame reaches the map view, which draws it at the mouse and forgets it.
TEST_F(MapInputTest, TheJudgedCursorIconIsHandedToTheMapView) {
    add(CHIMP_SPEARMAN, 2, 500, 300, 212, 210);
    players.game_state.team_of_player[2] = 2;
    struct Case {
        const char* what;
        bool troops;
        int32_t x, y;
        int32_t kind, gm1, frame, moat_marks;
    };
    const Case cases[] = {
        {"nothing selected, over the ground", false, 600, 500, -1, -1, -1, 0},
        {"nothing selected, over an own fighter", false, 110, 110, 1, -1, -1, 0},
        {"troops, over the ground", true, 600, 500, 3, 107, 0, 1},
        {"troops, over an enemy", true, 505, 305, 3, 107, 32, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        frame(700, 700, false, true);  // a right click drops any selection
        frame(700, 700, false);
        if (k.troops) click(110, 110);  // an archer, in range of the enemy
        frame(k.x, k.y, false);
        publish_map_cursor();
        const MapCursorIcon& icon = map_view.cursor_icon;
        EXPECT_EQ(icon.kind, k.kind);
        if (k.gm1 >= 0) {
            EXPECT_EQ(icon.gm1, k.gm1);
        }
        if (k.frame >= 0) {
            EXPECT_EQ(icon.frame, k.frame);
        }
        EXPECT_EQ(map_view.show_moat_marks, k.moat_marks);
        EXPECT_EQ(map_input.map_cursor_kind, -1);
        map_view.cursor_icon.kind = -1;
        map_view.show_moat_marks = 0;
    }
}

// The hover mark goes to the map view with the icon, once: a frame that judges nothing (the
// game paused) hands over no mark.
TEST_F(MapInputTest, TheHoverMarkIsHandedToTheMapViewOnce) {
    map_input.hover_chimp = 7, map_input.hover_structure = 0, map_input.hover_mark = 3;
    publish_map_cursor();
    EXPECT_EQ(map_view.hover_mark.chimp, 7);
    EXPECT_EQ(map_view.hover_mark.mark, 3);
    publish_map_cursor();
    EXPECT_EQ(map_view.hover_mark.chimp, 0);
    EXPECT_EQ(map_view.hover_mark.mark, 0);
}

// The moat site or dug moat under the cursor is found from the tile: diggers see the moat icon
// and a click sends them to dig their own side's site or fill the other side's moat.
TEST_F(MapInputTest, DiggersAreShownAndSentToTheMoatUnderTheCursor) {
    players.game_state.team_of_player[2] = 2;
    world_map.add_moat_site(1, 215, 210, 0);
    world_map.logic_layer[size_t(map_rows.tile_index(215, 210))] |= LOGIC_MOAT_SITE;
    world_map.add_moat_site(2, 217, 210, 1);
    world_map.logic_layer[size_t(map_rows.tile_index(217, 210))] |= LOGIC_MOAT;
    // Another side's undug site is only ground to walk to.
    world_map.add_moat_site(2, 218, 210, 0);
    world_map.logic_layer[size_t(map_rows.tile_index(218, 210))] |= LOGIC_MOAT_SITE;
    click(305, 110);  // the spearman
    const int32_t tribe = chimp_selection.current_tribe;
    struct Case {
        const char* what;
        int32_t x;
        int32_t icon_gm1, icon_frame;
        const char* sent;
        std::vector<int32_t> words;
    };
    const Case cases[] = {
        {"the own site", 600, 16, 91, "order_tribe_args", {tribe, 6, 215, 210, 1000}},
        {"the other side's moat", 680, 16, 91, "order_tribe_args", {tribe, 7, 217, 210, 1000}},
        {"the other side's site", 720, 107, 0, "apply_tribe_move_order", {tribe, 218, 210, 0, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        frame(k.x, 500, false);
        publish_map_cursor();
        EXPECT_EQ(map_view.cursor_icon.gm1, k.icon_gm1);
        EXPECT_EQ(map_view.cursor_icon.frame, k.icon_frame);
        service_calls.clear();
        click(k.x, 500);
        EXPECT_EQ(calls_named(k.sent), (std::vector<ServiceCall>{{k.sent, k.words}}));
    }
    world_map.clear_moat_sites();
}

// A power chosen on the panel waits for the button to come up, then takes its tile: a tile the
// rules refuse shows the crossed icon and takes no click, an allowed one is sent for the local
// player and ends the targeting.
TEST_F(MapInputTest, APowerTakesItsTileWhereTheRulesAllowIt) {
    players.game_state.team_of_player[2] = 2;
    players[1].key_structures[0] = {1, 210, 210, map_rows.tile_index(210, 210), 0, {}};
    map_input.power_target_kind = 2;
    map_input.state = MAP_INPUT_POWER_WAIT;
    frame(600, 500, true);  // still the press that chose it
    EXPECT_EQ(map_input.state, MAP_INPUT_POWER_WAIT);
    frame(600, 500, false);
    EXPECT_EQ(map_input.state, MAP_INPUT_POWER_TARGET);

    // Near another team's keep the power is refused.
    players[2].key_structures[0] = {2, 218, 210, map_rows.tile_index(218, 210), 0, {}};
    service_calls.clear();
    frame(600, 500, false);
    publish_map_cursor();
    EXPECT_EQ(map_view.cursor_icon.gm1, 172);
    frame(600, 500, true);
    frame(600, 500, false);
    EXPECT_TRUE(calls_named("use_power").empty());
    EXPECT_EQ(map_input.state, MAP_INPUT_POWER_TARGET);

    players[2].key_structures[0] = {};
    map_view.clear_tile_overlays();
    frame(600, 500, false);
    publish_map_cursor();
    EXPECT_EQ(map_view.cursor_icon.gm1, 107);
    EXPECT_EQ(map_view.cursor_icon.frame, 32);
    EXPECT_GT(map_view.overlay_count, 0) << "the range ring round the target";
    frame(600, 500, true);
    EXPECT_EQ(calls_named("use_power"),
              (std::vector<ServiceCall>{{"use_power", {1, 2, map_rows.tile_index(215, 210)}}}));
    EXPECT_EQ(map_input.state, MAP_INPUT_IDLE);
}

// A unit that has just come out is selected after its countdown, alone, shared with every
// machine, and the troop panel shows.
TEST_F(MapInputTest, AUnitThatCameOutIsSelectedAfterItsCountdown) {
    click(110, 110);  // another selection first
    map_input.auto_select_chimp = c;
    map_input.auto_select_countdown = 2;
    frame(600, 500, false);
    EXPECT_EQ(chimp_table[c].selected, 0);
    frame(600, 500, false);
    EXPECT_EQ(selected_rows(), (std::vector<int32_t>{c}));
    EXPECT_EQ(map_input.state, MAP_INPUT_TROOPS);
    EXPECT_EQ(chimp_table[c].shared_selection, 1);
    EXPECT_EQ(screen_manager.game_view_kind, 61);
    EXPECT_EQ(map_input.auto_select_countdown, 0);
}

}  // namespace
