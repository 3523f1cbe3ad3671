#include <gtest/gtest.h>

#include "net/chore_services.h"
#include "net/net_session.h"
#include "rules/market.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "tests/structures/structure_fixture.h"

namespace {

class MarketTradeTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        reset_market_prices();
        players.game_state.market_goods_enabled.fill(1);
        yard = storage(1, STRUCT_GOODS_YARD, GOODS_WOOD, 60);
    }
    int32_t yard = 0;
};

// A sale takes a lot out of the stores and pays its worth; the gold reference and the seller's
// trade income move with it, and a purchase takes nothing off the income.
TEST_F(MarketTradeTest, SellingTakesALotFromStorageAndPaysIt) {
    chore_services = default_chore_services();
    chore_services.market_trade(1, 1, GOODS_WOOD);
    EXPECT_EQ(structure_table[yard].goods[GOODS_WOOD], 50);
    EXPECT_EQ(players[1].goods[GOODS_WOOD], 50);
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 10);
    EXPECT_EQ(players[1].monthly_flag_word, 10);
    EXPECT_EQ(net_session.trade_income[1], 10);
    players[1].goods[GOODS_GOLD] = 100;
    chore_services.market_trade(1, 0, GOODS_WOOD);
    EXPECT_EQ(net_session.trade_income[1], 10);
    EXPECT_EQ(net_session.trade_income[2], 0);
}

// Buying needs the price of five in gold and room for all five; what a chore cannot buy changes
// nothing, and no kind without a market price is had for nothing.
TEST_F(MarketTradeTest, BuyingNeedsGoldAndRoomAndOnlyMarketGoods) {
    struct Case {
        const char* what;
        int32_t gold, mode, kind, enabled;
        int32_t wood_after, gold_after;
    } cases[] = {
        {"five wood", 25, 0, GOODS_WOOD, 1, 45, 5},
        {"too little gold", 19, 0, GOODS_WOOD, 1, 40, 19},
        {"not offered here", 25, 0, GOODS_WOOD, 0, 40, 25},
        {"no granary for bread", 100, 0, GOODS_BREAD, 1, 40, 100},
        {"gold itself", 100, 0, GOODS_GOLD, 1, 40, 100},
        {"a goods byte past the table", 100, 0, 200, 1, 40, 100},
        {"neither buying nor selling", 100, 2, GOODS_WOOD, 1, 40, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        structure_table[yard].goods[GOODS_WOOD] = 40;
        structure_table.recount_structure_goods(yard);
        structure_table.recount_player_goods(1);
        players[1].goods[GOODS_GOLD] = c.gold;
        players.game_state.market_goods_enabled[GOODS_WOOD] = c.enabled;
        apply_market_trade(1, c.mode, c.kind);
        EXPECT_EQ(players[1].goods[GOODS_WOOD], c.wood_after);
        EXPECT_EQ(players[1].goods[GOODS_GOLD], c.gold_after);
        EXPECT_EQ(players[1].goods[GOODS_BREAD], 0);
    }
    apply_market_trade(0, 0, GOODS_WOOD);
    apply_market_trade(9, 1, GOODS_WOOD);
    EXPECT_EQ(players[1].goods[GOODS_WOOD], 40);
}

}  // namespace
