// The editor's height brush and its region flood on painted maps.
#include <gtest/gtest.h>

#include <string>

#include "net/chore.h"
#include "tests/world/world_fixture.h"

namespace {

using EditorBrushesTest = WorldTest;

int32_t height_at(const MapPainter& map, int32_t x, int32_t y) {
    return world_map.height_layer[size_t(map.tile(x, y))];
}

TEST_F(EditorBrushesTest, RaiseAndLowerKeepEachKindOfGroundInItsRange) {
    struct Case {
        char symbol;
        int32_t height, step, expected;
    };
    for (const Case c : {
             Case{'.', 8, 1, 9},      // plain ground rises by one
             Case{'.', 128, 1, 128},  // and stops at the top of its range
             Case{'.', 8, -1, 8},     // it never sinks below 8
             Case{'s', 0, 1, 0},      // sea is held at 0
             Case{'m', 20, 1, 20},    // a dug moat stays within 0..20
         }) {
        SCOPED_TRACE(c.symbol);
        MapPainter map(400);
        map.paint(200, 200, {std::string_view(&c.symbol, 1)});
        map.set_height(200, 200, c.height);
        world_map.brush_target_mode = 2;
        world_map.brush_height(map.tile(200, 200), 200, 1, c.step);
        EXPECT_EQ(height_at(map, 200, 200), c.expected);
    }
}

TEST_F(EditorBrushesTest, TheBrushLeavesWallsAndStructuresAndCoversItsDiamond) {
    MapPainter map(400);
    map.fill(196, 196, 204, 204, '.');
    map.paint(201, 200, {"#"});
    const int32_t wall = height_at(map, 201, 200);
    world_map.brush_target_mode = 0;
    world_map.brush_height(map.tile(200, 200), 200, 3, 1);  // 13 tiles: radius 2
    EXPECT_EQ(height_at(map, 200, 200), 9);
    EXPECT_EQ(height_at(map, 200, 202), 9) << "two steps south is inside";
    EXPECT_EQ(height_at(map, 200, 203), 8) << "three steps is outside";
    EXPECT_EQ(height_at(map, 201, 200), wall) << "walls keep their height";
}

TEST_F(EditorBrushesTest, TheFloodRaisesItsOwnRegionWithinTheLimitOnly) {
    MapPainter map(400);
    map.fill(180, 180, 220, 220, '.');
    map.fill(203, 0, 203, 399, '~');  // a river splits the map
    map.update_passability();
    ASSERT_NE(map.region(200, 200), map.region(206, 200));
    world_map.brush_target_mode = 0;
    // Centres are the region's tiles within 10 steps; each raises a brush of radius 3.
    map_search.editor_flood_height(200, 200, 10);
    EXPECT_GT(height_at(map, 200, 200), 8);
    EXPECT_GT(height_at(map, 205, 200), 8) << "a brush reaches over the river's edge";
    EXPECT_EQ(height_at(map, 206, 200), 8) << "but no centre lies across the river";
    EXPECT_GT(height_at(map, 188, 200), 8);
    EXPECT_EQ(height_at(map, 187, 200), 8) << "beyond the step limit and the brush";
    EXPECT_EQ(world_map.tile_graphics_request, 1);

    map_search.editor_flood_height(500, 500, 2);  // off the map: nothing happens
}

TEST_F(EditorBrushesTest, PaintingAGroundKindSkipsWhatIsNotOpenGround) {
    struct Case {
        char symbol;
        int32_t kind;
        uint8_t expected;
        int32_t height;
    };
    for (const Case c : {
             Case{'.', LOGIC2_FERTILE_3, LOGIC2_FERTILE_3, 8},
             Case{'.', LOGIC2_TAN, LOGIC2_TAN, 0},  // tan ground lies at height 0
             Case{'~', LOGIC2_FERTILE_3, 0, -1},    // water, sea, moat and ford keep theirs
             Case{'s', LOGIC2_FERTILE_3, 0, -1}, Case{'m', LOGIC2_FERTILE_3, 0, -1},
             Case{'=', LOGIC2_FERTILE_3, 0, -1},
             Case{'#', LOGIC2_FERTILE_3, 0, -1},  // so do walls, buildings and trees
             Case{'B', LOGIC2_FERTILE_3, 0, -1}, Case{'T', LOGIC2_FERTILE_3, 0, -1},
             Case{'.', 4, 0, -1},  // plateau kinds are the plateau brush's
         }) {
        SCOPED_TRACE(std::string(1, c.symbol) + " " + std::to_string(c.kind));
        MapPainter map(400);
        map.paint(200, 200, {std::string_view(&c.symbol, 1)});
        world_map.logic2_layer[size_t(map.tile(200, 200))] = 0;
        const int32_t before = height_at(map, 200, 200);
        world_map.brush_terrain_kind(1, map.tile(200, 200), 200, 1, 0, c.kind);
        EXPECT_EQ(world_map.logic2_layer[size_t(map.tile(200, 200))], c.expected);
        EXPECT_EQ(height_at(map, 200, 200), c.height < 0 ? before : c.height);
    }
}

}  // namespace
