// The height view's easing, the height refresher's occlusion, shading, the low-ground tool and
// the standing height of plain ground.
#include <gtest/gtest.h>

#include <vector>

#include "tests/world/world_fixture.h"
#include "world/veg_table.h"

namespace {

using HeightsTest = WorldTest;

// Runs easing ticks until the request is done; the table entries of h after each tick.
std::vector<int32_t> ease(int32_t h) {
    std::vector<int32_t> seen{world_map.display_height_table[size_t(h)]};
    while (world_map.height_view_request != 0) {
        world_map.tick_height_view_fade();
        seen.push_back(world_map.display_height_table[size_t(h)]);
    }
    return seen;
}

TEST_F(HeightsTest, FlatteningEasesEveryHeightDownToItsFlatValue) {
    ASSERT_EQ(world_map.display_height_table[255], 255) << "a reset shows the full view";
    world_map.set_height_view_mode(HEIGHT_VIEW_TO_FLAT);
    const auto table = world_map.display_height_table;
    std::vector<int32_t> high = ease(255);
    high.resize(14);
    EXPECT_EQ(high,
              (std::vector<int32_t>{255, 225, 195, 165, 135, 105, 85, 77, 73, 70, 68, 66, 65, 64}));
    EXPECT_EQ(world_map.display_height_table[255], 64);
    EXPECT_EQ(world_map.height_view_fade_state, 2);
    EXPECT_EQ(world_map.full_heights_shown, 0);
    // Entry 8 reached its flat value 3 early: 8, 6, 4, 3 and then it stays.
    world_map.display_height_table = table;
    world_map.set_height_view_mode(HEIGHT_VIEW_FULL);
    world_map.tick_height_view_fade();
    world_map.height_view_mode = 0;
    world_map.set_height_view_mode(HEIGHT_VIEW_TO_FLAT);
    std::vector<int32_t> low = ease(8);
    EXPECT_EQ(std::vector<int32_t>(low.begin(), low.begin() + 4),
              (std::vector<int32_t>{8, 6, 4, 3}));
    EXPECT_EQ(low.back(), 3);
    EXPECT_EQ(world_map.display_height_layer[40000], 3) << "the layer follows the table";
}

TEST_F(HeightsTest, TheLockKeepsTheFullViewAndTheCurrentModeIsNotRequestedAgain) {
    world_map.height_view_mode = HEIGHT_VIEW_FLAT;
    world_map.set_full_height_lock(1);
    world_map.set_height_view_mode(HEIGHT_VIEW_TO_FLAT);
    EXPECT_EQ(world_map.height_view_request, HEIGHT_VIEW_FULL);
    world_map.tick_height_view_fade();
    EXPECT_EQ(world_map.height_view_request, 0);
    world_map.set_height_view_mode(HEIGHT_VIEW_FULL);
    EXPECT_EQ(world_map.height_view_request, 0);
}

// Refreshes the height flags of the whole map.
void refresh_heights() {
    world_map.mark_all_tiles_for_refresh();
    world_map.height_flags_request = 1;
    world_map.refresh_height_flags();
}

TEST_F(HeightsTest, HigherGroundTowardTheViewerHidesATile) {
    // Rotation 0 looks from the south-east: two steps toward the viewer are (x + 2, y + 2).
    struct Case {
        int32_t rise_two_away;
        uint8_t display;
    };
    for (const Case& c : {Case{40, 255}, Case{30, 0}}) {
        MapPainter map;
        map.set_height(202, 202, 8 + c.rise_two_away);
        refresh_heights();
        EXPECT_EQ(world_map.display_height_layer[size_t(map.tile(200, 200))], c.display)
            << c.rise_two_away;
    }
}

TEST_F(HeightsTest, ASideFaceShowsTheDropToTheLowestFrontOrSideNeighbour) {
    MapPainter map;
    map.set_height(200, 200, 40);
    refresh_heights();
    const size_t t = size_t(map.tile(200, 200));
    EXPECT_EQ(world_map.display_height_layer[t], 32);
    EXPECT_FALSE(world_map.logic_layer[t] & LOGIC_LEVEL);
    EXPECT_TRUE(world_map.logic_layer[size_t(map.tile(100, 200))] & LOGIC_LEVEL);
}

// The renderer lays the sea at 0 whatever the height view shows height 0 at: in the flat view,
// where height 0 shows 1 high, a tile beside the sea still drops to 0, so its strip reaches the
// sea's top, and the sea side counts as lower.
TEST_F(HeightsTest, ATileBesideTheSeaDropsToWhereTheSeaIsDrawnInTheFlatView) {
    world_map.set_height_view_mode(HEIGHT_VIEW_FLAT);
    world_map.tick_height_view_fade();
    ASSERT_EQ(world_map.display_height_table[0], 1);
    ASSERT_EQ(world_map.display_height_table[8], 3);
    MapPainter map;
    // Rotation 0: the first side is east (x + 1), the second south (y + 1), the front south-east.
    map.paint(201, 200, {"s"});
    refresh_heights();
    const size_t t = size_t(map.tile(200, 200));
    EXPECT_EQ(world_map.display_height_layer[t], 3);
    EXPECT_EQ(world_map.tile_flags16_layer[t] & 0x3, 0x2);
}

TEST_F(HeightsTest, ShadeFromTheGroundTowardAndAwayFromTheLight) {
    // Rotation 0 takes the light from the south-west (199, 201); away from it is (201, 199).
    struct Case {
        int32_t lit_rise, away_rise;
        uint8_t shade;
    };
    for (const Case& c :
         {Case{0, 0, 2}, Case{20, 0, 7}, Case{5, 0, 3}, Case{0, 5, 1}, Case{-5, 5, 0}}) {
        MapPainter map;
        map.set_height(199, 201, 20 + c.lit_rise).set_height(201, 199, 20 + c.away_rise);
        map.set_height(200, 200, 20);
        world_map.compute_tile_shade(map.tile(200, 200), 200);
        EXPECT_EQ(world_map.shade_layer[size_t(map.tile(200, 200))], c.shade)
            << c.lit_rise << " " << c.away_rise;
    }
}

TEST_F(HeightsTest, LowGroundToolRaisesOnlyOpenLowGroundAndSaturates) {
    struct Case {
        const char* what;
        uint32_t logic;
        int32_t height, base, delta, expected;
    };
    for (const Case& c :
         {Case{"low ground", 0, 10, 10, 5, 15},
          Case{"high on a low base saturates", 0, 250, 10, 10, 255},
          Case{"would go below 0", 0, 5, 5, -10, 5}, Case{"high ground", 0, 40, 40, 5, 40},
          Case{"water", LOGIC_WATER, 10, 10, 5, 10}, Case{"wall", LOGIC_WALL, 10, 10, 5, 10}}) {
        MapPainter map;
        const int32_t t = map.tile(200, 200);
        world_map.logic_layer[size_t(t)] = c.logic;
        world_map.height_layer[size_t(t)] = uint8_t(c.height);
        world_map.base_height_layer[size_t(t)] = uint8_t(c.base);
        world_map.adjust_low_tile_height(t, 200, 200, c.delta);
        EXPECT_EQ(world_map.height_layer[size_t(t)], c.expected) << c.what;
    }
}

TEST_F(HeightsTest, PlainGroundIsNoOpenTop) {
    MapPainter map;
    map.set_height(200, 200, 24);
    EXPECT_EQ(world_map.tile_standing_height(map.tile(200, 200), 1), -25);
    EXPECT_EQ(world_map.tile_top_height(map.tile(200, 200)), 24);
    EXPECT_EQ(world_map.structure_height_on_tile(map.tile(200, 200)), 1000);
}

// Rocks stand a unit higher by their size; a tree's size deepens the shade it stands in.
TEST_F(HeightsTest, RocksAndTreesCountWithTheirSize) {
    struct Case {
        int32_t type, standing;
    };
    for (const Case& c : {Case{13, -(24 + 70) - 1}, Case{10, -(24 + 50) - 1}, Case{4, -24 - 1}}) {
        MapPainter map;
        map.set_height(200, 200, 24);
        ASSERT_NE(veg_table.place_small_veg(200, 200, c.type), 0);
        EXPECT_EQ(world_map.tile_standing_height(map.tile(200, 200), 1), c.standing) << c.type;
    }
    MapPainter map;
    const int32_t tree = map.tile(200, 200);
    world_map.compute_tile_shade(tree, 200);
    EXPECT_EQ(world_map.shade_layer[size_t(tree)], 2);
    // A grown chestnut is of size class 4, which starts its shade there.
    ASSERT_NE(veg_table.plant_veg(200, 200, VEG_CHESTNUT, 3), 0);
    world_map.compute_tile_shade(tree, 200);
    EXPECT_EQ(world_map.shade_layer[size_t(tree)], 4);
}

}  // namespace
