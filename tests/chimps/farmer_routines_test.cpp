#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/worker_fixture.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

// The farms' own ticks stand still here, so that the stages and crops are the test's.
using FarmerRoutineTest = WorkerTest;

constexpr int16_t kRipe = 3;

// A ripe apple tree of the farm on the tile.
int32_t ripe_tree(int32_t farm, int32_t x, int32_t y) {
    const int32_t tree = veg_table.attach_apple_tree(farm, x, y);
    Veg& v = veg_table.rows[size_t(tree)];
    v.state = VEG_STATE_LIVE;
    v.stage = kRipe;
    return tree;
}

// A new apple farmer walks to his farm first and then looks for a tree: his first step clears
// the mark of his activation, so arriving home does not send him home again.
TEST_F(FarmerRoutineTest, ANewAppleFarmerWalksHomeOnceAndThenGoesForARipeTree) {
    const int32_t farm = build(STRUCT_APPLEFARM, kX, kY);
    ASSERT_NE(farm, 0);
    constexpr int16_t kToTree = 2, kHome = 5;
    const int32_t row = worker_at(CHIMP_FARMER_APPLES, farm, 0);
    Chimp& c = chimp_table[row];
    c.order_pending = 1;
    const int32_t tree = ripe_tree(farm, kX - 12, kY - 12);  // off the farm's own ground
    ASSERT_NE(tree, 0);
    tick();
    EXPECT_EQ(c.ai_status, kHome);
    EXPECT_EQ(c.order_pending, 0);
    ASSERT_GT(tick_until([&] { return c.ai_status != kHome && c.ai_status != 0; }, 400, false), 0);
    EXPECT_EQ(c.ai_status, kToTree);
    EXPECT_EQ(c.veg_row, tree);
    EXPECT_EQ(c.object_serial, veg_table.rows[size_t(tree)].serial);
}

// A tree that stops being ripe, or whose row now holds another tree, while he walks to its next
// side sends him home with what he has picked; the apples leave at the next granary search.
TEST_F(FarmerRoutineTest, AnUnripeTreeMidWalkSendsTheAppleFarmerHomeWithHisApples) {
    const int32_t farm = build(STRUCT_APPLEFARM, kX, kY);
    const int32_t granary = build(STRUCT_GRANARY, kX - 12, kY);
    ASSERT_NE(granary, 0);
    constexpr int16_t kHomeLoaded = 4, kAtFarm = 6, kDelivering = 7, kNextSide = 8;
    for (const bool serial_changed : {false, true}) {
        const int32_t before = structure_table[granary].goods[GOODS_APPLES];
        const int32_t row = worker_at(CHIMP_FARMER_APPLES, farm, kNextSide);
        Chimp& c = chimp_table[row];
        const int32_t tree = ripe_tree(farm, c.tile_x + 6, c.tile_y + 6);
        c.veg_row = int16_t(tree);
        c.object_serial = veg_table.rows[size_t(tree)].serial;
        c.pick_count = 2;
        chimp_table.chimp_move_to(row, c.tile_x + 4, c.tile_y + 6, 0);
        if (serial_changed)
            ++c.object_serial;
        else
            veg_table.rows[size_t(tree)].stage = 2;
        ASSERT_GT(tick_until([&] { return c.ai_status == kHomeLoaded; }, 400, false), 0)
            << serial_changed;
        ASSERT_GT(tick_until([&] { return c.ai_status == kAtFarm; }, 400, false), 0);
        const int32_t waited = tick_until([&] { return c.ai_status == kDelivering; }, 100, false);
        EXPECT_EQ(waited, 11);
        EXPECT_EQ(c.load, 3);
        ASSERT_GT(tick_until([&] { return c.load == 0; }, 1000, false), 0);
        EXPECT_EQ(structure_table[granary].goods[GOODS_APPLES] - before, 3) << serial_changed;
        chimp_table.remove_chimp(row);
        structure_table[farm].worker.fill(0);
        veg_table.rows[size_t(tree)].stage = 0;
        tick();
    }
}

// The dairy farmer fades from view over 33 ticks before he goes in to milk, and back into view
// over 32 once the milking is over.
TEST_F(FarmerRoutineTest, TheDairyFarmerFadesOutOverThirtyThreeTicksAndInOverThirtyTwo) {
    const int32_t dairy = build(STRUCT_CATTLEFARM, kX, kY);
    ASSERT_NE(dairy, 0);
    constexpr int16_t kIdle = 1, kInside = 3;
    const int32_t row = worker_at(CHIMP_FARMER_CATTLE, dairy, kIdle);
    const Chimp& c = chimp_table[row];
    structure_table[dairy].cattle_bytes[0] = 4;  // the cows are being milked
    int32_t out = 0;
    while (c.ai_status != kInside && out < 100) {
        tick();
        ++out;
    }
    EXPECT_EQ(out, 33);
    EXPECT_NE(c.inside_building, 0);
    EXPECT_EQ(c.shade, 32);
    structure_table[dairy].cattle_bytes[0] = 0;
    int32_t in = 0;
    while (c.ai_status != kIdle && in < 100) {
        tick();
        ++in;
    }
    EXPECT_EQ(in, 32);
    EXPECT_EQ(c.inside_building, 0);
    EXPECT_EQ(c.shade, 0);
}

// The crop bytes of a farm's field tiles, in field order.
std::vector<int32_t> crops(int32_t farm, int32_t count) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(world_map.crop_byte(structure_table[farm].work_tiles[size_t(i)]));
    return out;
}

void set_crops(int32_t farm, std::initializer_list<int32_t> values) {
    int32_t i = 0;
    for (const int32_t v : values)
        world_map.set_crop_byte(structure_table[farm].work_tiles[size_t(i++)], uint8_t(v));
}

// Harvesting three ripe tiles leaves every third a sheaf (121) and the others harvested (120);
// at the gathering stage he takes the sheaf, which makes 2 wheat in the goods yard.
TEST_F(FarmerRoutineTest, ThreeHarvestedWheatTilesMarkOneSheafAndASheafGivesTwoWheat) {
    const int32_t farm = build(STRUCT_WHEATFARM, kX, kY);
    const int32_t yard = build(STRUCT_GOODS_YARD, kX - 10, kY);
    ASSERT_NE(farm, 0);
    ASSERT_NE(yard, 0);
    ASSERT_NE(structure_table[farm].work_tiles[0], 0);
    constexpr int16_t kIdle = 1, kHome = 2;
    structure_table[farm].farm_stage = 6;
    set_crops(farm, {100, 60, 100});
    const int32_t row = worker_at(CHIMP_FARMER_WHEAT, farm, kIdle);
    Chimp& c = chimp_table[row];
    c.anim_frame_no = 999;  // his idle has just ended
    ASSERT_GT(tick_until([&] { return c.ai_status == kHome; }, 3000, false), 0);
    EXPECT_EQ(crops(farm, 4), (std::vector<int32_t>{120, 120, 121, 0}));
    EXPECT_EQ(c.pick_count, 0);
    structure_table[farm].farm_stage = 8;
    c.ai_status = kIdle;
    c.anim_frame_no = 999;
    const int32_t before = players[1].goods[GOODS_WHEAT];
    ASSERT_GT(tick_until([&] { return c.ai_status == kHome; }, 3000, false), 0);
    EXPECT_EQ(crops(farm, 4), (std::vector<int32_t>{120, 120, 120, 0}));
    EXPECT_EQ(players[1].goods[GOODS_WHEAT] - before, 2);
}

// A hops farmer who has picked 4 plants when the harvest ends keeps them, and the sixth pick of
// the next harvest sends him off with one unit of hops (two in a network game).
TEST_F(FarmerRoutineTest, HopsPicksSurviveTheStageAndTheSixthDelivers) {
    const int32_t farm = build(STRUCT_HOPSFARM, kX, kY);
    const int32_t yard = build(STRUCT_GOODS_YARD, kX - 10, kY);
    ASSERT_NE(farm, 0);
    ASSERT_NE(yard, 0);
    constexpr int16_t kIdle = 1, kHome = 2, kSettingOff = 7, kDelivering = 8;
    structure_table[farm].farm_stage = 5;
    set_crops(farm, {20, 20, 20, 20});
    const int32_t row = worker_at(CHIMP_FARMER_HOPS, farm, kIdle);
    Chimp& c = chimp_table[row];
    c.anim_frame_no = 999;
    ASSERT_GT(tick_until([&] { return c.ai_status == kHome; }, 4000, false), 0);
    EXPECT_EQ(c.load, 4);
    EXPECT_EQ(crops(farm, 4), (std::vector<int32_t>{80, 80, 80, 80}));
    structure_table[farm].farm_stage = 0;  // the harvest is over: he keeps his picks at home
    ASSERT_GT(tick_until([&] { return c.ai_status == kIdle; }, 400, false), 0);
    tick(200);
    EXPECT_EQ(c.load, 4);
    structure_table[farm].farm_stage = 5;
    set_crops(farm, {80, 80, 80, 80, 20, 20, 20});
    c.ai_status = kIdle;
    c.anim_frame_no = 999;
    ASSERT_GT(tick_until([&] { return c.ai_status == kSettingOff; }, 4000, false), 0);
    EXPECT_EQ(crops(farm, 7), (std::vector<int32_t>{80, 80, 80, 80, 80, 80, 20}));
    ASSERT_GT(tick_until([&] { return c.ai_status == kDelivering; }, 100, false), 0);
    EXPECT_EQ(c.load, 1);
}

}  // namespace
