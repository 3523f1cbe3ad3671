// The diamond's geometry: tile indexes, row tables, neighbour offsets, the play-area mask, and
// the edge marks of every map size.
#include <gtest/gtest.h>

#include "tests/world/world_fixture.h"

namespace {

using GeometryTest = WorldTest;

// Checks both ways between coordinates and index: (x, y) to index, and index plus row back to x,
// with the row itself from tile_row. Rows grow by two tiles up to the middle, so row y starts at y
// * (y + 1) in the upper half: row 199 starts at 199 * 200 = 39800. Rows 199 and 200 are both 400
// wide, which puts row 200 at 40200 and the last tile at 80399.
TEST_F(GeometryTest, TileIndexesOfTheDiamondsCornersAndMiddleRows) {
    struct Case {
        int32_t x, y, index;
    };
    for (const Case& c : {Case{199, 0, 0}, Case{200, 0, 1}, Case{198, 1, 2}, Case{0, 199, 39800},
                          Case{0, 200, 40200}, Case{399, 200, 40599}, Case{200, 399, 80399}}) {
        EXPECT_EQ(map_rows.tile_index(c.x, c.y), c.index) << c.x << "," << c.y;
        EXPECT_EQ(map_rows.tile_x_in_row(c.index, c.y), c.x);
        EXPECT_EQ(map_rows.tile_row[size_t(c.index)], c.y);
    }
}

TEST_F(GeometryTest, EveryIndexIsOneTileAndEveryNeighbourOffsetLandsOnItsNeighbour) {
    int32_t count = 0;
    for (int32_t y = 0; y < kMapRows; ++y) {
        EXPECT_EQ(world_map.row_tile_counts[size_t(y)], row_length(y));
        for (int32_t x = 0; x < kMapWidth; ++x) {
            if (!is_on_diamond(x, y)) continue;
            const int32_t t = map_rows.tile_index(x, y);
            // ASSERT_EQ evaluates its arguments once, so count advances by exactly one per tile
            // and a gap or a duplicate index fails at the first tile concerned.
            ASSERT_EQ(t, count++) << "tiles are numbered row by row";
            for (int32_t d = 0; d < 8; ++d) {
                const int32_t nx = x + DIR_OFFSETS[d].dx, ny = y + DIR_OFFSETS[d].dy;
                // Rim tiles lack some neighbours, and index arithmetic cannot tell: one less than
                // 39800, the west end of row 199, is 39799, the east end of row 198.
                if (!is_on_diamond(nx, ny)) continue;
                ASSERT_EQ(world_map.neighbour(t, y, d), map_rows.tile_index(nx, ny))
                    << x << "," << y << " dir " << d;
            }
        }
    }
    EXPECT_EQ(count, kTileCount);
    // The offsets depend on the row because both the length and the first x change. Row 150 has
    // 302 tiles from x 49 and row 149 has 300 from x 50, so a step up is -300 - 1 = -301. Below
    // the middle the rows shrink, so a step down from row 250 is 300 - 1 = 299.
    EXPECT_EQ(world_map.neighbour_offsets[150][0], -301);
    EXPECT_EQ(world_map.neighbour_offsets[150][4], 303);
    EXPECT_EQ(world_map.neighbour_offsets[250][0], -301);
    EXPECT_EQ(world_map.neighbour_offsets[250][4], 299);
}

TEST_F(GeometryTest, ResetLeavesOnlyTheTwoRingsAndPlainGround) {
    for (int32_t y = 0; y < kMapRows; ++y) {
        const int32_t first = row_first_index(y), last = first + row_length(y) - 1;
        for (int32_t t = first; t <= last; ++t) {
            // The outer ring is tested first, which matters in rows 0 and 399: they have only two
            // tiles, both outer, though each is also next to an end.
            const uint32_t expected = (t == first || t == last)           ? LOGIC_BORDER
                                      : (t == first + 1 || t == last - 1) ? LOGIC_BORDER_INNER
                                                                          : 0;
            ASSERT_EQ(world_map.logic_layer[size_t(t)], expected) << "row " << y;
            ASSERT_EQ(world_map.tile_gfx_layer[size_t(t)], expected == LOGIC_BORDER         ? 0
                                                           : expected == LOGIC_BORDER_INNER ? 1
                                                                                            : 2);
            ASSERT_EQ(world_map.height_layer[size_t(t)], 8);
            ASSERT_EQ(world_map.base_height_layer[size_t(t)], 8);
            ASSERT_GE(world_map.tile_random_layer[size_t(t)], 0);
        }
    }
    EXPECT_EQ(world_map.pending_view_rotation, kNoPendingRotation);
    EXPECT_EQ(world_map.refresh_mark_layer[40000], 3);
}

// Tiles that carry no border bit after set_map_size(size), counted from the shape alone: the
// playable rows lose two tiles at each end, and the first and last two rows are all edge.
int32_t interior_tiles(int32_t size) {
    // Tiles cut from each end of a row, and rows cut at the top and at the bottom: size 200 gives
    // 100.
    const int32_t e = (kMaxMapSize - size) / 2;
    int32_t n = 0;
    // For size 200 the rows run from 102 to 297. Row 102 has 206 tiles and keeps 206 - 200 - 4 =
    // 2, and the count grows by two per row toward the middle, 19404 tiles in all.
    for (int32_t y = e + 2; y <= kMapRows - 3 - e; ++y)
        n += row_length(y) - 2 * e - 4;
    return n;
}

TEST_F(GeometryTest, PlayAreaOfEveryMapSize) {
    for (int32_t size : {400, 300, 200, 160, 100}) {
        SCOPED_TRACE(size);
        // Each size starts from a reset world, so no marks or heights of the size before can
        // decide the result.
        world_map.reset_world();
        world_map.set_map_size(size);
        map_rows.build_diamond_rows();
        map_rows.build_tile_row_index();
        int32_t in_mask = 0, interior = 0;
        for (int32_t t = 0; t < kTileCount; ++t) {
            const int32_t y = map_rows.tile_row[size_t(t)];
            const int32_t x = map_rows.tile_x_in_row(t, y);
            const bool off = (world_map.logic_layer[size_t(t)] & LOGIC_OFF_MAP) != 0;
            // The play-area mask and the border bits are separate answers to one question and must
            // agree on every tile.
            ASSERT_EQ(map_rows.is_tile_in_play_area(x, y), !off) << x << "," << y;
            in_mask += !off;
            if (off) {
                ASSERT_EQ(world_map.height_layer[size_t(t)], 8);
                continue;
            }
            // Every play-area tile has its whole neighbourhood on the diamond.
            for (int32_t d = 0; d < 8; ++d)
                ASSERT_TRUE(is_on_diamond(x + DIR_OFFSETS[d].dx, y + DIR_OFFSETS[d].dy));
            ++interior;
        }
        EXPECT_EQ(interior, interior_tiles(size));
        EXPECT_EQ(in_mask, interior);
    }
    // The world still has size 100 here, the last of the loop. The x values -1 and 400 lie outside
    // the grid, while (199, 0) is a real tile on the edge.
    EXPECT_FALSE(map_rows.is_tile_in_play_area(-1, 5));
    EXPECT_FALSE(map_rows.is_tile_in_play_area(199, 0));
    EXPECT_FALSE(map_rows.is_tile_in_play_area(400, 200));
}

TEST_F(GeometryTest, TheTopAndBottomRowsOfASmallerMapAreAllEdge) {
    world_map.set_map_size(200);
    for (int32_t y : {100, 299}) {
        // Row 100 has 202 tiles, so skipping the 100 cut from its west end leaves two, x 199 and
        // 200, as the whole row of the smaller map. Row 299 is its mirror image.
        const int32_t first = row_first_index(y) + 100;
        EXPECT_EQ(world_map.logic_layer[size_t(first)], LOGIC_OFF_MAP) << y;
        EXPECT_EQ(world_map.logic_layer[size_t(first + 1)], LOGIC_OFF_MAP) << y;
    }
    const int32_t band = map_rows.tile_index(199, 50);
    EXPECT_TRUE(world_map.logic_layer[size_t(band)] & LOGIC_BORDER);
    EXPECT_EQ(world_map.height_layer[size_t(band)], 8);
}

TEST_F(GeometryTest, GrowingBackTo400GivesTheBandItsHeightsAndKeepsOnlyTheRings) {
    const int32_t band = map_rows.tile_index(199, 30);
    // Only the base height is raised, so the 40 seen after growing back can come from nowhere but
    // the base layer.
    world_map.base_height_layer[size_t(band)] = 40;
    world_map.set_map_size(160);
    EXPECT_EQ(world_map.height_layer[size_t(band)], 8);
    world_map.set_map_size(400);
    EXPECT_EQ(world_map.height_layer[size_t(band)], 40);
    // A copy, because the reset below rewrites the layer it is compared with.
    const auto rings = world_map.logic_layer;
    world_map.reset_world();
    world_map.set_map_size(400);
    for (int32_t t = 0; t < kTileCount; ++t)
        ASSERT_EQ(rings[size_t(t)] & LOGIC_OFF_MAP,
                  world_map.logic_layer[size_t(t)] & LOGIC_OFF_MAP)
            << t;
}

TEST_F(GeometryTest, ClearingOffMapTilesEmptiesThemAndKeepsTheirBorder) {
    MapPainter map;
    // The square crosses the edge of the size 160 map: in row 150 the play area runs from x 171 to
    // 228, so the painting covers tiles to be cleared and tiles to be kept.
    map.fill(150, 150, 250, 250, '#');
    world_map.structure_layer.fill(7);
    world_map.chimp_head_layer.fill(3);
    world_map.set_map_size(160);
    // Taken after the resize and before the clearing, so it holds the border bits that must
    // survive.
    const auto before = world_map.logic_layer;
    world_map.clear_off_map_tiles();
    int32_t cleared = 0;
    for (int32_t t = 0; t < kTileCount; ++t) {
        const uint32_t border = before[size_t(t)] & LOGIC_OFF_MAP;
        if (!border) {
            ASSERT_EQ(world_map.logic_layer[size_t(t)], before[size_t(t)]);
            continue;
        }
        ++cleared;
        ASSERT_EQ(world_map.logic_layer[size_t(t)], border) << t;
        ASSERT_EQ(world_map.structure_layer[size_t(t)], 0);
        ASSERT_EQ(world_map.chimp_head_layer[size_t(t)], 0);
        ASSERT_EQ(world_map.height_layer[size_t(t)], 8);
    }
    // Guards against a loop that found hardly any border: size 160 leaves 12324 interior tiles of
    // 80400, so 68076 are cleared.
    EXPECT_GT(cleared, kTileCount / 2);
}

TEST_F(GeometryTest, MapSizeCycleAndKeepDistances) {
    struct Case {
        int32_t size, next, keep_distance;
    };
    // The last two cases are sizes outside the cycle: they go to the next smaller size in it, 350
    // to 300 and 500 to 400, and get the distance 70. Size 100 wraps round to 400 and also gets
    // 70.
    for (const Case& c :
         {Case{400, 300, 70}, Case{300, 200, 60}, Case{200, 160, 50}, Case{160, 100, 45},
          Case{100, 400, 70}, Case{350, 300, 70}, Case{500, 400, 70}}) {
        world_map.map_size = c.size;
        // The distance is read from map_size, so it has to be checked before the cycle changes
        // that field.
        EXPECT_EQ(world_map.keep_distance_for_map_size(), c.keep_distance) << c.size;
        world_map.cycle_map_size(c.size);
        EXPECT_EQ(world_map.map_size, c.next) << c.size;
    }
}

}  // namespace
