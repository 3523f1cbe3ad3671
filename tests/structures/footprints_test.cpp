// Footprint cells and their pieces, anchor marks and the structures' tile pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"

namespace {

using FootprintsTest = StructureTest;

// The pieces of a side by side footprint in a rotation, row by row.
std::vector<int32_t> pieces(int32_t side, int32_t rotation) {
    WorldMap& w = world_map;
    // The rotation is set on the shared world_map and stays set after the call, so a test that
    // draws afterwards has to set the rotation it needs.
    w.view_rotation = rotation;
    std::vector<int32_t> out;
    // footprint_cell_count is one of footprint_cell's results, so a call for cell 0 has to come
    // before the loop reads it. For a side it does not handle the count is 0 and the list stays
    // empty.
    w.footprint_cell(0, side);
    for (int32_t i = 0; i < w.footprint_cell_count; ++i) {
        w.footprint_cell(i, side);
        // Cells are numbered row by row: cell 5 of a side 3 footprint is x 2, y 1, and 2 + 3 * 1 =
        // 5.
        EXPECT_EQ(w.footprint_cell_x + side * w.footprint_cell_y, i);
        out.push_back(w.footprint_cell_piece);
    }
    return out;
}

TEST_F(FootprintsTest, PiecesFollowTheViewRotation) {
    using V = std::vector<int32_t>;
    // In rotation 4 the side 3 pieces are numbered along the diagonals: 0, then 1 and 2, then 3, 4
    // and 5, then 6 and 7, then 8. Rotation 0 is that list backwards, and rotation 6 is rotation 2
    // backwards, so the centre is piece 4 in all four.
    const struct {
        int32_t side, rotation;
        V pieces;
    } cases[] = {
        {1, 0, {0}},
        {1, 6, {0}},
        {2, 0, {3, 2, 1, 0}},
        {2, 4, {0, 1, 2, 3}},
        {3, 0, {8, 7, 5, 6, 4, 2, 3, 1, 0}},
        {3, 2, {3, 6, 8, 1, 4, 7, 0, 2, 5}},
        {3, 4, {0, 1, 3, 2, 4, 6, 5, 7, 8}},
        {3, 6, {5, 2, 0, 7, 4, 1, 8, 6, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pieces(c.side, c.rotation), c.pieces) << c.side << " in " << c.rotation;
}

TEST_F(FootprintsTest, EverySideHasItsCellsAndNoneBeyondThirteen) {
    for (int32_t side = 0; side <= 15; ++side) {
        const std::vector<int32_t> p = pieces(side, 0);
        // Side 13 gives 169 cells; sides 14 and 15 must give none, as side 0 does.
        const size_t want = side <= 13 ? size_t(side * side) : 0;
        EXPECT_EQ(p.size(), want) << side;
        // With exactly side * side pieces in the list, finding every number below that proves that
        // none is missing and none comes twice.
        std::vector<bool> seen(want, false);
        for (int32_t piece : p) {
            // The cast turns a negative piece into a huge number, so it fails here too. It has to
            // be an ASSERT because the next line indexes the vector with the piece.
            ASSERT_LT(size_t(piece), want);
            seen[size_t(piece)] = true;
        }
        for (bool s : seen)
            EXPECT_TRUE(s) << side;
    }
}

TEST_F(FootprintsTest, EdgeCells) {
    // An edge cell has x or y at 0 or side - 1. Cell 5 is x 1, y 1 in side 4, so inside, but x 2,
    // y 1 in side 3, so on the edge. Cell 84 of side 13 is x 6, y 6, the very centre.
    const struct {
        int32_t index, side, edge;
    } cases[] = {{4, 3, 0}, {5, 4, 0}, {0, 2, 1},  {3, 2, 1},   {0, 3, 1},   {5, 3, 1},
                 {6, 4, 0}, {7, 4, 1}, {12, 4, 1}, {84, 13, 0}, {168, 13, 1}};
    for (auto c : cases)
        EXPECT_EQ(world_map.is_footprint_edge_cell(c.index, c.side), c.edge)
            << c.index << " of " << c.side;
}

TEST_F(FootprintsTest, SiteChecksWidenTheirRangeOverPlayableCells) {
    MapPainter map(400);
    // Only two rows are painted, while the check below covers three.
    map.paint(200, 200, {"123", "456"});
    world_map.begin_site_check(200, 200, 3);
    EXPECT_EQ(world_map.site_min_height, 8);  // the third row is plain ground
    EXPECT_EQ(world_map.site_max_height, 56);
    world_map.begin_site_check(0, 0, 3);
    // With no playable cell under the footprint the range keeps its starting values. A minimum
    // above the maximum therefore means that no cell was counted.
    EXPECT_EQ(world_map.site_min_height, 1000);
    EXPECT_EQ(world_map.site_max_height, 0);
}

// Which cells carry the main (8) and second (4) anchor bits, row by row.
std::string anchor_marks(int32_t row) {
    const Structure& s = structure_table[row];
    std::string out;
    for (int32_t y = 0; y < s.size; ++y) {
        for (int32_t x = 0; x < s.size; ++x) {
            const int32_t flags =
                world_map
                    .tile_flags16_layer[size_t(map_rows.tile_index(s.tile_x + x, s.tile_y + y))];
            // A cell with both bits gives '0' + 12, which is the character '<'; the granary has
            // one such cell.
            out += char('0' + (flags & 0xC));
        }
        out += '/';
    }
    return out;
}

TEST_F(FootprintsTest, AnchorMarksByTypeAndRotation) {
    // The marks move with the view: the well's main mark is on its last cell in rotation 0 and on
    // its first in rotation 4, while the second stays in the centre. The granary carries the main
    // bit on all 16 cells, the statue and the gallows only a second mark.
    const struct {
        int32_t type, size, rotation;
        const char* marks;
    } cases[] = {
        {STRUCT_WELL, 3, 0, "000/040/008/"},
        {STRUCT_WELL, 3, 4, "800/040/000/"},
        {STRUCT_IRON_MINE, 5, 4, "40000/08000/00000/00000/00000/"},
        {STRUCT_GRANARY, 4, 0, "8888/8888/88<8/8888/"},
        {STRUCT_STATUE, 2, 0, "40/00/"},
        {STRUCT_GALLOWS, 2, 0, "00/04/"},
    };
    for (const auto& c : cases) {
        // The rotation has to be set before marking, since it decides which cells get the bits.
        world_map.view_rotation = c.rotation;
        const int32_t row = place(1, c.type, 200, 200, c.size);
        world_map.mark_structure_anchors(row);
        EXPECT_EQ(anchor_marks(row), c.marks) << "type " << c.type;
        world_map.clear_structure_anchors(row, 0);
        // Each case reuses the same ground and anchor_marks reads the raw layer, so a bit left on
        // the first tile would show up in the next case's string.
        world_map.tile_flags16_layer[size_t(map_rows.tile_index(200, 200))] = 0;
        structure_table.remove_structure(row);
    }
}

TEST_F(FootprintsTest, AnchorFieldsNameTheMarkedTiles) {
    world_map.view_rotation = 4;
    const int32_t row = place(1, STRUCT_QUARRY, 200, 200, 5);
    world_map.mark_structure_anchors(row);
    // The fields hold tile indexes, not cell numbers; in rotation 4 the quarry's main mark is on
    // its first cell and the second one step diagonally inward.
    EXPECT_EQ(structure_table[row].mark_value, map_rows.tile_index(200, 200));
    EXPECT_EQ(structure_table[row].mark_value2, map_rows.tile_index(201, 201));
    structure_table[row].anchor_marks = 0;  // a row without marks is left alone
    world_map.clear_structure_anchors(row, 0);
    world_map.mark_structure_anchors(row);
    // The string is read from the tile layer, not from the row's fields, so it also shows that the
    // bits of the first marking are gone.
    EXPECT_EQ(anchor_marks(row), "00000/00000/00000/00000/00000/");
}

int32_t picture(int32_t x, int32_t y) {
    return world_map.tile_gfx_layer[size_t(map_rows.tile_index(x, y))];
}

TEST_F(FootprintsTest, PilesShowTheirStockLessWhatIsPlanned) {
    const int32_t pile_file = sprite_bank.first_image[15];
    const int32_t yard = storage(1, STRUCT_GOODS_YARD, GOODS_WOOD, 40);
    Structure& s = structure_table[yard];
    world_map.view_rotation = 0;
    const int32_t x = s.tile_x + 2, y = s.tile_y + 2;  // piece 0, p = 1
    // Of 40 wood, plans of 0, 10 and 40 leave 40, 30 and 0 to show, which gives frames 41, 81 and
    // 5 counted from the pile file's first image.
    const struct {
        int32_t planned, frame;
    } cases[] = {{0, 9 - 1 + 1 + 4 * 8}, {10, 9 - 1 + 1 + 4 * 18}, {40, 1 + 4}};
    for (auto c : cases) {
        s.planned_take = int16_t(c.planned);
        // The tile layer changes only on a refresh, so the new plan has to be in place before it.
        world_map.refresh_structure_tiles(yard);
        EXPECT_EQ(picture(x, y), pile_file + c.frame) << c.planned;
    }
}

TEST_F(FootprintsTest, GatesTurnWithTheView) {
    const int32_t gate = place(1, STRUCT_GATE_MAIN, 200, 200, 7, 80);
    Structure& s = structure_table[gate];
    const int32_t f = sprite_bank.first_image[s.gfx_set];
    world_map.tops_hidden = 1;
    const struct {
        // Opposite rotations share a picture: 0 and 4 use graphic, 2 and 6 use leaf_graphic.
        int32_t rotation, base;
    } cases[] = {{0, s.graphic}, {2, s.leaf_graphic}, {4, s.graphic}, {6, s.leaf_graphic}};
    for (auto c : cases) {
        world_map.view_rotation = c.rotation;
        world_map.refresh_structure_tiles(gate);
        // footprint_cell leaves its result in world_map's fields, which hold the last cell asked
        // for. Cell 0 is asked for again after the refresh so that the piece read below belongs to
        // tile (200, 200).
        world_map.footprint_cell(0, 7);
        EXPECT_EQ(picture(200, 200), f + c.base + world_map.footprint_cell_piece) << c.rotation;
    }
    world_map.tops_hidden = 0;
    world_map.view_rotation = 0;
    world_map.refresh_structure_tiles(gate);
    // With tops shown the refresh sets top_shown and draws from top_graphic instead of the two
    // base pictures.
    EXPECT_EQ(s.top_shown, 1);
    world_map.footprint_cell(0, 7);
    EXPECT_EQ(picture(200, 200), f + s.top_graphic + world_map.footprint_cell_piece);
}

TEST_F(FootprintsTest, AWallSideVariantDrawsFromItsOwnBlock) {
    const int32_t shop = place(1, STRUCT_FLETCHERS_WORKSHOP, 200, 200, 4, 8);
    const Structure& s = structure_table[shop];
    const int32_t f = sprite_bank.first_image[s.gfx_set];
    for (int32_t rotation : {0, 2, 4, 6}) {
        world_map.view_rotation = rotation;
        world_map.refresh_structure_tiles(shop);
        world_map.footprint_cell(0, 4);
        // A 4 by 4 building has 16 pieces, so variant 8 starts 8 * 16 = 128 pictures after the
        // plain block, in every rotation.
        EXPECT_EQ(picture(200, 200), f + s.graphic + world_map.footprint_cell_piece + 8 * 16)
            << rotation;
    }
}

TEST_F(FootprintsTest, AnEnemysUnsprungKillingPitStaysHidden) {
    // The local player is 1 and the pit belongs to player 2, so this is the view of an enemy of
    // the pit.
    net_session.local_slot = 1;
    const int32_t pit = place(2, STRUCT_KILLING_PIT, 200, 200, 1);
    const int32_t ground = picture(200, 200);
    world_map.refresh_structure_tiles(pit);
    EXPECT_EQ(picture(200, 200), ground);
    structure_table[pit].work_phase = 1;  // sprung
    world_map.refresh_structure_tiles(pit);
    EXPECT_NE(picture(200, 200), ground);
}

// Chimps stand on a structure's platform, so its height never follows the local view's "tops
// hidden" setting.
TEST_F(FootprintsTest, PlatformHeightsIgnoreHiddenTops) {
    const int32_t types[] = {STRUCT_GATE_MAIN, STRUCT_KEEP1, STRUCT_GOODS_YARD, STRUCT_WELL};
    for (const int32_t type : types) {
        const int32_t row = place(1, type, 200, 200, 3);
        // This reading is taken with tops shown and is the value the hidden reading must match.
        const int32_t shown = structure_table.get_platform_height(row);
        world_map.tops_hidden = 1;
        EXPECT_EQ(structure_table.get_platform_height(row), shown) << type;
        EXPECT_EQ(shown, structure_type_props(type).platform_height) << type;
        // Without this reset the next type's first reading would already be made with tops hidden,
        // and the comparison would prove nothing.
        world_map.tops_hidden = 0;
        structure_table.remove_structure(row);
    }
}

}  // namespace
