// The sides that placement finds: a workshop's wall side, a drawbridge's gate side, the oriented
// pieces, a drawbridge's deck and the clearing of a keep's site.
#include <gtest/gtest.h>

#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace {

using PlacementSidesTest = StructureTest;

// The footprint is the 4 by 4 block from (200, 200) to (203, 203), and each wall is painted on the
// line of tiles just outside it. Where three sides are walled, as in "new", the north-west corner
// wins over the north-east one.
TEST_F(PlacementSidesTest, AWorkshopLinedByWallsFindsItsSide) {
    const struct {
        const char* walls;  // n, e, s, w
        // Sides count clockwise in eighths from north, so a corner is odd, and 8 means no wall was
        // found. The offset is 16 times the side as seen in the view: side 3 in rotation 6 turns
        // to (3 - 6) mod 8 = 5, giving 80.
        int32_t rotation, side, offset;
    } cases[] = {{"nw", 0, 7, 112}, {"nw", 2, 7, 80}, {"ne", 0, 1, 16},  {"se", 6, 3, 80},
                 {"s", 0, 4, 64},   {"", 0, 8, 128},  {"new", 0, 7, 112}};
    for (auto c : cases) {
        MapPainter map(400);
        const std::string w = c.walls;
        if (w.find('n') != std::string::npos) map.fill(200, 199, 203, 199, '#');
        if (w.find('e') != std::string::npos) map.fill(204, 200, 204, 203, '#');
        if (w.find('s') != std::string::npos) map.fill(200, 204, 203, 204, '#');
        if (w.find('w') != std::string::npos) map.fill(199, 200, 199, 203, '#');
        world_map.view_rotation = c.rotation;
        world_map.site_refused = 0;
        world_map.find_wall_side(200, 200);
        EXPECT_EQ(world_map.placement_side, c.side) << c.walls << " in " << c.rotation;
        EXPECT_EQ(world_map.placement_side_offset, c.offset) << c.walls << " in " << c.rotation;
    }
}

TEST_F(PlacementSidesTest, ADrawbridgeFindsTheGateItServes) {
    const int32_t gate = place(1, STRUCT_GATE_MAIN, 200, 200, 7, 80);
    structure_table[gate].state = STRUCT_STATE_FINISHED;
    const struct {
        // The bridge's top corner. The gate covers x 200 to 206, so 207 is the first free column
        // east of it, and a 5 wide bridge at 195 ends right against its west face.
        int32_t x, y;
        int32_t refused, side;
    } cases[] = {{207, 201, 0, 6},   // east of the gate: the gate lies west of the bridge
                 {195, 201, 0, 2},   // west of it
                 {201, 207, 1, 0},   // south: not served by a variant-80 gate
                 {230, 230, 1, 0}};  // nowhere near
    for (auto c : cases) {
        world_map.site_refused = 0;
        // Cleared so that a side found for the previous case cannot pass for this one's.
        world_map.placement_side = 0;
        world_map.find_gate_facing(c.x, c.y);
        EXPECT_EQ(world_map.site_refused, c.refused) << c.x << "," << c.y;
        if (c.refused) continue;
        EXPECT_EQ(world_map.placement_side, c.side) << c.x << "," << c.y;
    }
}

// For codes 1 to 7 the rows fit d = (code - rotation) mod 8, with odd d giving frame 2 + (d - 1) /
// 2: code 1 in rotation 2 has d = 7 and frame 5. An even d, as for code 1 in rotation 3, gives 0.
TEST_F(PlacementSidesTest, OrientedPiecesPerRotation) {
    const struct {
        int32_t code, rotation, frame;
    } cases[] = {{80, 0, 1}, {80, 2, 0}, {81, 6, 1}, {1, 2, 5}, {3, 4, 5},
                 {7, 6, 2},  {5, 0, 4},  {9, 0, 0},  {1, 3, 0}};
    for (auto c : cases) {
        world_map.view_rotation = c.rotation;
        EXPECT_EQ(world_map.piece_frame_for_rotation(c.code), c.frame)
            << c.code << " in " << c.rotation;
    }
}

// The edge lines running along the facing do not count as deck: column 0 or 4 for facings 0 and 4,
// row 0 or 4 for facings 2 and 6. The ends do count, as (2, 0) shows for facing 0.
TEST_F(PlacementSidesTest, OnlyChimpsOnTheDeckOccupyADrawbridge) {
    const struct {
        int32_t facing, x, y, occupied;
    } cases[] = {{0, 2, 2, 1}, {0, 0, 2, 0}, {0, 2, 0, 1}, {4, 4, 3, 0},
                 {2, 1, 0, 0}, {2, 0, 2, 1}, {2, 2, 4, 0}, {6, 3, 3, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << c.facing << " at " << c.x << "," << c.y);
        // Each bridge goes on the same tiles, so the one before must be gone.
        SetUp();
        world_map.place_structure(1, 200, 200, 105, 5, c.facing);
        const int32_t bridge = world_map.structure_layer[size_t(map_rows.tile_index(202, 202))];
        ASSERT_GT(bridge, 0);
        const size_t tile = size_t(map_rows.tile_index(200 + c.x, 200 + c.y));
        world_map.chimp_head_layer[tile] = 17;
        EXPECT_EQ(world_map.drawbridge_deck_occupied(bridge), c.occupied);
        world_map.chimp_head_layer[tile] = 0;
    }
}

// The keep covers rows 200 to 206, the statue stands in row 207 just below, and the yard lies in
// the area from row 208 on.
TEST_F(PlacementSidesTest, AKeepsSiteIsClearedOfWhatStandsOnIt) {
    const int32_t inside = place(2, STRUCT_WELL, 202, 202, 3);
    const int32_t doorstep = place(2, STRUCT_STATUE, 203, 207, 1);
    const int32_t yard = place(2, STRUCT_GOODS_YARD, 201, 210, 2);  // the 7 by 7 area below
    const int32_t away = place(2, STRUCT_WELL, 230, 230, 3);
    world_map.clear_keep_site(200, 200, STRUCT_KEEP1, 7);
    EXPECT_EQ(structure_table[inside].state, STRUCT_STATE_FREE);
    EXPECT_EQ(structure_table[doorstep].state, STRUCT_STATE_FREE);
    EXPECT_EQ(structure_table[yard].state, STRUCT_STATE_FREE);
    EXPECT_EQ(structure_table[away].state, STRUCT_STATE_NEW);
}

}  // namespace
