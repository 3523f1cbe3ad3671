// The economic grid: what its cells count of the map, the survey of a lord's home, and the walks
// that find cells for his farms and gatherers.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "ai/castle_builder.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace castle_grid_test {

namespace {

constexpr int32_t kPlayer = 3;
constexpr int32_t kHomeX = 200, kHomeY = 200;  // cell (40, 40)
constexpr int32_t kGround = kPlainHeight;

// Ground of a cell's own: fertile meadow, stone, iron, pitch over marsh.
const std::array<TilePaint, 10> kGround6 = {{
    {'.', 0, kGround},
    {'f', 0, kGround, 0x10},
    {'s', LOGIC_STONE, kGround},
    {'i', LOGIC_IRON, kGround},
    {'~', LOGIC_WATER, kGround},
    {'h', 0, kGround + 14},  // a rise a man still climbs
    {'1', LOGIC_STONE, kGround + 8},
    {'2', LOGIC_STONE, kGround + 16},
    {'3', LOGIC_STONE, kGround + 24},
    {'4', LOGIC_STONE, kGround + 32},
}};

class CastleGridTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        map = std::make_unique<MapPainter>(400);
        net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
        players[kPlayer].key_structures[8] = {1, kHomeX, kHomeY, 0, 0, {}};
    }
    void TearDown() override {
        map.reset();
        GameTest::TearDown();
    }
    // Fills cell (cx, cy) with one symbol.
    void fill_cell(int32_t cx, int32_t cy, char symbol) {
        map->fill(5 * cx, 5 * cy, 5 * cx + 4, 5 * cy + 4, symbol, kGround6);
    }
    void refresh() {
        map->update_passability();
        ai_castle_builder.refresh_grid(1);
    }
    std::unique_ptr<MapPainter> map;
};

TEST_F(CastleGridTest, TheFullPassCountsEachCellsGround) {
    fill_cell(41, 40, 'f');
    fill_cell(42, 40, 's');
    fill_cell(40, 42, '~');
    map->fill(5 * 43, 200, 5 * 43 + 4, 200, 'h', kGround6);  // one row higher
    refresh();
    const AiGrid& meadow = grid_cell(41, 40);
    EXPECT_EQ(meadow.fertile_tiles, 25);
    EXPECT_EQ(meadow.rich_tiles, 25);
    EXPECT_EQ(meadow.off_region, 0);
    EXPECT_EQ(grid_cell(42, 40).stone_tiles, 25);
    EXPECT_EQ(grid_cell(40, 42).off_region, 25);   // water is no part of the main region
    EXPECT_EQ(grid_cell(40, 42).min_height, 250);  // and no open ground
    EXPECT_EQ(grid_cell(43, 40).steep, 1);
    EXPECT_EQ(grid_cell(43, 40).max_height - grid_cell(43, 40).min_height, 14);
    EXPECT_EQ(grid_cell(0, 0).edge, 1);
    EXPECT_EQ(grid_cell(40, 40).edge, 0);
    // A map without a tree: the builder skips every woodcutter's hut.
    EXPECT_EQ(castle_block().tree_score_total, 0);
    EXPECT_EQ(ai_castle_builder.find_woodcutter_cell(kPlayer), 0);
}

// A farm cell needs all 25 tiles fertile and 14 rich; a quarry cell may be steep but wholly on
// the main region; an iron mine's may hold up to four blocked tiles.
TEST_F(CastleGridTest, TheSurveyCountsTheCellsEachBuildingWants) {
    fill_cell(41, 40, 'f');  // a farm
    fill_cell(39, 40, 'f');
    map->fill(195, 200, 195, 200, '.', kGround6);  // 24 fertile: no farm
    map->paint(200, 205, {"sssss", "11111", "22222", "33333", "44444"}, kGround6);  // steep
    fill_cell(40, 39, 'i');  // iron with four tiles of water
    map->fill(200, 195, 203, 195, '~', kGround6);
    fill_cell(41, 41, 'i');  // iron with five
    map->fill(205, 205, 209, 205, '~', kGround6);
    refresh();
    ai_castle_builder.survey_keep_area(kPlayer);
    const PlayerRecord& r = players[kPlayer];
    EXPECT_EQ(r.ai_site_counts[1], 1);  // farms
    EXPECT_EQ(r.ai_site_counts[2], 1);  // quarries
    EXPECT_EQ(r.ai_site_counts[3], 1);  // iron mines
    EXPECT_EQ(r.ai_site_counts[4], 0);
    EXPECT_EQ(r.ai_site_waits[1], 0);
    EXPECT_EQ(r.ai_site_waits[4], -1);  // nothing to look for

    EXPECT_EQ(ai_castle_builder.find_resource_cell(kPlayer, 2), 1);
    EXPECT_EQ(ai_castle_builder.result.x, 40);
    EXPECT_EQ(ai_castle_builder.result.y, 41);
    EXPECT_EQ(grid_cell(40, 41).built, 1);  // counted as used
}

// A search that finds nothing waits five tries before it looks again.
TEST_F(CastleGridTest, AFailedSearchWaitsFiveTries) {
    fill_cell(40, 39, 'i');
    refresh();
    ai_castle_builder.survey_keep_area(kPlayer);
    PlayerRecord& r = players[kPlayer];
    ASSERT_EQ(r.ai_site_counts[3], 1);
    grid_cell(40, 39).built_mark = 10;  // pulled down here lately
    EXPECT_EQ(ai_castle_builder.find_resource_cell(kPlayer, 3), 0);
    EXPECT_EQ(r.ai_site_waits[3], 5);
    grid_cell(40, 39).built_mark = 0;
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(ai_castle_builder.find_resource_cell(kPlayer, 3), 0) << i;
    EXPECT_EQ(ai_castle_builder.find_resource_cell(kPlayer, 3), 1);
}

// The free cell is the first clear neighbour in the walk's order, never the start itself; the
// free block is the upper-left corner of nine clear cells.
TEST_F(CastleGridTest, FreeCellsAreTheNearestClearGround) {
    fill_cell(40, 39, 's');  // north of the start: stone
    refresh();
    ASSERT_EQ(ai_castle_builder.find_free_cell(40, 40), 1);
    EXPECT_EQ(ai_castle_builder.result.x, 41);  // north-east
    EXPECT_EQ(ai_castle_builder.result.y, 39);
    ASSERT_EQ(ai_castle_builder.find_free_block(40, 40), 1);
    EXPECT_EQ(ai_castle_builder.result.x, 39);
    EXPECT_EQ(ai_castle_builder.result.y, 38);  // the block round (40, 39), whose own stone
                                                // does not count
    EXPECT_EQ(ai_castle_builder.find_free_cell(0, 0), 0);  // an edge cell
    ai_castle_builder.mark_grid_cell_built(203, 196);
    EXPECT_EQ(grid_cell(40, 39).built_mark, 10);
}

}  // namespace

}  // namespace castle_grid_test
