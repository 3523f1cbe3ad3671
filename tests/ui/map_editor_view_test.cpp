// The map editor view's tools: each stroke goes out as its chore with the brush, once per tile,
// along a locked line when asked; the buttons step the brush and the panels; the cursor preview
// leaves the game as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "net/chore_services.h"
#include "rules/game_session.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "tests/ui/selection_fixture.h"
#include "ui/game_view_input.h"
#include "ui/interface_services.h"
#include "ui/map_editor_view.h"
#include "ui/map_view.h"
#include "ui/screen_manager.h"
#include "world/logic_bits.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// Feeds the map editor's tools one frame at a time and checks the calls that come out. frame
// writes a tile and the mouse buttons into the globals, handle_editor_map_tools reads them, and
// run_due_chores turns what was queued into calls recorded in service_calls. stroke strings frames
// into a press, a drag and a release. The tool chosen stands in placement_mode, while editor_tools
// holds the brush and the line lock. These are globals, so SetUp resets them and tests that loop
// over tools reset what they need again.
class MapEditorViewTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        game_session.game_mode = GAME_MODE_MAP_EDITOR;
        editor_tools.reset();
        scenario.editor_multiplayer_map = 0;
        placement_mode = 0;
        world_map.view_rotation = 0;
        // Cleared last, so that calls made during the set-up do not count as a tool's.
        service_calls.clear();
    }
    // One frame of the editor's map tools with the cursor over tile (x, y).
    static void frame(int32_t x, int32_t y, bool pressed, bool down, bool right_released = false) {
        map_view.mouse_over_map = 1;
        // The tile under the cursor is set directly, without a pointer position, and the raw tile
        // is kept equal to it.
        map_view.atom_tile = map_view.atom_tile_raw = map_rows.tile_index(x, y);
        mouse.left_pressed = pressed, mouse.left_down = down;
        mouse.right_released = right_released;
        handle_editor_map_tools();
        net_session.run_due_chores();
    }
    // pressed is true in the first frame only, while down stays true for the whole drag. The
    // closing frame has both false, which is the release that lets the next stroke count as a new
    // one.
    static void stroke(std::initializer_list<std::pair<int32_t, int32_t>> tiles) {
        bool first = true;
        for (const auto& [x, y] : tiles) {
            frame(x, y, first, true);
            first = false;
        }
        frame(0, 0, false, false);
    }
    static int32_t tile(int32_t x, int32_t y) { return map_rows.tile_index(x, y); }
    // Leaves out the two refresh calls, so a test can compare the whole list with the tool's own
    // call.
    static std::vector<ServiceCall> editor_calls() {
        std::vector<ServiceCall> calls;
        for (const ServiceCall& c : service_calls)
            if (c.name != "mark_changed_area" && c.name != "request_minimap_refresh")
                calls.push_back(c);
        return calls;
    }
};

TEST_F(MapEditorViewTest, EveryToolSendsItsChoreWithTheBrush) {
    const int32_t t = tile(200, 200);
    struct Case {
        int32_t mode, brush;
        ServiceCall call;
    };
    // Modes 2 and 3 share a service and differ in the sign of the last argument, 1 to raise and -1
    // to lower. Some brushes take a tile index and others x and y. The cast in the row of mode 49
    // is needed because 0x80000000 does not fit a positive int32_t. In the row of mode 207, brush
    // 5 has radius 5 / 2 = 2, and 2 * 4 looks + look 0 gives 8.
    const Case cases[] = {
        {2, 7, {"brush_height", {t, 7, 1}}},
        {3, 2, {"brush_height", {t, 2, -1}}},
        {4, 3, {"brush_terrain_kind", {1, t, 3, 1, 0}}},
        {5, 4, {"brush_reset_terrain", {t, 4}}},
        {7, 1, {"brush_terrain_kind", {1, t, 1, 0, 1}}},
        {8, 5, {"brush_terrain_kind", {1, t, 5, 0, 32}}},
        {10, 7, {"brush_terrain_kind", {1, t, 7, 0x80, 0}}},
        {14, 7, {"brush_terrain_kind", {1, t, 7, 0x100000, 0}}},
        {17, 6, {"brush_terrain_kind", {1, t, 6, 0x20000000, 0}}},
        {19, 7, {"brush_terrain_kind", {1, t, 7, 0, 16}}},
        {49, 3, {"brush_terrain_kind", {1, t, 3, int32_t(0x80000000u), 0}}},
        {340, 7, {"brush_terrain_kind", {1, t, 7, 0, 64}}},
        {341, 7, {"brush_terrain_kind", {1, t, 7, 0, 128}}},  // the iron kind as its byte
        {21, 4, {"brush_set_height", {t, 4, 0}}},
        {23, 7, {"brush_smooth", {t, 7, 1}}},
        {36, 7, {"editor_flood_height", {200, 200, 5}}},
        {37, 1, {"editor_flood_height", {200, 200, 3}}},
        {39, 3, {"brush_erase", {200, 200, 3}}},
        {47, 7, {"brush_plateau", {t, 7, 4}}},
        {48, 2, {"brush_plateau", {t, 2, 8}}},
        {41, 7, {"brush_plant_veg", {200, 200, 41}}},
        {155, 7, {"brush_plant_veg", {200, 200, 155}}},
        {207, 5, {"place_map_item", {200, 200, 8}}},  // radius 2: the third size, first look
        {223, 7, {"spawn_animal_pack", {223, 200, 200, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        editor_tools.reset();
        editor_tools.brush_size = c.brush;
        press_editor_tool_button(c.mode);
        // Cleared after the button, so that only the stroke's calls are compared.
        service_calls.clear();
        stroke({{200, 200}});
        // The whole list is compared, so a second call from the same stroke fails as surely as a
        // wrong argument.
        EXPECT_EQ(editor_calls(), std::vector<ServiceCall>{c.call});
    }
}

TEST_F(MapEditorViewTest, TheSignpostPondsAndNoToolSendNothingFromTheTools) {
    for (const int32_t mode : {0, 59, 325, 327}) {
        SCOPED_TRACE(mode);
        // Written directly, not through the button, so that only the map tools' answer to the mode
        // is tested. Mode 0 is no tool and 59 is the signpost.
        placement_mode = mode;
        service_calls.clear();
        stroke({{200, 200}, {201, 200}});
        EXPECT_TRUE(editor_calls().empty());
    }
}

TEST_F(MapEditorViewTest, AStrokeSendsOneChorePerTileNotPerFrame) {
    press_editor_tool_button(2);
    // Six frames over three different tiles: three on the first, two on the second and one on the
    // third, which must come to three chores.
    stroke({{200, 200}, {200, 200}, {200, 200}, {201, 200}, {201, 200}, {202, 201}});
    const auto calls = calls_named("brush_height");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].args[0], tile(201, 200));
    EXPECT_EQ(calls[2].args[0], tile(202, 201));
    // A new press on the same tile is a new stroke.
    stroke({{202, 201}});
    EXPECT_EQ(calls_named("brush_height").size(), 4u);
}

TEST_F(MapEditorViewTest, ALockedLineKeepsThePressTilesRowOrColumnAsTheViewIsTurned) {
    struct Case {
        int32_t lock, rotation;
        bool keeps_y;
    };
    // With the view at 0 or 4, lock 1 keeps y and lock 2 keeps x. A turn to 2 or 6 swaps the map's
    // axes on the screen, so the same lock keeps the other one: lock 1 at 2 holds x, and lock 2 at
    // 6 holds y.
    for (const Case c : {Case{1, 0, true}, Case{2, 0, false}, Case{1, 2, false}, Case{2, 6, true},
                         Case{1, 4, true}}) {
        SCOPED_TRACE(std::to_string(c.lock) + " " + std::to_string(c.rotation));
        editor_tools.reset();
        editor_tools.line_lock = c.lock;
        world_map.view_rotation = c.rotation;
        press_editor_tool_button(39);
        service_calls.clear();
        // The stroke runs diagonally, so that both axes change under the cursor. The free one must
        // follow with 200, 201, 202 while the locked one stays at the press tile's 200.
        stroke({{200, 200}, {201, 201}, {202, 202}});
        const auto calls = calls_named("brush_erase");
        ASSERT_EQ(calls.size(), 3u);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(calls[size_t(i)].args[0], c.keeps_y ? 200 + i : 200);
            EXPECT_EQ(calls[size_t(i)].args[1], c.keeps_y ? 200 : 200 + i);
        }
    }
    world_map.view_rotation = 0;
}

TEST_F(MapEditorViewTest, RocksStepThroughTheirFourLooksAtTheBrushesSize) {
    // Brush 3 has radius 3 / 2 = 1, so the variants start at 1 * 4 = 4, and the four looks give 4
    // to 7. Eight strokes go round twice.
    editor_tools.brush_size = 3;
    press_editor_tool_button(205);
    for (int32_t x = 200; x < 208; ++x)
        stroke({{x, 200}});
    std::vector<int32_t> variants;
    for (const ServiceCall& c : calls_named("place_map_item"))
        variants.push_back(c.args[2]);
    EXPECT_EQ(variants, (std::vector<int32_t>{4, 5, 6, 7, 4, 5, 6, 7}));
}

TEST_F(MapEditorViewTest, TheBrushButtonWrapsAndRocksTakeOddSizesOnly) {
    struct Case {
        int32_t tool, size, button, expected;
    };
    // Sizes run from 1 to 7 and wrap at both ends. A plain tool steps by one, 3 to 4, while a rock
    // tool goes to the next odd size, so 4 becomes 5 or 3.
    for (const Case c : {
             Case{2, 7, EDITOR_BUTTON_BRUSH_UP, 1},
             Case{2, 1, EDITOR_BUTTON_BRUSH_DOWN, 7},
             Case{2, 3, EDITOR_BUTTON_BRUSH_UP, 4},
             Case{206, 4, EDITOR_BUTTON_BRUSH_UP, 5},  // a rock tool skips the even sizes
             Case{206, 4, EDITOR_BUTTON_BRUSH_DOWN, 3},
             Case{206, 7, EDITOR_BUTTON_BRUSH_UP, 1},
             Case{206, 1, EDITOR_BUTTON_BRUSH_DOWN, 7},
         }) {
        SCOPED_TRACE(std::to_string(c.tool) + " " + std::to_string(c.size));
        editor_tools.reset();
        press_editor_tool_button(c.tool);
        // Set after the tool is chosen, because choosing a rock tool would already lift 4 to 5 and
        // the button would never meet an even size.
        editor_tools.brush_size = c.size;
        press_editor_tool_button(c.button);
        EXPECT_EQ(editor_tools.brush_size, c.expected);
        // The radius is half the size rounded down, 5 giving 2 and 1 giving 0, and must be kept in
        // step whenever the button changes the size.
        EXPECT_EQ(editor_tools.brush_radius, c.expected / 2);
    }
    editor_tools.reset();
    editor_tools.brush_size = 2;
    press_editor_tool_button(209);
    EXPECT_EQ(editor_tools.brush_size, 3) << "choosing a rock lifts an even size";
}

TEST_F(MapEditorViewTest, PanelSelectorsShowTheirPanelAndDropTheTool) {
    ScreenManager& sm = screen_manager;
    open_map_editor_view();
    // Opening the view and choosing a panel are both requests, which take effect when the pending
    // switch is applied.
    sm.apply_pending_switch();
    ASSERT_EQ(sm.current_view, VIEW_MAP_EDITOR);
    press_editor_tool_button(2);
    // The panel already shown: nothing changes, the tool stays.
    switch_editor_panel(sm.current_kind);
    EXPECT_EQ(placement_mode, 2);
    switch_editor_panel(EDITOR_PANEL_WATER);
    sm.apply_pending_switch();
    EXPECT_EQ(sm.current_kind, EDITOR_PANEL_WATER);
    EXPECT_EQ(placement_mode, 0);
    // A multiplayer map's features have no signpost.
    scenario.editor_multiplayer_map = 1;
    switch_editor_panel(EDITOR_PANEL_FEATURES);
    sm.apply_pending_switch();
    EXPECT_EQ(sm.current_kind, EDITOR_PANEL_FEATURES_MULTIPLAYER);
    // The features panel was asked for, but the multiplayer flag led to its own variant. Tool 59
    // must be missing there and appear exactly once in the ordinary one.
    const auto& tools = editor_panel_tools(sm.current_kind);
    EXPECT_EQ(std::count(tools.begin(), tools.end(), 59), 0);
    EXPECT_EQ(std::count(editor_panel_tools(EDITOR_PANEL_FEATURES).begin(),
                         editor_panel_tools(EDITOR_PANEL_FEATURES).end(), 59),
              1);
}

TEST_F(MapEditorViewTest, ARightClickDropsTheToolUnlessAGestureJustActed) {
    press_editor_tool_button(3);
    // The mark spares the tool for one release only. The first release uses it up, so the second,
    // with the same input, drops the tool.
    editor_tools.gesture_mark = 1;  // a zoom stroke of this press
    frame(200, 200, false, false, true);
    EXPECT_EQ(placement_mode, 3) << "the release that ends the gesture keeps the tool";
    frame(200, 200, false, false, true);
    EXPECT_EQ(placement_mode, 0);
}

// The brush preview is drawn into the preview layer only: the map, the tables and the random
// cursors stay as they were, and nothing goes out.
TEST_F(MapEditorViewTest, ThePreviewChangesNothingOfTheGame) {
    MapPainter map(400);
    map.fill(180, 180, 220, 220, '.').paint(200, 203, {"~~s"});
    // An item is placed as well, so that the snapshots below hold more than bare ground.
    world_map.place_map_item(186, 186, 12);
    // const auto takes copies here, so the comparisons at the end are made with the state before
    // the previews.
    const auto logic = world_map.logic_layer;
    const auto heights = world_map.height_layer;
    const auto veg = world_map.veg_layer;
    const auto small = veg_table.small_rows;
    const uint32_t primary = random_table.primary_value, secondary = random_table.secondary_value;
    service_calls.clear();
    for (const int32_t mode : {2, 4, 7, 14, 23, 39, 41, 205, 207, 220, 341}) {
        SCOPED_TRACE(mode);
        press_editor_tool_button(mode);
        // Emptied for each mode, so that what is found drawn belongs to this mode and not to the
        // one before.
        world_map.preview_layer.fill(0);
        // No button is down: the cursor only hovers, which must draw the brush without sending
        // anything.
        frame(200, 200, false, false);
        const bool drawn =
            std::any_of(world_map.preview_layer.begin(), world_map.preview_layer.end(),
                        [](uint16_t p) { return p != 0; });
        EXPECT_TRUE(drawn) << "the cursor shows the brush";
    }
    EXPECT_TRUE(editor_calls().empty());
    EXPECT_EQ(world_map.logic_layer, logic);
    EXPECT_EQ(world_map.height_layer, heights);
    EXPECT_EQ(world_map.veg_layer, veg);
    EXPECT_EQ(std::memcmp(&veg_table.small_rows, &small, sizeof small), 0);
    EXPECT_EQ(random_table.primary_value, primary);
    EXPECT_EQ(random_table.secondary_value, secondary);
}

// The whole road: a stroke of the raise tool through the real brush service lifts the ground.
TEST_F(MapEditorViewTest, AStrokeThroughTheChoresShapesTheMap) {
    MapPainter map(400);
    map.fill(180, 180, 220, 220, '.');
    // The real services replace the recording ones, so from here the chores change the map itself.
    chore_services = default_chore_services();
    editor_tools.brush_size = 2;
    press_editor_tool_button(2);
    world_map.brush_target_mode = 2;
    // Size 2 has radius 1, so the two brushes cover x 199 to 201 and 201 to 203. From a ground
    // height of 8, tile 201 is raised by both to 10, 200 and 203 by one to 9, and 205 lies outside
    // and stays at 8.
    stroke({{200, 200}, {202, 200}});
    const auto h = [&](int32_t x, int32_t y) { return world_map.height_layer[size_t(tile(x, y))]; };
    EXPECT_EQ(h(200, 200), 9);
    EXPECT_EQ(h(201, 200), 10) << "inside both brushes";
    EXPECT_EQ(h(203, 200), 9);
    EXPECT_EQ(h(205, 200), 8);
}

}  // namespace
