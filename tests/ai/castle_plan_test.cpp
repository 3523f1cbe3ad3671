// A computer player's castle plan: the layout's turn toward the map's centre, its fit to the
// ground, the choice among the lord's layouts and the listing of its build steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ai/castle_builder.h"
#include "engine/core/random_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "tests/support/temp_folder.h"
#include "world/map_rows.h"

namespace castle_plan_test {

namespace {

constexpr int32_t kPlayer = 2;
constexpr int32_t kRat = 1;  // LordNumber; his files are "aiv\rat1.aiv" ..

int32_t tile_of(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

// A layout drawn cell by cell, written as the rat's layout n.
struct Layout {
    std::unique_ptr<CastleLayoutFile> f = std::make_unique<CastleLayoutFile>();
    Layout() { *f = {}; }
    Layout& cell(int32_t x, int32_t y, int16_t code, int32_t step) {
        f->code_grid[size_t(y * kLayoutSide + x)] = code;
        f->step_grid[size_t(y * kLayoutSide + x)] = step;
        return *this;
    }
    void write(int32_t n) {
        const std::string path = "aiv/rat" + std::to_string(n) + ".aiv";
        ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, path.c_str()));
        const auto rows = aiv_section_rows(*f);
        ASSERT_EQ(section_file.write_sections(rows), SectionError::none);
    }
};

class CastlePlanTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        folder = std::make_unique<WorkingFolder>("plan");
        std::filesystem::create_directories("aiv");
        map = std::make_unique<MapPainter>(400);
        net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
        ai_castle_builder.reset();
        ai_castle_builder.layout_agreed.fill(1);
        players[kPlayer].ai_lord = kRat + 1;
        slot = ai_castle_builder.alloc_plan(kPlayer);
        players[kPlayer].ai_plan_slot = slot;
    }
    void TearDown() override {
        map.reset();
        folder.reset();
        GameTest::TearDown();
    }
    AiBuildPlan& plan() { return ai_saved_state.castle_plans[size_t(slot)]; }

    std::unique_ptr<WorkingFolder> folder;
    std::unique_ptr<MapPainter> map;
    int32_t slot = 0;
};

TEST_F(CastlePlanTest, TheLayoutFacesTheMapsCentre) {
    const struct {
        int32_t x, y, corner;
    } cases[] = {
        {200, 330, 0},  // a keep in the south
        {330, 200, 2},  // east
        {200, 70, 4},   // north
        {70, 200, 6},   // west
        {100, 100, 6},  // north-west rounds down to west
    };
    for (const auto& c : cases) {
        ai_castle_builder.set_plan_keep(slot, c.x, c.y);
        EXPECT_EQ(plan().corner, c.corner) << c.x << ", " << c.y;
        EXPECT_EQ(plan().origin[0], c.x - 43);
        EXPECT_EQ(plan().origin[1], c.y - 43);
        EXPECT_EQ(plan().start_position[1], c.y);
    }
    EXPECT_EQ(ai_castle_builder.plan_count, 1);
    EXPECT_EQ(plan().player, kPlayer);
    EXPECT_EQ(plan().lord, kRat + 1);
}

// A keep west of the centre turns its layout by corner 6: cell (x, y) lands at origin +
// (99 - y, x), and so do the layout's positions; the keep anchor is the first code-38 cell.
TEST_F(CastlePlanTest, AWestKeepTurnsCellsAndPositionsByCornerSix) {
    Layout l;
    l.cell(10, 20, 80, 1).cell(30, 40, LAYOUT_CODE_KEEP, 0).cell(31, 40, LAYOUT_CODE_KEEP, 0);
    l.f->positions[0] = 20 * 100 + 10;       // kind 0
    l.f->positions[9 * 10] = 20 * 100 + 10;  // kind 9: no lord reads it
    l.f->pause_points = {0, 6, 9};
    l.f->pause_length = 0;
    l.write(1);
    ai_castle_builder.set_plan_keep(slot, 70, 200);
    ASSERT_EQ(plan().corner, 6);
    ASSERT_EQ(ai_castle_builder.load_layout(slot, 0), 100);
    ASSERT_EQ(plan().fit_state, 2);
    ai_castle_builder.build_plan_from_layout(slot, kPlayer);
    const int32_t ox = 70 - 43, oy = 200 - 43;
    const AiBuildItem& house = plan().items[1];
    EXPECT_EQ(house.state, BUILD_ITEM_PLANNED);
    EXPECT_EQ(house.kind, 54);
    EXPECT_EQ(house.position, tile_of(ox + 99 - 20, oy + 10));
    EXPECT_EQ(ai_castle_builder.keep_anchor[0], ox + 99 - 40);
    EXPECT_EQ(ai_castle_builder.keep_anchor[1], oy + 30);
    const PlayerRecord& r = players[kPlayer];
    EXPECT_EQ(r.ai_layout_positions[0], tile_of(ox + 99 - 20, oy + 10));
    EXPECT_EQ(r.ai_layout_positions[kLayoutPositionCounts + 0], 1);
    EXPECT_EQ(r.ai_layout_positions[kLayoutPositionCounts + 9], 0);
    // Pacing: the points as they stand, the index at the second, a pause of 0 read as 100.
    EXPECT_EQ(r.ai_pause_points[1], 6);
    EXPECT_EQ(r.ai_pause_index, 1);
    EXPECT_EQ(r.ai_pause_length, 100);
}

// Of two single cells with one step only the first in row order is planned; two separate wall
// runs of one step are one item, of the cells from the first one's row down.
TEST_F(CastlePlanTest, OneStepIsOneItem) {
    Layout l;
    l.cell(40, 10, 80, 3).cell(20, 12, 70, 3);  // house first, granary dropped
    l.cell(0, 20, 10, 6).cell(1, 20, 10, 6);    // another run ahead of step 5
    l.cell(60, 30, 12, 5).cell(61, 30, 12, 5).cell(62, 30, 12, 5);
    l.cell(10, 40, 12, 5).cell(11, 40, 12, 5);  // step 5 again, further down
    l.cell(5, 50, 45, 8);                       // a disabled code
    l.cell(6, 50, 80, 1200);                    // a step beyond the plan
    l.write(1);
    ai_castle_builder.set_plan_keep(slot, 200, 330);
    ASSERT_EQ(ai_castle_builder.load_layout(slot, 0), 100);
    ai_castle_builder.build_plan_from_layout(slot, kPlayer);
    const AiBuildPlan& p = plan();
    EXPECT_EQ(p.items[3].kind, 54);
    EXPECT_EQ(p.items[3].cell_count, 1);
    EXPECT_EQ(p.items[6].cell_count, 2);
    EXPECT_EQ(p.items[6].position, 0);
    const AiBuildItem& wall = p.items[5];
    EXPECT_EQ(wall.kind, 26);
    EXPECT_EQ(wall.cell_count, 5);
    EXPECT_EQ(wall.position, 2);
    EXPECT_EQ(p.cell_tiles[size_t(wall.position)], tile_of(200 - 43 + 60, 330 - 43 + 30));
    EXPECT_EQ(p.cell_tiles[size_t(wall.position + 4)], tile_of(200 - 43 + 11, 330 - 43 + 40));
    EXPECT_EQ(p.items[8].state, BUILD_ITEM_DISABLED);
    EXPECT_EQ(p.max_step, 8);
    EXPECT_EQ(p.cell_tile_count, 7);
}

// The fit: a refused cell stops the plan before its step, a refused step-0 cell fits nothing,
// a file that does not read is -3.
TEST_F(CastlePlanTest, TheFitRefusesGroundThatCannotBeBuilt) {
    Layout l;
    for (int32_t step = 1; step <= 10; ++step)
        l.cell(40 + step, 50, 80, step);
    l.write(1);
    Layout ground;
    ground.cell(40, 50, LAYOUT_CODE_GROUND, 0).cell(41, 50, 80, 1);
    ground.write(2);
    ai_castle_builder.set_plan_keep(slot, 200, 330);
    const int32_t ox = 200 - 43, oy = 330 - 43;
    map->paint(ox + 44, oy + 50, {"~"});  // under step 4
    EXPECT_EQ(ai_castle_builder.load_layout(slot, 0), 90);
    EXPECT_EQ(plan().fit_state, 1);
    EXPECT_EQ(ai_castle_builder.fit_cells_refused, 1);
    EXPECT_EQ(ai_castle_builder.fit_layout(slot), 3);
    map->paint(ox + 40, oy + 50, {"~"});
    EXPECT_EQ(ai_castle_builder.load_layout(slot, 1), -2);
    EXPECT_EQ(ai_castle_builder.load_layout(slot, 5), -3);
}

// The choice starts at the layout the random table names and takes the first whole fit; with
// none it takes the layout refused latest. Layouts not agreed are never tried.
TEST_F(CastlePlanTest, TheLordTakesTheFirstWholeFitElseTheLatestRefusal) {
    ai_castle_builder.set_plan_keep(slot, 200, 330);
    const int32_t ox = 200 - 43, oy = 330 - 43;
    // Layout n holds ten steps on row n; water under step 2 of row 2 and step 7 of row 5.
    for (int32_t n = 1; n <= 8; ++n) {
        Layout l;
        for (int32_t step = 1; step <= 10; ++step)
            l.cell(40 + step, 50 + n, 80, step);
        l.write(n);
    }
    map->paint(ox + 42, oy + 52, {"~"});
    map->paint(ox + 47, oy + 55, {"~"});
    random_table.secondary_value = 4;  // the first tried is 1 + 4: rat6
    const int32_t cursor = random_table.secondary_cursor;
    ai_castle_builder.choose_layout(slot);
    EXPECT_EQ(plan().layout_index, 5);
    EXPECT_EQ(plan().fit_state, 2);
    EXPECT_NE(random_table.secondary_cursor, cursor);

    for (int32_t n : {1, 3, 4, 6, 7, 8})
        ai_castle_builder.layout_agreed[size_t(n - 1)] = 0;
    ai_castle_builder.choose_layout(slot);
    EXPECT_EQ(plan().layout_index, 4);  // rat5, refused at step 7 rather than step 2
    EXPECT_EQ(plan().fit_state, 1);

    ai_castle_builder.layout_agreed.fill(0);
    plan().fit_state = 0;
    ai_castle_builder.choose_layout(slot);
    EXPECT_EQ(plan().fit_state, 0);  // the built-in scheme
}

}  // namespace

}  // namespace castle_plan_test
