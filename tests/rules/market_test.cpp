#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/player_load.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "tests/support/game_fixture.h"

namespace {

class MarketTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        reset_market_prices();
    }
    static void enable_only(std::initializer_list<int32_t> kinds) {
        players.game_state.market_goods_enabled.fill(0);
        for (const int32_t k : kinds)
            players.game_state.market_goods_enabled[size_t(k)] = 1;
    }
};

// One click sells the whole of a small stock, else a lot that grows with the stock; wood sells
// at one gold a unit.
TEST_F(MarketTest, SellLotsGrowWithTheStock) {
    struct Case {
        int32_t stock, lot;
    } cases[] = {{0, 0},   {4, 4},    {5, 5},    {7, 5},    {49, 5},   {50, 10},
                 {99, 10}, {100, 20}, {199, 20}, {200, 50}, {5000, 50}};
    for (const Case& c : cases) {
        players[2].goods[GOODS_WOOD] = c.stock;
        EXPECT_EQ(players.sell_lot_size(2, GOODS_WOOD), c.lot) << c.stock;
        EXPECT_EQ(players.sell_lot_value(2, GOODS_WOOD), c.lot) << c.stock;
    }
    players[2].goods[GOODS_IRON] = 60;
    EXPECT_EQ(players.sell_lot_value(2, GOODS_IRON), 10 * 23);
}

// Prices are per five units and divide down to whole gold per unit; a goods byte from a chore
// outside the table has no price.
TEST_F(MarketTest, PriceLookUpsAnswerZeroOutsideTheGoodsKinds) {
    EXPECT_EQ(players.buy_price_of_five(GOODS_IRON), 225);
    EXPECT_EQ(players.buy_price_per_unit(GOODS_IRON), 45);
    EXPECT_EQ(players.buy_cost(GOODS_WHEAT, 3), 3 * 23);
    EXPECT_EQ(players.sell_price_per_unit(GOODS_HOPS), 8);
    EXPECT_EQ(players.sell_value(GOODS_SWORDS, 2), 60);
    for (const int32_t kind : {-1, 25, 255}) {
        EXPECT_EQ(players.buy_price_of_five(kind), 0) << kind;
        EXPECT_EQ(players.buy_cost(kind, 5), 0) << kind;
        EXPECT_EQ(players.sell_value(kind, 5), 0) << kind;
        EXPECT_EQ(players.sell_lot_size(1, kind), 0) << kind;
        EXPECT_FALSE(players.is_market_goods_enabled(kind)) << kind;
    }
}

// The panel pages through the enabled goods in the market's own order and wraps at both ends;
// pitch is enabled and found under the kind after its own.
TEST_F(MarketTest, PagingWrapsAndFindsPitchUnderItsListedKind) {
    enable_only({GOODS_MEAT, GOODS_KIND8, GOODS_HOPS});
    EXPECT_TRUE(players.is_market_goods_enabled(GOODS_PITCH));
    struct Case {
        int32_t from, next, prev;
    } cases[] = {
        {GOODS_MEAT, GOODS_KIND8, GOODS_HOPS}, {GOODS_KIND8, GOODS_HOPS, GOODS_MEAT},
        {GOODS_PITCH, GOODS_HOPS, GOODS_MEAT}, {GOODS_HOPS, GOODS_MEAT, GOODS_KIND8},
        {GOODS_WOOD, GOODS_KIND8, GOODS_MEAT},  // a disabled kind pages from its own place
    };
    for (const Case& c : cases) {
        EXPECT_EQ(players.next_market_goods(c.from), c.next) << c.from;
        EXPECT_EQ(players.prev_market_goods(c.from), c.prev) << c.from;
    }
    EXPECT_TRUE(players.market_goods_check());
    enable_only({GOODS_WOOD});
    EXPECT_FALSE(players.market_goods_check());
    enable_only({GOODS_WOOD, GOODS_GOLD});  // gold is never on the market's list
    EXPECT_FALSE(players.market_goods_check());
}

class TraderTest : public MarketTest {
protected:
    std::array<int32_t, 7>& w = players.game_state.trader_words;
    void SetUp() override {
        MarketTest::SetUp();
        reset_market();
        net_session.net_mode = NET_MODE_SINGLE;
        net_session.local_slot = 1;
        players.trader_entry_x() = 200;
        players.trader_entry_y() = 200;
        players[1].key_structures[7].structure = 5;  // a trading post
    }
    int32_t state() const { return w[5]; }
    static int32_t count_of(int32_t type) {
        int32_t n = 0;
        for (int32_t r = 1; r < kChimpRows; ++r)
            n += chimp_table[r].type == type ? 1 : 0;
        return n;
    }
    void update(int32_t steps) {
        for (int32_t i = 0; i < steps; ++i)
            players.update_trader_visits();
    }
};

// The trader comes after six steps of waiting with his horse, which keeps his row and serial;
// once done he waits ten steps before he may walk again, and his horse's leaving starts the
// cycle over.
TEST_F(TraderTest, TheTraderComesAfterTheWaitAndTheCycleStartsOver) {
    update(5);
    EXPECT_EQ(state(), 0);
    update(1);
    ASSERT_EQ(state(), 1);
    EXPECT_EQ(w[6], 1);
    ASSERT_EQ(count_of(CHIMP_TRADER), 1);
    ASSERT_EQ(count_of(CHIMP_TRADER_HORSE), 1);
    for (int32_t r = 1; r < kChimpRows; ++r) {
        if (chimp_table[r].type != CHIMP_TRADER_HORSE) continue;
        const int32_t trader = chimp_table[r].behaviour_876;
        EXPECT_EQ(chimp_table[trader].type, CHIMP_TRADER);
        EXPECT_EQ(chimp_table[r].work_serial, chimp_table[trader].serial);
        EXPECT_EQ(chimp_table[trader].player, 0);
    }
    update(50);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(w[4], 0);  // no count while he is on the map

    players.set_trader_returning();
    update(9);
    EXPECT_EQ(state(), 2);
    update(1);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(w[6], 0);
    players.reset_trader_visit();
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(count_of(CHIMP_TRADER), 1);  // no second trader came meanwhile
}

// The trader stays away from network and skirmish games, from players without a trading post, and,
// as long as more than one invader is on the map, from everyone.
TEST_F(TraderTest, NoTraderInNetworkGamesWithoutAPostOrPastAnInvasion) {
    struct Case {
        const char* what;
        int32_t net_mode, post, invaders, state;
        bool entry_on_map = true;
    } cases[] = {
        {"network game", NET_MODE_NETWORK, 5, 0, 0},
        {"skirmish against the computer", NET_MODE_SKIRMISH_SETUP, 5, 0, 0},
        {"no trading post", NET_MODE_SINGLE, 0, 0, 0},
        {"two invaders", NET_MODE_SINGLE, 5, 2, 0},
        {"one invader", NET_MODE_SINGLE, 5, 1, 1},
        {"no entry point on the map", NET_MODE_SINGLE, 5, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_market();
        players.trader_entry_x() = players.trader_entry_y() = c.entry_on_map ? 200 : 0;
        net_session.net_mode = c.net_mode;
        players[1].key_structures[7].structure = c.post;
        siege_ai.invading_troops = c.invaders;
        update(20);
        EXPECT_EQ(state(), c.state);
    }
    // Once the invaders are gone, the counted wait is already over. (The new map's reset keeps
    // the player of the last visit, so the cycle is set back as a new game finds it.)
    reset_market();
    players.trader_entry_x() = players.trader_entry_y() = 200;
    w[6] = 0;
    players[1].key_structures[7].structure = 5;
    siege_ai.invading_troops = 3;
    update(8);
    siege_ai.invading_troops = 0;
    update(1);
    EXPECT_EQ(state(), 1);
}

// A saved game whose market words would index or multiply out of bounds, or whose signposts put
// their points off the map, is refused by name.
TEST_F(MarketTest, SavedMarketWordsOutsideTheirRangesRefuseTheFile) {
    struct Case {
        const char* what;
        void (*set)(GameStateArea&);
        const char* field;  // nullptr: accepted
    } cases[] = {
        {"the fixed prices", [](GameStateArea&) {}, nullptr},
        {"a price of 1,000", [](GameStateArea& g) { g.market_prices[3].sell = 1000; }, nullptr},
        {"a price past 1,000", [](GameStateArea& g) { g.market_prices[3].sell = 1001; },
         "market_prices"},
        {"a negative default price", [](GameStateArea& g) { g.default_market_prices[24].buy = -1; },
         "market_prices"},
        {"trader state 3", [](GameStateArea& g) { g.trader_words[5] = 3; }, "trader_state"},
        {"trader cursor 9", [](GameStateArea& g) { g.trader_words[6] = 9; }, "trader_cursor"},
        {"entry off the map", [](GameStateArea& g) { g.edge_points[0] = 400; }, "trader_entry_x"},
        {"entry above the map", [](GameStateArea& g) { g.edge_points[1] = -1; }, "trader_entry_y"},
        {"an edge point off the map", [](GameStateArea& g) { g.edge_points[1599] = 400; },
         "edge_points"},
        {"a signpost point off the map", [](GameStateArea& g) { g.signpost_points[28] = -5; },
         "signpost_points"},
        {"a signpost's other words", [](GameStateArea& g) { g.signpost_points[30] = -5; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = std::make_unique<GameStateArea>(players.game_state);
        c.set(*g);
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(g.get()), sizeof *g);
        LoadRefusal refusal;
        EXPECT_EQ(check_game_state_words(bytes, 1013, refusal), c.field == nullptr);
        if (c.field != nullptr) {
            EXPECT_EQ(std::string(refusal.field), c.field);
        }
    }
}

}  // namespace
