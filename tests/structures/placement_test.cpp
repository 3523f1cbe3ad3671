// Placing build items on a painted map: records, footprints in every layer, costs, groups,
// refusals of the site check, and the refusals that must come before anything is charged.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/veg_table.h"

namespace placement_test {

namespace {

constexpr int32_t kX = 200, kY = 200;

int32_t tile(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

int32_t first_row = 1;  // rows below it hold the player's stores

std::vector<int32_t> live_rows() {
    std::vector<int32_t> rows;
    for (int32_t r = first_row; r < kStructureRows; ++r)
        if (structure_table[r].state != STRUCT_STATE_FREE) rows.push_back(r);
    return rows;
}

int32_t stock(int32_t kind) {
    return players[1].goods[size_t(kind)];
}

class PlacementTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        first_row = 1;
    }
    // Stores of wood, stone and iron away from the building site, and gold.
    static void give_goods() {
        storage(1, STRUCT_GOODS_YARD, GOODS_WOOD, 500);
        storage(1, STRUCT_GOODS_YARD, GOODS_STONE, 500);
        storage(1, STRUCT_GOODS_YARD, GOODS_IRON, 500);
        players[1].goods[GOODS_GOLD] = 5000;
        // The stores stand apart: the yards placed here count as the player's first.
        players[1].key_structures[1].structure = 0;
        first_row = 4;
    }
    // A map game whose player holds ten pitch and has just begun dragging a ditch line.
    static void begin_ditch_line() {
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        net_session.local_slot = 1;
        storage(1, STRUCT_GOODS_YARD, GOODS_PITCH, 10);
        first_row = 2;
        placement_undo.clear();
        placement_undo.record_tile_change();
    }
};

void build(int32_t kind, int32_t facing = 0, int32_t x = kX, int32_t y = kY) {
    world_map.place_structure(1, x, y, kind, footprint_size_of_build_kind(kind), facing);
}

// One character per tile of a window: the record's letter (a = first created) in the structure
// layer, and the blocking bits of the logic layer.
std::string dump(int32_t x0, int32_t y0, int32_t w, int32_t h, bool logic) {
    const std::vector<int32_t> rows = live_rows();
    std::string out;
    for (int32_t y = y0; y < y0 + h; ++y) {
        for (int32_t x = x0; x < x0 + w; ++x) {
            const size_t t = size_t(tile(x, y));
            char c = '.';
            if (logic) {
                const uint32_t l = world_map.logic_layer[t];
                if (l & LOGIC_STRUCTURE_BLOCK)
                    c = (l & LOGIC_WALL) ? 'Y' : 'B';
                else if (l & LOGIC_WALL)
                    c = 'W';
                else if (l & LOGIC_STRUCTURE)
                    c = 'S';
            } else if (const int32_t s = world_map.structure_layer[t]) {
                size_t i = 0;
                while (i < rows.size() && rows[i] != s)
                    ++i;
                c = char('a' + i);
            }
            out += c;
        }
        out += '\n';
    }
    return out;
}

TEST_F(PlacementTest, EveryKindLandsWithItsRecordsFootprintCostAndGroup) {
    const struct {
        int32_t kind, records, main_type;
        int32_t wood, stone, gold;
    } cases[] = {
        {54, 1, STRUCT_HOUSE1, 6, 0, 0},
        {51, 1, STRUCT_WOODCUTTERS_HUT, 3, 0, 0},
        {50, 1, STRUCT_FLETCHERS_WORKSHOP, 20, 0, 100},
        {86, 4, STRUCT_BARRACKS, 10, 0, 0},
        {52, 4, STRUCT_GOODS_YARD, 0, 0, 0},
        {88, 2, STRUCT_ENGINEERS_GUILD, 10, 0, 100},
        {180, 2, STRUCT_OIL_SMELTER, 0, 0, 100},
        {110, 1, STRUCT_TOWER1, 0, 10, 0},
        {101, 1, STRUCT_GATE_MAIN, 0, 20, 0},
        {102, 1, STRUCT_GATE_INNER, 0, 10, 0},
        {105, 1, STRUCT_DRAWBRIDGE, 10, 0, 0},
        {98, 1, STRUCT_KILLING_PIT, 6, 0, 0},
        {70, 1, STRUCT_WHEATFARM, 15, 0, 0},
        {71, 1, STRUCT_HOPSFARM, 15, 0, 0},
        {72, 1, STRUCT_APPLEFARM, 5, 0, 0},
        {73, 1, STRUCT_CATTLEFARM, 10, 0, 0},
        {160, 1, STRUCT_GARDEN, 0, 0, 30},
        {190, 1, STRUCT_CATAPULT, 0, 0, 150},
        {60, 9, STRUCT_KEEP1, 0, 0, 0},
        {62, 9, STRUCT_KEEP3, 0, 0, 0},
        {61, 9, STRUCT_KEEP2, 0, 0, 0},
        {87, 4, STRUCT_BARRACKS2, 0, 15, 0},
        {89, 2, STRUCT_TUNNELLERS_GUILD, 10, 0, 100},
        {358, 1, STRUCT_SIEGE_TENT, 0, 0, 150},
        {111, 1, STRUCT_TOWER2, 0, 10, 0},
        {248, 1, STRUCT_RUINS, 0, 0, 0},
        {313, 1, STRUCT_STATUE, 0, 0, 30},
        {325, 1, STRUCT_POND, 0, 0, 0},
        {301, 1, STRUCT_CESS_PIT, 0, 0, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        give_goods();
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 12; ++x)
                world_map.logic2_layer[size_t(tile(kX + x, kY + y))] = LOGIC2_FERTILE_2;
        build(c.kind);
        ASSERT_EQ(world_map.site_refused, 0)
            << world_map.site_refusal << " " << players[1].key_structures[1].structure;
        const std::vector<int32_t> rows = live_rows();
        ASSERT_EQ(int32_t(rows.size()), c.records);
        const Structure& main = structure_table[rows[0]];
        EXPECT_EQ(main.type, c.main_type);
        EXPECT_EQ(main.state, STRUCT_STATE_NEW);
        EXPECT_EQ(world_map.structure_layer[size_t(tile(kX, kY))],
                  c.kind == 52 ? rows[0] : rows[0]);
        EXPECT_EQ(stock(GOODS_WOOD), 500 - c.wood);
        EXPECT_EQ(stock(GOODS_STONE), 500 - c.stone);
        EXPECT_EQ(stock(GOODS_GOLD), 5000 - c.gold);
        // Records placed together share one group, except the keep's goods yard, a group of
        // its own.
        std::set<int32_t> groups;
        for (int32_t r : rows)
            groups.insert(structure_table[r].group);
        EXPECT_EQ(int32_t(groups.size()), c.records == 9 ? 2 : 1);
        for (int32_t r : rows) {
            const Structure& s = structure_table[r];
            if (s.type >= STRUCT_WHEATFARM && s.type <= STRUCT_CATTLEFARM) continue;
            EXPECT_EQ(world_map.structure_layer[size_t(tile(s.tile_x, s.tile_y))], r) << s.type;
        }
        EXPECT_EQ(map_search.passability_dirty, 1);
    }
}

TEST_F(PlacementTest, HouseLooksCycleAndOtherTypesCopyTheLook) {
    give_goods();
    std::vector<int32_t> looks;
    for (int32_t i = 0; i < 8; ++i) {
        build(54, 0, 100 + 5 * i, 200);
        looks.push_back(structure_table[world_map.last_placed_structure].house_word);
    }
    EXPECT_EQ(looks, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 0}));
    build(51, 0, 100, 220);
    EXPECT_EQ(structure_table[world_map.last_placed_structure].house_word, 1);
    EXPECT_EQ(players[1].house_look, 1);
}

TEST_F(PlacementTest, TreesUnderAFootprintGo) {
    give_goods();
    MapPainter map(400);
    give_goods();
    map.paint(kX, kY, {"T.", ".T"});
    world_map.veg_layer[size_t(tile(kX, kY))] = 5;
    world_map.veg_layer[size_t(tile(kX + 1, kY + 1))] = 6;
    // Trees refuse a site while they stand; the map editor's brushes clear them first.
    build(54);
    EXPECT_EQ(world_map.site_refused, 1);
    world_map.skip_site_check = 1;
    build(54);
    EXPECT_EQ(world_map.skip_site_check, 0);
    for (int32_t t : {tile(kX, kY), tile(kX + 1, kY + 1)}) {
        EXPECT_EQ(world_map.veg_layer[size_t(t)], 0);
        EXPECT_EQ(world_map.logic_layer[size_t(t)] & LOGIC_VEG, 0u);
        EXPECT_NE(world_map.logic_layer[size_t(t)] & LOGIC_STRUCTURE_BLOCK, 0u);
    }
}

// A map object only partly under the footprint goes whole: none of its cells outside it is
// left naming its freed row.
TEST_F(PlacementTest, ASmallObjectPartlyUnderAFootprintGoesWhole) {
    world_map.place_map_item(kX + 1, kY + 1, 4);  // a 2 by 2 object
    const int32_t object = world_map.veg_layer[size_t(tile(kX + 2, kY + 2))] - 2000;
    ASSERT_GT(object, 0);
    world_map.skip_site_check = 1;  // what a computer lord's site check lets through
    build(55);                      // 2 by 2 at (kX, kY): over one of the object's cells
    for (const auto& [x, y] : {std::pair{kX + 2, kY + 1}, {kX + 1, kY + 2}, {kX + 2, kY + 2}}) {
        EXPECT_EQ(world_map.logic_layer[size_t(tile(x, y))] & LOGIC_SMALL_VEG, 0u) << x << "," << y;
        EXPECT_EQ(world_map.veg_layer[size_t(tile(x, y))], 0) << x << "," << y;
    }
    EXPECT_EQ(veg_table.small_rows[size_t(object)].state, 0);
}

TEST_F(PlacementTest, SiteRefusalsAndTheirCodes) {
    const struct {
        const char* name;
        std::vector<std::string_view> paint;
        int32_t kind, refused, code;
    } cases[] = {
        {"water", {"~"}, 54, 1, 0},
        {"cliff", {"9"}, 54, 1, 0},
        {"wall", {"#"}, 54, 1, 0},
        {"sea", {"s"}, 54, 1, 0},
        {"grassless farm", {"."}, 70, 1, 22},
        {"iron mine on plain ground", {"."}, 90, 1, 5},
        {"pitch digger on plain ground", {"."}, 91, 1, 6},
        {"quarry on plain ground", {"."}, 56, 1, 0},
        {"house on plain ground", {"."}, 54, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        MapPainter map(400);
        map.paint(kX, kY, {c.paint[0]});
        world_map.site_refusal = 0;
        world_map.check_structure_site(1, kX, kY, c.kind, footprint_size_of_build_kind(c.kind));
        EXPECT_EQ(world_map.site_refused, c.refused);
        EXPECT_EQ(world_map.site_refusal, c.code);
    }
}

TEST_F(PlacementTest, FarmsNeedFertileGroundAndGrassland) {
    const struct {
        uint8_t ground;
        int32_t refused, code;
    } cases[] = {
        {LOGIC2_FERTILE_1, 1, 23},  // fertile, but no grassland
        {LOGIC2_FERTILE_2, 0, 0},   // 81 grassland cells
        {LOGIC2_PLAIN, 1, 22},
    };
    for (const auto& c : cases) {
        SetUp();
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                world_map.logic2_layer[size_t(tile(kX + x, kY + y))] = c.ground;
        world_map.site_refusal = 0;
        world_map.check_structure_site(1, kX, kY, 70, 9);
        EXPECT_EQ(world_map.site_refused, c.refused) << int(c.ground);
        EXPECT_EQ(world_map.site_refusal, c.code) << int(c.ground);
    }
}

// A farm's nine by nine square fits the largest brush's diamond, radius 8, when centred on it;
// the next size down, radius 6, leaves its corners bare.
TEST_F(PlacementTest, AFarmStandsOnGroundPaintedFertileByTheLargestBrush) {
    for (const auto& [size, refused, code] : {std::tuple{7, 0, 0}, std::tuple{6, 1, 22}}) {
        SetUp();
        world_map.brush_terrain_kind(1, tile(kX + 4, kY + 4), kY + 4, size, 0, LOGIC2_FERTILE_2);
        world_map.site_refusal = 0;
        world_map.check_structure_site(1, kX, kY, 70, 9);
        EXPECT_EQ(world_map.site_refused, refused) << "brush size " << size;
        EXPECT_EQ(world_map.site_refusal, code) << "brush size " << size;
    }
}

TEST_F(PlacementTest, OtherStructuresAndKeepsRefuseAndAnEdgeCellEndsTheCheck) {
    give_goods();
    build(60);
    ASSERT_EQ(world_map.site_refused, 0);
    // On the keep, on its campground and on its goods yard.
    for (const auto& at :
         {std::pair{kX + 1, kY + 1}, std::pair{kX + 1, kY + 9}, std::pair{kX + 8, kY + 3}}) {
        world_map.check_structure_site(1, at.first, at.second, 54, 2);
        EXPECT_EQ(world_map.site_refused, 1) << at.first << "," << at.second;
    }
    // A keep whose campground would fall off the diamond.
    world_map.check_structure_site(1, 199, kMapRows - 10, 60, 7);
    EXPECT_EQ(world_map.site_refused, 2);
}

TEST_F(PlacementTest, AFurtherGoodsYardMustTouchTheFirst) {
    give_goods();
    build(52);
    ASSERT_EQ(world_map.site_refused, 0);
    for (int32_t r : live_rows())
        structure_table[r].state = STRUCT_STATE_FINISHED;
    players.set_key_structure(live_rows()[0], 1, 1);
    const struct { int32_t x, refused, code; } cases[] = {{kX + 5, 0, 0}, {kX + 9, 1, 3}};
    for (const auto& c : cases) {
        world_map.site_refusal = 0;
        world_map.check_structure_site(1, c.x, kY, 52, 5);
        EXPECT_EQ(world_map.site_refused, c.refused) << c.x;
        EXPECT_EQ(world_map.site_refusal, c.code) << c.x;
    }
}

TEST_F(PlacementTest, RefusedItemsChargeAndChangeNothing) {
    give_goods();
    // The wooden gate has no record to make; a full table leaves no room for a keep's nine.
    build(140);
    EXPECT_TRUE(live_rows().empty());
    EXPECT_EQ(stock(GOODS_WOOD), 500);
    for (int32_t r = 1; r < kStructureRows - 5; ++r)
        structure_table[r].state = STRUCT_STATE_FINISHED;
    build(60);
    EXPECT_EQ(world_map.structure_layer[size_t(tile(kX, kY))], 0);
    EXPECT_EQ(stock(GOODS_WOOD), 500);
}

// The smelter faces the way it was placed; its parade ground faces no way of its own, and lists
// its sixteen cells in their fixed order from the start.
TEST_F(PlacementTest, TheOilSmeltersGroundIsAParadeGroundOfFixedTiles) {
    give_goods();
    build(180, 2);
    ASSERT_EQ(world_map.site_refused, 0);
    const std::vector<int32_t> rows = live_rows();
    ASSERT_EQ(rows.size(), 2u);
    const Structure& smelter = structure_table[rows[0]];
    const Structure& ground = structure_table[rows[1]];
    EXPECT_EQ(ground.type, STRUCT_PARADEGROUND_OIL);
    EXPECT_EQ(ground.variant, 15);
    EXPECT_EQ(smelter.variant, 2);
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t x = ground.tile_x + i % 4, y = ground.tile_y + i / 4;
        EXPECT_EQ(ground.work_tiles[size_t(i)], tile(x, y)) << i;
        EXPECT_EQ(smelter.work_tiles[size_t(i)], tile(x, y)) << i;
    }
}

TEST_F(PlacementTest, TheUndoNamesTheMainBuildingOfAMultiRecordItem) {
    give_goods();
    net_session.local_slot = 1;
    for (int32_t kind : {86, 88, 89, 180}) {
        SetUp();
        give_goods();
        net_session.local_slot = 1;
        build(kind);
        ASSERT_EQ(world_map.site_refused, 0) << kind;
        EXPECT_EQ(placement_undo.row, live_rows()[0]) << kind;
        EXPECT_EQ(structure_table[placement_undo.row].type, build_kind_to_structure_type(kind));
    }
}

// A pitch-ditch line goes back whole: the ditches it laid, and the pitch for every four of them.
// The undo's cells come from the wire, so a ditch of another player among them stays, and a
// claimed count beyond the ditches taken up refunds nothing more.
TEST_F(PlacementTest, TheUndoTakesBackTheDitchesOfALineAndTheirPitch) {
    begin_ditch_line();
    EXPECT_EQ(placement_undo.countdown, PlacementUndo::kLifeTicks);
    placement_undo.tick();  // no ditch has come yet: the line is still waited for
    EXPECT_GT(placement_undo.countdown, 0);
    for (int32_t x = 0; x < 5; ++x) {
        build(99, 0, kX + x, kY);
        ASSERT_EQ(world_map.site_refused, 0) << x;
    }
    EXPECT_EQ(stock(GOODS_PITCH), 8);  // a pitch for every four ditches begun
    EXPECT_EQ(placement_undo.kind, PlacementUndo::KIND_DITCH_LINE);
    EXPECT_EQ(placement_undo.cell_count, 5);
    EXPECT_EQ(placement_undo.amount, 5);
    placement_undo.tick();
    EXPECT_GT(placement_undo.countdown, 0);

    const int32_t foreign = world_map.add_pitch_ditch(2, kX, kY + 5);
    ASSERT_GT(foreign, 0);
    placement_undo.apply_cells = placement_undo.cells;
    uint8_t* forged = placement_undo.apply_cells.data() + 5 * PlacementUndo::kCellBytes;
    std::memcpy(forged, &foreign, 4);
    placement_undo.undo_pitch_ditch(1, 6, 400);
    for (int32_t x = 0; x < 5; ++x)
        EXPECT_FALSE(world_map.logic_layer[size_t(tile(kX + x, kY))] & LOGIC_PITCH) << x;
    EXPECT_TRUE(world_map.logic_layer[size_t(tile(kX, kY + 5))] & LOGIC_PITCH);
    EXPECT_EQ(world_map.pitch_ditches[size_t(foreign)].player, 2);
    EXPECT_EQ(stock(GOODS_PITCH), 9);  // five ditches give back one pitch, not a hundred
    // Taken up, the line can no longer be undone.
    placement_undo.tick();
    EXPECT_EQ(placement_undo.countdown, 0);

    // A ditch of a recorded line burnt or taken up ends the record.
    placement_undo.record_tile_change();
    build(99, 0, kX, kY + 10);
    build(99, 0, kX + 1, kY + 10);
    world_map.remove_pitch_ditch(world_map.find_pitch_ditch(tile(kX + 1, kY + 10)));
    placement_undo.tick();
    EXPECT_EQ(placement_undo.countdown, 0);
}

// A line's refund is all the pitch it cost: twenty ditches were paid with five.
TEST_F(PlacementTest, TwentyDitchesTakenBackGiveBackFivePitch) {
    begin_ditch_line();
    for (int32_t x = 0; x < 20; ++x) {
        build(99, 0, kX + x % 10, kY + x / 10);
        ASSERT_EQ(world_map.site_refused, 0) << x;
    }
    ASSERT_EQ(stock(GOODS_PITCH), 5);
    ASSERT_EQ(placement_undo.cell_count, 20);
    placement_undo.apply_cells = placement_undo.cells;
    placement_undo.undo_pitch_ditch(1, placement_undo.cell_count, placement_undo.amount);
    EXPECT_EQ(stock(GOODS_PITCH), 10);
    for (int32_t x = 0; x < 20; ++x) {
        EXPECT_FALSE(world_map.logic_layer[size_t(tile(kX + x % 10, kY + x / 10))] & LOGIC_PITCH)
            << x;
    }
}

TEST_F(PlacementTest, FarmLayoutsTakeTurns) {
    give_goods();
    std::vector<int32_t> words;
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x)
                world_map.logic2_layer[size_t(tile(100 + 12 * i + x, kY + y))] = LOGIC2_FERTILE_2;
        build(71, 0, 100 + 12 * i, kY);
        ASSERT_EQ(world_map.site_refused, 0);
        words.push_back(structure_table[world_map.last_placed_structure].placement_word);
    }
    EXPECT_EQ(words, (std::vector<int32_t>{81, 7, 81}));
}

TEST_F(PlacementTest, GoldenLayersOfAKeepAGoodsYardAndADrawbridge) {
    give_goods();
    build(52);
    EXPECT_EQ(dump(kX, kY, 5, 5, false), "aa.bb\naa.bb\n.....\ncc.dd\ncc.dd\n");
    EXPECT_EQ(dump(kX, kY, 5, 5, true), "YYWYY\nYYWYY\nWWWWW\nYYWYY\nYYWYY\n");
    EXPECT_EQ(world_map.height_layer[size_t(tile(kX, kY))], 8 + 10);

    SetUp();
    give_goods();
    build(105);
    EXPECT_EQ(dump(kX, kY, 5, 5, true), "B...B\n.....\n.....\n.....\nB...B\n");
    EXPECT_EQ(world_map.height_layer[size_t(tile(kX, kY + 2))], 0);
    EXPECT_EQ(world_map.height_layer[size_t(tile(kX, kY))], 8);

    SetUp();
    give_goods();
    build(60);
    // The keep (a), its doors (b, c, d), its campground (e) and its goods yard (f to i).
    EXPECT_EQ(dump(kX, kY, 12, 15, false),
              "aaaaaaa.....\n"
              "aaaaaaa.....\n"
              "aaaaaaaff.gg\n"
              "aaaaaaaff.gg\n"
              "aaaaaaa.....\n"
              "aaaaaaahh.ii\n"
              "aaaaaaahh.ii\n"
              "..bcd.......\n"
              "eeeeeee.....\n"
              "eeeeeee.....\n"
              "eeeeeee.....\n"
              "eeeeeee.....\n"
              "eeeeeee.....\n"
              "eeeeeee.....\n"
              "eeeeeee.....\n");
    EXPECT_EQ(dump(kX, kY, 12, 15, true),
              "BBBBBBB.....\n"
              "BBBBBBB.....\n"
              "BBBBBBBYYWYY\n"
              "BBBBBBBYYWYY\n"
              "BBBBBBBWWWWW\n"
              "BBBBBBBYYWYY\n"
              "BBBBBBBYYWYY\n"
              "..B.B.......\n"
              "............\n"
              "............\n"
              "...B........\n"
              "..BBB.......\n"
              "...B........\n"
              "............\n"
              "............\n");
    const Structure& keep = structure_table[first_row];
    EXPECT_EQ(players[1].key_structures[0].structure, first_row);
    EXPECT_EQ(players[1].key_structures[8].structure, first_row + 4);
    EXPECT_EQ(structure_table[first_row + 4].linked_structure, first_row);
    EXPECT_EQ(structure_table[first_row + 2].door_graphic, 1);
    EXPECT_EQ(keep.group, structure_table[first_row + 4].group);
    EXPECT_NE(keep.group, structure_table[first_row + 5].group);
}

}  // namespace

namespace {

TEST_F(PlacementTest, TheMapEditorChargesNothingAndStillChecksTheSite) {
    give_goods();
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    build(50);
    ASSERT_EQ(world_map.site_refused, 0);
    EXPECT_EQ(stock(GOODS_WOOD), 500);
    EXPECT_EQ(stock(GOODS_GOLD), 5000);
    build(50);  // on the workshop just placed
    EXPECT_EQ(world_map.site_refused, 1);
    EXPECT_EQ(live_rows().size(), 1u);
}

}  // namespace

}  // namespace placement_test
