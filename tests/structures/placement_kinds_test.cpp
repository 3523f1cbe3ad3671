// What the special kinds bring with them when placed (the quarry's pile, the orchard's trees, the
// drawbridge's moat sites, a pitch ditch), what a new footprint takes away (moat sites, the first
// chimp of a cell) and the local player's hints.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"
#include "world/veg_table.h"

namespace placement_kinds_test {

namespace {

constexpr int32_t kX = 200, kY = 200;

int32_t tile(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

void build(int32_t kind, int32_t facing = 0, int32_t x = kX, int32_t y = kY) {
    world_map.place_structure(1, x, y, kind, footprint_size_of_build_kind(kind), facing);
}

void paint(int32_t x0, int32_t y0, int32_t side, uint32_t logic, uint8_t logic2 = 0) {
    for (int32_t y = y0; y < y0 + side; ++y)
        for (int32_t x = x0; x < x0 + side; ++x) {
            world_map.logic_layer[size_t(tile(x, y))] |= logic;
            if (logic2) world_map.logic2_layer[size_t(tile(x, y))] = logic2;
        }
}

class PlacementKindsTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        players[1].goods[GOODS_GOLD] = 5000;
        net_session.local_slot = 1;
    }
    static void give(int32_t kind, int32_t amount) { storage(1, STRUCT_GOODS_YARD, kind, amount); }
};

TEST_F(PlacementKindsTest, AQuarryTakesThePileSiteNearestAQuarterRoundItsRings) {
    give(GOODS_WOOD, 100);
    paint(kX, kY, 6, LOGIC_STONE);
    build(56);
    ASSERT_EQ(world_map.site_refused, 0);
    const int32_t quarry = world_map.structure_layer[size_t(tile(kX, kY))];
    const Structure& q = structure_table[quarry];
    ASSERT_EQ(q.type, STRUCT_QUARRY);
    const Structure& pile = structure_table[q.linked_structure];
    EXPECT_EQ(pile.type, STRUCT_QUARRYPILE);
    EXPECT_EQ(pile.size, 2);
    EXPECT_EQ(pile.group, q.group);
    // The first ring (one tile out) is walked from a quarter of the way round: the middle of
    // the quarry's right side.
    EXPECT_EQ(std::tuple(pile.tile_x - kX, pile.tile_y - kY), std::tuple(7, 2));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) {
            const size_t t = size_t(tile(pile.tile_x + x, pile.tile_y + y));
            EXPECT_EQ(world_map.structure_layer[t], q.linked_structure);
            EXPECT_EQ(world_map.ruin_type_layer[t], STRUCT_QUARRY);
            EXPECT_NE(world_map.logic_layer[t] & LOGIC_STRUCTURE_BLOCK, 0u);
        }
    // The undo names the quarry, whose removal takes the pile with it.
    EXPECT_EQ(placement_undo.row, quarry);
    EXPECT_EQ(world_map.site_refused, 0);
}

TEST_F(PlacementKindsTest, AQuarryWithoutRoomForAPileStaysAlone) {
    give(GOODS_WOOD, 100);
    // Water on every ring the pile search walks.
    for (int32_t y = kY - 12; y < kY + 18; ++y)
        for (int32_t x = kX - 12; x < kX + 18; ++x)
            world_map.logic_layer[size_t(tile(x, y))] |= LOGIC_WATER;
    for (int32_t y = kY; y < kY + 6; ++y)
        for (int32_t x = kX; x < kX + 6; ++x)
            world_map.logic_layer[size_t(tile(x, y))] =
                (world_map.logic_layer[size_t(tile(x, y))] & ~LOGIC_WATER) | LOGIC_STONE;
    build(56);
    EXPECT_EQ(world_map.site_refused, 0);
    const int32_t quarry = world_map.structure_layer[size_t(tile(kX, kY))];
    ASSERT_NE(quarry, 0);
    EXPECT_EQ(structure_table[quarry].linked_structure, 0);
    int32_t live = 0;
    for (int32_t r = 1; r < kStructureRows; ++r)
        live += structure_table[r].state != STRUCT_STATE_FREE;
    EXPECT_EQ(live, 2);  // the store and the quarry
}

TEST_F(PlacementKindsTest, AnAppleFarmPlantsItsEightOrchardTrees) {
    give(GOODS_WOOD, 100);
    paint(kX, kY, 11, 0, LOGIC2_FERTILE_2);
    build(72);
    ASSERT_EQ(world_map.site_refused, 0);
    const int32_t farm = world_map.structure_layer[size_t(tile(kX, kY))];
    const std::vector<std::pair<int32_t, int32_t>> orchard = {{5, 1}, {9, 1}, {1, 5}, {5, 5},
                                                              {9, 5}, {1, 9}, {5, 9}, {9, 9}};
    for (const auto& [x, y] : orchard) {
        const size_t t = size_t(tile(kX + x, kY + y));
        const int32_t veg = world_map.veg_layer[t];
        ASSERT_GT(veg, 0) << x << "," << y;
        EXPECT_EQ(veg_table.rows[size_t(veg)].type, VEG_APPLE_TREE);
        EXPECT_EQ(veg_table.rows[size_t(veg)].owner_row, farm);
        EXPECT_NE(world_map.logic_layer[t] & LOGIC_APPLEFARM_FIELD, 0u);
        EXPECT_EQ(world_map.structure_layer[t], 0);  // orchard tiles carry no row
    }
}

TEST_F(PlacementKindsTest, ADrawbridgeSpanKeepsCoveredMoatSites) {
    // Facing 0 spans the middle rows, facing 2 the middle columns.
    for (const auto& [facing, expected] :
         {std::pair{0, std::string(".....\nMMMMM\nMMMMM\nMMMMM\n.....\n")},
          std::pair{2, std::string(".MMM.\n.MMM.\n.MMM.\n.MMM.\n.MMM.\n")}}) {
        SetUp();
        give(GOODS_WOOD, 100);
        build(105, facing);
        ASSERT_EQ(world_map.site_refused, 0);
        std::string sites;
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                const int32_t row = world_map.find_moat_site(tile(kX + x, kY + y));
                sites += row ? 'M' : '.';
                if (row) {
                    EXPECT_EQ(world_map.moat_sites[size_t(row)].cover, 0);
                    EXPECT_EQ(world_map.moat_sites[size_t(row)].player, 1);
                }
            }
            sites += '\n';
        }
        EXPECT_EQ(sites, expected) << facing;
    }
}

TEST_F(PlacementKindsTest, APitchDitchIsLaidAsADitchNotARecord) {
    give(GOODS_PITCH, 10);
    build(99);
    ASSERT_EQ(world_map.site_refused, 0);
    const int32_t ditch = world_map.find_pitch_ditch(tile(kX, kY));
    EXPECT_NE(ditch, 0);
    ASSERT_GT(placement_undo.cell_count, 0);
    EXPECT_EQ(PlacementUndo::read_cell(placement_undo.cells, placement_undo.cell_count - 1).tile,
              ditch);
    EXPECT_NE(world_map.logic_layer[size_t(tile(kX, kY))] & LOGIC_PITCH, 0u);
    EXPECT_EQ(world_map.structure_layer[size_t(tile(kX, kY))], 0);
    EXPECT_EQ(players[1].goods[GOODS_PITCH], 9);
    // A second ditch on the same tile is refused by the site check.
    build(99);
    EXPECT_EQ(world_map.site_refused, 1);
}

TEST_F(PlacementKindsTest, ANewFootprintFreesMoatSitesAndMovesOnlyTheFirstChimpOfACell) {
    give(GOODS_WOOD, 100);
    give(GOODS_STONE, 100);
    world_map.add_moat_site(1, kX + 1, kY + 1, 0);
    world_map.logic_layer[size_t(tile(kX + 1, kY + 1))] |= LOGIC_MOAT_SITE;
    const int32_t h = world_map.height_layer[size_t(tile(kX, kY))];
    const auto two_chimps = [&](int32_t x, int32_t y) {
        const int32_t a = chimp_table.create_chimp(1, 1, x * 8 + 4, y * 8 + 4, h, CHIMP_PEASANT);
        const int32_t b = chimp_table.create_chimp(1, 1, x * 8 + 4, y * 8 + 4, h, CHIMP_PEASANT);
        chimp_table.put_chimp_on_tile(a, x, y, h);
        chimp_table.put_chimp_on_tile(b, x, y, h);
        return std::pair{a, b};
    };
    const auto [a, b] = two_chimps(kX, kY);
    const auto [c, d] = two_chimps(kX + 20, kY);
    ASSERT_NE(world_map.chimp_head_layer[size_t(tile(kX, kY))], 0);
    world_map.skip_site_check = 1;
    build(54);  // a house
    world_map.skip_site_check = 1;
    build(110, 0, kX + 20, kY);  // a tower
    EXPECT_EQ(world_map.find_moat_site(tile(kX + 1, kY + 1)), 0);
    EXPECT_EQ(world_map.logic_layer[size_t(tile(kX + 1, kY + 1))] & LOGIC_MOAT_SITE, 0u);
    const int32_t removed = (chimp_table[a].status == 0) + (chimp_table[b].status == 0);
    EXPECT_EQ(removed, 1);
    EXPECT_NE(chimp_table[c].status, 0);
    EXPECT_NE(chimp_table[d].status, 0);
}

TEST_F(PlacementKindsTest, AFreeWoodcuttersHutIsOnlyTheOneThatCostNothing) {
    // The hut costs 3 wood; with exactly 3 the player pays and the hut is not the free one.
    for (const auto& [wood, flag, left] : {std::tuple{2, 1, 2}, std::tuple{3, 0, 0}}) {
        SetUp();
        give(GOODS_WOOD, wood);
        build(51);
        ASSERT_EQ(world_map.site_refused, 0);
        const int32_t hut = world_map.structure_layer[size_t(tile(kX, kY))];
        EXPECT_EQ(structure_table[hut].placed_flags, flag) << wood;
        EXPECT_EQ(players[1].goods[GOODS_WOOD], left) << wood;
    }
}

std::vector<std::vector<int32_t>> tips;

TEST_F(PlacementKindsTest, TheWorkerTipComesWhenNoPeasantCanTakeTheWork) {
    const struct {
        const char* name;
        int32_t kind;
        int32_t idle, capacity, pop, popular, local;
        size_t tips;
    } cases[] = {
        {"no idle peasant, no housing", 51, 0, 10, 10, 8000, 1, 1},
        {"no idle peasant, unpopular", 51, 0, 20, 10, 4999, 1, 1},
        {"no idle peasant, room and popularity", 51, 0, 20, 10, 5000, 1, 0},
        {"an idle peasant", 51, 1, 10, 10, 8000, 1, 0},
        {"another machine's player", 51, 0, 10, 10, 8000, 2, 0},
        {"a tower wants no tip", 110, 0, 10, 10, 8000, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Start-up hands the hook to the interface; the test takes it back.
        show_placement_tip = [](int32_t kind, int32_t group, int32_t index, int32_t value,
                                int32_t priority, int32_t time_out) {
            tips.push_back({kind, group, index, value, priority, time_out});
        };
        tips.clear();
        give(GOODS_WOOD, 100);
        give(GOODS_STONE, 100);
        PlayerRecord& p = players[1];
        p.peasants_idle = c.idle;
        p.capacity = c.capacity;
        p.pop = c.pop;
        p.popular = c.popular;
        net_session.local_slot = c.local;
        build(c.kind);
        ASSERT_EQ(world_map.site_refused, 0);
        ASSERT_EQ(tips.size(), c.tips);
        if (c.tips) {
            EXPECT_EQ(tips[0], (std::vector<int32_t>{1, 77, 1, 0, 100, 6000}));
        }
    }
}

TEST_F(PlacementKindsTest, KeepsAndFarmsPaintTheGroundAroundThem) {
    const struct {
        const char* name;
        int32_t kind;
        uint8_t ground;           // under the whole site before placing
        int32_t reach;            // columns west of the anchor the paint reaches
        uint8_t painted;          // what it paints there
        int32_t tree_dx, tan_dx;  // a tree and tan ground west of the anchor, 0 none
    } cases[] = {
        {"keep on plain ground", 60, 0, 6, LOGIC2_PLAIN, 0, 0},
        {"keep beside a tree and tan ground", 60, 0, 6, LOGIC2_PLAIN, -2, -3},
        {"keep on grassland", 60, LOGIC2_FERTILE_2, 2, LOGIC2_FERTILE_3, 0, 0},
        {"farm", 70, LOGIC2_FERTILE_2, 1, LOGIC2_FERTILE_3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        give(GOODS_WOOD, 100);
        for (int32_t y = kY - 10; y < kY + 20; ++y)
            for (int32_t x = kX - 10; x < kX + 20; ++x)
                world_map.logic2_layer[size_t(tile(x, y))] = c.ground;
        const int32_t row = kY + 1;
        if (c.tree_dx) world_map.veg_layer[size_t(tile(kX + c.tree_dx, row))] = 7;
        if (c.tan_dx) world_map.logic2_layer[size_t(tile(kX + c.tan_dx - 1, row))] = LOGIC2_TAN;
        build(c.kind);
        ASSERT_EQ(world_map.site_refused, 0);
        std::string got, want;
        for (int32_t dx = -8; dx < 0; ++dx) {
            const uint8_t ground = world_map.logic2_layer[size_t(tile(kX + dx, row))];
            got += ground == c.ground ? '.' : ground == c.painted ? 'P' : '?';
            const bool tan = c.tan_dx && dx == c.tan_dx - 1;
            const bool beside_tan = c.tan_dx && (dx == c.tan_dx || dx == c.tan_dx - 2);
            const bool kept = dx == c.tree_dx || beside_tan || tan;
            want += tan ? '?' : (-dx <= c.reach && !kept) ? 'P' : '.';
        }
        // Trees keep their ground, and plain ground is never painted beside tan ground.
        EXPECT_EQ(got, want);
    }
}

TEST_F(PlacementKindsTest, ParadeGroundsGiveTheirPlayersPlacesToGather) {
    using Point = std::pair<int32_t, int32_t>;
    const auto at = [](const TilePoint16& p) { return Point{p.x - kX, p.y - kY}; };
    give(GOODS_WOOD, 500);
    // Facing 0 puts the barracks' grounds of types 57, 58 and 56 at (5, 0), (0, 5) and (5, 5).
    build(86);
    ASSERT_EQ(world_map.site_refused, 0);
    const PlayerRecord& p = players[1];
    EXPECT_EQ(p.parade_place_count2, 72);
    EXPECT_EQ(p.parade_place_count, 0);  // the second barracks' block stays empty
    const struct {
        int32_t place;
        Point expected;
    } places[] = {
        {0, {5, 4}},        // formation 0 starts at the back row of the type-57 ground
        {23, {9, 0}},       // and ends at its front corner
        {24, {0, 9}},       // its second block stands on the type-58 ground
        {48, {5, 9}},       // its third on the type-56 ground
        {72, {5, 0}},       // formation 1 walks from the front row
        {72 + 11, {6, 2}},  // passing the ground's centre
        {5 * 72 + 71, {9, 9}},
    };
    for (const auto& c : places)
        EXPECT_EQ(at(p.parade_places2[size_t(c.place)]), c.expected) << c.place;

    SetUp();
    give(GOODS_WOOD, 500);
    build(88);  // the engineers' ground at (0, 5)
    build(89, 0, kX + 20);
    ASSERT_EQ(world_map.site_refused, 0);
    EXPECT_EQ(p.engineer_place_count, 25);
    EXPECT_EQ(at(p.engineer_places[0]), Point(2, 5));
    EXPECT_EQ(at(p.engineer_places[24]), Point(4, 9));
    EXPECT_EQ(p.tunneller_place_count, 25);
    EXPECT_EQ(at(p.tunneller_places[0]), Point(22, 7));
    EXPECT_EQ(at(p.tunneller_places[24]), Point(24, 5));
}

// A player with two barracks of a kind (a map's maker may give him both) who loses the one in
// his slot sends his recruits to the parade grounds of the one that takes the slot.
TEST_F(PlacementKindsTest, ALostBarracksHandsItsParadeGroundsToTheNext) {
    give(GOODS_WOOD, 500);
    build(86);
    const int32_t first = players[1].key_structures[11].structure;
    ASSERT_NE(first, 0);
    constexpr int32_t kOtherX = kX + 30;
    storage(2, STRUCT_GOODS_YARD, GOODS_WOOD, 500);
    world_map.place_structure(2, kOtherX, kY, 86, footprint_size_of_build_kind(86), 0);
    const int32_t second = players[2].key_structures[11].structure;
    ASSERT_NE(second, 0);
    for (int32_t row = 1; row < kStructureRows; ++row) {
        Structure& st = structure_table[row];
        if (row == second || (st.linked_structure == second && st.owner == 2)) st.owner = 1;
    }
    ASSERT_EQ(players[1].key_structures[11].structure, first);
    EXPECT_EQ(players[1].parade_places2[0].x, kX + 5);
    structure_table.remove_structure(first);
    EXPECT_NE(players[1].key_structures[11].structure, 0);
    EXPECT_EQ(players[1].parade_place_count2, 72);
    EXPECT_EQ(players[1].parade_places2[0].x, kOtherX + 5) << "the next barracks' own grounds";
    EXPECT_EQ(players[1].parade_places2[0].y, kY + 4);
}

TEST_F(PlacementKindsTest, ItemsWithoutRoomOrRoutineAreRefusedBeforeTheCharge) {
    give(GOODS_WOOD, 100);
    give(GOODS_PITCH, 10);
    const auto refused_without_charge = [&](int32_t kind, int32_t x) {
        world_map.site_refused = 0;
        build(kind, 0, x);
        EXPECT_EQ(world_map.site_refused, 1) << kind;
        EXPECT_EQ(world_map.structure_layer[size_t(tile(x, kY))], 0) << kind;
        EXPECT_EQ(players[1].goods[GOODS_WOOD], 100) << kind;
        EXPECT_EQ(players[1].goods[GOODS_PITCH], 10) << kind;
    };
    refused_without_charge(140, kX);  // the wooden gate has no record to make
    for (int32_t row = 1; row < kPitchDitchRows; ++row)
        world_map.pitch_ditches[size_t(row)].player = 2;
    refused_without_charge(99, kX + 10);
    EXPECT_EQ(world_map.logic_layer[size_t(tile(kX + 10, kY))] & LOGIC_PITCH, 0u);
}

TEST_F(PlacementKindsTest, BarracksWithoutAFacingTakeTheGroundsOfFacingZero) {
    give(GOODS_WOOD, 100);
    build(86, 15);
    ASSERT_EQ(world_map.site_refused, 0);
    const int32_t barracks = world_map.structure_layer[size_t(tile(kX, kY))];
    for (const auto& [dx, dy, type] :
         {std::tuple{5, 0, STRUCT_PARADEGROUND_LGT}, std::tuple{0, 5, STRUCT_PARADEGROUND_HVY},
          std::tuple{5, 5, STRUCT_PARADEGROUND_MISS}}) {
        const int32_t ground = world_map.structure_layer[size_t(tile(kX + dx, kY + dy))];
        EXPECT_EQ(structure_table[ground].type, type) << dx << "," << dy;
        EXPECT_EQ(structure_table[ground].linked_structure, barracks);
    }
}

TEST_F(PlacementKindsTest, CattleFarmsCycleThroughFourLayouts) {
    give(GOODS_WOOD, 100);
    // The first work tile of each layout, then the first again.
    const std::vector<std::pair<int32_t, int32_t>> first = {{2, 7}, {6, 3}, {5, 5}, {4, 1}, {2, 7}};
    for (size_t i = 0; i < first.size(); ++i) {
        const int32_t x = 60 + 12 * int32_t(i);
        paint(x, kY, 10, 0, LOGIC2_FERTILE_2);
        build(73, 0, x);
        ASSERT_EQ(world_map.site_refused, 0) << i;
        const Structure& farm = structure_table[world_map.structure_layer[size_t(tile(x, kY))]];
        EXPECT_EQ(farm.work_tiles[0], tile(x + first[i].first, kY + first[i].second)) << i;
        // The fence's first piece is the same in every layout.
        EXPECT_EQ(world_map.damage_layer[size_t(tile(x + 3, kY))], 81) << i;
    }
    EXPECT_EQ(players[1].cattle_layout, 1);
}

// A parade ground is laid over what grows there: plants go, trees stay, and moat sites under a
// prepared cell are freed.
TEST_F(PlacementKindsTest, GroundPreparedForAParadeGroundClearsPlantsAndMoatSites) {
    give(GOODS_WOOD, 100);
    const int32_t shrub = veg_table.plant_veg(kX + 6, kY + 1, VEG_FIRST_SHRUB, 3);
    ASSERT_NE(shrub, 0);
    build(86);
    ASSERT_EQ(world_map.site_refused, 0);
    ASSERT_NE(world_map.structure_layer[size_t(tile(kX + 6, kY + 1))], 0) << "a parade ground";
    EXPECT_EQ(veg_table.rows[size_t(shrub)].state, VEG_STATE_TO_REMOVE);

    const int32_t tree = veg_table.plant_veg(kX + 30, kY, VEG_OAK, 3);
    ASSERT_NE(tree, 0);
    const int16_t tree_state = veg_table.rows[size_t(tree)].state;
    world_map.clear_structure_tile(tile(kX + 30, kY));
    EXPECT_EQ(veg_table.rows[size_t(tree)].state, tree_state) << "trees are not plants";

    const int32_t site_tile = tile(kX + 30, kY + 10);
    ASSERT_NE(world_map.add_moat_site(1, kX + 30, kY + 10, 0), 0);
    world_map.logic_layer[size_t(site_tile)] |= LOGIC_MOAT_SITE;
    world_map.clear_structure_tile(site_tile);
    EXPECT_EQ(world_map.find_moat_site(site_tile), 0);
    EXPECT_EQ(world_map.logic_layer[size_t(site_tile)] & (LOGIC_MOAT | LOGIC_MOAT_SITE), 0u);
}

}  // namespace

}  // namespace placement_kinds_test
