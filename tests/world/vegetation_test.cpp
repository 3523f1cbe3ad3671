// Vegetation: trees grow through their stages, seed, die of crowding, are cut and carried off,
// blighted and burned; woodcutters find the nearest tree they can reach; the wind pulses.
#include <gtest/gtest.h>

#include <tuple>

#include "app/section_table.h"
#include "engine/core/random_table.h"
#include "rules/players.h"
#include "tests/world/world_fixture.h"
#include "ui/interface_hooks.h"
#include "ui/overlays.h"
#include "world/fly_table.h"
#include "world/veg_table.h"
#include "world/world_load.h"

namespace {

using VegetationTest = WorldTest;

// Grows a tree by `ticks` growth ticks.
void grow(int32_t row, int32_t ticks) {
    for (int32_t i = 0; i < ticks; ++i)
        veg_table.update_growing_veg(row);
}

// Counts each row that is not free, so new trees and those waiting for removal are included.
int32_t live_trees() {
    int32_t n = 0;
    for (const Veg& v : veg_table.rows)
        n += v.state != VEG_STATE_FREE;
    return n;
}

// A stage lasts 24 growth ticks: 24 take the chestnut from 0 to 1, 48 more to 3, and the next 24
// to 4, where its fate is settled in the same tick. The test therefore sees 3 or 5 afterwards, not
// 4.
TEST_F(VegetationTest, TreesGrowThroughTheirStagesAndSeedOrDie) {
    struct Case {
        int32_t rate;
        int32_t stage_after;  // where the tree stands once it has reached stage 4
        int32_t trees_after;
    };
    // Room to grow: the tree goes back to stage 3 and seeds; crowded (rate 0): it will die.
    for (const Case& c : {Case{20, 3, 2}, Case{0, 5, 1}}) {
        // A new painter for each case also empties the veg table; otherwise the second case, which
        // expects one tree, would count those of the first.
        MapPainter map;
        // A chestnut seeds on plain ground like the painter's.
        const int32_t row = veg_table.plant_veg(200, 200, VEG_CHESTNUT, 0);
        // Row 0 stands for no tree, so a refused planting must stop the test before the row serves
        // as an index.
        ASSERT_NE(row, 0);
        players.game_state.growth_counter = 0;
        players.game_state.growth_rate = c.rate;
        const Veg& v = veg_table.rows[size_t(row)];
        EXPECT_EQ(v.loads_left, 1);
        grow(row, 24);
        EXPECT_EQ(v.stage, 1);
        EXPECT_EQ(v.loads_left, 2);
        EXPECT_EQ(v.cut_left, 3);
        grow(row, 48);
        EXPECT_EQ(v.stage, 3);
        grow(row, 24);
        EXPECT_EQ(v.stage, c.stage_after) << c.rate;
        EXPECT_EQ(live_trees(), c.trees_after) << c.rate;
    }
    MapPainter map;
    const int32_t row = veg_table.plant_veg(200, 200, VEG_BIRCH, 5);
    // Growth ticks only mark the dead tree; its row is freed by the next update_veg, which is not
    // run here.
    grow(row, 10);
    EXPECT_EQ(veg_table.rows[size_t(row)].state, VEG_STATE_TO_REMOVE) << "past stage 5 it goes";
}

TEST_F(VegetationTest, ATreeReachingOldAgeByItsTimerSeedsOrDiesToo) {
    // The map's woods are planted at every stage; one planted at stage 4 rolls when it leaves it.
    for (const auto& [rate, stage_after, trees_after] : {std::tuple{20, 3, 2}, {0, 5, 1}}) {
        MapPainter map;
        const int32_t row = veg_table.plant_veg(200, 200, VEG_CHESTNUT, 4);
        players.game_state.growth_counter = 0;
        players.game_state.growth_rate = rate;
        // One tick short of a full stage, so the tree still stands at 4 and the single tick below
        // decides between seeding and dying.
        grow(row, 23);
        EXPECT_EQ(veg_table.rows[size_t(row)].stage, 4);
        grow(row, 1);
        EXPECT_EQ(veg_table.rows[size_t(row)].stage, stage_after) << rate;
        EXPECT_EQ(live_trees(), trees_after) << rate;
    }
}

TEST_F(VegetationTest, ASeedNeedsRoomToGrow) {
    // Offsets from the parent tree to the eight spots where a seed may land; the larger coordinate
    // of each is 6.
    constexpr int32_t kRing[8][2] = {{-4, -6}, {4, -6}, {6, -4}, {6, 4},
                                     {4, 6},   {-4, 6}, {-6, 4}, {-6, -4}};
    {
        MapPainter map;
        const int32_t row = veg_table.plant_veg(200, 200, VEG_CHESTNUT, 3);
        // Each oak stands one tile east of a spot, not on it, so the refusal comes from the
        // neighbour. For {-4, -6} the spot is (196, 194) and the oak stands at (197, 194).
        for (const auto& o : kRing)
            veg_table.plant_veg(201 + o[0], 200 + o[1], VEG_OAK, 0);
        EXPECT_EQ(veg_table.find_seed_spot(row), 0) << "every spot has a tree beside it";
    }
    MapPainter map;
    // The pool reaches 10 tiles from the parent and the ring 6, so each spot dried below still has
    // water all round it.
    map.fill(190, 190, 210, 210, '~').fill(200, 200, 200, 200, '.');
    for (const auto& o : kRing)
        map.fill(200 + o[0], 200 + o[1], 200 + o[0], 200 + o[1], '.');
    const int32_t row = veg_table.plant_veg(200, 200, VEG_CHESTNUT, 3);
    EXPECT_EQ(veg_table.find_seed_spot(row), 0) << "every spot is a one-tile island";
}

TEST_F(VegetationTest, SeedsFallOnlyWhereATreeMayStand) {
    MapPainter map;
    // Every spot of the ring under water: nothing can seed.
    map.fill(190, 190, 210, 210, '~').fill(200, 200, 200, 200, '.');
    const int32_t row = veg_table.plant_veg(200, 200, VEG_CHESTNUT, 3);
    EXPECT_EQ(veg_table.find_seed_spot(row), 0);
    MapPainter fertile;
    for (int32_t y = 190; y <= 210; ++y)
        for (int32_t x = 190; x <= 210; ++x)
            world_map.logic2_layer[size_t(fertile.tile(x, y))] = LOGIC2_FERTILE_2;
    const int32_t chestnut = veg_table.plant_veg(200, 200, VEG_CHESTNUT, 3);
    EXPECT_EQ(veg_table.find_seed_spot(chestnut), 0) << "chestnuts seed on plain ground only";
    const int32_t oak = veg_table.plant_veg(201, 201, VEG_OAK, 3);
    // The call does more than find a spot: it plants the seedling and returns its row, or 0 when
    // no spot will do.
    const int32_t seedling = veg_table.find_seed_spot(oak);
    ASSERT_NE(seedling, 0);
    const Veg& s = veg_table.rows[size_t(seedling)];
    EXPECT_EQ(s.type, VEG_OAK);
    EXPECT_EQ(s.stage, 0);
    // Tile and row point at each other and LOGIC_VEG marks the tile; a row whose tile has lost
    // either is dropped after a load.
    EXPECT_EQ(world_map.veg_layer[size_t(s.tile)], seedling);
    EXPECT_TRUE(world_map.logic_layer[size_t(s.tile)] & LOGIC_VEG);
    EXPECT_EQ(std::max(std::abs(s.tile_x - 201), std::abs(s.tile_y - 201)), 6);
}

TEST_F(VegetationTest, GrowthRateFallsWithTheNumberOfTrees) {
    // Pairs of tree count and expected rate. A band includes its upper limit: 10 still gives 20
    // and 11 gives 15; 1800 still gives 1 and 1801 gives 0, the rate at which an old tree dies
    // without seeding.
    const int32_t cases[][2] = {{0, 20},   {10, 20},  {11, 15},  {100, 15}, {200, 10},
                                {300, 9},  {400, 8},  {600, 7},  {800, 6},  {1000, 5},
                                {1200, 4}, {1400, 3}, {1600, 2}, {1800, 1}, {1801, 0}};
    for (const auto& c : cases) {
        veg_table.set_growth_rate_by_count(c[0]);
        EXPECT_EQ(players.game_state.growth_rate, c[1]) << c[0];
    }
}

TEST_F(VegetationTest, TreesAreCutDownAndCarriedOff) {
    MapPainter map;
    const int32_t row = veg_table.plant_veg(200, 200, VEG_PINE, 3);
    const Veg& v = veg_table.rows[size_t(row)];
    const int32_t serial = v.serial;
    EXPECT_EQ(veg_table.cut_tree(row, 2, serial + 1), 0) << "another tree's serial";
    // A cut returns 0 while the tree still stands and 1 when it fells it.
    EXPECT_EQ(veg_table.cut_tree(row, 2, serial), 0);
    // An untouched tree would pass through more than eight stages of 24 ticks in this time.
    grow(row, 200);
    EXPECT_EQ(v.stage, 3) << "a tree being chopped does not grow";
    EXPECT_EQ(veg_table.cut_tree(row, 3, serial), 1);
    EXPECT_FALSE(veg_table.is_tree_standing(row, serial));
    EXPECT_FALSE(world_map.logic_layer[size_t(v.tile)] & LOGIC_VEG_FOOTPRINT);
    // A pine felled at stage 3 yields nine loads. Each is checked before it is taken, and taking
    // the ninth marks the tree for removal.
    for (int32_t load = 0; load < 9; ++load) {
        EXPECT_TRUE(veg_table.tree_has_loads(row, serial)) << load;
        veg_table.take_tree_load(row, serial);
    }
    EXPECT_EQ(v.state, VEG_STATE_TO_REMOVE);
    // Removal takes two steps: the last load marks the row, and the next update frees it and
    // clears the tile's entry and bit.
    veg_table.update_veg();
    EXPECT_EQ(v.state, VEG_STATE_FREE);
    EXPECT_EQ(world_map.veg_layer[size_t(map.tile(200, 200))], 0);
    EXPECT_FALSE(world_map.logic_layer[size_t(map.tile(200, 200))] & LOGIC_VEG);
}

TEST_F(VegetationTest, AFullTableRefusesANewTree) {
    MapPainter map;
    // Row 0 means no tree and is skipped. The last row stays free, yet the planting is still
    // refused, so that row is not given out.
    for (int32_t r = 1; r < kVegRows - 1; ++r)
        veg_table.rows[size_t(r)].state = VEG_STATE_LIVE;
    EXPECT_EQ(veg_table.plant_veg(200, 200, VEG_OAK, 0), 0);
    EXPECT_EQ(world_map.veg_layer[size_t(map.tile(200, 200))], 0);
}

TEST_F(VegetationTest, BlightSparesAboutOneTreeInFive) {
    MapPainter map;
    // Trees stand two tiles apart in rows of twenty, at stages 2 to 4. For i = 43 that gives x
    // 156, y 154, stage 3 and a tile random value of 1591, fixed here so that the run repeats.
    for (int32_t i = 0; i < 200; ++i) {
        const int32_t x = 150 + i % 20 * 2, y = 150 + i / 20 * 2;
        world_map.tile_random_layer[size_t(map.tile(x, y))] = int16_t(i * 37);
        veg_table.plant_veg(x, y, VEG_OAK, 2 + i % 3);
    }
    veg_table.update_veg();            // new trees come alive
    random_table.secondary_value = 0;  // the table is seeded from the calendar
    veg_table.blight_veg();
    int32_t spared = 0;
    for (const Veg& v : veg_table.rows)
        spared += v.state != VEG_STATE_FREE && v.stage < 5;
    // One in five of 200 is 40; the bounds accept 21 to 59.
    EXPECT_GT(spared, 20);
    EXPECT_LT(spared, 60);
}

TEST_F(VegetationTest, AtMostTwentyTreesCatchFireInATick) {
    MapPainter map;
    std::vector<int32_t> tiles;
    for (int32_t i = 0; i < 25; ++i) {
        veg_table.plant_veg(180 + i, 200, VEG_OAK, 3);
        tiles.push_back(map.tile(180 + i, 200));
    }
    const int32_t young = veg_table.plant_veg(200, 210, VEG_OAK, 1);
    veg_table.update_veg();
    // A tree that catches lights the ground around it: fires on the tiles of its ring, which
    // may light the trees beside it in turn.
    EXPECT_EQ(veg_table.set_veg_on_fire(tiles[0], 2), 1);
    int32_t fires = 0;
    for (int32_t y = 198; y <= 202; ++y)
        for (int32_t x = 178; x <= 190; ++x)
            fires += fly_table.find_fire_on_tile(map.tile(x, y)) != 0;
    EXPECT_GE(fires, 5);
    int32_t burning = 0;
    // No update_veg runs between these calls, so they share one tick with the first tree and those
    // its fire has lit. Counting by burn_timer includes trees that were already burning when their
    // turn came.
    for (int32_t t : tiles) {
        veg_table.set_veg_on_fire(t, 2);
        burning += veg_table.rows[size_t(world_map.veg_layer[size_t(t)])].burn_timer != 0;
    }
    EXPECT_EQ(burning, 20) << "the 21st tree of the tick is left";
    EXPECT_EQ(veg_table.rows[1].burned_by, 2);
    // The limit of twenty is already used up, yet this call returns 1: a young tree is marked for
    // removal without burning, so the limit does not hold it back.
    EXPECT_EQ(veg_table.set_veg_on_fire(map.tile(200, 210), 2), 1);
    EXPECT_EQ(veg_table.rows[size_t(young)].state, VEG_STATE_TO_REMOVE) << "a young tree just goes";
    for (int32_t i = 0; i < 21; ++i)
        veg_table.update_veg();
    int32_t left = 0;
    for (int32_t t : tiles)
        left += world_map.veg_layer[size_t(t)] != 0;
    EXPECT_EQ(left, 5) << "the burnt trees are gone, the unburnt stand";
}

TEST_F(VegetationTest, WoodcuttersFindTheNearestTreeTheyCanReach) {
    MapPainter map;
    // The cutter stands at (203, 200), so the island tree is 6 tiles away, the old one about 5 and
    // the expected one 13.
    map.fill(206, 195, 212, 205, '~').fill(208, 199, 210, 201, '.');  // an island
    const int32_t island = veg_table.plant_veg(209, 200, VEG_OAK, 3);
    const int32_t far = veg_table.plant_veg(190, 200, VEG_OAK, 3);
    const int32_t old = veg_table.plant_veg(201, 205, VEG_OAK, 4);
    // Trees must come alive and passability must be worked out again after each planting, before
    // the search can judge them.
    veg_table.update_veg();
    map.update_passability();
    // Both decoys must really be planted, or the search would pass them over merely because they
    // are missing.
    EXPECT_NE(island, 0);
    EXPECT_NE(old, 0);
    EXPECT_EQ(veg_table.find_tree_for_woodcutter(1, 203, 200), far)
        << "the island is nearer but out of reach, the old tree too old";
    const int32_t near = veg_table.plant_veg(199, 200, VEG_PINE, 2);
    veg_table.update_veg();
    map.update_passability();
    EXPECT_EQ(veg_table.find_tree_for_woodcutter(1, 203, 200), near);
    veg_table.cut_tree(near, 10, veg_table.rows[size_t(near)].serial);
    EXPECT_EQ(veg_table.find_tree_for_woodcutter(1, 203, 200), far) << "a felled tree is not";
}

TEST_F(VegetationTest, TheWindPulsesThroughItsPattern) {
    VegTable& t = veg_table;
    t.clear_pulse_state();
    std::vector<int32_t> winds;
    // A pattern entry lasts 33 sweep steps of two calls each, 66 calls, so this loop covers five
    // entries.
    for (int32_t call = 0; call < 66 * 5; ++call) {
        t.step_pulse_pattern();
        // The sweep holds 32 for two calls; testing tick_count as well keeps a restart from being
        // recorded twice.
        if (t.wind.sweep == 32 && t.wind.tick_count == 0) {
            winds.push_back(t.wind.wind_value);
            EXPECT_EQ(t.wind.gust_2, t.wind.wind_value == 2);
        }
    }
    // The first restart comes after one sweep below zero, every 33 second calls thereafter.
    EXPECT_EQ(winds, (std::vector<int32_t>{0, 0, 1, 1, 1}));
    EXPECT_EQ(t.wind.pattern_index, 5);
}

TEST_F(VegetationTest, LoadingDropsVegWhoseTileNoLongerHoldsIt) {
    MapPainter map;
    const int32_t kept = veg_table.plant_veg(200, 200, VEG_OAK, 2);
    const int32_t lost = veg_table.plant_veg(202, 200, VEG_OAK, 2);
    const int32_t rock = veg_table.place_small_veg(204, 200, 3);
    const int32_t lost_rock = veg_table.place_small_veg(206, 200, 4);
    // The tree loses its bit but keeps its layer entry, the rock the other way round: either break
    // is enough to drop the row.
    world_map.logic_layer[size_t(map.tile(202, 200))] &= ~LOGIC_VEG;
    world_map.veg_layer[size_t(map.tile(206, 200))] = 0;
    veg_table.after_load_fixups(kCurrentWorldVersion, kCurrentWorldVersion);
    EXPECT_EQ(veg_table.rows[size_t(kept)].state, VEG_STATE_NEW);
    EXPECT_EQ(veg_table.rows[size_t(lost)].state, VEG_STATE_FREE);
    EXPECT_EQ(veg_table.small_rows[size_t(rock)].image, 537);
    EXPECT_EQ(veg_table.small_rows[size_t(lost_rock)].state, 0);
}

// The growth rate is set from the count the last veg tick made, and the player update runs before
// the veg tick: a game loaded just before that job must find the count the unbroken game has.
TEST_F(VegetationTest, ASavedGameGrowsAtTheRateTheUnbrokenGameDoes) {
    MapPainter map;
    for (int32_t i = 0; i < 150; ++i)
        veg_table.plant_veg(150 + 2 * (i % 30), 150 + 2 * (i / 30), VEG_OAK, 2);
    veg_table.update_veg();
    ASSERT_EQ(veg_table.live_count, 150);
    ASSERT_TRUE(map.save(path("count.map")));
    world_map.reset_world();
    ASSERT_EQ(MapPainter::load(path("count.map")), SectionError::none);
    // A count of 150 lies in the band up to 200 and gives 10; a count lost in saving and left at 0
    // would give 20.
    veg_table.set_growth_rate_by_count(veg_table.live_count);
    EXPECT_EQ(players.game_state.growth_rate, 10);

    // One value below the range and one above it. Saving writes them unchecked; loading is what
    // refuses them.
    for (const int32_t bad : {-1, kVegRows + 1}) {
        veg_table.live_count = bad;
        ASSERT_TRUE(map.save(path("bad_count.map")));
        EXPECT_EQ(MapPainter::load(path("bad_count.map")), SectionError::bad_values) << bad;
    }
}

TEST_F(VegetationTest, DamagedTreeAndRockRowsRefuseTheFile) {
    MapPainter map;
    const int32_t tree = veg_table.plant_veg(200, 200, VEG_OAK, 2);
    const int32_t rock = veg_table.place_small_veg(202, 200, 3);
    struct Damage {
        const char* what;
        void (*apply)(Veg&, SmallVeg&);
    };
    const Damage damages[] = {
        {"tree type", [](Veg& v, SmallVeg&) { v.type = 25; }},
        {"tree tile", [](Veg& v, SmallVeg&) { v.tile = 90000; }},
        {"tree stage", [](Veg& v, SmallVeg&) { v.stage = -1; }},
        {"farm row", [](Veg& v, SmallVeg&) { v.owner_row = 2000; }},
        {"rock type", [](Veg&, SmallVeg& s) { s.type = 17; }},
        {"rock tile", [](Veg&, SmallVeg& s) { s.tile = -1; }},
    };
    for (const Damage& d : damages) {
        // Copies, put back right after saving, so the damage is in the file and not in the table
        // when the load is tried.
        const Veg good_tree = veg_table.rows[size_t(tree)];
        const SmallVeg good_rock = veg_table.small_rows[size_t(rock)];
        d.apply(veg_table.rows[size_t(tree)], veg_table.small_rows[size_t(rock)]);
        ASSERT_TRUE(map.save(path("bad.map")));
        veg_table.rows[size_t(tree)] = good_tree;
        veg_table.small_rows[size_t(rock)] = good_rock;
        EXPECT_EQ(MapPainter::load(path("bad.map")), SectionError::bad_values) << d.what;
    }
}

TEST_F(VegetationTest, TreesWaitWhileTheInterfaceHoldsTheWorldStill) {
    MapPainter map;
    const int32_t row = veg_table.plant_veg(200, 200, VEG_CHESTNUT, 0);
    const Veg& v = veg_table.rows[size_t(row)];
    register_overlays();
    install_interface_hooks();
    set_overlay_visible(20, 1);
    grow(row, 30);
    EXPECT_EQ(v.stage, 0);
    set_overlay_visible(20, 0);
    // The ticks spent waiting are not made up: 30 ticks give stage 1, where all 60 would have
    // given stage 2.
    grow(row, 30);
    EXPECT_EQ(v.stage, 1);
}

}  // namespace
