#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "chimps/tribe_table.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/gfx/sprite_tables.h"
#include "engine/input/input.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/placement_preview.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/ui/selection_fixture.h"
#include "ui/build_menu.h"
#include "ui/game_views.h"
#include "ui/help_tip.h"
#include "ui/interface_services.h"
#include "ui/placement_input.h"
#include "ui/screen_manager.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/wall_lines.h"
#include "world/world_map.h"

namespace {

class PlacementInputTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        placement_input.reset();
        MapPainter(400).fill(150, 150, 260, 260, '.').fill(220, 150, 226, 260, '~');
        structure_table.free_rows = 2000;
    }
    // One frame of the placement routines with the cursor over tile (x, y).
    static void frame(int32_t x, int32_t y, bool pressed, bool down, bool released) {
        map_view.mouse_over_map = 1;
        map_view.atom_tile = map_view.atom_tile_raw = map_rows.tile_index(x, y);
        mouse.left_pressed = pressed, mouse.left_down = down, mouse.left_released = released;
        drag_wall_line();
        handle_map_placement();
        handle_demolish_tool();
        net_session.run_due_chores();
    }
    static void click(int32_t x, int32_t y) {
        frame(x, y, true, true, false);
        frame(x, y, false, false, true);
    }
    // What the placement preview put on tile (x, y) this frame: 0 nothing.
    static int32_t shown(int32_t x, int32_t y) {
        return world_map.preview_layer[size_t(map_rows.tile_index(x, y))];
    }
    // The first overlay this frame put on tile (x, y): frame and flags; 0, 0 none.
    static std::pair<int32_t, int32_t> mark_on(int32_t x, int32_t y) {
        const int32_t head = map_view.overlay_heads[size_t(map_rows.tile_index(x, y))];
        if (head <= 0) return {0, 0};
        const TileOverlay& o = map_view.overlays[size_t(head)];
        return {o.frame, o.flags};
    }
};

TEST_F(PlacementInputTest, TheFootprintIsCentredOnTheCursorTile) {
    struct Case {
        int32_t side, origin;
    };
    for (const Case& c : {Case{4, 8}, Case{5, 8}, Case{1, 10}, Case{0, 10}, Case{3, 9}})
        EXPECT_EQ(footprint_origin(10, c.side), c.origin) << c.side;
}

TEST_F(PlacementInputTest, FewFreeStructureRowsKeepOnlyTheTunnelAndEngines) {
    struct Case {
        int32_t free_rows, kind;
        bool allowed;
    };
    const Case cases[] = {
        {2, 66, false},  {3, 66, true},   {10, 66, true},  {10, 190, false}, {10, 51, false},
        {11, 190, true}, {19, 358, true}, {19, 51, false}, {20, 51, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(structure_rows_allow(c.kind, c.free_rows), c.allowed)
            << c.free_rows << " " << c.kind;
}

// The facing kinds of gates turn with the view, and each sends its own variant.
TEST_F(PlacementInputTest, GateFacingsTurnWithTheViewAndCarryTheirVariant) {
    struct Case {
        int32_t rotation, button, kind, variant;
    };
    const Case turns[] = {
        {0, 140, 140, 0},  {4, 140, 142, 4},  {6, 141, 140, 0},  {2, 143, 140, 0},
        {4, 144, 144, 81}, {2, 144, 145, 80}, {2, 146, 147, 80}, {0, 147, 147, 80},
    };
    for (const Case& c : turns) {
        world_map.view_rotation = c.rotation;
        press_build_menu_button(c.button);
        EXPECT_EQ(placement_mode, c.kind) << c.rotation << " " << c.button;
        EXPECT_EQ(placement_variant_of(placement_mode), c.variant) << c.button;
    }
    placement_input.gate_orientation = 81;
    EXPECT_EQ(placement_variant_of(101), 81);
}

TEST_F(PlacementInputTest, AClickWhereTheSiteIsFreeSendsThePlaceStructureChore) {
    const int32_t kind = 51;  // a 3 x 3 building
    const int32_t side = footprint_size_of_build_kind(kind);
    ASSERT_EQ(side, 3);
    press_build_menu_button(kind);
    service_calls.clear();
    world_map.preview_layer.fill(0);
    frame(200, 201, false, false, false);
    EXPECT_EQ(placement_input.place_refused, 0);
    // The building's ghost on its footprint.
    const int32_t ghost =
        sprite_bank
            .first_image[size_t(structure_type_props(build_kind_to_structure_type(kind)).gfx_set)] +
        build_kind_graphic(kind);
    EXPECT_GE(shown(199, 200), ghost);
    EXPECT_LT(shown(201, 202), ghost + 9);
    EXPECT_GE(shown(201, 202), ghost);
    EXPECT_EQ(shown(202, 202), 0);
    EXPECT_TRUE(calls_named("place_structure").empty());  // hovering only previews
    click(200, 201);
    EXPECT_EQ(calls_named("place_structure"),
              (std::vector<ServiceCall>{{"place_structure", {1, 199, 200, kind, side, 15}}}));
    EXPECT_EQ(placement_mode, kind);  // stays chosen for the next building
}

TEST_F(PlacementInputTest, ARefusedSiteSendsNothingAndSaysWhy) {
    press_build_menu_button(51);
    service_calls.clear();
    // A refused site marks each of its cells that could not carry the building on its own.
    world_map.preview_layer.fill(0);
    frame(223, 200, false, false, false);
    const int32_t marks = sprite_bank.first_image[kPreviewMarkFile] - 1;
    EXPECT_EQ(shown(222, 199), marks + kPreviewMarkMayNot);
    EXPECT_EQ(shown(219, 199), 0);
    click(223, 200);  // in the river
    EXPECT_EQ(placement_input.place_refused, 1);
    EXPECT_TRUE(calls_named("place_structure").empty());
    EXPECT_EQ(spoken, (std::vector<std::string>{"file placement_warning16.wav"}));

    // A refusal with a reason shows its text and speaks the reason's warning.
    struct Case {
        int32_t code;
        const char* file;
    };
    const Case warnings[] = {{3, "placement_warning2.wav"},
                             {7, "placement_warning6.wav"},
                             {-2, "placement_warning21.wav"},
                             {-5, "placement_warning20.wav"},
                             {8, "placement_warning16.wav"}};
    for (const Case& w : warnings) {
        spoken.clear();
        speak_placement_warning(w.code);
        EXPECT_EQ(spoken, (std::vector<std::string>{std::string("file ") + w.file}));
    }
    // Too few structure rows: the help line says so.
    structure_table.free_rows = 5;
    help_tip.kind = 0;
    click(200, 201);
    EXPECT_EQ(help_tip.group, 8);
    EXPECT_EQ(help_tip.index, 333);
    EXPECT_TRUE(calls_named("place_structure").empty());
}

TEST_F(PlacementInputTest, AWallIsDraggedFromItsStartToItsEnd) {
    // The stone lies in a yard, as in any game: the preview plans its take from there.
    const int32_t yard =
        structure_table.create_structure(1, 170, 170, 8, STRUCT_GOODS_YARD, 2, 0, 0);
    structure_table[yard].state = STRUCT_STATE_FINISHED;
    ASSERT_TRUE(structure_table.store_goods(1, GOODS_STONE, 48));
    const int32_t wood_yard =
        structure_table.create_structure(1, 173, 170, 8, STRUCT_GOODS_YARD, 2, 0, 0);
    structure_table[wood_yard].state = STRUCT_STATE_FINISHED;
    ASSERT_TRUE(structure_table.store_goods(1, GOODS_WOOD, 48));
    sprite_bank.first_image[12] = 1000;  // the wall marks' pictures, as if loaded
    // A plain wall goes out as a chore; a crenellated one started away from any wall is refused
    // by the same check the chore makes, and says why; stairs need a wall to lean on.
    struct Case {
        int32_t kind;
        bool sent;
        int32_t warning, mark;
    };
    for (const Case& c : {Case{25, true, 0, 1000}, Case{46, true, 0, 1001},
                          Case{26, false, 19, 1020}, Case{27, false, 0, 1019}}) {
        SCOPED_TRACE(c.kind);
        placement_mode = c.kind;
        service_calls.clear();
        help_tip.kind = 0;
        world_map.preview_layer.fill(0);
        frame(200, 200, true, true, false);
        frame(203, 200, false, true, false);
        world_map.preview_layer.fill(0);
        frame(206, 201, false, true, false);
        EXPECT_TRUE(calls_named("place_wall_line").empty());
        EXPECT_EQ(map_input.map_cursor_kind, 1000);
        EXPECT_EQ(placement_input.place_refused, c.sent ? 0 : 1) << "as the panel line says";
        // The line shows on its cells while the button is held (stairs: the refused start only).
        EXPECT_EQ(world_map.preview_layer[size_t(map_rows.tile_index(200, 200))], c.mark);
        const int32_t end_mark = c.kind == 27 ? 0 : c.mark;
        EXPECT_EQ(world_map.preview_layer[size_t(map_rows.tile_index(206, 201))], end_mark);
        EXPECT_EQ(world_map.preview_layer[size_t(map_rows.tile_index(206, 200))], 0);
        frame(206, 201, false, false, true);
        const int32_t limit = players.wall_pieces_affordable(1, wall_goods_kind(c.kind));
        if (c.sent) {
            EXPECT_EQ(calls_named("place_wall_line"),
                      (std::vector<ServiceCall>{
                          {"place_wall_line", {1, 200, 200, 206, 201, c.kind, limit}}}));
        } else {
            EXPECT_TRUE(calls_named("place_wall_line").empty());
        }
        EXPECT_EQ(help_tip.kind == 1 ? help_tip.index : 0, c.warning);
    }
    // The stone read-out at the cursor counts what the shown line would cost: 7 cells at half
    // a stone each.
    placement_mode = 25;
    frame(200, 200, true, true, false);
    frame(206, 201, false, true, false);
    EXPECT_EQ(placement_input.pending_wall_cost, 3);
    frame(206, 201, false, false, true);
    EXPECT_EQ(players[1].goods[GOODS_STONE], 48) << "the preview only plans";
    // Without stone the wall buttons do not start a wall.
    structure_table.take_goods(1, GOODS_STONE, 48, 0);
    ASSERT_EQ(players.wall_pieces_affordable(1, 4), 0);
    press_build_menu_button(25);
    EXPECT_EQ(placement_mode, 0);
}

// A wooden wall is paid in wood and every other wall in stone: a wall button starts the tool only
// when the wall's own goods pay for a cell, the shortage notice names those goods, and the
// dragged line goes out limited by them.
TEST_F(PlacementInputTest, EachWallIsChosenAndLimitedByItsOwnGoods) {
    struct Case {
        const char* what;
        int32_t kind, stone, wood;
        int32_t limit;        // the line's piece limit; 0: the tool does not start
        int32_t notice_line;  // first speech line of the shortage notice, 0 none
    };
    const Case cases[] = {
        {"stone wall with stone", 25, 10, 0, 20, 0},
        {"wooden wall with wood", 46, 0, 10, 20, 0},
        {"wooden wall with stone and a little wood", 46, 10, 3, 6, 0},
        {"wooden wall without wood", 46, 10, 0, 0, 42},
        {"stone wall without stone", 25, 0, 10, 0, 46},
    };
    // Two yards to hold the goods, emptied before each case.
    int32_t yards[2];
    for (int32_t i = 0; i < 2; ++i) {
        yards[i] =
            structure_table.create_structure(1, 170 + 3 * i, 170, 8, STRUCT_GOODS_YARD, 2, 0, 0);
        structure_table[yards[i]].state = STRUCT_STATE_FINISHED;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t yard : yards) {
            structure_table[yard].goods.fill(0);
            structure_table.recount_structure_goods(yard);
        }
        structure_table.recount_player_goods(1);
        ASSERT_TRUE(c.stone == 0 || structure_table.store_goods(1, GOODS_STONE, c.stone));
        ASSERT_TRUE(c.wood == 0 || structure_table.store_goods(1, GOODS_WOOD, c.wood));
        placement_mode = 0;
        spoken.clear();
        service_calls.clear();
        press_build_menu_button(c.kind);
        EXPECT_EQ(placement_mode, c.limit ? c.kind : 0);
        int32_t notice = 0;
        for (const std::string& s : spoken)
            if (notice == 0 && s.rfind("line ", 0) == 0) notice = std::stoi(s.substr(5));
        // The notice speaks one of the four lines of its kind.
        if (c.notice_line) {
            EXPECT_GE(notice, c.notice_line);
            EXPECT_LT(notice, c.notice_line + 4);
        } else {
            EXPECT_EQ(notice, 0);
        }
        if (!c.limit) continue;
        frame(200, 200, true, true, false);
        frame(203, 200, false, true, false);
        frame(203, 200, false, false, true);
        const auto calls = calls_named("place_wall_line");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, (std::vector<int32_t>{1, 200, 200, 203, 200, c.kind, c.limit}));
    }
}

TEST_F(PlacementInputTest, TheUndoButtonSendsTheLastWallLineBackWithItsCells) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    const int32_t tile = map_rows.tile_index(200, 200);
    world_map.logic_layer[size_t(tile)] |= LOGIC_WALL;
    placement_undo.clear();
    placement_undo.begin_wall_line();
    placement_undo.record_wall_cell(tile, 0, 8, 0);
    placement_undo.amount = 1;
    // Not while the game is paused; then once.
    screen_manager.paused = 1;
    service_calls.clear();
    press_menu_bar_button(-2);
    net_session.run_due_chores();
    EXPECT_TRUE(calls_named("undo_wall_cells").empty());
    screen_manager.paused = 0;
    press_menu_bar_button(-2);
    press_menu_bar_button(-2);
    net_session.run_due_chores();
    EXPECT_EQ(calls_named("undo_wall_cells"),
              (std::vector<ServiceCall>{{"undo_wall_cells", {1, 1, 1, 0}}}));
    EXPECT_EQ(PlacementUndo::read_cell(placement_undo.apply_cells, 0).tile, tile)
        << "the saved cells travel with the chore";
}

// A pitch ditch is laid by dragging: every new tile under the held button sends one ditch, the
// first of them starts the line the undo takes back, and a network game paces the steps.
TEST_F(PlacementInputTest, APitchDitchIsLaidTileByTileWhileTheButtonIsHeld) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    players[1].goods[GOODS_PITCH] = 5;
    placement_undo.clear();
    press_build_menu_button(99);
    ASSERT_EQ(placement_mode, 99);
    service_calls.clear();
    const auto ditch = [](int32_t x, int32_t y) {
        return ServiceCall{"place_structure", {1, x, y, 99, 1, 15}};
    };
    frame(200, 200, true, true, false);
    EXPECT_EQ(placement_undo.kind, PlacementUndo::KIND_DITCH_LINE);
    EXPECT_EQ(placement_undo.countdown, PlacementUndo::kLifeTicks);
    frame(200, 200, false, true, false);  // the same tile again: nothing more
    frame(201, 200, false, true, false);
    frame(202, 200, false, true, false);
    frame(202, 200, false, false, true);  // the release on the last tile lays nothing again
    EXPECT_EQ(calls_named("place_structure"),
              (std::vector<ServiceCall>{ditch(200, 200), ditch(201, 200), ditch(202, 200)}));
    EXPECT_TRUE(spoken.empty());
    // The ditches the line laid go back with the undo button, their records in the chore.
    const int32_t first = world_map.add_pitch_ditch(1, 200, 200);
    const int32_t second = world_map.add_pitch_ditch(1, 201, 200);
    placement_undo.record_ditch_cell(first);
    placement_undo.record_ditch_cell(second);
    press_menu_bar_button(-2);
    net_session.run_due_chores();
    EXPECT_EQ(calls_named("undo_pitch_ditch"),
              (std::vector<ServiceCall>{{"undo_pitch_ditch", {1, 2, 2}}}));
    EXPECT_EQ(PlacementUndo::read_cell(placement_undo.apply_cells, 1).tile, second);
    world_map.clear_pitch_ditches();

    // A plain click lays one ditch.
    service_calls.clear();
    click(205, 205);
    EXPECT_EQ(calls_named("place_structure"), (std::vector<ServiceCall>{ditch(205, 205)}));

    // Too few free ditch records refuse the ditch, whatever the structure rows say.
    service_calls.clear();
    for (int32_t row = 1; row < kPitchDitchRows - 14; ++row)
        world_map.pitch_ditches[size_t(row)].player = 2;
    ASSERT_EQ(world_map.count_free_pitch_ditches(), 15);
    click(207, 207);
    EXPECT_EQ(calls_named("place_structure").size(), 1u);
    world_map.pitch_ditches[kPitchDitchRows - 1].player = 2;
    ASSERT_EQ(world_map.count_free_pitch_ditches(), 14);
    service_calls.clear();
    help_tip.kind = 0;
    click(209, 209);
    EXPECT_TRUE(calls_named("place_structure").empty());
    EXPECT_EQ(help_tip.index, 333);
    world_map.clear_pitch_ditches();

    // In a network game a step sooner than 201 ms after the last ditch is skipped. (The editor's
    // test play spares the site the network game's distance from the keep.)
    net_session.net_mode = NET_MODE_NETWORK;
    game_session.game_mode = GAME_MODE_EDITOR_PLAY;
    advance_ms(300);
    const uint32_t before = net_session.next_sequence;
    frame(210, 210, true, true, false);
    ASSERT_EQ(placement_input.place_refused, 0) << placement_input.place_warning;
    ASSERT_EQ(net_session.next_sequence - before, 1u) << placement_input.last_drag_tile;
    advance_ms(150);
    frame(211, 210, false, true, false);  // too soon: this tile is passed over
    advance_ms(60);
    frame(211, 210, false, true, false);  // the same tile later: still passed over
    frame(212, 210, false, true, false);
    EXPECT_EQ(net_session.next_sequence - before, 2u);
    frame(212, 210, false, false, true);
    net_session.net_mode = NET_MODE_SINGLE;
}

TEST_F(PlacementInputTest, AGoodThingStartsTheFaceReactionOnlyWhenNoneRuns) {
    start_popularity_reaction(2);
    start_popularity_reaction(3);
    EXPECT_EQ(placement_input.reaction_kind, 2);
}

}  // namespace

namespace {

// The troop panel's commands: the chores they send and the order modes they leave.
TEST_F(PlacementInputTest, TheFaceRestsByPopularityAndPlaysAReactionStepByStep) {
    struct Case {
        int32_t popular, frame;
    };
    for (const Case c : {Case{10000, 1}, Case{9999, 1}, Case{5000, 6}, Case{0, 11}}) {
        players[1].popular = c.popular;
        tick_popularity_face();
        EXPECT_EQ(popularity_face.frame, c.frame) << c.popular;
    }
    // A good thing's reaction: 13 to 22, 22 eight times more, 19, 16, 13; the step after the
    // last ends it and the next frame rests again.
    players[1].popular = 10000;
    start_popularity_reaction(1);
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 23; ++i) {
        advance_ms(60);
        tick_popularity_face();
        tick_popularity_face();  // between steps the frame holds
        frames.push_back(popularity_face.frame);
    }
    const std::vector<int32_t> expected = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 22, 22,
                                           22, 22, 22, 22, 22, 22, 19, 16, 13, 1,  1};
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(placement_input.reaction_kind, 0);
    EXPECT_EQ(popularity_reaction_frame(3, 1), 35);
}

TEST_F(PlacementInputTest, TroopCommandsSendTheirOrdersAndSetTheOrderMode) {
    const int32_t archer = add(CHIMP_ARCHER, 1), pike = add(CHIMP_PIKEMAN, 1);
    select({archer, pike});
    share_whole_selection();
    net_session.run_due_chores();
    const int32_t tribe = chimp_selection.current_tribe;
    struct Case {
        int32_t code;
        std::vector<ServiceCall> sent;
        int32_t mode;
    };
    const Case cases[] = {
        {31, {{"order_tribe_args", {tribe, 31, 0, 0, 0}}}, ORDER_MODE_NORMAL},
        {8, {{"order_tribe_args", {tribe, 8, 0, 0, 0}}}, 8},  // its own order mode
        {4, {}, ORDER_MODE_ATTACK},
        {5, {}, ORDER_MODE_AREA},
        {20, {}, ORDER_MODE_AREA},  // no engineer: the button is released, nothing changes
        {30, {{"order_tribe_args", {tribe, 30, 0, 0, 0}}}, ORDER_MODE_AREA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        service_calls.clear();
        spoken.clear();
        press_troop_command_button(c.code);
        net_session.run_due_chores();
        EXPECT_EQ(calls_named("order_tribe_args"), c.sent);
        EXPECT_EQ(chimp_selection.order_mode, c.mode);
    }
    EXPECT_EQ(spoken, (std::vector<std::string>{"ack 22 41"}));  // the disband answer

    // Engineers alone point their pots with the area button once one of them carries a pot.
    const int32_t idle = add(CHIMP_ENGINEER, 1), potter = add(CHIMP_ENGINEER, 1);
    for (const int32_t task : {0, 1}) {
        SCOPED_TRACE(task);
        chimp_table[potter].engineer_task = int16_t(task);
        select({idle, potter});
        chimp_selection.order_mode = ORDER_MODE_NORMAL;
        press_troop_command_button(5);
        EXPECT_EQ(chimp_selection.order_mode, task ? ORDER_MODE_ENGINEER : ORDER_MODE_AREA);
    }
    chimp_selection.order_mode = chimp_selection.default_order_mode = ORDER_MODE_NORMAL;
    select({archer, pike});

    // The special shot wants a manned catapult or trebuchet first in the selection and a cow.
    const int32_t thrower = add(CHIMP_CATAPULT, 1);
    select({thrower});
    struct Shot {
        const char* what;
        int32_t crew, cows, mode;
    };
    for (const Shot& shot :
         {Shot{"unmanned", 0, 3, ORDER_MODE_NORMAL}, Shot{"no cows", 2, 0, ORDER_MODE_NORMAL},
          Shot{"manned with a cow", 2, 1, ORDER_MODE_SPECIAL_SHOT}}) {
        SCOPED_TRACE(shot.what);
        chimp_selection.order_mode = ORDER_MODE_NORMAL;
        chimp_table[thrower].crew = int16_t(shot.crew);
        players[1].cow_shots = shot.cows;
        press_troop_command_button(22);
        EXPECT_EQ(chimp_selection.order_mode, shot.mode);
    }
    EXPECT_EQ(map_input.order_shot_word, 15);
    players[1].cow_shots = 0;
    select({archer, pike});

    // The type buttons keep only one type, or drop one.
    count_selection_by_type();
    press_type_button(20);  // drop the first listed type, the archers
    EXPECT_EQ(selected_rows(), (std::vector<int32_t>{pike}));
    select({archer, pike});
    press_type_button(0);  // keep only the archers
    EXPECT_EQ(selected_rows(), (std::vector<int32_t>{archer}));

    // The build button without engineers sends the selected catapults for stone: one by its
    // row when the player can pay for its load, several as their tribe. Without a keep nothing.
    const int32_t first = add(CHIMP_CATAPULT, 1), second = add(CHIMP_TREBUCHET, 1);
    players[1].key_structures[0].structure = 0;
    players[1].goods[GOODS_STONE] = 50;
    select({first});
    service_calls.clear();
    press_build_menu_button(291);
    net_session.run_due_chores();
    EXPECT_TRUE(calls_named("resupply_siege_engine").empty());
    players[1].key_structures[0].structure = 1;
    players[1].goods[GOODS_STONE] = 9;
    spoken.clear();
    press_build_menu_button(291);
    net_session.run_due_chores();
    EXPECT_TRUE(calls_named("resupply_siege_engine").empty());
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken[0].rfind("line 4", 0), 0u) << "the stone shortage notice: " << spoken[0];
    players[1].goods[GOODS_STONE] = 10;
    press_build_menu_button(291);
    net_session.run_due_chores();
    EXPECT_EQ(calls_named("resupply_siege_engine"),
              (std::vector<ServiceCall>{{"resupply_siege_engine", {1, first}}}));
    select({first, second});
    share_whole_selection();  // the engines' tribe, as a box round them forms it
    net_session.run_due_chores();
    press_build_menu_button(291);
    net_session.run_due_chores();
    EXPECT_EQ(calls_named("resupply_tribe_siege_engines").size(), 1u);
    players[1].key_structures[0].structure = 0;
    select({archer, pike});

    // The patrol button toggles the switch.
    press_build_menu_button(34);
    EXPECT_EQ(chimp_selection.patrol_mode, 1);
    press_build_menu_button(34);
    EXPECT_EQ(chimp_selection.patrol_mode, 0);
}

}  // namespace

namespace {

// The area button's picture follows the selection, and so does what a press on it does:
// engineers with a pot pour, tunnellers choose where to dig, an engine without crew does nothing.
TEST_F(PlacementInputTest, TheAreaButtonFollowsTheSelection) {
    struct Case {
        const char* what;
        std::vector<int32_t> types;
        int32_t crew, picture, stones, mode, placing;
    };
    const Case cases[] = {
        {"pikemen", {CHIMP_PIKEMAN}, 0, AREA_PICTURE_AIM, 0, ORDER_MODE_AREA, 0},
        {"archers", {CHIMP_ARCHER, CHIMP_XBOWMAN}, 0, AREA_PICTURE_THROW, 0, ORDER_MODE_AREA, 0},
        {"a busy engineer", {CHIMP_ENGINEER}, 0, AREA_PICTURE_POUR, 0, ORDER_MODE_ENGINEER, 0},
        {"tunnellers", {CHIMP_TUNNELER}, 0, AREA_PICTURE_DIG, 0, ORDER_MODE_NORMAL, 66},
        {"manned engines",
         {CHIMP_CATAPULT, CHIMP_TREBUCHET},
         2,
         AREA_PICTURE_THROW_STONES,
         12,
         ORDER_MODE_AREA,
         0},
        {"an unmanned catapult",
         {CHIMP_CATAPULT, CHIMP_ARCHER},
         0,
         AREA_PICTURE_THROW_STONES,
         7,
         ORDER_MODE_NORMAL,
         0},
        {"laddermen", {CHIMP_LADDERMAN}, 0, AREA_PICTURE_NONE, 0, ORDER_MODE_NORMAL, 0},
        {"shields", {CHIMP_PORTABLE_SHIELD}, 0, AREA_PICTURE_NONE, 0, ORDER_MODE_NORMAL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_selection();
        int32_t ammunition = 7;
        for (const int32_t type : c.types) {
            const int32_t row = add(type, 1);
            chimp_table[row].crew = int16_t(c.crew);
            chimp_table[row].ammunition = int16_t(ammunition);
            chimp_table[row].engineer_task = 1;
            chimp_table[row].selected = 1;
            ammunition += 5;
        }
        count_selection_by_type();
        int32_t stones = -1;
        EXPECT_EQ(area_button_picture(&stones), c.picture);
        EXPECT_EQ(stones, c.stones);
        chimp_selection.order_mode = chimp_selection.default_order_mode = ORDER_MODE_NORMAL;
        placement_mode = 0;
        press_troop_command_button(5);
        EXPECT_EQ(chimp_selection.order_mode, c.mode);
        EXPECT_EQ(placement_mode, c.placing);
        for (const int32_t row : selected_rows())
            chimp_table[row].status = CHIMP_STATUS_REMOVE;
    }
}

// The troop panel offers what the selection can do: orders and stances for the player's own
// troops, the build page for engineers, resupply and cows for catapults.
TEST_F(PlacementInputTest, TheTroopPanelOffersWhatTheSelectionCanDo) {
    struct Case {
        const char* what;
        int32_t type, owner, page, cows, game_mode;
        std::vector<int32_t> usable;
    };
    const std::vector<int32_t> codes = {31, 4, 5, 34, 30, 291, 287, 22, 190, 358, 292};
    const Case cases[] = {
        {"pikemen", CHIMP_PIKEMAN, 1, 0, 0, GAME_MODE_MAP_PLAY, {31, 4, 5, 34, 30, 287}},
        {"laddermen", CHIMP_LADDERMAN, 1, 0, 0, GAME_MODE_MAP_PLAY, {31, 4, 34, 30, 287}},
        {"pikemen in the editor's play",
         CHIMP_PIKEMAN,
         1,
         0,
         0,
         GAME_MODE_EDITOR_PLAY,
         {31, 4, 34, 30, 287}},
        {"engineers", CHIMP_ENGINEER, 1, 0, 0, GAME_MODE_MAP_PLAY, {31, 4, 5, 34, 30, 291, 287}},
        {"engineers on the build page",
         CHIMP_ENGINEER,
         1,
         1,
         0,
         GAME_MODE_MAP_PLAY,
         {287, 190, 358, 292}},
        {"a catapult without cows",
         CHIMP_CATAPULT,
         1,
         0,
         0,
         GAME_MODE_MAP_PLAY,
         {31, 4, 5, 34, 30, 291, 287}},
        {"a catapult with cows",
         CHIMP_CATAPULT,
         1,
         0,
         2,
         GAME_MODE_MAP_PLAY,
         {31, 4, 5, 34, 30, 291, 287, 22}},
        {"another player's troops", CHIMP_PIKEMAN, 2, 0, 0, GAME_MODE_MAP_PLAY, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_session.game_mode = c.game_mode;
        chimp_selection.troop_panel_page = c.page;
        players[1].cow_shots = c.cows;
        const int32_t row = add(c.type, c.owner);
        select({row});
        std::vector<int32_t> usable;
        for (const int32_t code : codes)
            if (troop_button_usable(code)) usable.push_back(code);
        EXPECT_EQ(usable, c.usable);
        chimp_table[row].status = CHIMP_STATUS_REMOVE;
    }
    // A network game whose set-up forbids cows offers no cow, whatever is in store; the same word
    // means nothing outside network games.
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    chimp_selection.troop_panel_page = 0;
    players[1].cow_shots = 2;
    players.game_state.cow_shots_forbidden = 1;
    const int32_t catapult = add(CHIMP_CATAPULT, 1);
    select({catapult});
    net_session.net_mode = NET_MODE_NETWORK;
    EXPECT_FALSE(troop_button_usable(22)) << "forbidden by the set-up";
    net_session.net_mode = NET_MODE_SINGLE;
    EXPECT_TRUE(troop_button_usable(22)) << "a single game has no such set-up";
    chimp_table[catapult].status = CHIMP_STATUS_REMOVE;
    players.game_state.cow_shots_forbidden = 0;
    players[1].cow_shots = 0;

    // A stance button sets the stance of the selection's tribe.
    const int32_t pike = add(CHIMP_PIKEMAN, 1);
    select({pike});
    share_whole_selection();
    net_session.run_due_chores();
    service_calls.clear();
    press_build_menu_button(288);
    net_session.run_due_chores();
    EXPECT_EQ(calls_named("set_tribe_stance"),
              (std::vector<ServiceCall>{{"set_tribe_stance", {chimp_selection.current_tribe, 1}}}));
    EXPECT_EQ(placement_mode, 0);
}

// The stance buttons, pressed in turn and after the attack order mode, reach the tribe through
// the stance chore: exactly the chosen one is drawn pressed, and the interface hears of each
// change.
TEST_F(PlacementInputTest, TheStanceButtonsLightOnlyTheStanceTheTribeTook) {
    static int32_t told = 0;
    tribe_stance_changed = [] { ++told; };
    chore_services.set_tribe_stance = [](int32_t t, int32_t s) {
        tribe_table.set_tribe_stance(t, s);
    };
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    const int32_t pike = add(CHIMP_PIKEMAN, 1);
    select({pike});
    share_whole_selection();
    net_session.run_due_chores();
    const auto lit = [] {
        std::vector<int32_t> codes;
        for (const int32_t code : {287, 288, 289})
            if (troop_button_pressed(code)) codes.push_back(code);
        return codes;
    };
    EXPECT_EQ(lit(), std::vector<int32_t>{287});  // a new tribe stands
    struct Case {
        const char* what;
        std::vector<int32_t> presses;  // troop commands below 100, stance buttons above
        int32_t stance;
    };
    const Case cases[] = {
        {"aggressive", {289}, 2},
        {"defensive after aggressive", {288}, 1},
        {"defensive after the attack order", {4, 288}, 1},
        {"stand after defensive", {287}, 0},
        {"aggressive after the attack order", {4, 289}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told = 0;
        for (const int32_t code : c.presses)
            code < 100 ? press_troop_command_button(code) : press_build_menu_button(code);
        net_session.run_due_chores();
        EXPECT_EQ(lit(), std::vector<int32_t>{287 + c.stance});
        // The member chases by the stance of its tribe.
        EXPECT_EQ(tribe_table.stance(chimp_table[pike].tribe), c.stance);
        EXPECT_EQ(told, 1);
    }
    tribe_stance_changed = [] {};
}

// The delete tool pulls down the player's own thing under the cursor through its chore, never
// another player's nor his keep, and nothing while enemies stand near.
TEST_F(PlacementInputTest, TheDeleteToolPullsDownOnlyThePlayersOwnThings) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    const auto building = [](int32_t row, int32_t owner, int32_t type, int32_t x, int32_t y) {
        Structure& b = structure_table.rows[size_t(row)];
        b.state = STRUCT_STATE_FINISHED;
        b.type = int16_t(type);
        b.owner = int16_t(owner);
        b.serial = 700 + row;
        b.tile_x = int16_t(x), b.tile_y = int16_t(y);
        structure_table.row_limit = std::max(structure_table.row_limit, row + 1);
        world_map.logic_layer[size_t(map_rows.tile_index(x, y))] |= LOGIC_STRUCTURE_BLOCK;
        return row;
    };
    const int32_t hall = building(5, 1, 32, 200, 200), foreign = building(6, 2, 32, 204, 200),
                  keep = building(7, 1, 41, 208, 200);
    const int32_t wall = map_rows.tile_index(212, 200);
    world_map.logic_layer[size_t(wall)] |= LOGIC_WALL;
    world_map.owner_layer[size_t(wall)] = 0;  // the player less one
    const int32_t ditch = world_map.add_pitch_ditch(1, 216, 200);
    const int32_t site_tile = map_rows.tile_index(218, 200);
    world_map.add_moat_site(1, 218, 200, 0);
    world_map.logic_layer[size_t(site_tile)] |= LOGIC_MOAT_SITE;
    press_menu_bar_button(-3);
    ASSERT_EQ(placement_mode, 39);

    struct Case {
        const char* what;
        int32_t x, picked_structure, picked_wall;
        const char* service;
        std::vector<int32_t> words;
    };
    const Case cases[] = {
        {"an own building", 200, hall, 0, "mark_structure_removed", {hall}},
        {"another's building", 204, foreign, 0, nullptr, {}},
        {"the own keep", 208, keep, 0, nullptr, {}},
        {"an own wall tile", 212, 0, wall, "clear_tile", {1, wall}},
        {"an own pitch ditch", 216, 0, 0, "remove_pitch_ditch", {ditch}},
        {"an own moat site", 218, 0, 0, "find_moat_site", {site_tile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service_calls.clear();
        help_tip.kind = 0;
        map_view.picked_structure = c.picked_structure;
        map_view.picked_wall_tile = c.picked_wall;
        click(c.x, 200);
        if (c.service) {
            EXPECT_EQ(calls_named(c.service), (std::vector<ServiceCall>{{c.service, c.words}}));
        } else {
            EXPECT_TRUE(calls_named("mark_structure_removed").empty());
            EXPECT_EQ(help_tip.group, 257);
        }
    }
    // With an enemy close by nothing comes down, and the cursor says so.
    players.game_state.team_of_player[2] = 2;
    add(CHIMP_SPEARMAN, 2, 0, 0, 202, 202);
    chimp_table.rebuild_player_enemy_list(1);
    service_calls.clear();
    map_view.picked_structure = hall;
    map_view.picked_wall_tile = 0;
    frame(200, 200, false, false, false);
    EXPECT_EQ(placement_input.demolish_blocked, 1);
    click(200, 200);
    EXPECT_TRUE(calls_named("mark_structure_removed").empty());
    world_map.clear_pitch_ditches();
    world_map.clear_moat_sites();
    placement_mode = 0;
}

// The small map objects stand on the player's own wall top: a flag goes out with its fly type
// and the placing player, the heads on spikes with their look (a new one after each); plain
// ground and a tile that holds an object already refuse them. An engine goes onto the player's
// own large tower, never a second one.
// With the dungeon's key armed, the delete tool puts the player's own man under the cursor to
// death where he stands, in a single-player game only; the lord and other players' men live on.
TEST_F(PlacementInputTest, TheDungeonsKeyLetsTheDeleteToolPutAManToDeath) {
    struct Case {
        const char* what;
        int32_t type, player, pot;
        bool network;
        bool dies, pot_burns;
    };
    const Case cases[] = {
        {"an own archer", CHIMP_ARCHER, 1, 0, false, true, false},
        {"an engineer with his pot", CHIMP_ENGINEER, 1, 1, false, true, true},
        {"an engineer without one", CHIMP_ENGINEER, 1, 0, false, true, false},
        {"the lord", CHIMP_LORD, 1, 0, false, false, false},
        {"another's archer", CHIMP_ARCHER, 2, 0, false, false, false},
        {"in a network game", CHIMP_ARCHER, 1, 0, true, false, false},
    };
    const auto flies = [](int32_t type) {
        int32_t n = 0;
        for (const Fly& f : fly_table.rows)
            n += f.type == type;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t man = add(c.type, c.player, 100, 100, 200, 200);
        chimp_table[man].engineer_task = int16_t(c.pot);
        net_session.net_mode = c.network ? NET_MODE_NETWORK : NET_MODE_SINGLE;
        screen_manager.dungeon_trigger = 1;
        placement_mode = 39;
        map_view.picked_chimp = man;
        fly_table.clear_flies();
        frame(200, 200, true, true, false);
        EXPECT_EQ(chimp_table[man].ai_status == AI_STATUS_KILLED, c.dies);
        // The dust of his death rises from him; a pot burns where he fell, with its smoke.
        EXPECT_EQ(flies(FLY_DUST), c.dies ? 1 : 0);
        EXPECT_EQ(flies(FLY_FIRE), c.pot_burns ? 1 : 0);
        EXPECT_GE(flies(FLY_SMOKE), c.pot_burns ? 1 : 0);
        if (!c.pot_burns) {
            EXPECT_EQ(flies(FLY_SMOKE), 0);
        }
        frame(200, 200, false, false, true);
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

// The map editor's troop tools put their men on the map at once on the release: a band of
// archers as one tribe, an engine alone, nothing on water or outside the editor. The editor's
// test play pays the tool's gold from the gold it plays with, and refuses without it.
TEST_F(PlacementInputTest, TheEditorsTroopToolsPutTheirMenOnTheMap) {
    struct Case {
        const char* what;
        int32_t kind, mode, x;
        int32_t archers, catapults;
        int32_t gold = 0, gold_left = 0;
    };
    const Case cases[] = {
        {"three archers", 270, GAME_MODE_MAP_EDITOR, 200, 3, 0},
        {"a catapult", 281, GAME_MODE_MAP_EDITOR, 200, 0, 1},
        {"archers on the water", 270, GAME_MODE_MAP_EDITOR, 223, 0, 0},
        {"archers in a game", 270, GAME_MODE_SETUP_GAME, 200, 0, 0},
        {"archers in the test play", 270, GAME_MODE_EDITOR_PLAY, 200, 3, 0, 15, 3},
        {"the test play short of gold", 270, GAME_MODE_EDITOR_PLAY, 200, 0, 0, 11, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        players[1].pending_goods[GOODS_GOLD] = c.gold;
        const auto count = [](int32_t type) {
            int32_t n = 0;
            for (const Chimp& m : chimp_table.rows)
                n += m.status != CHIMP_STATUS_FREE && m.type == type && m.player == 1;
            return n;
        };
        const int32_t archers = count(CHIMP_ARCHER), catapults = count(CHIMP_CATAPULT);
        game_session.game_mode = c.mode;
        placement_mode = c.kind;
        placement_input.place_count = 3;
        click(c.x, 200);
        EXPECT_EQ(count(CHIMP_ARCHER) - archers, c.archers);
        EXPECT_EQ(count(CHIMP_CATAPULT) - catapults, c.catapults);
        EXPECT_EQ(players[1].pending_goods[GOODS_GOLD], c.gold_left);
    }
    placement_mode = 0;
}

// Before the release a troop tool shows its figure on the cursor tile, with the second sprite of
// the mounted men and of the engines over it (the siege tower's raised), marked refused where
// the men could not stand or the test play lacks their gold.
TEST_F(PlacementInputTest, TheEditorsTroopToolsShowTheirFigureUnderTheCursor) {
    const auto file = [](const char* name) {
        for (size_t i = 0; i < gm1_list.size(); ++i)
            if (std::strcmp(gm1_list[i], name) == 0) return int32_t(i) + 1;
        return 0;
    };
    struct Sprite {
        int32_t gm1, frame, dy;
        bool operator==(const Sprite&) const = default;
    };
    constexpr int32_t kPlain = 13, kRefused = 0x10001D;
    struct Case {
        const char* what;
        int32_t kind, mode, x, gold;
        std::vector<Sprite> shown;  // the first added first
        int32_t flags;
    };
    const Case cases[] = {
        {"archers", 270, GAME_MODE_MAP_EDITOR, 200, 0, {{file("body_archer"), 1, 0}}, kPlain},
        {"engineers with pots",
         279,
         GAME_MODE_MAP_EDITOR,
         200,
         0,
         {{file("body_siege_engineer"), 629, 0}},
         kPlain},
        {"knights",
         276,
         GAME_MODE_MAP_EDITOR,
         200,
         0,
         {{file("body_knight"), 1, 0}, {file("body_knight_top"), 1, 0}},
         kPlain},
        {"a siege tower",
         284,
         GAME_MODE_MAP_EDITOR,
         200,
         0,
         {{file("body_siege_tower"), 1, 0}, {file("body_siege_tower"), 9, -71}},
         kPlain},
        {"archers on the water",
         270,
         GAME_MODE_MAP_EDITOR,
         223,
         0,
         {{file("body_archer"), 1, 0}},
         kRefused},
        {"the test play short of gold",
         270,
         GAME_MODE_EDITOR_PLAY,
         200,
         11,
         {{file("body_archer"), 1, 0}},
         kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        players[1].pending_goods[GOODS_GOLD] = c.gold;
        game_session.game_mode = c.mode;
        placement_mode = c.kind;
        map_view.clear_tile_overlays();
        frame(c.x, 200, false, false, false);
        std::vector<Sprite> shown;
        for (int32_t h = map_view.overlay_heads[size_t(map_rows.tile_index(c.x, 200))]; h > 0;
             h = map_view.overlays[size_t(h)].next) {
            const TileOverlay& o = map_view.overlays[size_t(h)];
            shown.insert(shown.begin(), {o.gm1, o.frame, o.dy});
            EXPECT_EQ(o.flags, c.flags);
        }
        EXPECT_EQ(shown, c.shown);
    }
    placement_mode = 0;
}

TEST_F(PlacementInputTest, FlagsSpikesBraziersAndTowerEnginesGoWhereTheyMay) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    for (const int32_t x : {200, 202, 204}) {
        const size_t t = size_t(map_rows.tile_index(x, 200));
        world_map.logic_layer[t] |= LOGIC_WALL | LOGIC_MERLON;
        world_map.owner_layer[t] = 0;  // the player less one
    }
    const auto height = [](int32_t x, int32_t y) {
        return world_map.tile_standing_height(map_rows.tile_index(x, y), 1);
    };
    press_build_menu_button(120);
    service_calls.clear();
    click(206, 200);  // plain ground
    EXPECT_TRUE(calls_named("spawn_fly").empty());
    click(200, 200);
    EXPECT_EQ(calls_named("spawn_fly"),
              (std::vector<ServiceCall>{{"spawn_fly", {1, 1, 1600, 1600, height(200, 200), 10}}}));
    // A tile that already holds a tile object takes no other.
    world_map.tile_flags16_layer[size_t(map_rows.tile_index(202, 200))] |= 0x1000;
    service_calls.clear();
    click(202, 200);
    EXPECT_TRUE(calls_named("spawn_fly").empty());
    EXPECT_EQ(placement_input.place_refused, 1);

    press_build_menu_button(129);
    const int32_t look = placement_input.spike_variant;
    service_calls.clear();
    click(204, 200);
    EXPECT_EQ(
        calls_named("spawn_fly"),
        (std::vector<ServiceCall>{{"spawn_fly", {1, look, 1632, 1600, height(204, 200), 15}}}));

    // A brazier on plain ground is refused.
    press_build_menu_button(148);
    service_calls.clear();
    click(206, 200);
    EXPECT_TRUE(calls_named("spawn_fly").empty());

    // A mangonel onto the player's own large tower, once.
    Structure& tower = structure_table.rows[9];
    tower.state = STRUCT_STATE_FINISHED;
    tower.type = 77;
    tower.owner = 1;
    tower.tile_x = 210, tower.tile_y = 210;
    structure_table.row_limit = std::max(structure_table.row_limit, 10);
    const int32_t on_tower = map_rows.tile_index(211, 211);
    world_map.structure_layer[size_t(on_tower)] = 9;
    world_map.logic_layer[size_t(on_tower)] |= LOGIC_STRUCTURE;
    players[1].goods[GOODS_GOLD] = 1000;
    players[1].goods[GOODS_WOOD] = 1000;
    press_build_menu_button(210);
    service_calls.clear();
    click(211, 211);
    const int32_t top = world_map.height_layer[size_t(map_rows.tile_index(212, 212))];
    EXPECT_EQ(calls_named("create_chimp"),
              (std::vector<ServiceCall>{
                  {"create_chimp", {1, 1, 210 * 8 + 20, 212 * 8 + 4, top, CHIMP_MANGONEL}}}));
    tower.chimp_flag = 1;
    service_calls.clear();
    click(211, 211);
    EXPECT_TRUE(calls_named("create_chimp").empty());
    EXPECT_EQ(placement_input.place_refused, 1);
    placement_mode = 0;
}

// The moat tools mark the ground under the 3 x 3 brush for the diggers, one chore for each new
// tile of a drag; filling needs a marked site under the brush, digging free site records.
TEST_F(PlacementInputTest, TheMoatToolsMarkTheGroundUnderTheBrush) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    world_map.clear_moat_sites();
    const auto brush = [](int32_t x, int32_t y, int32_t kind) {
        return ServiceCall{"brush_terrain_kind",
                           {1, map_rows.tile_index(x, y), 2, int32_t(LOGIC_MOAT), kind}};
    };
    press_build_menu_button(106);
    ASSERT_EQ(placement_mode, 106);
    service_calls.clear();
    frame(200, 200, true, true, false);
    frame(200, 200, false, true, false);
    frame(201, 200, false, true, false);
    frame(201, 200, false, false, true);
    EXPECT_EQ(calls_named("brush_terrain_kind"),
              (std::vector<ServiceCall>{brush(200, 200, 0), brush(201, 200, 0)}));

    // Filling wants a marked site under the brush.
    press_build_menu_button(107);
    service_calls.clear();
    click(210, 210);
    EXPECT_TRUE(calls_named("brush_terrain_kind").empty());
    EXPECT_EQ(placement_input.place_refused, 1);
    world_map.logic_layer[size_t(map_rows.tile_index(211, 211))] |= LOGIC_MOAT_SITE;
    click(210, 210);
    EXPECT_EQ(calls_named("brush_terrain_kind"), (std::vector<ServiceCall>{brush(210, 210, 1)}));

    // Digging needs fifteen free site records.
    for (int32_t row = 1; row < kMoatSiteRows; ++row)
        world_map.moat_sites[size_t(row)].player = 2;
    press_build_menu_button(106);
    service_calls.clear();
    help_tip.kind = 0;
    click(220, 220);
    EXPECT_TRUE(calls_named("brush_terrain_kind").empty());
    EXPECT_EQ(help_tip.index, 333);
    world_map.clear_moat_sites();

    // In the editor the tools change the ground at once.
    game_session.game_mode = GAME_MODE_EDITOR_PLAY;
    press_build_menu_button(106);
    EXPECT_EQ(placement_mode, 45);
    service_calls.clear();
    click(230, 230);
    EXPECT_EQ(calls_named("brush_terrain_kind"), (std::vector<ServiceCall>{brush(230, 230, 2)}));
    placement_mode = 0;
}

// A gathering marker goes where the men of its structure can walk; the home tile's men may be
// sent anywhere. The marker's point lands in the player's record and the placing ends.
TEST_F(PlacementInputTest, AGatheringMarkerGoesWhereItsMenCanWalk) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    // A river right across the map.
    MapPainter(400).fill(150, 150, 260, 260, '.').fill(220, 0, 226, 399, '~').update_passability();
    const auto point = [](int32_t word) {
        TilePoint16 p{};
        std::memcpy(&p, reinterpret_cast<const uint8_t*>(&players[1]) + 4 * word, sizeof p);
        return std::pair<int32_t, int32_t>{p.x, p.y};
    };
    players[1].key_structures[5] = {3, 205, 205, map_rows.tile_index(205, 205), 0, {}};
    press_build_menu_button(333);  // the barracks' second marker
    ASSERT_EQ(placement_mode, 333);
    click(230, 200);  // over the river: no way there
    EXPECT_EQ(placement_input.place_refused, 1);
    EXPECT_EQ(placement_mode, 333);
    click(210, 200);
    EXPECT_EQ(point(2232 + 1), (std::pair<int32_t, int32_t>{210, 200}));
    EXPECT_EQ(placement_mode, 0);
    // Without the structure there is no one to gather.
    players[1].key_structures[9] = {};
    press_build_menu_button(367);
    click(210, 200);
    EXPECT_EQ(placement_input.place_refused, 1);
    // The home tile's men go over the river too.
    players[1].key_structures[8] = {0, 205, 205, map_rows.tile_index(205, 205), 0, {}};
    press_build_menu_button(370);
    click(230, 200);
    EXPECT_EQ(point(3692), (std::pair<int32_t, int32_t>{230, 200}));
}

// An engine shows its tent's arrow diagonally in front of the cursor, not a footprint.
TEST_F(PlacementInputTest, AnEngineShowsItsTentBesideTheCursor) {
    select({add(CHIMP_ENGINEER, 1)});
    press_build_menu_button(190);
    ASSERT_EQ(placement_mode, 190);
    for (const auto& [rotation, x, y] : {std::tuple{0, 201, 201}, {2, 201, 199}, {4, 199, 199}}) {
        SCOPED_TRACE(rotation);
        world_map.view_rotation = rotation;
        map_view.clear_tile_overlays();
        frame(200, 200, false, false, false);
        EXPECT_EQ(mark_on(x, y).first, 1);
        EXPECT_EQ(mark_on(200, 200), (std::pair<int32_t, int32_t>{0, 0}));
    }
    world_map.view_rotation = 0;
    placement_mode = 0;
}

}  // namespace

namespace {

// A finished structure of player 1 with its footprint in the structure layer and the building
// bit on its cells, as placement leaves it.
int32_t stand(int32_t type, int32_t x, int32_t y, int32_t side) {
    const int32_t row = structure_table.create_structure(1, x, y, 8, type, side, 0, 0);
    structure_table[row].state = STRUCT_STATE_FINISHED;
    for (int32_t dy = 0; dy < side; ++dy)
        for (int32_t dx = 0; dx < side; ++dx) {
            const size_t t = size_t(map_rows.tile_index(x + dx, y + dy));
            world_map.structure_layer[t] = int16_t(row);
            world_map.logic_layer[t] |= LOGIC_STRUCTURE_BLOCK;
        }
    return row;
}

// A drawbridge goes out facing the gate beside it, on whichever side the gate lies, and is
// refused with none; a workshop goes out facing the wall it leans on.
TEST_F(PlacementInputTest, ADrawbridgeFacesTheGateBesideItAndAWorkshopItsWall) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    for (int32_t& g : players[1].goods)
        g = 1000;
    const int32_t gate = stand(STRUCT_GATE_MAIN, 180, 180, 7);
    structure_table[gate].variant = 0;  // serves every side
    struct Case {
        const char* where;
        int32_t kind, x, y;  // the footprint's origin
        bool sent;
        int32_t facing;
    };
    const Case cases[] = {
        {"bridge south of the gate", 105, 181, 187, true, 0},
        {"bridge west of the gate", 105, 175, 181, true, 2},
        {"bridge north of the gate", 105, 181, 175, true, 4},
        {"bridge east of the gate", 105, 187, 181, true, 6},
        {"bridge away from any gate", 105, 200, 200, false, 0},
        {"workshop under a wall", 82, 200, 230, true, 0},
        {"workshop in the open", 82, 210, 240, true, 8},
        // Nothing that turns to no wall keeps the last workshop's or bridge's facing: a tower or
        // a house sent with one would draw another facing's block of pictures.
        {"tower after the workshop", 111, 230, 160, true, 15},
        {"bridge again", 105, 175, 181, true, 2},
        {"house after the bridge", 51, 240, 160, true, 15},
    };
    for (int32_t x = 200; x < 204; ++x)
        world_map.logic_layer[size_t(map_rows.tile_index(x, 229))] |= LOGIC_WALL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        placement_mode = c.kind;
        service_calls.clear();
        const int32_t side = footprint_size_of_build_kind(c.kind);
        click(c.x + side / 2, c.y + side / 2);
        if (c.sent) {
            EXPECT_EQ(calls_named("place_structure"),
                      (std::vector<ServiceCall>{
                          {"place_structure", {1, c.x, c.y, c.kind, side, c.facing}}}));
        } else {
            EXPECT_TRUE(calls_named("place_structure").empty());
            EXPECT_EQ(placement_input.place_refused, 1);
        }
    }
    placement_mode = 0;
}

// Dragging the delete tool over the player's wall takes it tile by tile, each tile once, and
// passes over the buildings it crosses; a new press takes a building. The keep's door is refused
// to the tool, and to a chore sent without it.
TEST_F(PlacementInputTest, TheDeleteToolDragsOverWallsAndLeavesTheKeepsPartsStanding) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    for (int32_t x = 200; x < 204; ++x) {
        const size_t t = size_t(map_rows.tile_index(x, 200));
        world_map.logic_layer[t] |= LOGIC_WALL;
        world_map.owner_layer[t] = 0;  // the player less one
    }
    const int32_t hall = stand(STRUCT_WELL, 204, 200, 2);
    const int32_t door = stand(STRUCT_KEEPDOOR, 210, 200, 1);
    placement_mode = 39;
    service_calls.clear();
    const auto over = [](int32_t x, int32_t structure, bool pressed, bool down) {
        map_view.picked_structure = structure;
        map_view.picked_wall_tile = structure ? 0 : map_rows.tile_index(x, 200);
        frame(x, 200, pressed, down, false);
    };
    over(200, 0, true, true);
    over(201, 0, false, true);
    over(201, 0, false, true);  // the same tile again
    over(203, 0, false, true);
    over(204, hall, false, true);  // a building in the wall drag's way
    frame(204, 200, false, false, true);
    const auto wall_call = [](int32_t x) {
        return ServiceCall{"clear_tile", {1, map_rows.tile_index(x, 200)}};
    };
    EXPECT_EQ(calls_named("clear_tile"),
              (std::vector<ServiceCall>{wall_call(200), wall_call(201), wall_call(203)}));
    EXPECT_TRUE(calls_named("mark_structure_removed").empty());
    // The drag marked nothing of the world: a wall tile whose chore came to nothing (here the
    // recorded service leaves it standing) is taken again by the next press, and no tile of the
    // world map carries a mark the other machines lack.
    for (int32_t x = 200; x < 204; ++x)
        EXPECT_EQ(world_map.tile_flags16_layer[size_t(map_rows.tile_index(x, 200))] & 0x400, 0);
    service_calls.clear();
    over(201, 0, true, true);
    frame(201, 200, false, false, true);
    EXPECT_EQ(calls_named("clear_tile"), (std::vector<ServiceCall>{wall_call(201)}));
    service_calls.clear();
    over(204, hall, true, true);
    EXPECT_EQ(calls_named("mark_structure_removed"),
              (std::vector<ServiceCall>{{"mark_structure_removed", {hall}}}));

    service_calls.clear();
    help_tip.kind = 0;
    over(210, door, true, true);
    EXPECT_EQ(help_tip.group, 257);
    net_session.chore_args = {door, 50, structure_table.serial(door), 0, 0, 0};
    net_session.issue_chore(CHORE_DEMOLISH_STRUCTURE);
    net_session.run_due_chores();
    EXPECT_TRUE(calls_named("mark_structure_removed").empty());
    EXPECT_TRUE(calls_named("refund_structure_cost").empty());
    placement_mode = 0;
}

// In the editor's test play a brazier is paid from the gold at hand, so without it none goes up.
TEST_F(PlacementInputTest, ABrazierInTheEditorsTestPlayNeedsItsGold) {
    game_session.game_mode = GAME_MODE_EDITOR_PLAY;
    const size_t t = size_t(map_rows.tile_index(200, 200));
    world_map.logic_layer[t] |= LOGIC_WALL | LOGIC_MERLON;
    world_map.owner_layer[t] = 0;
    const int32_t cost = structure_table.build_kind_gold(148);
    ASSERT_GT(cost, 0);
    placement_mode = 148;
    for (const auto& [gold, sent] : {std::pair{cost - 1, false}, std::pair{cost, true}}) {
        players[1].pending_goods[GOODS_GOLD] = gold;
        service_calls.clear();
        click(200, 200);
        EXPECT_EQ(calls_named("spawn_fly").size(), sent ? 1u : 0u) << gold;
    }
    placement_mode = 0;
}

// While the arrow keys move the view the cursor sweeps over sites it was not aimed at: nothing
// is previewed or placed until the view stands again.
TEST_F(PlacementInputTest, NothingIsPlacedWhileTheKeysScrollTheView) {
    placement_mode = 51;
    key_scroller.active = 1;
    service_calls.clear();
    world_map.preview_layer.fill(0);
    frame(200, 201, false, false, false);
    EXPECT_EQ(shown(200, 201), 0);
    click(200, 201);
    EXPECT_TRUE(calls_named("place_structure").empty());
    key_scroller.active = 0;
    click(200, 201);
    EXPECT_EQ(calls_named("place_structure").size(), 1u);
    placement_mode = 0;
}

}  // namespace
