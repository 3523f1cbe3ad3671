// Walls on the world map: the wall tests of the autotiler and the placement, the preview of a
// wall line, the owners of wall tiles, the test whether a cell may be built, and the footprint
// cells in drawing order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chimps/chimp_table.h"
#include "tests/world/world_fixture.h"

namespace walls_test {

namespace {

using WallsTest = WorldTest;

// The centre tile and its neighbours lie on the map, while (0, 0) serves below as a cell off it.
constexpr int32_t kX = 200, kY = 200;

// Layers are indexed by this value. The neighbour tests take the row next to it, so a tile and its
// y must be passed as a pair.
int32_t at(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

// The cell with the highest rank comes first in the sweep and rank 0 comes last. For side 3 at
// rotation 0 the order is (0, 0), (1, 0), (0, 1), (2, 0), (1, 1) and so on to (2, 2), one diagonal
// after another.
TEST_F(WallsTest, FootprintRanksFollowEachViewsSweep) {
    struct Case {
        int32_t side, rotation;
        std::vector<int32_t> ranks;  // row by row from y = 0
    };
    const Case cases[] = {
        {3, 0, {8, 7, 5, 6, 4, 2, 3, 1, 0}},
        {2, 6, {2, 0, 3, 1}},  // (0, 1) first, then (0, 0), (1, 1), (1, 0)
        {2, 0, {3, 2, 1, 0}},
        {2, 2, {1, 3, 0, 2}},
        {2, 4, {0, 1, 2, 3}},
        {1, 4, {0}},
        // A side past 3, where a diagonal is cut short at both ends of the sweep.
        {4, 2, {6, 10, 13, 15, 3, 7, 11, 14, 1, 4, 8, 12, 0, 2, 5, 9}},
    };
    for (const Case& c : cases) {
        world_map.view_rotation = c.rotation;
        std::vector<int32_t> ranks;
        // The cell index i is y * side + x, so for side 2 index 1 is (1, 0) and index 2 is (0, 1).
        // The rank depends on view_rotation, which must therefore be set before this loop.
        for (int32_t i = 0; i < c.side * c.side; ++i)
            ranks.push_back(world_map.footprint_rank(c.side, i));
        EXPECT_EQ(ranks, c.ranks) << "side " << c.side << " rotation " << c.rotation;
    }
    // Every side and view ranks its cells 0 .. n * n - 1 once each, the far corner first.
    for (int32_t n = 1; n < kFootprintSides; ++n) {
        // The views are the even rotations 0, 2, 4 and 6.
        for (int32_t r = 0; r < 8; r += 2) {
            world_map.view_rotation = r;
            std::vector<int32_t> ranks;
            for (int32_t i = 0; i < n * n; ++i) {
                // footprint_cell_at must undo the index: for n = 3, i = 5 has to give x = 2, y =
                // 1.
                const FootprintCell cell = world_map.footprint_cell_at(n, i);
                ASSERT_EQ(cell.y * n + cell.x, i);
                ranks.push_back(world_map.footprint_rank(n, i));
            }
            // Sorted ranks that equal their own positions prove that none is missing or repeated:
            // {2, 0, 3, 1} sorts to 0, 1, 2, 3, whereas a duplicate would break the match. This
            // says nothing about the order, which the table above pins down.
            std::sort(ranks.begin(), ranks.end());
            for (int32_t i = 0; i < n * n; ++i)
                ASSERT_EQ(ranks[size_t(i)], i) << "side " << n << " rotation " << r;
        }
    }
}

// Directions run clockwise from 0 for north, through 2 for east, to 7 for north-west, and 15 means
// that no neighbour was found. The four queries differ on purpose: a wall at north-west gives
// direction 7 but is no wall neighbour, a crenel gives a direction without being a plain wall
// neighbour, and a merlon is a wall neighbour that gives no direction.
TEST_F(WallsTest, NeighbourTestsOfTheCentreTile) {
    const TilePaint legend[] = {
        {'.', 0, kPlainHeight},
        {'#', LOGIC_WALL, 48},
        {'c', LOGIC_WALL | LOGIC_CRENEL, 106},
        {'w', LOGIC_WALL | LOGIC_WOODEN_WALL, 68},
        {'p', LOGIC_WALL | LOGIC_WALL_PART, 48},
        {'m', LOGIC_WALL | LOGIC_MERLON, 48},
    };
    // Holds a 3 by 3 picture with the expected answer of each of the four queries for its centre.
    struct Case {
        const char* what;
        std::initializer_list<std::string_view> rows;
        bool wall, any_wall, wooden_join;
        int32_t first_dir;
    };
    const Case cases[] = {
        {"nothing", {"...", "...", "..."}, false, false, false, 15},
        {"walls east and west: east comes first", {"...", "#.#", "..."}, true, true, false, 2},
        {"a diagonal wall is no wall neighbour", {"#..", "...", "..."}, false, false, false, 7},
        {"a crenel counts only as any wall", {".c.", "...", "..."}, false, true, false, 0},
        {"a wall part is no wall", {".p.", "...", "..."}, false, false, false, 15},
        {"a merlon is not faced", {"...", "m..", "..."}, true, true, false, 15},
        {"wooden walls alone may be joined", {".w.", "w..", "..."}, true, true, true, 0},
        {"not beside a stone wall", {".w.", "..#", "..."}, true, true, false, 0},
    };
    for (const Case& c : cases) {
        MapPainter map;
        // Painting starts one cell up and left, so the middle character of the middle row lands on
        // (kX, kY).
        map.paint(kX - 1, kY - 1, c.rows, legend);
        const int32_t t = at(kX, kY);
        EXPECT_EQ(world_map.has_wall_neighbour(t, kY), c.wall) << c.what;
        EXPECT_EQ(world_map.has_any_wall_neighbour(t, kY), c.any_wall) << c.what;
        EXPECT_EQ(world_map.wall_join_check(t, kY), c.wooden_join) << c.what;
        EXPECT_EQ(world_map.first_wall_neighbour_dir(kX, kY), c.first_dir) << c.what;
    }
    // Off the map gives the same 15 as a tile without a fitting neighbour, so a caller cannot tell
    // the two apart by the result.
    EXPECT_EQ(world_map.first_wall_neighbour_dir(0, 0), 15) << "off the map";
}

// The map is repainted step by step around the same centre tile, so each group of expectations
// depends on the last paint and on the layer changes after it.
TEST_F(WallsTest, AutotilerWallTests) {
    MapPainter map;
    // The heights matter as much as the bits here: '#' at 98 and 'l' at 60 differ by 38, more than
    // the 16 a wall pair allows.
    const TilePaint legend[] = {{'.', 0, kPlainHeight},
                                {'c', LOGIC_WALL | LOGIC_CRENEL, 106},
                                {'#', LOGIC_WALL, 98},
                                {'l', LOGIC_WALL, 60},
                                {'s', LOGIC_WALL | LOGIC_STAIRS, 120}};
    const int32_t t = at(kX, kY);
    map.paint(kX - 1, kY - 1, {".c.", ".#.", ".c."}, legend);
    // With crenels to the north and south, directions 0 and 4 name the same axis and both hold,
    // while direction 2 asks about east and west.
    EXPECT_TRUE(world_map.crenel_run_along(t, kY, 0));
    EXPECT_TRUE(world_map.crenel_run_along(t, kY, 4));
    EXPECT_FALSE(world_map.crenel_run_along(t, kY, 2));
    // A corner needs crenels on two adjoining sides; a straight run through the tile is not
    // enough.
    EXPECT_TRUE(world_map.crenel_corner_at(t, kY, 3) == false);
    map.paint(kX - 1, kY - 1, {".c.", "c#.", "..."}, legend);
    // The direction names the side facing away from the two crenels: those at north (0) and west
    // (6) make the corner 3, which is south-east.
    EXPECT_TRUE(world_map.crenel_corner_at(t, kY, 3)) << "north and west crenels";
    EXPECT_FALSE(world_map.crenel_corner_at(t, kY, 5));
    EXPECT_FALSE(world_map.crenel_corner_at(t, kY, 2)) << "not a diagonal";

    // A pair along an axis: both neighbours plain walls no more than 16 below the tile.
    map.paint(kX - 1, kY - 1, {".#.", ".#.", ".l."}, legend);
    EXPECT_FALSE(world_map.wall_pair_along(t, kY, 0)) << "the south wall is 38 lower";
    // Only the damage changes. The south wall stays at height 60, so the next result shows that
    // damage waives the height limit.
    world_map.damage_layer[size_t(at(kX, kY + 1))] = 1;
    EXPECT_TRUE(world_map.wall_pair_along(t, kY, 0)) << "a damaged wall still joins";
    EXPECT_FALSE(world_map.wall_pair_along(t, kY, 2));

    // Sides toward the view turn with it: side 2 is east at rotation 0 and south at 2.
    map.paint(kX - 1, kY - 1, {"...", "..s", "..."}, legend);
    // Raising the centre to 100 still leaves the stairs, at 120, higher by 20, so they count as
    // going up from it.
    map.set_height(kX, kY, 100);
    world_map.view_rotation = 0;
    EXPECT_TRUE(world_map.wall_toward_view(t, kY, 2));
    EXPECT_TRUE(world_map.stairs_up_toward_view(t, kY, 2));
    EXPECT_TRUE(world_map.plain_wall_up_toward_view(t, kY, 2)) << "stairs are a plain wall too";
    EXPECT_FALSE(world_map.wall_toward_view(t, kY, 3)) << "only sides 2 and 4";
    // Side 2 now turns to (2 + 2) mod 8 = 4, the south, where there is only plain ground.
    world_map.view_rotation = 2;
    EXPECT_FALSE(world_map.wall_toward_view(t, kY, 2));
    world_map.view_rotation = 6;
    EXPECT_TRUE(world_map.wall_toward_view(t, kY, 4)) << "(4 + 6) mod 8 is east";
}

// Open ground gives kind 0 and a plain wall gives kind 2.
TEST_F(WallsTest, TileKindForAttacks) {
    MapPainter map;
    map.paint(kX, kY, {".#"});
    EXPECT_EQ(world_map.tile_wall_kind(at(kX, kY)), 0);
    EXPECT_EQ(world_map.tile_wall_kind(at(kX + 1, kY)), 2);
}

// The wear limit lies between 11, still refused, and 12, accepted. A structure is refused either
// by its row in structure_layer or by the blocked bit alone.
TEST_F(WallsTest, AWallCellMayBeBuiltOnPlainGroundAndWornWallsOnly) {
    struct Case {
        const char* what;
        uint32_t logic;
        int8_t damage;
        int16_t structure;
        bool refused;
    };
    const Case cases[] = {
        {"plain ground", 0, 0, 0, false},
        {"an undamaged wall", LOGIC_WALL, 0, 0, true},
        {"a wall worn by 11", LOGIC_WALL, 11, 0, true},
        {"a wall worn by 12", LOGIC_WALL, 12, 0, false},
        {"a structure row", 0, 0, 5, true},
        {"a structure's blocked cell", LOGIC_STRUCTURE_BLOCK, 0, 0, true},
        {"sea", LOGIC_SEA, 0, 0, true},
        {"a ford", LOGIC_FORD, 0, 0, true},
        {"a dug moat", LOGIC_MOAT, 0, 0, true},
        {"dark ground", LOGIC_DARK_GROUND, 0, 0, true},
        {"rocks", LOGIC_ROCKS, 0, 0, false},
    };
    for (const Case& c : cases) {
        MapPainter map;
        const size_t t = size_t(at(kX, kY));
        world_map.logic_layer[t] = c.logic;
        world_map.damage_layer[t] = c.damage;
        world_map.structure_layer[t] = c.structure;
        // The verdict is left in wall_cell_refused and is read from there. Accepted cases follow
        // refused ones in the table, as 12 follows 11, so a verdict kept from the previous case
        // would fail the test.
        world_map.wall_cell_blocked(1, kX, kY, BUILD_WALL);
        EXPECT_EQ(world_map.wall_cell_refused, c.refused) << c.what;
    }
    world_map.wall_cell_blocked(1, 0, 0, BUILD_WALL);
    EXPECT_EQ(world_map.wall_cell_refused, 1) << "off the map";
}

// chimp_displaced_by_wall_cell answers with the chimp's number, or 0 when nobody has to go. Both
// the kind and the ground count: a crenellated kind gives 42 on open ground, but 0 where a wall
// already stands.
TEST_F(WallsTest, OnlyACrenellatedCellOnOpenGroundDisplacesTheFirstChimp) {
    struct Case {
        int32_t kind;
        uint32_t logic;
        int32_t displaced;
    };
    const Case cases[] = {
        {BUILD_WALL_CRENELLATED, 0, 42},
        {BUILD_WALL_LOW_CRENELLATED, 0, 42},
        {BUILD_WALL, 0, 0},
        {BUILD_WALL_WOODEN, 0, 0},
        {BUILD_WALL_CRENELLATED, LOGIC_WALL, 0},
    };
    for (const Case& c : cases) {
        MapPainter map;
        const size_t t = size_t(at(kX, kY));
        world_map.logic_layer[t] = c.logic;
        world_map.chimp_head_layer[t] = 42;
        EXPECT_EQ(world_map.chimp_displaced_by_wall_cell(kX, kY, c.kind), c.displaced)
            << "kind " << c.kind;
        // The test the preview asks leaves the chimp alone; only building the cell removes it.
        chimp_table.set_status(42, CHIMP_STATUS_ALIVE);
        // wall_cell_blocked runs before the displacement, so the verdict for this cell is current.
        // The status check between the two calls shows which of them touches the chimp.
        world_map.wall_cell_blocked(1, kX, kY, c.kind);
        EXPECT_EQ(chimp_table.status(42), CHIMP_STATUS_ALIVE);
        world_map.displace_chimp_for_wall_cell(kX, kY, c.kind);
        // Displacing a chimp sets its status to CHIMP_STATUS_REMOVE, and the table entry can still
        // be read afterwards.
        EXPECT_EQ(chimp_table.status(42), c.displaced ? CHIMP_STATUS_REMOVE : CHIMP_STATUS_ALIVE)
            << "kind " << c.kind;
    }
    // A refused cell displaces nobody.
    MapPainter map;
    // The first case displaced chimp 42 with this same kind on open ground, so only the refused
    // ground can keep it alive here.
    map.paint(kX, kY, {"s"});
    world_map.chimp_head_layer[size_t(at(kX, kY))] = 42;
    chimp_table.set_status(42, CHIMP_STATUS_ALIVE);
    world_map.wall_cell_blocked(1, kX, kY, BUILD_WALL_CRENELLATED);
    world_map.displace_chimp_for_wall_cell(kX, kY, BUILD_WALL_CRENELLATED);
    EXPECT_EQ(chimp_table.status(42), CHIMP_STATUS_ALIVE);
}

// Pulling a wall cell down leaves plain ground at its base height with nothing of the wall
// kept, and raises dust; a chimp standing there keeps the wall up.
TEST_F(WallsTest, ClearingAWallCellLeavesPlainGroundUnlessAChimpStandsOnIt) {
    const uint32_t wall =
        LOGIC_WALL | LOGIC_CRENEL | LOGIC_STAIRS | LOGIC_WOODEN_WALL | LOGIC_MERLON;
    // The first pass has no chimp on the tile (0), the second has chimp 42.
    for (const int16_t chimp : {int16_t{0}, int16_t{42}}) {
        MapPainter map;
        const size_t t = size_t(at(kX, kY));
        // LOGIC_WATER is no wall bit. It is set so that clearing the whole logic word, instead of
        // just the wall bits, would be noticed.
        world_map.logic_layer[t] = wall | LOGIC_WATER;
        world_map.base_height_layer[t] = 8;
        world_map.height_layer[t] = 40;
        world_map.damage_layer[t] = 5;
        world_map.ruin_type_layer[t] = 3;
        // Bit 0x400 is the mark that must go and bit 0x001 must survive, so 0x401 becomes 0x001.
        // This happens even when a chimp stops the rest.
        world_map.tile_flags16_layer[t] = 0x401;
        world_map.chimp_head_layer[t] = chimp;
        // Reset so that the 1 expected below can only come from clear_tile.
        map_search.passability_dirty = 0;
        // The head of the tile's fly list is kept for comparison, since new dust shows as a
        // different head.
        const int16_t flies_before = world_map.fly_head_layer[t];
        world_map.clear_tile(int32_t(t));
        EXPECT_EQ(world_map.tile_flags16_layer[t], 0x001) << "the mark goes in any case";
        if (chimp) {
            EXPECT_EQ(world_map.logic_layer[t], wall | LOGIC_WATER);
            EXPECT_EQ(world_map.height_layer[t], 40);
            EXPECT_EQ(world_map.damage_layer[t], 5);
            continue;
        }
        EXPECT_EQ(world_map.logic_layer[t], LOGIC_WATER) << "only the wall bits go";
        EXPECT_EQ(world_map.height_layer[t], 8);
        EXPECT_EQ(world_map.damage_layer[t], 0);
        EXPECT_EQ(world_map.ruin_type_layer[t], 0);
        EXPECT_EQ(map_search.passability_dirty, 1);
        EXPECT_NE(world_map.fly_head_layer[t], flies_before) << "dust rises";
    }
    world_map.clear_tile(0);
    // kTileCount is one past the last valid index. No expectation follows; the call just has to
    // return without touching a layer.
    world_map.clear_tile(kTileCount);  // out of range: nothing happens
}

class WallPreviewTest : public WallsTest {
protected:
    // The base SetUp runs first so that it cannot overwrite these values. A preview_base of 1000
    // keeps a stone wall's mark, 0, apart from an unmarked cell, since the layer then holds 1000
    // instead of 0. The limit of 100 is longer than any line drawn here, so it takes effect only
    // where a case lowers it.
    void SetUp() override {
        WallsTest::SetUp();
        world_map.placement_cell_limit = 100;
        world_map.preview_base = 1000;
        world_map.wall_cell_refused = 0;
    }
    // The preview marks along row kY from kX to kX + 7, base subtracted; -1 unmarked.
    static std::vector<int32_t> marks() {
        std::vector<int32_t> out;
        // Eight cells are read although most lines are six long, so a mark past the end of a line
        // would show up as well.
        for (int32_t x = kX; x < kX + 8; ++x) {
            const int32_t m = world_map.preview_layer[size_t(at(x, kY))];
            out.push_back(m ? m - 1000 : -1);
        }
        return out;
    }
};

// Marking and counting are separate results. Low crenellated cells are counted but unmarked,
// refused cells are marked but uncounted, and a crenel under a stone wall is marked but uncounted.
// An undamaged plain wall gets neither, so "..##...." counts 6 - 2 = 4.
TEST_F(WallPreviewTest, MarksAndCountsByKind) {
    struct Case {
        const char* what;
        std::string_view row;
        int32_t kind;
        int32_t refused;
        int32_t limit;
        int32_t counted;
        std::vector<int32_t> marks;
    };
    const Case cases[] = {
        {"stone wall", "........", BUILD_WALL, 0, 100, 6, {0, 0, 0, 0, 0, 0, -1, -1}},
        {"wooden wall", "........", BUILD_WALL_WOODEN, 0, 100, 6, {1, 1, 1, 1, 1, 1, -1, -1}},
        {"crenellated", "........", BUILD_WALL_CRENELLATED, 0, 100, 6, {4, 4, 4, 4, 4, 4, -1, -1}},
        {"low crenellated: counted, not marked",
         "........",
         BUILD_WALL_LOW_CRENELLATED,
         0,
         100,
         6,
         {-1, -1, -1, -1, -1, -1, -1, -1}},
        {"across an undamaged wall",
         "..##....",
         BUILD_WALL,
         0,
         100,
         4,
         {0, 0, -1, -1, 0, 0, -1, -1}},
        {"a crenel under a stone wall is marked",
         ".c......",
         BUILD_WALL,
         0,
         100,
         5,
         {0, 0, 0, 0, 0, 0, -1, -1}},
        {"the cell limit", "........", BUILD_WALL, 0, 3, 3, {0, 0, 0, -1, -1, -1, -1, -1}},
        {"refused", "........", BUILD_WALL, 1, 100, 0, {19, 19, 19, 19, 19, 19, -1, -1}},
        {"refused crenellated",
         "........",
         BUILD_WALL_CRENELLATED,
         1,
         100,
         0,
         {20, 20, 20, 20, 20, 20, -1, -1}},
    };
    const TilePaint legend[] = {
        {'.', 0, kPlainHeight}, {'#', LOGIC_WALL, 98}, {'c', LOGIC_WALL | LOGIC_CRENEL, 106}};
    for (const Case& c : cases) {
        MapPainter map;
        map.paint(kX, kY, {c.row}, legend);
        world_map.placement_cell_limit = c.limit;
        // The preview takes the verdict as it finds it: with the flag set, even plain ground is
        // marked 19, or 20 for the crenellated kind. The flag must therefore be set before the
        // call.
        world_map.wall_cell_refused = c.refused;
        // Both ends belong to the line, so kX to kX + 5 is six cells.
        world_map.preview_wall_line(1, kX, kY, kX + 5, kY, c.kind);
        EXPECT_EQ(world_map.wall_cells_counted, c.counted) << c.what;
        EXPECT_EQ(marks(), c.marks) << c.what;
    }
}

TEST_F(WallPreviewTest, AWornWallIsCountedAgain) {
    MapPainter map;
    map.paint(kX, kY, {"..#..."});
    // A wear of 3 is enough for the cell to be counted, although wall_cell_blocked accepts a worn
    // wall only from 12.
    world_map.damage_layer[size_t(at(kX + 2, kY))] = 3;
    world_map.preview_wall_line(1, kX, kY, kX + 5, kY, BUILD_WALL);
    EXPECT_EQ(world_map.wall_cells_counted, 6);
}

// The stairs preview depends on stairs_start_ok and stairs_start_level, which must be set before
// the call. Each mark is m + 8, so m = 8, 6, 4, 2 gives 16, 14, 12, 10, and the line ends after
// four cells although eight were asked for.
TEST_F(WallPreviewTest, StairsFallFromTheirStartLevel) {
    MapPainter map;
    world_map.stairs_start_ok = 1;
    world_map.stairs_start_level = 80;
    world_map.preview_wall_line(1, kX, kY, kX + 7, kY, BUILD_WALL_STAIRS);
    EXPECT_EQ(marks(), (std::vector<int32_t>{16, 14, 12, 10, -1, -1, -1, -1}))
        << "m = 8, 6, 4, 2 before the level falls below 24";
    EXPECT_EQ(world_map.wall_cells_counted, 4);

    // Without a starting wall only the start is marked, refused.
    MapPainter again;
    world_map.stairs_start_ok = 0;
    world_map.preview_wall_line(1, kX, kY, kX + 7, kY, BUILD_WALL_STAIRS);
    EXPECT_EQ(marks(), (std::vector<int32_t>{19, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(world_map.wall_cells_counted, 0);

    // A stairs line stops at a wall; an off-map end previews nothing.
    MapPainter walled;
    walled.paint(kX, kY, {"..#"});
    world_map.stairs_start_ok = 1;
    world_map.preview_wall_line(1, kX, kY, kX + 7, kY, BUILD_WALL_STAIRS);
    // The wall in the third cell ends the line, leaving the two cells before it.
    EXPECT_EQ(world_map.wall_cells_counted, 2);
    world_map.preview_wall_line(1, kX, kY, 0, 0, BUILD_WALL);
    // The 2 is left from the call before: a line with an end off the map returns without resetting
    // the count.
    EXPECT_EQ(world_map.wall_cells_counted, 2);
}

// The line is 3 across and 1 down. The single diagonal step comes first and the two straight ones
// follow, which gives max(3, 1) + 1 = 4 cells with no extra cell at the bend.
TEST_F(WallPreviewTest, ALineStepsDiagonallyFirst) {
    MapPainter map;
    world_map.preview_wall_line(1, kX, kY, kX + 3, kY + 1, BUILD_WALL);
    EXPECT_EQ(world_map.wall_cells_counted, 4);
    for (auto [x, y] : {std::pair{kX, kY}, {kX + 1, kY + 1}, {kX + 2, kY + 1}, {kX + 3, kY + 1}})
        EXPECT_EQ(world_map.preview_layer[size_t(at(x, y))], 1000) << x << "," << y;
}

// owner_layer holds the player number less one in its low three bits, so SetUp writes 0, 1, 2 for
// players 1, 2, 3 and owners() masks with 7 and adds one.
class WallOwnersTest : public WallsTest {
protected:
    // Walls of players 1, 2 and 3 in a row.
    void SetUp() override {
        WallsTest::SetUp();
        map_.paint(kX, kY, {"###"});
        for (int32_t i = 0; i < 3; ++i)
            world_map.owner_layer[size_t(at(kX + i, kY))] = uint8_t(i);
    }
    static std::vector<int32_t> owners() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < 3; ++i)
            out.push_back((world_map.owner_layer[size_t(at(kX + i, kY))] & 7) + 1);
        return out;
    }
    // A member instead of a local, so the painter lasts from before SetUp until the test body is
    // done.
    MapPainter map_;
};

// Each step works on the owners left by the one before: 1, 2, 3 becomes 3, 2, 3 by the transfer,
// and then 2, 3, 2 by the swap, which has to change both players in one pass without merging them.
TEST_F(WallOwnersTest, HandOverAndSwap) {
    world_map.transfer_wall_owner(1, 3);
    EXPECT_EQ(owners(), (std::vector<int32_t>{3, 2, 3}));
    world_map.swap_wall_owners(2, 3);
    EXPECT_EQ(owners(), (std::vector<int32_t>{2, 3, 2}));
    // A gate's cells (a structure row under the wall) wait for the gate: the empty structure
    // table owns nothing, so they stay.
    world_map.structure_layer[size_t(at(kX, kY))] = 7;
    // Player 2 holds the first and the last cell. Only the last goes to player 5, because the
    // first now has a structure row.
    world_map.transfer_wall_owner(2, 5);
    EXPECT_EQ(owners(), (std::vector<int32_t>{2, 3, 5}));
}

TEST_F(WallOwnersTest, RemovingAPlayersWallsLowersThemAndMarksTheArea) {
    const size_t mine = size_t(at(kX + 1, kY));
    world_map.damage_layer[mine] = 4;
    // Extra wall bits are added so that the 0 expected below covers them too, and not just
    // LOGIC_WALL.
    world_map.logic_layer[mine] |= LOGIC_CRENEL | LOGIC_MERLON;
    map_search.reset_changed_area(0);
    world_map.remove_player_walls(2);
    EXPECT_EQ(world_map.logic_layer[mine], 0u);
    EXPECT_EQ(world_map.height_layer[mine], kPlainHeight);
    EXPECT_EQ(world_map.damage_layer[mine], 0);
    EXPECT_EQ(world_map.layout_changed, 1);
    EXPECT_EQ(map_search.passability_dirty, 1);
    EXPECT_EQ(world_map.refresh_mark_layer[mine], 2);
    // The walls on both sides belong to other players, so removal has to go by owner and not by
    // connected wall.
    EXPECT_TRUE(world_map.logic_layer[size_t(at(kX, kY))] & LOGIC_WALL) << "player 1's stays";
    EXPECT_TRUE(world_map.logic_layer[size_t(at(kX + 2, kY))] & LOGIC_WALL);
}

// remove_wall_tile clears the wall bits, restores the ground height and marks the tile for
// refresh, but does not touch move_flags_layer. Code that calls it directly must bring those flags
// up to date itself.
TEST_F(WallsTest, RemovingOneWallTileLeavesItsMoveFlagsToTheCaller) {
    MapPainter map;
    map.paint(kX, kY, {"#"});
    const size_t t = size_t(at(kX, kY));
    world_map.logic_layer[t] |= LOGIC_STAIRS | LOGIC_WOODEN_WALL;
    // A nonzero pattern, so that clearing or recomputing the flags would be noticed.
    world_map.move_flags_layer[t] = 0x5a;
    world_map.remove_wall_tile(int32_t(t), kX, kY);
    EXPECT_EQ(world_map.logic_layer[t], 0u);
    EXPECT_EQ(world_map.height_layer[t], kPlainHeight);
    EXPECT_EQ(world_map.move_flags_layer[t], 0x5a);
    EXPECT_EQ(world_map.refresh_mark_layer[t], 2);
}

}  // namespace

}  // namespace walls_test
