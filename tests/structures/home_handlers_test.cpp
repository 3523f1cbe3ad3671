#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "rules/players.h"
#include "structures/handler_parts.h"
#include "tests/structures/structure_fixture.h"
#include "world/world_map.h"

namespace {

struct ArrangeCall {
    int32_t campground, idle, spread;
    bool operator==(const ArrangeCall&) const = default;
};
std::vector<ArrangeCall> arranged;

class HomeHandlersTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        arranged.clear();
        arrange_idle_peasants = [](int32_t c, int32_t n, int32_t spread) {
            arranged.push_back({c, n, spread});
        };
        camp = place(1, STRUCT_CAMPGROUND, 100, 100, 3);
        structure_table[camp].state = STRUCT_STATE_FINISHED;
    }
    void TearDown() override {
        arrange_idle_peasants = [](int32_t, int32_t, int32_t) {};
        StructureTest::TearDown();
    }
    // Ticks with n idle peasants reporting before each tick, as the chimp tick does.
    void ticks_with(int32_t idle, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            structure_table[camp].camp_words[0] = int16_t(idle);
            tick();
        }
    }
    Structure& c() { return structure_table[camp]; }
    int32_t camp = 0;
};

// The fire lights 40 ticks after the first peasant arrives and burns down over 40 ticks after
// the last one leaves.
TEST_F(HomeHandlersTest, TheCampFireLightsAfterFortyTicksAndBurnsDown) {
    ticks_with(1, 39);
    EXPECT_EQ(c().work_state, 0);
    EXPECT_GT(c().anim_frame, 0);  // lighting already shows the fire
    ticks_with(1, 1);
    EXPECT_EQ(c().work_state, 1);
    ticks_with(0, 39);
    EXPECT_EQ(c().work_state, 1);
    ticks_with(0, 1);
    EXPECT_EQ(c().work_state, 0);
    EXPECT_EQ(c().anim_frame, 0);
}

// The gauge shows the owner's arrival clock from -50 to 50.
TEST_F(HomeHandlersTest, TheArrivalGaugeFrameFollowsTheClock) {
    struct Case {
        int32_t vclock, frame;
    } cases[] = {{-5, 101}, {0, 101},  {40, 101},  {80, 100},  {1960, 53}, {1999, 53},
                 {2000, 1}, {2040, 2}, {3999, 50}, {4000, 51}, {9000, 51}};
    for (const Case& k : cases) {
        players[1].vclock = k.vclock;
        tick();
        EXPECT_EQ(c().layer_frame[0], k.frame) << k.vclock;
    }
}

// Few peasants stand about; five or more gather, stand in rows for six rounds of 300 ticks and
// dance for thirteen of 80, each round starting with the tribes arranging them, then settle.
TEST_F(HomeHandlersTest, ACrowdGoesThroughItsTimedStates) {
    ticks_with(1, 1);
    EXPECT_EQ(c().camp_words[2], 1);
    ticks_with(3, 1);
    EXPECT_EQ(c().camp_words[2], 3);
    EXPECT_EQ(c().camp_words[3], 3);
    ticks_with(6, 1000);
    EXPECT_EQ(c().camp_words[2], 3);
    ticks_with(6, 1);
    ASSERT_EQ(c().camp_words[2], 5);
    EXPECT_EQ(c().camp_words[3], 3);
    ticks_with(6, 6 * 300);
    ASSERT_EQ(c().camp_words[2], 6);
    ticks_with(6, 13 * 80);
    ASSERT_EQ(c().camp_words[2], 2);
    ASSERT_EQ(arranged.size(), 6u + 13u);
    EXPECT_EQ(arranged.front(), (ArrangeCall{camp, 6, 1}));
    EXPECT_EQ(arranged.back(), (ArrangeCall{camp, 6, 100}));
    ticks_with(6, 201);
    EXPECT_EQ(c().camp_words[2], 4);
    ticks_with(6, 601);
    EXPECT_EQ(c().camp_words[2], 3);
    ticks_with(0, 1);
    EXPECT_EQ(c().camp_words[2], 1);
    EXPECT_EQ(c().camp_words[0], 0);
}

// Doors take their keep's facing and graphics; the front door's work flag, which drives a
// checksummed step, is the same whether this machine shows the keep's upper part or not, and a
// door of a keep without doors keeps what it had.
TEST_F(HomeHandlersTest, KeepDoorsFollowTheirKeep) {
    // A player holds one keep, so each keep is another player's.
    const int32_t keep1 = place(1, STRUCT_KEEP1, 150, 150, 7);
    const int32_t keep2 = place(2, STRUCT_KEEP2, 170, 150, 7);
    const int32_t keep4 = place(3, STRUCT_KEEP4, 190, 150, 7);
    for (const int32_t keep : {keep1, keep2, keep4})
        structure_table[keep].state = STRUCT_STATE_FINISHED;
    structure_table[keep1].facing = 3;
    struct Case {
        int32_t type, keep, graphic, top;
    } cases[] = {
        {STRUCT_KEEPDOOR_LEFT, keep1, 1316, 1329},  {STRUCT_KEEPDOOR_RIGHT, keep1, 1320, 1329},
        {STRUCT_KEEPDOOR, keep1, 1327, 1331},       {STRUCT_KEEPDOOR_LEFT, keep2, 1314, 1324},
        {STRUCT_KEEPDOOR_RIGHT, keep2, 1318, 1324}, {STRUCT_KEEPDOOR, keep2, 1322, 1326},
        {STRUCT_KEEPDOOR, keep4, 77, 77},
    };
    int32_t x = 100;
    for (const Case& k : cases) {
        const int32_t door = place(1, k.type, x += 3, 200, 1);
        structure_table.row_limit = std::max(structure_table.row_limit, door + 1);
        Structure& d = structure_table[door];
        d.state = STRUCT_STATE_FINISHED;
        d.linked_structure = int16_t(k.keep);
        d.graphic = d.top_graphic = 77;
        for (const int32_t top_shown : {0, 1}) {
            d.top_shown = top_shown;
            tick();
            EXPECT_EQ(d.graphic, k.graphic) << k.type << " " << k.keep;
            EXPECT_EQ(d.top_graphic, k.top) << k.type << " " << k.keep;
            EXPECT_EQ(d.work_state, k.type == STRUCT_KEEPDOOR && k.keep != keep4 ? 1 : 0);
        }
        if (k.keep == keep1) {
            EXPECT_EQ(d.facing, 3);
        }
    }
}

}  // namespace
