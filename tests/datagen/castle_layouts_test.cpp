// The stand-in castle layouts: whole, the same on every run, holding what each lord's tables ask
// for, and fitting the stand-in maps' land about every start position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ai/castle_builder.h"
#include "ai/castle_scheme_table.h"
#include "rules/players.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "tools/datagen/castle_layouts.h"
#include "tools/datagen/maps.h"
#include "world/map_rows.h"

namespace {

std::string name_of(int32_t lord, int32_t n) {
    return std::string(layout_stem(lord)) + std::to_string(n);
}

int32_t count_code(const CastleLayoutFile& f, std::initializer_list<int32_t> codes) {
    int32_t n = 0;
    for (const int16_t code : f.code_grid)
        n += std::find(codes.begin(), codes.end(), code) != codes.end() ? 1 : 0;
    return n;
}

bool is_tower_code(int32_t code) {
    return code >= 30 && code <= 34;
}
bool is_wall_code(int32_t code) {
    return code >= 10 && code <= 13;
}

// The codes of the workshops of the lords' tables (the built-in scheme's counts): the
// poleturner's, fletcher's, tanner's, blacksmith's and armourer's.
struct Workshop {
    int16_t build_kind, code;
};
constexpr Workshop kWorkshops[] = {{82, 50}, {50, 51}, {85, 53}, {83, 52}, {84, 54}};

int32_t scheme_count(int32_t lord, int32_t build_kind) {
    for (size_t i = 0; i < kSchemeOrder.size(); ++i)
        if (kSchemeOrder[i] == build_kind) return ai_no_layout_scheme[size_t(lord - 1)][i];
    return 0;
}

TEST(StandInLayouts, EachLayoutHasOneKeepAndNumberedStepsAndComesOutAlikeEveryRun) {
    auto a = std::make_unique<CastleLayoutFile>(), b = std::make_unique<CastleLayoutFile>();
    for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
        for (int32_t n = 1; n <= kLayoutsPerLord; ++n) {
            datagen::make_castle_layout(lord, n, *a);
            datagen::make_castle_layout(lord, n, *b);
            ASSERT_EQ(a->code_grid, b->code_grid) << name_of(lord, n);
            ASSERT_EQ(a->step_grid, b->step_grid);
            ASSERT_EQ(a->positions, b->positions);
            int32_t keeps = 0, items = 0;
            for (int32_t c = 0; c < kLayoutCells; ++c) {
                const int32_t code = a->code_grid[size_t(c)], step = a->step_grid[size_t(c)];
                if (code == LAYOUT_CODE_KEEP) ++keeps;
                if (code == LAYOUT_CODE_EMPTY || code == LAYOUT_CODE_KEEP) continue;
                ++items;
                EXPECT_GE(step, 1) << name_of(lord, n) << " cell " << c;
                EXPECT_LE(step, kMaxBuildStep);
                EXPECT_NE(layout_code_to_build_kind(code), 108) << "code " << code;
            }
            EXPECT_EQ(keeps, 1) << name_of(lord, n);
            EXPECT_GE(items, 5) << name_of(lord, n);
        }
    }
}

// Every layout holds what a lord makes war with: his barracks (or his mercenaries' post, as his
// table has it), walls with a tower on each corner, a gate, his armoury and every workshop his
// table names; and the bakeries and mills that feed him.
TEST(StandInLayouts, EveryLayoutHoldsTheLordsBarracksTowersGateAndWorkshops) {
    auto f = std::make_unique<CastleLayoutFile>();
    for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
        for (int32_t n = 1; n <= kLayoutsPerLord; ++n) {
            SCOPED_TRACE(name_of(lord, n));
            datagen::make_castle_layout(lord, n, *f);
            EXPECT_EQ(count_code(*f, {55}) > 0, scheme_count(lord, 87) > 0) << "barracks";
            EXPECT_EQ(count_code(*f, {39}) > 0, scheme_count(lord, 86) > 0) << "mercenary post";
            EXPECT_EQ(count_code(*f, {56}) > 0, scheme_count(lord, 81) > 0) << "armoury";
            EXPECT_GE(count_code(*f, {40, 41, 42, 43}), 1) << "gate";
            EXPECT_GE(count_code(*f, {10, 11, 12, 13}), 40) << "walls";
            for (const Workshop& w : kWorkshops)
                EXPECT_EQ(count_code(*f, {w.code}) > 0, scheme_count(lord, w.build_kind) > 0)
                    << "workshop code " << w.code;
            // A lord who lives on bread has every bakery and mill of his table: with fewer his
            // wheat farms' grain piles up while his people starve.
            EXPECT_EQ(count_code(*f, {77}), scheme_count(lord, 75)) << "bakeries";
            EXPECT_EQ(count_code(*f, {76}), scheme_count(lord, 74)) << "mills";
            // Four towers, each on a corner of the walls: two of its neighbours are walls.
            int32_t corner_towers = 0;
            for (int32_t c = 0; c < kLayoutCells; ++c) {
                if (!is_tower_code(f->code_grid[size_t(c)])) continue;
                const int32_t x = c % kLayoutSide, y = c / kLayoutSide;
                const bool across = is_wall_code(f->code_grid[size_t(c + 1)]) ||
                                    is_wall_code(f->code_grid[size_t(c - 1)]);
                const bool down = is_wall_code(f->code_grid[size_t(c + kLayoutSide)]) ||
                                  is_wall_code(f->code_grid[size_t(c - kLayoutSide)]);
                corner_towers += across && down && x > 0 && y > 0 ? 1 : 0;
            }
            EXPECT_EQ(corner_towers, 4);
        }
    }
}

// At every start position of every generated map each layout fits whole, turned toward the
// centre as the game turns it: every cell it plans and the ground of every building on it lie on
// the map's land, clear of the other starts' keeps, on ground the walls and buildings may take.
// Nothing is dropped: the lord builds all of it, walls, towers, barracks and houses included.
class StandInLayoutFitTest : public GameTest, public testing::WithParamInterface<size_t> {
protected:
    // The plan's cells (and, for a building, the tiles of its footprint, which lies right and
    // down of its cell on the map) beyond the map's land, as " code@(x,y)" for the first few.
    static std::string cells_off_the_land(const AiCastleBuilder& b, int32_t& count) {
        constexpr int32_t kListed = 6, kKeepSide = 7;
        const AiBuildPlan& plan = ai_saved_state.castle_plans[1];
        std::string off;
        count = 0;
        for (int32_t c = 0; c < kLayoutCells; ++c) {
            const int16_t code = b.layout.code_grid[size_t(c)];
            if (code == LAYOUT_CODE_EMPTY || code == LAYOUT_CODE_RESERVED) continue;
            const int32_t kind = layout_code_to_build_kind(code);
            const int32_t side = code == LAYOUT_CODE_KEEP ? kKeepSide
                                 : is_multi_cell_kind(kind)
                                     ? 1
                                     : std::max(1, footprint_size_of_build_kind(kind));
            const int32_t x = plan.origin[0] + c % kLayoutSide;
            const int32_t y = plan.origin[1] + c / kLayoutSide;
            bool on_land = true;
            for (int32_t dy = 0; dy < side; ++dy)
                for (int32_t dx = 0; dx < side; ++dx)
                    on_land = on_land && map_rows.is_tile_in_play_area(x + dx, y + dy);
            if (on_land) continue;
            if (++count <= kListed)
                off += " " + std::to_string(code) + "@(" + std::to_string(x) + "," +
                       std::to_string(y) + ")";
        }
        return off;
    }
    // The cells of the plan's turned layout that would lie on the keeps of the map's other
    // starts, which stand before any lord lays out his castle.
    static int32_t cells_on_other_keeps(const AiCastleBuilder& b, const datagen::GeneratedMap& map,
                                        const datagen::StartPosition& own) {
        constexpr int32_t kKeepSide = 7;
        const AiBuildPlan& plan = ai_saved_state.castle_plans[1];
        int32_t n = 0;
        for (int32_t c = 0; c < kLayoutCells; ++c) {
            if (b.layout.code_grid[size_t(c)] == LAYOUT_CODE_EMPTY) continue;
            const int32_t x = plan.origin[0] + c % kLayoutSide;
            const int32_t y = plan.origin[1] + c / kLayoutSide;
            for (const datagen::StartPosition& s : map.starts) {
                if (s.x == own.x && s.y == own.y) continue;
                const int32_t kx = s.x - 3, ky = s.y - 3;
                n += x >= kx && x < kx + kKeepSide && y >= ky && y < ky + kKeepSide ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_P(StandInLayoutFitTest, EveryLayoutLiesWholeOnTheLandAtEveryStart) {
    constexpr int32_t kPlayer = 2, kWholeFit = 999999;
    const datagen::GeneratedMap& map = datagen::generated_maps()[GetParam()];
    AiCastleBuilder& b = ai_castle_builder;
    auto made = std::make_unique<CastleLayoutFile>();
    datagen::paint_generated_map(map);
    for (const datagen::StartPosition& s : map.starts) {
        for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
            b.reset();
            players[kPlayer].ai_lord = lord + 1;
            const int32_t slot = b.alloc_plan(kPlayer);
            // The start is the keep's own tile, 3 up and left of the map's start point.
            b.set_plan_keep(slot, s.x - 3, s.y - 3);
            const int32_t corner = ai_saved_state.castle_plans[size_t(slot)].corner;
            for (int32_t n = 1; n <= kLayoutsPerLord; ++n) {
                datagen::make_castle_layout(lord, n, *made);
                b.layout = *made;
                b.rotate_layout_grids(corner);
                b.done_mask.fill(0);
                const std::string where = std::string(map.name) + " (" + std::to_string(s.x) +
                                          ", " + std::to_string(s.y) + ") " + name_of(lord, n);
                int32_t off = 0;
                const std::string listed = cells_off_the_land(b, off);
                EXPECT_EQ(off, 0) << where << ": cells off the land" << listed;
                EXPECT_EQ(b.fit_layout(slot), kWholeFit)
                    << where << ": " << b.fit_cells_refused << " cells refused";
                EXPECT_EQ(cells_on_other_keeps(b, map, s), 0) << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedMaps, StandInLayoutFitTest,
                         testing::Range(size_t(0), datagen::generated_maps().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return std::string(datagen::generated_maps()[info.param].name);
                         });

}  // namespace
