// Rings around footprints and the access tiles found on them.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ai/castle_builder.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"
#include "world/map_search.h"

namespace {

using StructureAccessTest = StructureTest;

constexpr int32_t kAccessHeightTolerance = 16;

TEST_F(StructureAccessTest, RingsStartOnTheTopSideAndRunClockwise) {
    const struct {
        int32_t side, index;
        bool outer;
        int32_t x, y;
    } cases[] = {
        {1, 0, false, 0, -1},  {1, 1, false, 1, 0},   {1, 3, false, -1, 0},  {3, 0, false, 1, -1},
        {3, 6, false, 1, 3},   {3, 11, false, 0, -1}, {3, 12, false, 1, -1}, {5, 0, false, 2, -1},
        {13, 0, false, 6, -1}, {1, 0, true, 1, -1},   {1, 1, true, 1, 0},    {1, 2, true, 1, 1},
        {1, 7, true, 0, -1},   {3, 0, true, 1, -1},   {3, 14, true, -1, -1}, {7, 0, true, 3, -1},
    };
    for (auto c : cases) {
        if (c.outer)
            structure_table.get_outer_ring_cell(c.side, 0, c.index, 0);
        else
            structure_table.get_ring_cell(c.side, 0, c.index, 0);
        EXPECT_EQ(std::make_pair(structure_table.result_x, structure_table.result_y),
                  std::make_pair(c.x, c.y))
            << "side " << c.side << " cell " << c.index << (c.outer ? " outer" : "");
    }
    for (int32_t side = 1; side <= 13; ++side) {
        std::set<std::pair<int32_t, int32_t>> edge, outer;
        for (int32_t i = 0; i < 4 * side; ++i) {
            structure_table.get_ring_cell(side, 0, i, 0);
            edge.insert({structure_table.result_x, structure_table.result_y});
        }
        for (int32_t i = 0; i < 4 * side + 4; ++i) {
            structure_table.get_outer_ring_cell(side, 0, i, 0);
            outer.insert({structure_table.result_x, structure_table.result_y});
        }
        EXPECT_EQ(edge.size(), size_t(4 * side)) << side;
        EXPECT_EQ(outer.size(), size_t(4 * side + 4)) << side;
    }
}

TEST_F(StructureAccessTest, TheSearchStartsOppositeTheFacing) {
    const struct {
        int32_t type, size, variant, start, x, y;
    } cases[] = {{STRUCT_WELL, 3, 0, 6, 201, 203},      {STRUCT_WELL, 3, 4, 0, 201, 199},
                 {STRUCT_WELL, 3, 2, 9, 199, 201},      {STRUCT_GRANARY, 4, 6, 4, 204, 201},
                 {STRUCT_OXEN_BASE, 3, 0, 9, 199, 201}, {STRUCT_STATUE, 2, 0, 4, 200, 202}};
    for (auto c : cases) {
        const int32_t row = place(1, c.type, 200, 200, c.size, c.variant);
        const Structure& s = structure_table[row];
        EXPECT_EQ(s.access_start, c.start) << "type " << c.type;
        EXPECT_EQ(std::make_pair(int32_t(s.access_x), int32_t(s.access_y)),
                  std::make_pair(c.x, c.y))
            << "type " << c.type;
        structure_table.remove_structure(row);
    }
}

TEST_F(StructureAccessTest, TheQuarryReachesFurtherDownThanOthers) {
    MapPainter map(400);
    map.fill(190, 190, 215, 215, '4');  // height 40 all round
    for (int32_t type : {STRUCT_QUARRY, STRUCT_WELL}) {
        const int32_t row = structure_table.create_structure(1, 200, 200, 16, type, 3, 0, 0);
        const Structure& s = structure_table[row];
        EXPECT_EQ(s.access_x != 0, type == STRUCT_QUARRY) << "type " << type;
        structure_table.remove_structure(row);
    }
}

// A structure walled off from its owner's home still gets a tile from the last pass, which the
// lords' recheck refuses: the structure goes, and their grid keeps off its cell. The home is read
// from the region layer where the campground stands; the region stored with it (the structure's
// own, here) is the one of the day it was placed.
TEST_F(StructureAccessTest, AWalledOffStructureGetsItsTileFromTheLastPass) {
    KeyStructureSlot& home = players[1].key_structures[8];
    home.tile = map_rows.tile_index(150, 150);
    world_map.region_layer[size_t(home.tile)] = 5;  // the owner's home lies elsewhere
    home.region = 9;
    for (int32_t y = 198; y < 204; ++y) {
        for (int32_t x = 198; x < 204; ++x)
            world_map.region_layer[size_t(map_rows.tile_index(x, y))] = 9;
    }
    const int32_t row = place(1, STRUCT_WELL, 200, 200, 3);
    structure_table[row].access_x = structure_table[row].access_y = 0;
    EXPECT_EQ(structure_table.check_access_tile(row, 1), 2);
    EXPECT_NE(structure_table[row].access_x, 0);
    structure_table[row].state = STRUCT_STATE_FINISHED;
    const AiGrid& cell = grid_cell(200 / kGridCellTiles, 200 / kGridCellTiles);
    ASSERT_EQ(cell.built_mark, 0);
    structure_table.recheck_player_access(1);
    EXPECT_EQ(structure_table[row].state, STRUCT_STATE_REMOVING);
    EXPECT_NE(cell.built_mark, 0) << "the lords' grid keeps off the cut-off cell";
}

TEST_F(StructureAccessTest, ACheckKeepsAUsableTileAndSearchesAgainForNone) {
    const int32_t row = place(1, STRUCT_WELL, 200, 200, 3);
    Structure& s = structure_table[row];
    s.access_x = 203;
    s.access_y = 202;
    EXPECT_EQ(structure_table.check_access_tile(row, 1), 1);
    EXPECT_EQ(s.access_x, 203);
    world_map.logic_layer[size_t(map_rows.tile_index(203, 202))] |= LOGIC_WATER;
    EXPECT_EQ(structure_table.check_access_tile(row, 1), 1);
    EXPECT_EQ(std::make_pair(int32_t(s.access_x), int32_t(s.access_y)), std::make_pair(201, 203));
    EXPECT_EQ(structure_table.check_access_tile(0, 1), 0);
}

TEST_F(StructureAccessTest, ATallStructureKeepsItsUsableTileOnTheNextCheck) {
    // Their tops stand far above the ground beside them; the tile is measured from the ground.
    const struct {
        int32_t type, size;
    } cases[] = {{STRUCT_KEEP1, 7}, {STRUCT_GATE_MAIN, 7}, {STRUCT_TOWER1, 4}};
    for (auto c : cases) {
        const int32_t row = place(1, c.type, 200, 200, c.size);
        ASSERT_GT(structure_table.get_structure_top_height(row), kAccessHeightTolerance) << c.type;
        Structure& s = structure_table[row];
        ASSERT_NE(s.access_x, 0) << "type " << c.type;
        // A usable tile the search would not pick first: a fresh search would move it.
        s.access_x = 199;
        s.access_y = 201;
        for (int32_t call = 1; call <= 2; ++call) {
            EXPECT_EQ(structure_table.check_access_tile(row, 1), 1) << "type " << c.type;
            EXPECT_EQ(std::make_pair(int32_t(s.access_x), int32_t(s.access_y)),
                      std::make_pair(199, 201))
                << "type " << c.type << " call " << call;
        }
        structure_table.remove_structure(row);
    }
}

TEST_F(StructureAccessTest, AGateOrTowerIsAttackedWhenTheLocalPlayerCannotWalkIn) {
    // The gate's link joins the outside (region 3) to its inside (region 4) for its owner only.
    const int32_t outside = map_rows.tile_index(190, 203);
    world_map.region_layer[size_t(outside)] = 3;
    const struct {
        int32_t type, size, local;
        bool linked;
        int32_t expected;
    } cases[] = {
        {STRUCT_GATE_MAIN, 7, 1, true, 0},  {STRUCT_GATE_MAIN, 7, 2, true, 1},
        {STRUCT_GATE_MAIN, 7, 1, false, 1}, {STRUCT_TOWER1, 4, 2, true, 1},
        {STRUCT_TOWER1, 4, 1, true, 0},
    };
    for (auto c : cases) {
        const int32_t row = place(1, c.type, 200, 200, c.size);
        world_map.region_layer[size_t(map_rows.tile_index(201, 201))] = 4;
        RegionLink& link = map_search.links[1];
        link = {};
        if (c.linked) {
            link.active = link.open = 1;
            link.kind = REGION_LINK_MAIN_GATE;
            link.region_a = 3;
            link.region_b = 4;
            link.third_region = -1;
            link.owner = 1;
            link.structure = row;
            map_search.link_limit = 2;
        }
        net_session.local_slot = c.local;
        EXPECT_EQ(structure_table.is_attack_target(row, outside), c.expected)
            << "type " << c.type << " local " << c.local << (c.linked ? " linked" : "");
        structure_table.remove_structure(row);
    }
}

// The order cursor's reach tests: a ring tile round the footprint near the structure's height,
// or a neighbour of the tile near its height, that the chimp's region leads to.
TEST_F(StructureAccessTest, AChimpReachesAStructureOrTileThroughARingTileAtItsHeight) {
    const auto region = [](int32_t x, int32_t y) -> int16_t& {
        return world_map.region_layer[size_t(map_rows.tile_index(x, y))];
    };
    for (int32_t y = 185; y < 215; ++y)
        for (int32_t x = 185; x < 215; ++x)
            region(x, y) = 1;
    const int32_t row = place(1, STRUCT_WELL, 200, 200, 3);
    const int32_t chimp = chimp_table.create_chimp(2, 2, 190 * 8, 190 * 8, 0, CHIMP_SPEARMAN);
    ASSERT_NE(chimp, 0);
    const int32_t well_tile = map_rows.tile_index(201, 201);
    EXPECT_EQ(structure_table.can_chimp_reach_structure(row, chimp, 0, false), 1);
    EXPECT_EQ(structure_table.is_tile_reachable_from_neighbour(well_tile, chimp, 0, false), 1);
    // Every ring tile in another region that no route joins: out of reach.
    for (int32_t y = 199; y <= 203; ++y)
        for (int32_t x = 199; x <= 203; ++x)
            region(x, y) = 7;
    EXPECT_EQ(structure_table.can_chimp_reach_structure(row, chimp, 0, false), 0);
    EXPECT_EQ(structure_table.is_tile_reachable_from_neighbour(well_tile, chimp, 0, false), 0);
    // One ring tile back in his region, but raised 16 above the well: still out of reach.
    region(199, 199) = 1;
    world_map.height_layer[size_t(map_rows.tile_index(199, 199))] =
        uint8_t(world_map.height_layer[size_t(map_rows.tile_index(200, 200))] + 16);
    EXPECT_EQ(structure_table.can_chimp_reach_structure(row, chimp, 0, false), 0);
    world_map.height_layer[size_t(map_rows.tile_index(199, 199))] =
        world_map.height_layer[size_t(map_rows.tile_index(200, 200))];
    EXPECT_EQ(structure_table.can_chimp_reach_structure(row, chimp, 0, false), 1);
    // Assassins ask the tile connection test for a structure, and never reach a tile so.
    EXPECT_EQ(structure_table.is_tile_reachable_from_neighbour(well_tile, chimp, 0, true), 0);
    EXPECT_EQ(structure_table.can_chimp_reach_structure(0, chimp, 0, false), 0);
    EXPECT_EQ(structure_table.can_chimp_reach_structure(kStructureRows, chimp, 0, false), 0);
}

TEST_F(StructureAccessTest, WallSidesFollowTheWallsAroundATower) {
    MapPainter map(400);
    map.paint(199, 199, {"######"});  // along the north side of a 4 by 4 at (200, 200)
    const int32_t row = place(1, STRUCT_TOWER1, 200, 200, 4);
    structure_table.mark_wall_sides(row);
    const Structure& s = structure_table[row];
    EXPECT_EQ(s.wall_sides[0] + s.wall_sides[1] + s.wall_sides[2] + s.wall_sides[3], 1);
    EXPECT_EQ(s.wall_sides[0], 1);
}

}  // namespace
