// The footprints of drawbridges, towers, goods yards and farms, and preparing a tile to build on.
#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "structures/structure_hooks.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"
#include "world/veg_table.h"

namespace footprint_companions_test {

namespace {

using FootprintCompanionsTest = StructureTest;

// Layers are indexed with `size_t`, while the world map's own functions take the tile as
// `int32_t`, hence the casts back at the calls below.
size_t tile(int32_t x, int32_t y) {
    return size_t(map_rows.tile_index(x, y));
}

// A drawbridge as placement lays it for the facing its gate gave it.
int32_t place_drawbridge(int32_t facing) {
    world_map.place_structure(1, 200, 200, 105, 5, facing);
    // The row is found through the structure layer at the centre of the 5 by 5 footprint, (202,
    // 202). Zero means that no drawbridge was laid, and callers must check for it before using the
    // row.
    const int32_t row = world_map.structure_layer[tile(202, 202)];
    return row > 0 && structure_table[row].type == STRUCT_DRAWBRIDGE ? row : 0;
}

// Facing north or south the bridge crosses the middle three rows, east or west the middle three
// columns: placed, raised and lowered, every cell of the span and none other turns to moat.
TEST_F(FootprintCompanionsTest, EachFacingRaisesAndLowersItsOwnSpan) {
    WorldMap& w = world_map;
    for (const int32_t facing : {0, 2, 4, 6}) {
        SCOPED_TRACE(facing);
        SetUp();
        const int32_t row = place_drawbridge(facing);
        ASSERT_NE(row, 0);
        EXPECT_EQ(structure_table[row].facing, facing);
        // Visits all 25 cells and hands each check the tile and whether it belongs to the span, so
        // the same expectation is applied inside and outside it after every step.
        auto each_cell = [&](auto&& check) {
            for (int32_t cy = 0; cy < 5; ++cy)
                for (int32_t cx = 0; cx < 5; ++cx) {
                    // Facings 0 and 4 give rows 1 to 3, facings 2 and 6 give columns 1 to 3. Cell
                    // (0, 1) is thus in the span for facing 0 but not for facing 2.
                    const bool span = facing % 4 == 0 ? cy >= 1 && cy <= 3 : cx >= 1 && cx <= 3;
                    SCOPED_TRACE(testing::Message() << "cell " << cx << "," << cy);
                    check(tile(200 + cx, 200 + cy), span);
                }
        };
        // Placement alone already registers a moat site under every span cell and sinks it to
        // height 0, while the cells beside the span stand at 8.
        each_cell([&](size_t t, bool span) {
            EXPECT_EQ(w.find_moat_site(int32_t(t)) != 0, span);
            EXPECT_EQ(w.height_layer[t], span ? 0 : 8);
        });
        // Raising turns the sites into open moat: the logic bit appears and the site's cover
        // becomes 2.
        w.raise_drawbridge_span(row);
        each_cell([&](size_t t, bool span) {
            EXPECT_EQ((w.logic_layer[t] & LOGIC_MOAT) != 0, span);
            if (span) {
                EXPECT_EQ(w.moat_sites[size_t(w.find_moat_site(int32_t(t)))].cover, 2);
            }
        });
        // Lowering takes the moat bit away but keeps the sites, with cover back at 0, so that the
        // bridge can be raised again.
        w.lower_drawbridge_span(row);
        each_cell([&](size_t t, bool span) {
            EXPECT_EQ(w.logic_layer[t] & LOGIC_MOAT, 0u);
            EXPECT_EQ(w.find_moat_site(int32_t(t)) != 0, span);
            EXPECT_EQ(w.height_layer[t], span ? 0 : 8);
            if (span) {
                EXPECT_EQ(w.moat_sites[size_t(w.find_moat_site(int32_t(t)))].cover, 0);
            }
        });
        // The towers at the corners stay solid whichever way the bridge lies.
        EXPECT_NE(w.logic_layer[tile(204, 204)] & LOGIC_STRUCTURE_BLOCK, 0u);
        EXPECT_EQ(w.drawbridge_deck_occupied(row), 0);
    }
}

TEST_F(FootprintCompanionsTest, ARemovedDrawbridgeLeavesDryGroundOrAWreckedMoat) {
    WorldMap& w = world_map;
    for (const bool wreck : {false, true}) {
        SCOPED_TRACE(wreck);
        SetUp();
        const int32_t row = place_drawbridge(0);
        ASSERT_NE(row, 0);
        structure_table[row].leaves_wreck = wreck;
        // The bridge is raised first so that the span carries moat bits; otherwise the dry case
        // would have nothing to clear.
        w.raise_drawbridge_span(row);
        // A moat site beside the bridge is none of its own.
        const int32_t beside = w.add_moat_site(1, 199, 202, 1);
        // The span is named by the bridge's corner tile, not by its row.
        w.clear_drawbridge_span(200, 200);
        for (const int32_t x : {200, 202, 204}) {
            const size_t t = tile(x, 202);  // the span's middle row, edge to edge
            EXPECT_EQ((w.logic_layer[t] & LOGIC_MOAT) != 0, wreck) << x;
            EXPECT_EQ(w.find_moat_site(int32_t(t)) != 0, wreck) << x;
            if (!wreck) {
                EXPECT_EQ(w.height_layer[t], 8) << x;
            }
        }
        // The corner (200, 200) lies outside the span for facing 0, so it must end without moat
        // and without the block bit in both cases, wreck or not.
        EXPECT_EQ(w.logic_layer[tile(200, 200)] & (LOGIC_MOAT | LOGIC_STRUCTURE_BLOCK), 0u);
        // A player other than 0 marks a site as still in use, so the neighbour at (199, 202), just
        // west of the span, has survived.
        EXPECT_NE(w.moat_sites[size_t(beside)].player, 0);
        EXPECT_EQ(w.structure_layer[tile(204, 204)], 0);
    }
}

TEST_F(FootprintCompanionsTest, ATowerMarksItsCornersAsBuildingAndItsTopAsStructure) {
    WorldMap& w = world_map;
    const int32_t row = place(1, STRUCT_TOWER1, 200, 200, 4);
    // An inner tile is blocked by hand so that the call has something to undo; (201, 201) is then
    // expected to be free of the block bit.
    w.logic_layer[tile(201, 201)] |= LOGIC_STRUCTURE_BLOCK;
    w.reapply_tower_footprint(row);
    // A tower of size 4 covers 200 to 203 both ways. The last three cases are two edge tiles and
    // an inner one, none of which may be blocked.
    const struct {
        int32_t x, y;
        bool corner;
    } cases[] = {{200, 200, true},  {203, 200, true},  {200, 203, true}, {203, 203, true},
                 {201, 200, false}, {201, 201, false}, {203, 202, false}};
    for (auto c : cases) {
        const uint32_t logic = w.logic_layer[tile(c.x, c.y)];
        EXPECT_EQ((logic & LOGIC_STRUCTURE_BLOCK) != 0, c.corner) << c.x << "," << c.y;
        EXPECT_NE(logic & LOGIC_STRUCTURE, 0u) << c.x << "," << c.y;  // placed that way
    }
}

TEST_F(FootprintCompanionsTest, TheGoodsYardsCrossGoesWithItsFirstPart) {
    WorldMap& w = world_map;
    const int32_t row = place(1, STRUCT_GOODS_YARD, 200, 200, 2);
    structure_table[row].leaves_wreck = 1;
    // The cross is painted by hand along y = 202, outside the yard's own 2 by 2 footprint. Height
    // 20 is there so that the return to the base height can be seen.
    for (int32_t x = 200; x <= 204; ++x) {
        w.logic_layer[tile(x, 202)] |= LOGIC_WALL | LOGIC_WALL_PART;
        w.overlay_chain_layer[tile(x, 202)] = uint16_t(row);
        w.height_layer[tile(x, 202)] = 20;
    }
    // This tile carries a wall bit but no overlay entry for the yard, and its wall must outlast
    // the clearing.
    w.logic_layer[tile(201, 201)] |= LOGIC_WALL;  // beside the cross
    w.clear_goods_yard_cross(200, 200);
    for (int32_t x = 200; x <= 204; ++x) {
        const size_t t = tile(x, 202);
        EXPECT_EQ(w.logic_layer[t] & (LOGIC_WALL | LOGIC_WALL_PART), 0u) << x;
        EXPECT_EQ(w.overlay_chain_layer[t], 0) << x;
        EXPECT_EQ(w.height_layer[t], w.base_height_layer[t]) << x;
        EXPECT_NE(w.tile_flags16_layer[t] & 0x4000, 0) << x;
    }
    EXPECT_NE(w.logic_layer[tile(201, 201)] & LOGIC_WALL, 0u);
}

TEST_F(FootprintCompanionsTest, AFarmClearsOnlyItsCountedFieldsAndTheirTrees) {
    WorldMap& w = world_map;
    const int32_t row = place(1, STRUCT_APPLEFARM, 200, 200, 3);
    Structure& s = structure_table[row];
    // The fields lie outside the farm's footprint, which ends at x = 202, so they are reached only
    // through `work_tiles`.
    const int32_t field[3][2] = {{205, 200}, {206, 200}, {207, 200}};
    for (int32_t i = 0; i < 3; ++i) {
        const size_t t = tile(field[i][0], field[i][1]);
        s.work_tiles[size_t(i)] = int32_t(t);
        w.logic_layer[t] |= LOGIC_APPLEFARM_FIELD | LOGIC_STRUCTURE_BLOCK;
    }
    const int32_t tree = veg_table.create_veg(205, 200, VEG_APPLE_TREE, 0, 0, 0, 0);
    ASSERT_NE(tree, 0);
    // The layer entry ties the tree to its tile.
    w.veg_layer[tile(205, 200)] = int16_t(tree);
    s.work_tiles[3] = -5;  // a damaged entry is passed over
    // A count of 4 takes in slots 0 to 3, so the bad entry in slot 3 is really met and must not be
    // used as an index.
    w.clear_farm_fields(row, 4);
    // The tree's row is free as soon as the call returns, unlike the shrubs in the next test,
    // which are only marked for removal.
    EXPECT_EQ(veg_table.rows[size_t(tree)].state, VEG_STATE_FREE);
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t logic = w.logic_layer[tile(field[i][0], field[i][1])];
        EXPECT_EQ(logic & (LOGIC_APPLEFARM_FIELD | LOGIC_STRUCTURE_BLOCK), 0u) << i;
    }
}

TEST_F(FootprintCompanionsTest, PreparingATileClearsShrubsAndMoatButNotTrees) {
    WorldMap& w = world_map;
    const struct {
        int32_t x, veg_type;
        // -1 means that the state must stay what it was after creation, which is why `before` is
        // read ahead of the call.
        int16_t state_after;
    } cases[] = {{210, VEG_FIRST_SHRUB, VEG_STATE_TO_REMOVE},
                 {212, VEG_LAST_CACTUS, VEG_STATE_TO_REMOVE},
                 {214, VEG_OAK, -1},
                 {216, VEG_APPLE_TREE, -1}};
    for (auto c : cases) {
        const int32_t veg = veg_table.create_veg(c.x, 200, c.veg_type, 0, 0, 0, 0);
        ASSERT_NE(veg, 0);
        const int16_t before = veg_table.rows[size_t(veg)].state;
        w.veg_layer[tile(c.x, 200)] = int16_t(veg);
        w.logic_layer[tile(c.x, 200)] |= LOGIC_VEG;
        w.clear_structure_tile(int32_t(tile(c.x, 200)));
        EXPECT_EQ(veg_table.rows[size_t(veg)].state, c.state_after < 0 ? before : c.state_after)
            << c.veg_type;
    }
    const int32_t site = w.add_moat_site(1, 220, 200, 0);
    w.logic_layer[tile(220, 200)] |= LOGIC_MOAT_SITE;
    w.clear_structure_tile(int32_t(tile(220, 200)));
    // Player 0 marks the site's entry as released; the tile's moat bits have to go with it.
    EXPECT_EQ(w.moat_sites[size_t(site)].player, 0);
    EXPECT_EQ(w.logic_layer[tile(220, 200)] & (LOGIC_MOAT | LOGIC_MOAT_SITE), 0u);
}

// The bridge a siege tower lowered goes with the tower docked at it; other chimps stay as they are.
TEST_F(FootprintCompanionsTest, LiftingTheSiegeBridgeEndsTheTowerOnIt) {
    WorldMap& w = world_map;
    const int32_t row = place(1, STRUCT_SIEGE_TOWER_BRIDGE, 200, 200, 2);
    // Both chimps stand on the bridge's footprint, at x = 200 and 201, so only their type can
    // decide which one ends.
    const struct {
        int32_t chimp, type, x;
        int32_t status_after;
    } cases[] = {{5, CHIMP_SIEGE_TOWER, 200, AI_STATUS_DEAD}, {6, CHIMP_ARCHER, 201, 0}};
    for (auto c : cases) {
        chimp_table.rows[size_t(c.chimp)].type = int16_t(c.type);
        w.chimp_head_layer[tile(c.x, 200)] = int16_t(c.chimp);
    }
    // A raised tile shows that lifting the bridge also brings the height back to the base layer.
    w.height_layer[tile(200, 201)] = 40;
    w.lift_footprint_type69(200, 200, structure_table[row].size);
    for (auto c : cases)
        EXPECT_EQ(chimp_table.rows[size_t(c.chimp)].ai_status, c.status_after) << c.type;
    EXPECT_EQ(w.structure_layer[tile(201, 201)], 0);
    EXPECT_EQ(w.logic_layer[tile(201, 201)] & LOGIC_STRUCTURE, 0u);
    EXPECT_EQ(w.height_layer[tile(200, 201)], w.base_height_layer[tile(200, 201)]);
}

// One call of the overlay hook. The fields follow the order of the hook's arguments, which the
// brace initialisation in `range_ring` relies on.
struct RingDot {
    int32_t gm1, frame, x, y, tile, flags;
};
// Kept at namespace scope because the hook's lambda captures nothing and needs somewhere to write.
std::vector<RingDot> ring_dots;

// The dots a range ring of diameter d around (x, y) asks the map view for.
std::vector<RingDot> range_ring(int32_t x, int32_t y, int32_t d) {
    ring_dots.clear();
    // The hooks are shared by all tests, so the whole set is saved and put back once the ring is
    // drawn.
    const StructureHooks saved = structure_hooks;
    structure_hooks.add_tile_overlay = [](int32_t gm1, int32_t frame, int32_t ox, int32_t oy,
                                          int32_t t, int32_t flags) {
        ring_dots.push_back({gm1, frame, ox, oy, t, flags});
    };
    world_map.show_range_ring(x, y, d);
    structure_hooks = saved;
    // The caller gets a copy, so a later call, which clears the shared vector, leaves earlier
    // results intact.
    return ring_dots;
}

TEST_F(FootprintCompanionsTest, RangeRingsPutADotOnEveryOtherCellOfTheirOutline) {
    // The phase is part of the frame sum, so it is fixed for the frame checks below.
    world_map.preview.phase = 0;
    // Every other cell of rings of 1, 4, 12, 16, 20, 28, 32 and 40 cells; none past ring 7.
    const struct {
        int32_t diameter;
        size_t dots;
    } cases[] = {{0, 1},   {1, 1},   {2, 2},   {3, 2},   {4, 6},  {6, 8}, {8, 10},
                 {10, 14}, {12, 16}, {14, 20}, {15, 20}, {16, 0}, {-2, 0}};
    for (auto c : cases)
        EXPECT_EQ(range_ring(200, 200, c.diameter).size(), c.dots) << c.diameter;

    const std::vector<RingDot> one = range_ring(200, 200, 0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].tile, int32_t(tile(200, 200)));
    EXPECT_EQ(one[0].gm1, 172);
    // 399 % 16 is 15, so the frame is 244, the last of the sixteen that start at 229.
    EXPECT_EQ(one[0].frame, 229 + (200 + 200 - 1) % 16);
    EXPECT_EQ(one[0].x, 16);
    EXPECT_EQ(one[0].y, 14);
    EXPECT_EQ(one[0].flags, 0x100021);

    // Ring 1 is (1, 0), (0, 1), (2, 1), (1, 2) from (x - 1, y - 1): dots on the first and third.
    const std::vector<RingDot> r1 = range_ring(200, 200, 2);
    ASSERT_EQ(r1.size(), 2u);
    EXPECT_EQ(r1[0].tile, int32_t(tile(200, 199)));
    EXPECT_EQ(r1[1].tile, int32_t(tile(201, 200)));
    // The sum is 402, and 402 % 16 is 2, so this dot shows frame 231.
    EXPECT_EQ(r1[1].frame, 229 + (0 + 2 + 1 + 2 + 199 + 199 - 1) % 16);

    // Built tiles get no dot; the phase moves the frames on.
    world_map.logic_layer[tile(200, 199)] |= LOGIC_WALL;
    // The two dotted tiles are blocked by different bits, so an empty ring shows that either one
    // is enough to suppress a dot.
    world_map.logic_layer[tile(201, 200)] |= LOGIC_STRUCTURE_BLOCK;
    EXPECT_TRUE(range_ring(200, 200, 2).empty());
    world_map.preview.phase = 2;
    // The centre tile (200, 200) was left unbuilt, so there is a dot to read. 401 % 16 is 1, so
    // the frame wraps from 244 at phase 0 round to 230.
    EXPECT_EQ(range_ring(200, 200, 0)[0].frame, 229 + (2 + 399) % 16);
}

}  // namespace

}  // namespace footprint_companions_test
