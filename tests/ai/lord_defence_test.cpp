// A lord at home: his castle's siege and his economy's crisis, and the structures his groups
// choose.
#include <gtest/gtest.h>

#include "ai/ai_lords.h"
#include "ai/lord_army.h"
#include "ai/structure_checks.h"
#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/ai/lord_war_fixture.h"

namespace {

// Gives one lord a castle without enemies near it. The tests set the figures that his home turn
// weighs, such as strength, gold and stores, and then call the turn as often as the case needs.
class LordDefenceTest : public LordWarTest {
protected:
    void SetUp() override {
        LordWarTest::SetUp();
        seat(1, SK_WOLF, kMid, kMid);
        structure_table.construct();
        game_session.turn = 20000;  // past the early game
    }
    static int32_t build(int32_t type, int32_t x, int32_t y) {
        const int32_t row = structure_table.create_structure(1, x, y, 8, type, 3, 0, 0);
        // Marked finished by hand, since no building work runs here.
        structure_table[row].state = STRUCT_STATE_FINISHED;
        return row;
    }
};

TEST_F(LordDefenceTest, ABesiegedLordStaysBesiegedWhileOutnumbered) {
    PlayerRecord& r = players[1];
    r.ai_besieged = 3;
    r.home_defence_points = 50;
    r.enemy_pressure = 100;  // a ratio of 50
    r.goods[GOODS_GOLD] = 1000;
    // The counter goes 3, 2, 1 and then stays at 1 while the ratio is 50 x 100 / 100 = 50. It
    // reaches 0 only after the defence has grown to equal the pressure, a ratio of 100.
    for (int32_t turn = 0; turn < 5; ++turn)
        ai_lords.handle_siege_and_crisis(1);
    EXPECT_EQ(r.ai_besieged, 1) << "counts down to 1 and holds";
    EXPECT_EQ(r.ai_strength_ratio, 50);
    EXPECT_EQ(r.ai_recruit_mode, 0) << "defenders only";
    r.home_defence_points = 100;
    ai_lords.handle_siege_and_crisis(1);
    EXPECT_EQ(r.ai_besieged, 0) << "even strength ends the siege";
}

// Without a trade post or granary, wood or gold, the crisis pulls down one class of buildings
// per DEFENCE turn, from the fear structures (class 1) to the farms (class 7).
TEST_F(LordDefenceTest, ACrisisPullsDownAClassATurnThenWaits) {
    PlayerRecord& r = players[1];
    r.goods.fill(0);
    r.popular = 1000;
    r.food_in_store = 0;
    const int32_t gallows = build(STRUCT_GALLOWS, kMid + 10, kMid);
    const int32_t inn = build(STRUCT_INN, kMid + 14, kMid);
    const int32_t farm = build(STRUCT_WHEATFARM, kMid + 20, kMid);
    // The first call just starts the crisis at 8 and the buildings still stand. Each of the eight
    // calls after it takes one off the count.
    ai_lords.handle_siege_and_crisis(1);
    EXPECT_EQ(r.ai_crisis, 8);
    // Indexed by turn: the gallows go on turn 1, the inn on turn 2 and the wheat farm on turn 5. A
    // 0 marks a turn on which none of these three goes.
    const std::array<int32_t, 9> removed_after = {0, gallows, inn, 0, 0, farm, 0, 0, 0};
    for (int32_t turn = 1; turn <= 8; ++turn) {
        ai_lords.handle_siege_and_crisis(1);
        EXPECT_EQ(r.ai_crisis, 8 - turn) << "turn " << turn;
        if (const int32_t row = removed_after[size_t(turn)]) {
            EXPECT_EQ(structure_table[row].state, STRUCT_STATE_REMOVING) << "turn " << turn;
        }
    }
    EXPECT_EQ(r.ai_buy_requests[GOODS_WOOD], 20);
}

TEST_F(LordDefenceTest, TheStructureListKeepsEachRowOnceAndChoosesByTable) {
    const int32_t quarry = build(STRUCT_QUARRY, kMid + 10, kMid);
    const int32_t barracks = build(STRUCT_BARRACKS, kMid + 16, kMid);
    const int32_t farm = build(STRUCT_APPLEFARM, kMid + 22, kMid);
    // Structures register again on every tick, so the list must recognise a row it already holds
    // or it would fill with copies.
    for (int32_t tick = 0; tick < 3; ++tick)
        for (const int32_t row : {quarry, barracks, farm})
            ai_register_structure(row);
    EXPECT_EQ(players[1].ai_structure_count, 3) << "registered every tick, listed once";
    EXPECT_EQ(ai_lords.best_own_structure(1), quarry) << "raw materials first";
    struct Case {
        uint16_t roll;
        int32_t expect;
    } cases[] = {{1, barracks}, {3, farm}, {5, quarry}};  // military, food, raw materials
    for (const Case& c : cases) {
        // The roll picks the class of target first, so it is set for each case: 1 gives the
        // barracks, 3 the farm and 5 the quarry.
        random_table.secondary_value = c.roll;
        EXPECT_EQ(ai_lords.pick_raid_target(1), c.expect) << c.roll;
    }
    // The mode is switched after the list was filled, so the count of 3 shows that the well was
    // turned away and that the old entries were kept.
    net_session.net_mode = NET_MODE_SINGLE;
    const int32_t late = build(STRUCT_WELL, kMid + 30, kMid);
    ai_register_structure(late);
    EXPECT_EQ(players[1].ai_structure_count, 3) << "no list outside lord games";
}

}  // namespace
