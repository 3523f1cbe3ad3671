// Troops and a woodcutter's hut placed by the placement code: neither a move order nor a hut
// raised while they march leaves a man standing inside the hut's footprint.
#include <gtest/gtest.h>

#include <vector>

#include "chimps/tribe_table.h"
#include "structures/structure_table.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kHutKind = 51, kHutSide = 3;

class TroopsByHutsTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        structure_table.construct();
        structure_table.load_cost_table();
    }
    static int32_t soldier(int32_t x, int32_t y) {
        const int32_t r = place(CHIMP_SPEARMAN, x, y);
        chimp_table[r].status = CHIMP_STATUS_ALIVE;
        chimp_table[r].fighter = 1;
        return r;
    }
    // A hut with its site checked, as the place-structure chore's apply step runs it; the row
    // it stands in, 0 when the site was refused.
    static int32_t hut(int32_t x, int32_t y) {
        world_map.place_structure(1, x, y, kHutKind, kHutSide, 15);
        map_search.relabel_regions(0);
        return world_map.structure_layer[size_t(map_rows.tile_index(x, y))];
    }
    static bool on_a_building(int32_t row) {
        return world_map.logic_layer[size_t(chimp_table[row].tile_index)] & LOGIC_STRUCTURE_BLOCK;
    }
};

TEST_F(TroopsByHutsTest, AGroupSentOntoOrBesideAHutStandsRoundIt) {
    ASSERT_NE(hut(kX + 6, kY), 0);
    struct Case {
        const char* what;
        int32_t x, y;
    };
    const Case cases[] = {
        {"the middle", kX + 7, kY + 1},
        {"a corner", kX + 6, kY + 2},
        {"the tile beside it", kX + 5, kY + 1},
        {"the tile behind it", kX + 7, kY - 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < 12; ++i) {
            rows.push_back(soldier(kX - 3 + i % 6, kY + 5 + i / 6));
            chimp_table[rows.back()].shared_selection = 1;
        }
        const int32_t tribe = tribe_table.reserve_tribe_row(1);
        tribe_table.form_selection_tribe(1, tribe);
        tribe_table.move_tribe_to(tribe, k.x, k.y, 0, 1, 0);
        tick(300);
        for (int32_t r : rows) {
            EXPECT_FALSE(on_a_building(r)) << r;
            chimp_table[r].shared_selection = 0;
            chimp_table.remove_chimp(r);
        }
    }
}

// One marching man per lane, each lane's hut raised across his way a tick later than the last:
// before he sets out onto its first cell, while he steps onto it, while he stands on it, and
// after. A man on his way onto a cell refuses the site as a man on it does.
TEST_F(TroopsByHutsTest, AHutIsNotRaisedUnderAManSteppingOntoItsSite) {
    constexpr int32_t kLanes = 40, kFirstLane = kY - 60, kLaneGap = 3;
    const auto lane_y = [](int32_t i) { return kFirstLane + i * kLaneGap; };
    std::vector<int32_t> men;
    for (int32_t i = 0; i < kLanes; ++i) {
        men.push_back(soldier(kX - 6, lane_y(i)));
        ASSERT_EQ(chimp_table.chimp_move_to(men.back(), kX + 10, lane_y(i), 0), 1);
    }
    // The hut's middle row is the lane; the first lane's man is two tiles short of it.
    while (chimp_table[men[0]].tile_x < kX - 2)
        tick();
    std::vector<int32_t> huts;
    for (int32_t i = 0; i < kLanes; ++i) {
        huts.push_back(hut(kX, lane_y(i) - 1));
        tick();
    }
    tick(300);
    int32_t raised = 0;
    for (int32_t i = 0; i < kLanes; ++i) {
        EXPECT_FALSE(on_a_building(men[size_t(i)])) << "lane " << i;
        raised += huts[size_t(i)] != 0;
    }
    // Some huts went up in front of their man, who waits before them; some were refused.
    EXPECT_GT(raised, 0);
    EXPECT_LT(raised, kLanes);
}

}  // namespace
