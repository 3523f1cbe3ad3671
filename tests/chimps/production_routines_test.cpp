#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/worker_fixture.h"

namespace {

using ProductionRoutineTest = WorkerTest;

constexpr int16_t kFadeState = AI_STATUS_CHANGE_TYPE;

int32_t held(int32_t structure, int32_t kind) {
    return structure_table[structure].goods[size_t(kind)];
}

// The mill grinds for one miller at a time: two who come with wheat while a third grinds wait at
// the door and go in one after the other as the mill comes free.
TEST_F(ProductionRoutineTest, TwoMillersWaitWhileAThirdGrindsAndEnterInTurn) {
    const int32_t mill = build(STRUCT_MILL, kX, kY);
    ASSERT_NE(mill, 0);
    constexpr int16_t kWithWheat = 4, kGrinding = 5, kWaiting = 6, kLeaving = 7;
    std::vector<int32_t> millers;
    for (int32_t i = 0; i < 3; ++i)
        millers.push_back(worker_at(CHIMP_MILLER, mill, kWithWheat));
    tick_world();
    const Structure& m = structure_table[mill];
    EXPECT_EQ(chimp_table[millers[0]].ai_status, kGrinding);
    EXPECT_NE(chimp_table[millers[0]].inside_building, 0);
    EXPECT_EQ(m.mill_word, millers[0]);
    EXPECT_EQ(m.type_timer, 300);
    EXPECT_EQ(chimp_table[millers[1]].ai_status, kWaiting);
    EXPECT_EQ(chimp_table[millers[2]].ai_status, kWaiting);
    for (size_t turn = 0; turn < millers.size(); ++turn) {
        const int32_t grinder = millers[turn];
        ASSERT_GT(tick_until([&] { return chimp_table[grinder].ai_status == kLeaving; }, 2000), 0)
            << turn;
        EXPECT_EQ(chimp_table[grinder].inside_building, 0);
        tick_world(3);
        for (size_t later = turn + 1; later < millers.size(); ++later) {
            const int16_t expected = later == turn + 1 ? kGrinding : kWaiting;
            EXPECT_EQ(chimp_table[millers[later]].ai_status, expected) << turn << " " << later;
        }
    }
}

// One flour makes 8 bread at work rate 100 and 12 at 150, and a network game adds nothing for the
// baker; the whole batch goes into the granary a loaf at a time.
TEST_F(ProductionRoutineTest, ABakerTurnsOneFlourIntoEightBreadMoreOnlyAtAHighRate) {
    const int32_t bakery = build(STRUCT_BAKERS_WORKSHOP, kX, kY);
    const int32_t granary = build(STRUCT_GRANARY, kX + 12, kY);
    ASSERT_NE(bakery, 0);
    ASSERT_NE(granary, 0);
    constexpr int16_t kBaking = 3, kSettingOff = 5;
    struct Case {
        int16_t rate;
        int32_t mode;
        int32_t bread;
    };
    for (const Case k : {Case{100, NET_MODE_SINGLE, 8}, Case{150, NET_MODE_SINGLE, 12},
                         Case{100, NET_MODE_NETWORK, 8}, Case{150, NET_MODE_NETWORK, 12}}) {
        players[1].work_rate = k.rate;
        net_session.net_mode = k.mode;
        const int32_t before = held(granary, GOODS_BREAD);
        const int32_t row = worker_at(CHIMP_BAKER, bakery, kBaking);
        chimp_table.chimp_enter_building(row);
        structure_table[bakery].cycle_done = 1;  // the oven has just come round
        tick();
        const Chimp& c = chimp_table[row];
        ASSERT_EQ(c.ai_status, kFadeState) << k.rate;
        EXPECT_EQ(c.resume_status, kSettingOff);
        EXPECT_EQ(c.load, k.bread) << k.rate << " " << k.mode;
        EXPECT_EQ(c.inside_building, 0);
        ASSERT_GT(tick_until([&] { return c.load == 0; }, 1500), 0) << k.rate;
        EXPECT_EQ(held(granary, GOODS_BREAD) - before, k.bread) << k.rate << " " << k.mode;
        chimp_table.remove_chimp(row);
        tick();
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

// Every hops in the brewery is brewed before the brewer comes out, and he carries one ale; the
// other batches stay behind.
TEST_F(ProductionRoutineTest, ABrewerBrewsEveryHopsHeldAndCarriesOneAle) {
    const int32_t brewery = build(STRUCT_BREWERS_WORKSHOP, kX, kY);
    ASSERT_NE(brewery, 0);
    constexpr int16_t kBrewing = 5, kInside = 6, kSettingOff = 7;
    structure_table[brewery].goods[GOODS_HOPS] = 3;
    const int32_t row = worker_at(CHIMP_BREWER, brewery, kInside);
    chimp_table.chimp_enter_building(row);
    const Chimp& c = chimp_table[row];
    int32_t batches = 0;
    int16_t last = c.ai_status;
    const int32_t took = tick_until(
        [&] {
            if (c.ai_status == kBrewing && last != kBrewing) ++batches;
            last = c.ai_status;
            return c.ai_status == kFadeState;
        },
        12000);  // a batch takes the brewery's whole work cycle, about 2,500 ticks
    ASSERT_GT(took, 0);
    EXPECT_EQ(batches, 3);
    EXPECT_EQ(c.resume_status, kSettingOff);
    EXPECT_EQ(c.load, 1);
    EXPECT_EQ(held(brewery, GOODS_HOPS), 0);
    EXPECT_EQ(held(brewery, GOODS_ALE), 2);
}

}  // namespace
