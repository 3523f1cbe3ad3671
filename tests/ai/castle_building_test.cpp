// The castle building turns: the pace the lord's gold sets, the layout's pauses, and what
// becomes of items that cannot be placed.
#include <gtest/gtest.h>

#include <memory>

#include "ai/castle_builder.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "world/map_rows.h"

namespace castle_building_test {

namespace {

constexpr int32_t kPlayer = 4;

class CastleBuildingTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        map = std::make_unique<MapPainter>(400);
        net_session.net_mode = NET_MODE_SKIRMISH_SETUP;
        ai_castle_builder.reset();
        players[kPlayer].ai_lord = 2;
        slot = ai_castle_builder.alloc_plan(kPlayer);
        players[kPlayer].ai_plan_slot = slot;
        plan().fit_state = 1;
        plan().pace = 3;
    }
    void TearDown() override {
        map.reset();
        GameTest::TearDown();
    }
    AiBuildPlan& plan() { return ai_saved_state.castle_plans[size_t(slot)]; }
    void turns(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            ai_castle_builder.build_step(kPlayer);
    }
    std::unique_ptr<MapPainter> map;
    int32_t slot = 0;
};

// Up to 5000 gold the plan waits for its pace; above, one step a turn; above 16000 two, and a
// running pause is cut short at once.
TEST_F(CastleBuildingTest, GoldSetsThePace) {
    const struct {
        int32_t gold, turns, progress;
    } cases[] = {
        {5000, 2, 0}, {5000, 3, 1}, {5000, 6, 2}, {5001, 3, 3}, {16000, 1, 1}, {16001, 3, 6},
    };
    for (const auto& c : cases) {
        plan().progress = plan().pace_counter = 0;
        players[kPlayer].goods[GOODS_GOLD] = c.gold;
        turns(c.turns);
        EXPECT_EQ(plan().progress, c.progress) << c.gold << " gold, " << c.turns << " turns";
    }
    PlayerRecord& r = players[kPlayer];
    r.ai_pause_countdown = 7;
    r.goods[GOODS_GOLD] = 16001;
    turns(1);
    EXPECT_EQ(r.ai_pause_countdown, 0);
    EXPECT_EQ(plan().progress, 6);  // the turn that ends a pause builds houses only
}

// At a pause point the plan stands still for the layout's pause length, then goes on to the
// next point; a lord who lost a building waits out his delay first.
TEST_F(CastleBuildingTest, PausesHoldTheProgressAtTheirPoints) {
    PlayerRecord& r = players[kPlayer];
    r.goods[GOODS_GOLD] = 6000;
    r.ai_pause_points = {0, 2, 0};
    r.ai_pause_index = 1;
    r.ai_pause_length = 3;
    turns(2);
    EXPECT_EQ(plan().progress, 2);
    turns(1);
    EXPECT_EQ(r.ai_pause_countdown, 3);
    EXPECT_EQ(r.ai_pause_index, 2);
    turns(3);
    EXPECT_EQ(plan().progress, 2);
    turns(2);
    EXPECT_EQ(plan().progress, 4);  // no further point

    // The rat waits ten turns counted from the loss.
    r.lost_structure_in_melee = 1;
    turns(8);
    EXPECT_EQ(plan().progress, 4);
    turns(1);
    EXPECT_EQ(plan().progress, 5);
    EXPECT_EQ(r.lost_structure_in_melee, 0);
}

// A farm that cannot be placed is given up; any other building waits 16 turns and tries again.
TEST_F(CastleBuildingTest, FailedPlacementsGiveUpFarmsAndRetryTheRest) {
    PlayerRecord& r = players[kPlayer];
    r.goods = {};
    r.goods[GOODS_GOLD] = 10000;
    r.goods[GOODS_WOOD] = 500;
    r.goods[GOODS_STONE] = 500;
    map->fill(150, 150, 170, 170, '~');  // nothing stands on water
    plan().items[1] = {BUILD_ITEM_PLANNED, 0, 70, 1, 0, map_rows.tile_index(152, 152)};
    plan().items[2] = {BUILD_ITEM_PLANNED, 0, 54, 1, 0, map_rows.tile_index(160, 160)};
    plan().max_step = 2;
    ASSERT_TRUE(players.can_afford(70, kPlayer, 0));
    structure_table.free_rows = 1000;  // as the structure tick counts them
    EXPECT_EQ(ai_castle_builder.place_plan_item(kPlayer, 1, 0), 0);
    EXPECT_EQ(plan().items[1].state, BUILD_ITEM_GIVEN_UP);
    EXPECT_EQ(ai_castle_builder.place_plan_item(kPlayer, 2, 0), 0);
    EXPECT_EQ(plan().items[2].state, BUILD_ITEM_RETRY);
    EXPECT_EQ(plan().items[2].countdown, 16);
    for (int32_t i = 0; i < 16; ++i)
        ai_castle_builder.place_plan_item(kPlayer, 2, 0);
    EXPECT_EQ(plan().items[2].countdown, 0);
    EXPECT_EQ(ai_castle_builder.place_plan_item(kPlayer, 1, 0), 0);  // never again
    // While a pause runs, only houses are offered.
    plan().items[1].state = BUILD_ITEM_PLANNED;
    EXPECT_EQ(ai_castle_builder.place_plan_item(kPlayer, 1, 1), 0);
    EXPECT_EQ(plan().items[1].state, BUILD_ITEM_PLANNED);
}

}  // namespace

}  // namespace castle_building_test
