// The tile pictures of small map objects and lifting veg and small objects off the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/gfx/sprite_bank.h"
#include "tests/structures/structure_fixture.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/veg_table.h"

namespace map_object_footprints_test {

namespace {

using MapObjectFootprintsTest = StructureTest;

size_t tile(int32_t x, int32_t y) {
    return size_t(map_rows.tile_index(x, y));
}

// A small object of the side and turn at (x, y) with its footprint marked as placing does.
int32_t small_object(int32_t x, int32_t y, int32_t side, int32_t turn) {
    const int32_t row = veg_table.create_small_veg(x, y, 5, side, turn);
    for (int32_t dy = 0; dy < side; ++dy)
        for (int32_t dx = 0; dx < side; ++dx) {
            world_map.logic_layer[tile(x + dx, y + dy)] |= LOGIC_SMALL_VEG;
            world_map.veg_layer[tile(x + dx, y + dy)] = int16_t(2000 + row);
        }
    return row;
}

std::vector<int32_t> pictures(int32_t x, int32_t y, int32_t side) {
    std::vector<int32_t> p;
    for (int32_t dy = 0; dy < side; ++dy)
        for (int32_t dx = 0; dx < side; ++dx)
            p.push_back(world_map.tile_gfx_layer[tile(x + dx, y + dy)]);
    std::sort(p.begin(), p.end());
    return p;
}

TEST_F(MapObjectFootprintsTest, ASmallObjectShowsTheRotationBlockOfItsTurnAndTheView) {
    const int32_t row = small_object(200, 200, 2, 0);
    const SmallVeg& s = veg_table.small_rows[size_t(row)];
    const int32_t base = sprite_bank.first_image[size_t(s.gm1)] + s.image;
    // Block = ((turn + rotation) mod 8) / 2, each block side * side pieces on.
    const struct {
        int32_t turn, rotation, block;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {0, 6, 3}, {6, 4, 1}, {7, 2, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.turn << " " << c.rotation);
        veg_table.small_rows[size_t(row)].value2 = int16_t(c.turn);
        world_map.view_rotation = c.rotation;
        world_map.draw_small_object(row);
        const int32_t b = base + 4 * c.block;
        EXPECT_EQ(pictures(200, 200, 2), (std::vector<int32_t>{b, b + 1, b + 2, b + 3}));
    }
    world_map.view_rotation = 0;
    // A wall tile keeps its own picture; a free row draws nothing.
    world_map.tile_gfx_layer[tile(201, 201)] = 7;
    world_map.logic_layer[tile(201, 201)] |= LOGIC_WALL;
    world_map.draw_small_object(row);
    EXPECT_EQ(world_map.tile_gfx_layer[tile(201, 201)], 7);
    world_map.tile_gfx_layer[tile(200, 200)] = 9;
    world_map.draw_small_object(0);
    world_map.draw_small_object(kSmallVegRows);
    EXPECT_EQ(world_map.tile_gfx_layer[tile(200, 200)], 9);
}

TEST_F(MapObjectFootprintsTest, ClearingASmallObjectLiftsOnlyItsOwnCells) {
    const int32_t a = small_object(200, 200, 3, 0);
    const int32_t b = small_object(203, 200, 1, 0);
    world_map.clear_object_footprint(a);
    for (int32_t dy = 0; dy < 3; ++dy)
        for (int32_t dx = 0; dx < 3; ++dx) {
            EXPECT_EQ(world_map.veg_layer[tile(200 + dx, 200 + dy)], 0);
            EXPECT_EQ(world_map.logic_layer[tile(200 + dx, 200 + dy)] & LOGIC_SMALL_VEG, 0u);
        }
    EXPECT_EQ(world_map.veg_layer[tile(203, 200)], 2000 + b);
    EXPECT_NE(world_map.logic_layer[tile(203, 200)] & LOGIC_SMALL_VEG, 0u);
}

TEST_F(MapObjectFootprintsTest, ClearingABigVegLiftsItsTileAndItsCanopy) {
    // An oak planted at size 3 spreads its canopy over the 3 by 3 around it.
    const int32_t row = veg_table.create_veg(200, 200, VEG_OAK, 3, 0, 0, 3);
    ASSERT_GT(row, 0);
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            world_map.logic_layer[tile(200 + dx, 200 + dy)] |= LOGIC_VEG_FOOTPRINT;
    world_map.logic_layer[tile(200, 200)] |= LOGIC_VEG;
    world_map.veg_layer[tile(200, 200)] = int16_t(row);
    world_map.clear_veg_footprint(row);
    EXPECT_EQ(world_map.veg_layer[tile(200, 200)], 0);
    EXPECT_EQ(world_map.logic_layer[tile(200, 200)] & LOGIC_VEG, 0u);
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx) {
            const bool canopy = std::abs(dx) <= 1 && std::abs(dy) <= 1;
            EXPECT_EQ((world_map.logic_layer[tile(200 + dx, 200 + dy)] & LOGIC_VEG_FOOTPRINT) == 0,
                      canopy)
                << dx << " " << dy;
        }
}

}  // namespace

namespace {

using TileRefresherTest = StructureTest;

size_t at(int32_t x, int32_t y) {
    return size_t(map_rows.tile_index(x, y));
}

void refresh_everything() {
    world_map.request_world_refresh();
    world_map.refresh_tile_graphics();
}

// The tile refresher lays every small object's picture over the ground of all its cells, the
// cells it reaches after the object's origin included; an object whose sprite file is not
// loaded keeps the ground.
TEST_F(TileRefresherTest, SmallObjectsKeepTheirPicturesOverTheGround) {
    const int32_t row = veg_table.create_small_veg(200, 200, 5, 2, 0);
    for (int32_t dy = 0; dy < 2; ++dy)
        for (int32_t dx = 0; dx < 2; ++dx) {
            world_map.logic_layer[at(200 + dx, 200 + dy)] |= LOGIC_SMALL_VEG;
            world_map.veg_layer[at(200 + dx, 200 + dy)] = int16_t(2000 + row);
        }
    SmallVeg& s = veg_table.small_rows[size_t(row)];
    ASSERT_GT(s.gm1, 0);
    sprite_bank.first_image[size_t(s.gm1)] = 3000;
    world_map.view_rotation = 0;
    refresh_everything();
    const int32_t b = 3000 + s.image;
    EXPECT_EQ(world_map.tile_gfx_layer[at(200, 200)], b + 3);  // the back cell, piece 3
    EXPECT_EQ(world_map.tile_gfx_layer[at(201, 201)], b);
    EXPECT_EQ(world_map.tile_gfx_layer[at(200, 201)] + world_map.tile_gfx_layer[at(201, 200)],
              2 * b + 3);
    sprite_bank.first_image[size_t(s.gm1)] = 0;
    refresh_everything();
    EXPECT_LT(world_map.tile_gfx_layer[at(200, 200)], 3000);
}

// After the view turns, the refresher moves a structure's anchor marks to the cells the
// drawing now starts from: the workers' mark (0x8) to the cell in front, the effects' mark
// (0x4) one cell in from it.
TEST_F(TileRefresherTest, AnchorMarksFollowTheViewRotation) {
    world_map.view_rotation = 0;
    const int32_t row = place(1, STRUCT_WELL, 200, 200, 3);
    world_map.mark_structure_anchors(row);
    ASSERT_TRUE(world_map.tile_flags16_layer[at(202, 202)] & 0x8);
    world_map.view_rotation = 4;
    refresh_everything();
    EXPECT_TRUE(world_map.tile_flags16_layer[at(200, 200)] & 0x8);
    EXPECT_TRUE(world_map.tile_flags16_layer[at(201, 201)] & 0x4);
    EXPECT_FALSE(world_map.tile_flags16_layer[at(202, 202)] & 0xc);
}

}  // namespace

}  // namespace map_object_footprints_test
