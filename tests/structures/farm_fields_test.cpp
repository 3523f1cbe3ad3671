/*
 * Checks how crop bytes drive a farm, first in plain functions and then on a map. The functions
 * turn a field's bytes into a farm stage, a picture or the next growth step. The fixture lists map
 * tiles in a farm's work_tiles and writes crop bytes to them; the structure table reaches the
 * crops through that list, and farm_stage decides which crop a field check looks for. A check
 * returns whether it found a tile and leaves the tile itself in structure_table.field_tile, so
 * that must be read before the next check. The last test runs the whole cycle by ticks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "engine/gfx/sprite_bank.h"
#include "structures/farm_fields.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"
#include "world/veg_table.h"

namespace {

// A field of `n` tiles of `fill`, then the given tiles in front.
std::vector<uint8_t> field(size_t n, uint8_t fill, std::vector<uint8_t> front = {}) {
    // The front must not be longer than n, since its tiles are written by index without a check.
    std::vector<uint8_t> f(n, fill);
    for (size_t i = 0; i < front.size(); ++i)
        f[i] = front[i];
    return f;
}

// The order of the rules matters, so the cases mix crops. Four ripe tiles give 8 even among bare
// ones; with fewer, 12 growing tiles give 6 in spite of a ripe one, while 11 growing and one ripe
// give 8.
TEST(FarmFields, WheatStageFollowsTheFields) {
    const struct {
        std::vector<uint8_t> crops;
        int16_t stage;
        const char* why;
    } cases[] = {
        {field(36, 0, {121, 121, 121, 121, 50}), 8, "four ripe tiles win over anything"},
        {field(36, 50, {121}), 6, "more than 11 growing before a lone ripe tile"},
        {field(36, 5, {50, 120}), 6, "growing beside a ploughed tile"},
        {field(36, 5, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 121}), 6, "12 growing"},
        {field(36, 5, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 121}), 8, "11 growing: ripe"},
        {field(36, 5, {0}), 3, "a bare tile"},
        {field(36, 5, {200}), 3, "bytes of 128 and more are bare"},
        {field(36, 5, {110}), 3, "stubble"},
        {field(36, 5, {1}), 5, "ploughed"},
        {field(36, 5, {101, 125}), 2, "sprouting, cut and 122..127 count nothing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wheat_farm_stage(c.crops), c.stage) << c.why;
}

// Mature means 14 to 27, and six such tiles are needed for stage 5 where nothing else counts. In
// the last case the 1 asks for stage 3, just as the hops field check takes a 1 as a tile to work
// on.
TEST(FarmFields, HopsStageFollowsTheFields) {
    const struct {
        std::vector<uint8_t> crops;
        int16_t stage;
        const char* why;
    } cases[] = {
        {field(24, 0), 3, "all bare"},
        {field(24, 5), 2, "no bare and no mature tile"},
        {field(24, 5, {14, 15, 16, 20, 25, 27}), 5, "six mature"},
        {field(24, 5, {14, 15, 16, 20, 27}), 2, "five mature"},
        {field(24, 0, {27, 81}), 5, "a mature tile beside a high one"},
        {field(24, 5, {28, 1}), 3, "28 is no longer mature"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hops_farm_stage(c.crops), c.stage) << c.why;
}

// For wheat the random value is added to the first picture of the crop's group: crop 4 with 0
// gives 8 and crop 2 with 1 gives 9. A crop of 200 gets the same pictures as bare ground.
TEST(FarmFields, FieldPicturesByCropAndTileLook) {
    const struct {
        int32_t crop, random, wheat, hops;
    } cases[] = {
        {0, 3, 3, 46},    {1, 2, 6, 37},    {2, 1, 9, 47},    {4, 0, 8, 39},    {5, 0, 12, 39},
        {7, 0, 12, 40},   {10, 0, 16, 42},  {11, 0, 20, 42},  {13, 0, 20, 43},  {14, 0, 20, 44},
        {27, 1, 21, 53},  {28, 0, 20, 45},  {31, 0, 20, 45},  {32, 1, 21, 46},  {100, 3, 23, 46},
        {101, 0, 28, 37}, {119, 2, 34, 37}, {120, 1, 25, 46}, {121, 3, 36, 46}, {125, 3, 0, 46},
        {200, 3, 3, 46},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wheat_field_picture(c.crop, c.random), c.wheat) << c.crop;
        EXPECT_EQ(hops_field_picture(c.crop, c.random), c.hops) << c.crop;
    }
}

// The cases sit at the ends of the growth runs. Bytes 0 and 1 stay as they are. Wheat climbs from
// 2 and stops at 100, and withered wheat climbs from 101 and stops at 119. Hops fall back to 0
// after 31 and after 81.
TEST(FarmFields, CropsGrowBetweenLooks) {
    const struct {
        uint8_t crop, wheat, hops;
    } cases[] = {
        {0, 0, 0},     {1, 1, 1},     {2, 3, 3},     {10, 11, 11},  {13, 14, 14},  {27, 28, 28},
        {30, 31, 31},  {31, 32, 0},   {99, 100, 0},  {100, 100, 0}, {80, 81, 81},  {81, 82, 0},
        {101, 102, 0}, {118, 119, 0}, {119, 119, 0}, {120, 120, 0}, {121, 121, 0}, {200, 200, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grow_wheat_crop(c.crop), c.wheat) << int32_t(c.crop);
        EXPECT_EQ(grow_hops_crop(c.crop), c.hops) << int32_t(c.crop);
    }
}

// A farm whose fields lie on the map: a 6 by 6 block beside the building, in rows.
class FieldTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        farm = make_farm(1, STRUCT_WHEATFARM, 100);
    }
    // Farms share the same x, so those that must not overlap need y values at least six rows
    // apart. Hops get 24 tiles, four rows of six; the other types get 36.
    static int32_t make_farm(int32_t owner, int32_t type, int32_t y) {
        const int32_t row = place(owner, type, 100, y, 3);
        Structure& s = structure_table[row];
        s.state = STRUCT_STATE_FINISHED;
        // Raised but not lowered, so farms made earlier stay under the limit as well.
        structure_table.row_limit = std::max(structure_table.row_limit, row + 1);
        const int32_t count = type == STRUCT_HOPSFARM ? 24 : 36;
        for (int32_t i = 0; i < count; ++i)
            s.work_tiles[size_t(i)] = field(i, y);
        return row;
    }
    // Six tiles to a row from x 104: tile 20 lies at (104 + 2, y + 3). Within the fixture this
    // name hides the free function that builds crop lists.
    static int32_t field(int32_t i, int32_t y = 100) {
        return map_rows.tile_index(104 + i % 6, y + i / 6);
    }
    // Writes only to the field at y 100; farms placed elsewhere need their bytes set one by one.
    static void crops(int32_t count, uint8_t fill, std::vector<uint8_t> front = {}) {
        for (int32_t i = 0; i < count; ++i)
            world_map.set_crop_byte(field(i), size_t(i) < front.size() ? front[size_t(i)] : fill);
    }
    Structure& f() { return structure_table[farm]; }
    int32_t farm = 0;
};

// The scan takes the first tile the stage wants and leaves it in the result; a stage that has
// no field work finds nothing.
TEST_F(FieldTest, WheatFieldCheckByStage) {
    // The pairs of neighbouring values mark the limits: stage 6 takes 11 but not 10, and 100 but
    // not 101. Stage 3 takes 0, 101, 119 and 120 but not 1, which belongs to stage 5.
    const struct {
        int16_t stage;
        std::vector<uint8_t> front;  // the other tiles are 5 (sprouting)
        int32_t found;               // field index, -1 none
    } cases[] = {
        {3, {10, 50, 0}, 2}, {3, {120}, 0},       {3, {101, 0}, 0},   {3, {119}, 0},
        {3, {1, 2}, -1},     {6, {10, 11}, 1},    {6, {101, 100}, 1}, {8, {120, 121}, 1},
        {5, {2, 0, 1}, 2},   {2, {0, 1, 50}, -1}, {7, {121}, -1},
    };
    for (const auto& c : cases) {
        crops(36, 5, c.front);
        f().farm_stage = c.stage;
        // Cleared so that a tile left by the case before can't pass for a new find.
        structure_table.field_tile = 0;
        const int32_t found = structure_table.check_farm_field(farm);
        EXPECT_EQ(found, c.found >= 0 ? 1 : 0) << c.stage;
        if (c.found >= 0) {
            EXPECT_EQ(structure_table.field_tile, field(c.found)) << c.stage;
        }
    }
}

// A hops plant is worked only from a neighbour in the farm's own region and near its height,
// and the rows' direction decides which neighbours are tried first.
TEST_F(FieldTest, HopsFieldNeedsAPlaceToStand) {
    // Laid over the fixture's wheat farm on purpose of position: with y 100 its work tiles are the
    // ones that crops() and field() address by default.
    const int32_t hops = make_farm(1, STRUCT_HOPSFARM, 100);
    Structure& h = structure_table[hops];
    WorldMap& w = world_map;
    for (int32_t y = 95; y < 110; ++y)
        for (int32_t x = 95; x < 115; ++x)
            w.region_layer[size_t(map_rows.tile_index(x, y))] = 1;
    h.access_x = 101;
    h.access_y = 103;
    crops(24, 5, {1});
    h.farm_stage = 3;
    // With 81 the worker stands at offset (0, 1) from the plant; with 7, set below, at (1, 0), for
    // the same plant and the same free neighbours.
    h.placement_word = 81;
    ASSERT_EQ(structure_table.check_hops_field(hops), 1);
    EXPECT_EQ(structure_table.field_tile, field(0));
    EXPECT_EQ(structure_table.field_stand_dx, 0);
    EXPECT_EQ(structure_table.field_stand_dy, 1);
    h.placement_word = 7;
    ASSERT_EQ(structure_table.check_hops_field(hops), 1);
    EXPECT_EQ(structure_table.field_stand_dx, 1);
    EXPECT_EQ(structure_table.field_stand_dy, 0);

    // Every neighbour of the first plant in another region or too high: the next bare one.
    crops(24, 5, {1, 5, 0});
    for (const DirOffset d : {DIR_OFFSETS[0], DIR_OFFSETS[2], DIR_OFFSETS[4], DIR_OFFSETS[6]}) {
        const size_t n = size_t(map_rows.tile_index(104 + d.dx, 100 + d.dy));
        // Blocks the first plant from both causes: neighbours in the same row go to region 2, and
        // those above and below are raised by 16. The search then passes over tile 1, which holds
        // a 5, and settles on tile 2.
        w.region_layer[n] = d.dy == 0 ? 2 : 1;
        w.height_layer[n] = uint8_t(d.dy == 0 ? 8 : 8 + 16);
    }
    ASSERT_EQ(structure_table.check_hops_field(hops), 1);
    EXPECT_EQ(structure_table.field_tile, field(2));
    // One step lower than before: a difference of 15 can still be worked from, 16 can't, so the
    // first plant is found again.
    w.height_layer[size_t(map_rows.tile_index(104, 101))] = 8 + 15;
    ASSERT_EQ(structure_table.check_hops_field(hops), 1);
    EXPECT_EQ(structure_table.field_tile, field(0));

    // Ripe plants in the harvest; no stage of field work, or a door off the map: nothing.
    crops(24, 5, {5, 20});
    h.farm_stage = 5;
    ASSERT_EQ(structure_table.check_hops_field(hops), 1);
    EXPECT_EQ(structure_table.field_tile, field(1));
    h.farm_stage = 2;
    EXPECT_EQ(structure_table.check_hops_field(hops), 0);
    // Back to the harvest stage that found a plant before, so that the missing door alone explains
    // the 0.
    h.farm_stage = 5;
    h.access_x = 0;
    h.access_y = 0;
    EXPECT_EQ(structure_table.check_hops_field(hops), 0);
}

// One field tile is drawn a call, going round the field; while the fields are to be redrawn
// every tile is, from the first.
TEST_F(FieldTest, FieldTilesTakeTheirCropsPicture) {
    WorldMap& w = world_map;
    const int32_t base = sprite_bank.first_image[14];
    crops(36, 121);
    // Two calls from here draw tiles 34 and 35, and the counter wraps to 0. Tile 0 isn't drawn
    // yet, which shows that a call draws a single tile.
    f().field_refresh = 34;
    structure_table.redraw_fields = 0;
    structure_table.refresh_wheat_field(farm);
    structure_table.refresh_wheat_field(farm);
    EXPECT_EQ(f().field_refresh, 0);
    EXPECT_EQ(w.tile_gfx_layer[size_t(field(34))], base + 36);
    EXPECT_EQ(w.tile_gfx_layer[size_t(field(35))], base + 36);
    EXPECT_NE(w.tile_gfx_layer[size_t(field(0))], base + 36);
    // Starts in the middle, to show that a full redraw ignores the counter and leaves it at 0.
    f().field_refresh = 17;
    structure_table.redraw_fields = 1;
    structure_table.refresh_wheat_field(farm);
    EXPECT_EQ(f().field_refresh, 0);
    for (int32_t i = 0; i < 36; ++i)
        EXPECT_EQ(w.tile_gfx_layer[size_t(field(i))], base + 36) << i;
}

TEST_F(FieldTest, PastureDrawsItsFence) {
    WorldMap& w = world_map;
    const int32_t base = sprite_bank.first_image[14];
    Structure& s = f();
    s.type = STRUCT_CATTLEFARM;
    // Tiles 4 to 26 are the fence, 27 - 4 = 23 of them; tile 27 is the first beyond it and must be
    // left alone.
    for (int32_t i = 4; i < 27; ++i) {
        w.set_crop_byte(field(i), 80);
        w.tile_flags16_layer[size_t(field(i))] = 0xc;
    }
    const uint16_t fence = uint16_t(base + 55 + w.piece_frame_for_rotation(80));
    // Tile 5 already shows its fence picture, so the refresh has nothing to change there; tile 4
    // does change, and its flags are cleared with it.
    w.tile_gfx_layer[size_t(field(5))] = fence;
    w.tile_gfx_layer[size_t(field(27))] = 0;
    structure_table.refresh_pasture(farm);
    EXPECT_EQ(w.tile_gfx_layer[size_t(field(4))], fence);
    EXPECT_EQ(w.tile_flags16_layer[size_t(field(4))], 0);
    EXPECT_EQ(w.tile_flags16_layer[size_t(field(5))], 0xc) << "an unchanged tile keeps its flags";
    EXPECT_EQ(w.tile_gfx_layer[size_t(field(27))], 0) << "the pasture has 23 fence tiles";
}

// Blight: the owner's crops die and his farms start over; another player's farm is spared.
TEST_F(FieldTest, BlightResetsTheOwnersFarms) {
    const int32_t other = make_farm(2, STRUCT_WHEATFARM, 120);
    // Crops below 8 vanish and those from 8 up wither to 101, so the 7 becomes 0 and the 8 becomes
    // 101. The bare tile stays bare.
    crops(36, 50, {0, 7, 8, 121});
    world_map.set_crop_byte(field(0, 120), 50);
    f().farm_stage = 6;
    structure_table.reset_wheat_fields(1);
    EXPECT_EQ(world_map.crop_byte(field(0)), 0);
    EXPECT_EQ(world_map.crop_byte(field(1)), 0);
    EXPECT_EQ(world_map.crop_byte(field(2)), 101);
    EXPECT_EQ(world_map.crop_byte(field(3)), 101);
    EXPECT_EQ(f().field_timer, -1200);
    EXPECT_EQ(f().farm_stage, 2);
    EXPECT_EQ(world_map.crop_byte(field(0, 120)), 50);
    EXPECT_EQ(structure_table[other].field_timer, 0);

    const int32_t hops = make_farm(1, STRUCT_HOPSFARM, 140);
    world_map.set_crop_byte(field(0, 140), 5);
    // For hops the line lies between 5 and 6. The 28 left behind is past maturity and grows on to
    // 31 before it falls to 0.
    world_map.set_crop_byte(field(1, 140), 6);
    structure_table.reset_hops_fields(1);
    EXPECT_EQ(world_map.crop_byte(field(0, 140)), 0);
    EXPECT_EQ(world_map.crop_byte(field(1, 140)), 28);
    EXPECT_EQ(structure_table[hops].field_timer, -1800);

    const int32_t orchard = make_farm(1, STRUCT_APPLEFARM, 160);
    const int32_t tree = veg_table.attach_apple_tree(orchard, 104, 160);
    ASSERT_NE(tree, 0);
    structure_table.reset_orchard_trees(1);
    EXPECT_EQ(veg_table.rows[size_t(tree)].stage, 4);
    EXPECT_EQ(veg_table.rows[size_t(tree)].stage_timer, -1200);

    const int32_t cattle = make_farm(1, STRUCT_CATTLEFARM, 180);
    structure_table.set_cattle_farm_timers(1);
    EXPECT_EQ(structure_table[cattle].counter, 1600);
}

TEST_F(FieldTest, FarmsAreFoundByTheirFieldTiles) {
    EXPECT_EQ(structure_table.find_farm_with_field_tile(field(20)), farm);
    // Tile 40 is beyond the field's last, 35, and belongs to no farm.
    EXPECT_EQ(structure_table.find_farm_with_field_tile(field(40)), 0);
    f().state = STRUCT_STATE_NEW;
    EXPECT_EQ(structure_table.find_farm_with_field_tile(field(20)), 0) << "finished farms only";
}

// The wheat farm looks at its field every 151 ticks: the sown crops grow a step and the farm
// takes the stage they call for; blighted fields wait 1,350 ticks for their first look.
TEST_F(FieldTest, WheatFarmGrowsItsCropsAndTakesItsStage) {
    crops(36, 2);
    f().farm_stage = 5;
    for (int32_t i = 0; i < 150; ++i)
        tick();
    EXPECT_EQ(world_map.crop_byte(field(0)), 2);
    tick();
    EXPECT_EQ(world_map.crop_byte(field(0)), 3);
    EXPECT_EQ(f().farm_stage, 2) << "sprouting wheat asks for no work";
    // Eight more looks bring the crop from 3 to 11, the lowest value that stage 6 cuts.
    for (int32_t i = 0; i < 8 * 151; ++i)
        tick();
    EXPECT_EQ(world_map.crop_byte(field(35)), 11);
    EXPECT_EQ(f().farm_stage, 6) << "standing wheat is cut";

    structure_table.reset_wheat_fields(1);
    // Blight left the timer at -1200, and -1200 + 1350 = 150 is still one tick short of a look.
    // The next tick brings it: the crop, 101 since the blight, grows to 102 and the stage changes
    // from 2 to 3.
    for (int32_t i = 0; i < 1350; ++i)
        tick();
    EXPECT_EQ(f().farm_stage, 2);
    tick();
    EXPECT_EQ(world_map.crop_byte(field(0)), 102);
    EXPECT_EQ(f().farm_stage, 3) << "withered wheat is ploughed under";
}

}  // namespace
