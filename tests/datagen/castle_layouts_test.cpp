// The stand-in castle layouts: whole, the same on every run, and fitting the stand-in maps'
// land about their start positions.
#include <gtest/gtest.h>

#include <memory>

#include "ai/castle_builder.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "tools/datagen/castle_layouts.h"
#include "tools/datagen/maps.h"

namespace {

TEST(StandInLayouts, EachLayoutHasOneKeepAndNumberedStepsAndComesOutAlikeEveryRun) {
    auto a = std::make_unique<CastleLayoutFile>(), b = std::make_unique<CastleLayoutFile>();
    for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
        for (int32_t n = 1; n <= kLayoutsPerLord; ++n) {
            datagen::make_castle_layout(lord, n, *a);
            datagen::make_castle_layout(lord, n, *b);
            ASSERT_EQ(a->code_grid, b->code_grid) << lord << "/" << n;
            ASSERT_EQ(a->step_grid, b->step_grid);
            ASSERT_EQ(a->positions, b->positions);
            int32_t keeps = 0, items = 0;
            for (int32_t c = 0; c < kLayoutCells; ++c) {
                const int32_t code = a->code_grid[size_t(c)], step = a->step_grid[size_t(c)];
                if (code == LAYOUT_CODE_KEEP) ++keeps;
                if (code == LAYOUT_CODE_EMPTY || code == LAYOUT_CODE_KEEP) continue;
                ++items;
                EXPECT_GE(step, 1) << lord << "/" << n << " cell " << c;
                EXPECT_LE(step, kMaxBuildStep);
                EXPECT_NE(layout_code_to_build_kind(code), 108) << "code " << code;
            }
            EXPECT_EQ(keeps, 1) << lord << "/" << n;
            EXPECT_GE(items, 5) << lord << "/" << n;
        }
    }
}

// On the stand-in maps almost every lord finds a layout that fits his start whole, turned toward
// the centre as the game turns it; everywhere at least his stores and a first house fit, even
// where a lake or a neighbour crowds him.
class StandInLayoutFitTest : public GameTest {};

TEST_F(StandInLayoutFitTest, EveryLordFitsHisStoresAtEveryStartAndMostFitWhole) {
    constexpr int32_t kPlayer = 2;
    constexpr int32_t kStoresAndAHouse = 3;  // the first steps of every layout
    AiCastleBuilder& b = ai_castle_builder;
    auto made = std::make_unique<CastleLayoutFile>();
    int32_t tries = 0, whole_fits = 0;
    for (const datagen::GeneratedMap& map : datagen::generated_maps()) {
        datagen::paint_generated_map(map);
        for (const datagen::StartPosition& s : map.starts) {
            for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
                b.reset();
                players[kPlayer].ai_lord = lord + 1;
                const int32_t slot = b.alloc_plan(kPlayer);
                // The start is the keep's own tile, 3 up and left of the map's start point.
                b.set_plan_keep(slot, s.x - 3, s.y - 3);
                const int32_t corner = ai_saved_state.castle_plans[size_t(slot)].corner;
                int32_t whole = 0, best = 0;
                for (int32_t n = 1; n <= kLayoutsPerLord; ++n) {
                    datagen::make_castle_layout(lord, n, *made);
                    b.layout = *made;
                    b.rotate_layout_grids(corner);
                    const int32_t fit = b.fit_layout(slot);
                    whole += fit == 999999 ? 1 : 0;
                    best = std::max(best, fit);
                }
                EXPECT_GE(best, kStoresAndAHouse)
                    << map.name << " (" << s.x << ", " << s.y << ") lord " << lord;
                if (map.size < 200) continue;
                ++tries;
                whole_fits += whole > 0 ? 1 : 0;
            }
        }
    }
    EXPECT_GE(whole_fits * 10, tries * 9) << whole_fits << " of " << tries;
}

}  // namespace
