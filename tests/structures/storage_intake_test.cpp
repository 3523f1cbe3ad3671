#include <array>

#include <gtest/gtest.h>

#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/structures/structure_fixture.h"

class StorageIntakeTest : public StructureTest {
protected:
    // Runs whole ticks as the game does: the per-tick counts cleared, then the structures.
    static void run_ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            players.reset_tick_counters();
            tick();
        }
    }
    static int32_t finished(int32_t owner, int32_t type) { return storage(owner, type); }
};

// The keep pays pending gold into the treasury in steps of 100, 10 or 1, one step every fourth
// turn.
TEST_F(StorageIntakeTest, TheKeepPaysPendingGoldInStepsByWhatIsLeft) {
    const int32_t keep = finished(1, STRUCT_KEEP1);
    struct Case {
        int32_t pending, paid;
    } cases[] = {{1005, 100}, {1001, 100}, {1000, 10}, {101, 10}, {100, 1}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        players[1].goods[GOODS_GOLD] = 0;
        players[1].gold_month_end = 0;
        players[1].pending_goods[GOODS_GOLD] = c.pending;
        game_session.turn = 8;
        run_ticks(4);  // turns 8..11: one intake turn
        EXPECT_EQ(players[1].goods[GOODS_GOLD], c.paid) << c.pending;
        EXPECT_EQ(players[1].pending_goods[GOODS_GOLD], c.pending - c.paid) << c.pending;
        EXPECT_EQ(players[1].gold_month_end, c.paid) << c.pending;
    }
    structure_table[keep].hit_points = 3;
    run_ticks(1);
    EXPECT_EQ(structure_table[keep].hit_points, structure_table[keep].max_hit_points);
}

// 1,005 pending gold arrive as one step of 100, 81 of 10 and 95 of 1.
TEST_F(StorageIntakeTest, AThousandAndFiveGoldTakeHundredSeventySevenIntakeTurns) {
    finished(1, STRUCT_KEEP1);
    players[1].pending_goods[GOODS_GOLD] = 1005;
    game_session.turn = 0;
    run_ticks(4 * 176);
    EXPECT_EQ(players[1].pending_goods[GOODS_GOLD], 1);
    run_ticks(4);
    EXPECT_EQ(players[1].pending_goods[GOODS_GOLD], 0);
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 1005);
}

// The start goods of a game reach the stores a unit per kind and intake turn. Only one yard of the
// player takes goods in a tick, and a yard holds one kind, so the stone waits until the wood is
// in and then goes to the empty yard; every armoury and granary takes its own kinds.
TEST_F(StorageIntakeTest, PendingGoodsFillTheStoresOneUnitPerKindAndIntakeTurn) {
    const int32_t yard1 = finished(1, STRUCT_GOODS_YARD);
    const int32_t yard2 = finished(1, STRUCT_GOODS_YARD);
    finished(1, STRUCT_ARMOURY);
    finished(1, STRUCT_ARMOURY);
    finished(1, STRUCT_GRANARY);
    PlayerRecord& p = players[1];
    p.pending_goods[GOODS_WOOD] = 3;
    p.pending_goods[GOODS_STONE] = 2;
    p.pending_goods[GOODS_BOWS] = 10;
    p.pending_goods[GOODS_BREAD] = 60;
    game_session.turn = 0;
    run_ticks(4 * 3);
    EXPECT_EQ(p.goods[GOODS_WOOD], 3);
    EXPECT_EQ(p.goods[GOODS_STONE], 0);
    EXPECT_EQ(p.goods[GOODS_BOWS], 6);  // two armouries, two bows a turn
    EXPECT_EQ(p.goods[GOODS_BREAD], 3);
    run_ticks(4 * 2);
    EXPECT_EQ(p.goods[GOODS_STONE], 2);
    EXPECT_EQ(p.pending_goods[GOODS_STONE], 0);
    EXPECT_EQ(structure_table[yard1].goods[GOODS_WOOD], 3);
    EXPECT_EQ(structure_table[yard2].goods[GOODS_STONE], 2);
    EXPECT_EQ(p.goods[GOODS_BOWS], 10);
    EXPECT_EQ(p.pending_goods[GOODS_BREAD], 55);
}

// A yard that holds another kind leaves the pending kind to a yard with room, and in the map
// editor and while the lord's pause lasts nothing moves.
TEST_F(StorageIntakeTest, AYardWithoutRoomForAKindSkipsItAndNothingMovesWhilePaused) {
    const int32_t full = storage(1, STRUCT_GOODS_YARD, GOODS_IRON, 5);
    PlayerRecord& p = players[1];
    p.pending_goods[GOODS_WOOD] = 3;
    p.pending_goods[GOODS_IRON] = 3;
    game_session.turn = 0;
    run_ticks(4);
    EXPECT_EQ(structure_table[full].goods[GOODS_IRON], 6);
    EXPECT_EQ(structure_table[full].goods[GOODS_WOOD], 0);
    EXPECT_EQ(p.pending_goods[GOODS_WOOD], 3);

    p.intake_pause = 8;
    run_ticks(8);
    EXPECT_EQ(p.pending_goods[GOODS_IRON], 2);
    EXPECT_EQ(p.intake_pause, 0);
    run_ticks(1);  // turn 12 is an intake turn again
    EXPECT_EQ(p.pending_goods[GOODS_IRON], 1);

    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    run_ticks(8);
    EXPECT_EQ(p.pending_goods[GOODS_IRON], 1);
}

// Every granary adds what it holds to its owner's food counts each tick, without the kinds the
// lord keeps back; the counts start afresh each tick instead of growing.
TEST_F(StorageIntakeTest, GranariesCountTheirFoodForTheOwnerEachTick) {
    const int32_t first = storage(1, STRUCT_GRANARY, GOODS_BREAD, 30);
    structure_table[first].goods[GOODS_MEAT] = 5;
    storage(1, STRUCT_GRANARY, GOODS_APPLES, 7);
    storage(2, STRUCT_GRANARY, GOODS_CHEESE, 4);
    players[1].food_off[2] = 1;  // meat
    run_ticks(3);
    const std::array<int32_t, 4> mine = {30, 0, 0, 7}, theirs = {0, 4, 0, 0};
    EXPECT_EQ(players[1].granary_food, mine);
    EXPECT_EQ(players[1].food_in_store, 37);
    EXPECT_EQ(players[2].granary_food, theirs);
    EXPECT_EQ(players[2].food_in_store, 4);
}
