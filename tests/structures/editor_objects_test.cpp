// The map editor's objects on painted maps: map items flatten their footprint, trees are planted
// only on free ground, and the eraser takes veg, keeps with their goods yards and people off the
// brush area.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/game_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/veg_record.h"
#include "world/veg_table.h"

namespace editor_objects_test {

namespace {

int32_t tile(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

int32_t used_small_rows() {
    int32_t n = 0;
    for (const SmallVeg& s : veg_table.small_rows)
        n += s.state != 0;
    return n;
}

// Counts whatever isn't free, wrecks included, which is what lets the keep test rule them out.
int32_t live_structures() {
    int32_t n = 0;
    for (int32_t r = 1; r < kStructureRows; ++r)
        n += structure_table[r].state != STRUCT_STATE_FREE;
    return n;
}

using EditorObjectsTest = StructureTest;

TEST_F(EditorObjectsTest, ALargeMapItemFlattensItsFootprintToTheMiddleHeight) {
    MapPainter map(400);
    map.fill(190, 190, 210, 210, '.');
    // A checkerboard of 10 and 30, whose middle is 20: no tile here starts at 20, so a flattened
    // one can't be mistaken for one left alone.
    for (int32_t y = 196; y <= 204; ++y)
        for (int32_t x = 196; x <= 204; ++x)
            map.set_height(x, y, (x + y) % 2 ? 10 : 30);
    world_map.place_map_item(200, 200, 12);
    int32_t covered = 0;
    // The area scanned is wider than the uneven ground, so the 16 tiles counted, a 4 by 4 block,
    // are the whole footprint and not a part cut off by the loop.
    for (int32_t y = 194; y <= 206; ++y)
        for (int32_t x = 194; x <= 206; ++x) {
            const size_t t = size_t(tile(x, y));
            if (!(world_map.logic_layer[t] & LOGIC_SMALL_VEG)) continue;
            ++covered;
            EXPECT_EQ(world_map.height_layer[t], 20) << x << "," << y;
            EXPECT_EQ(world_map.veg_layer[t], world_map.veg_layer[size_t(tile(200, 200))]);
        }
    EXPECT_EQ(covered, 16);
    EXPECT_EQ(used_small_rows(), 1);
}

TEST_F(EditorObjectsTest, AMapItemOverATreeOrOffTheMapUsesNoRecord) {
    MapPainter map(400);
    map.fill(190, 190, 210, 210, '.');
    world_map.brush_plant_veg(200, 200, 40);
    // Taken after the tree is planted, so only the items can change the count. The three
    // placements fail for different reasons: a tree in the way, a tile off the map and an unknown
    // variant.
    const int32_t used = used_small_rows();
    world_map.place_map_item(200, 200, 0);
    world_map.place_map_item(0, 0, 0);
    world_map.place_map_item(205, 205, 16);  // no such variant
    EXPECT_EQ(used_small_rows(), used);
}

TEST_F(EditorObjectsTest, TreesArePlantedOnlyWhereTheirBrushIsFree) {
    struct Case {
        const char* what;
        int32_t wall_x;  // a wall this far east of the tree; 0 none
        bool planted;
    };
    for (const Case c : {Case{"open ground", 0, true}, Case{"wall two steps away", 2, false},
                         Case{"wall three steps away", 3, true}}) {
        SCOPED_TRACE(c.what);
        // Has to give fresh ground: the tree that the first case plants at (200, 200) would
        // otherwise still stand there when the second case expects none.
        MapPainter map(400);
        map.fill(190, 190, 210, 210, '.');
        // A brush of size 3 reaches two steps along the axes, so a wall at 202 lies in it and one
        // at 203 doesn't.
        if (c.wall_x) map.paint(200 + c.wall_x, 200, {"#"});
        world_map.brush_plant_veg(200, 200, 40);  // a chestnut: planting brush size 3
        const int32_t row = world_map.veg_layer[size_t(tile(200, 200))];
        // Tree rows are the numbers from 1 to kSmallVegBase - 1; 0 means no veg on the tile.
        EXPECT_EQ(row > 0 && row < kSmallVegBase, c.planted);
        if (!c.planted) continue;
        EXPECT_TRUE(world_map.logic_layer[size_t(tile(200, 200))] & LOGIC_VEG);
        EXPECT_TRUE(world_map.logic_layer[size_t(tile(201, 201))] & LOGIC_VEG_FOOTPRINT)
            << "its canopy is marked";
    }
}

TEST_F(EditorObjectsTest, ErasingAKeepOrItsGoodsYardTakesBothWithoutWrecks) {
    for (const bool at_yard : {false, true}) {
        SCOPED_TRACE(at_yard ? "the yard" : "the keep");
        SetUp();
        game_session.game_mode = GAME_MODE_MAP_EDITOR;
        const int32_t keep = place(1, STRUCT_KEEP1, 200, 200, 7);
        const int32_t yard = place(1, STRUCT_GOODS_YARD, 212, 200, 4);
        const int32_t other = place(2, STRUCT_GOODS_YARD, 180, 200, 4);
        // Registers the pair as player 1's keep and goods yard. The yard at 180 belongs to player
        // 2 and must survive.
        players[1].key_structures[kKeepSlot].structure = keep;
        players[1].key_structures[1].structure = yard;
        for (const int32_t row : {keep, yard, other})
            structure_table[row].state = STRUCT_STATE_FINISHED;
        const int32_t at = at_yard ? yard : keep;
        world_map.brush_erase(structure_table[at].tile_x, structure_table[at].tile_y, 1);
        tick();  // the removals are carried out
        EXPECT_EQ(structure_table[keep].state, STRUCT_STATE_FREE);
        EXPECT_EQ(structure_table[yard].state, STRUCT_STATE_FREE);
        // A wreck would take up a row of its own and raise this count above 1.
        EXPECT_EQ(live_structures(), 1) << "only the other player's yard stands: no wrecks";
        EXPECT_NE(structure_table[other].state, STRUCT_STATE_FREE);
    }
}

TEST_F(EditorObjectsTest, ErasingTakesVegItemsAndEveryChimpOnTheBrush) {
    MapPainter map(400);
    map.fill(190, 190, 210, 210, '.');
    world_map.place_map_item(199, 199, 4);  // a 2 by 2 item
    world_map.brush_plant_veg(201, 200, 43);
    std::vector<int32_t> inside, outside;
    // Tiles of the 13 of brush size 3 around (200, 200), and one just beyond them.
    for (const auto& [dx, dy] : {std::pair{0, 0}, {0, -2}, {2, 0}, {-1, 1}, {-1, -1}})
        inside.push_back(
            chimp_table.create_chimp(1, 1, (200 + dx) * 8, (200 + dy) * 8, 8, CHIMP_PEASANT));
    // Chimp positions count 8 units to a tile, so 203 * 8 is tile 203, three steps east and one
    // beyond the brush's reach.
    outside.push_back(chimp_table.create_chimp(1, 1, 203 * 8, 200 * 8, 8, CHIMP_PEASANT));
    world_map.brush_erase(200, 200, 3);
    EXPECT_EQ(used_small_rows(), 0);
    // Covers more than the brush's 13 tiles, so veg marks left just outside it would show up too.
    for (int32_t y = 196; y <= 204; ++y)
        for (int32_t x = 196; x <= 204; ++x) {
            EXPECT_EQ(world_map.veg_layer[size_t(tile(x, y))], 0) << x << "," << y;
            EXPECT_FALSE(world_map.logic_layer[size_t(tile(x, y))] & LOGIC_SMALL_VEG);
        }
    // No tick has run since the erase, so the chimps are only marked for removal here; their rows
    // aren't freed yet.
    for (const int32_t c : inside)
        EXPECT_EQ(chimp_table[c].status, CHIMP_STATUS_REMOVE);
    for (const int32_t c : outside)
        EXPECT_NE(chimp_table[c].status, CHIMP_STATUS_REMOVE);
}

TEST_F(EditorObjectsTest, AnEraseCentredOffTheMapDoesNothing) {
    MapPainter map(160);
    const int32_t c = chimp_table.create_chimp(1, 1, 200 * 8, 200 * 8, 8, CHIMP_PEASANT);
    // Both centres lie off the map, and the whole brush is then ignored, even at size 7; the chimp
    // at (200, 200) stays unmarked.
    world_map.brush_erase(0, 0, 7);
    world_map.brush_erase(399, 399, 7);
    EXPECT_NE(chimp_table[c].status, CHIMP_STATUS_REMOVE);
}

}  // namespace

}  // namespace editor_objects_test
