// A computer lord's taxes, rations, food requests and market trades.
#include <gtest/gtest.h>

#include "ai/ai_lords.h"
#include "ai/castle_builder.h"
#include "ai/lord_economy.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_record.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "world/map_rows.h"

namespace {

constexpr int32_t kLord = 2;

// Player 2 is the lord and player 1 stays human. The tests put goods into real buildings, because
// a player's stock is counted from them, then call one economic decision and compare taxes,
// requests, stocks and gold.
class LordEconomyTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        MapPainter map(400);
        structure_table.construct();
        structure_table.load_cost_table();
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        // The field holds the lord's kind plus one, which leaves 0 for a player who is not a
        // computer lord.
        players[kLord].ai_lord = SK_WOLF + 1;
        for (int32_t k = 0; k < GOODS_KIND_COUNT; ++k)
            players.game_state.market_prices[size_t(k)] = {50, 25};  // 10 and 5 a unit
    }
    // A finished building of the lord's, holding the goods.
    static int32_t store(int32_t type, int32_t kind = 0, int32_t amount = 0) {
        // Shared by every call in the process, so buildings stand 5 tiles apart even across tests.
        // After 30 of them the row starts again at x = 120.
        static int32_t used = 0;
        const int32_t row =
            structure_table.create_structure(kLord, 120 + 5 * (used++ % 30), 150, 8, type, 3, 0, 0);
        Structure& s = structure_table[row];
        s.state = STRUCT_STATE_FINISHED;
        if (kind != 0) {
            s.goods[size_t(kind)] = amount;
            // The order matters: the building's own goods are counted first, and the player's
            // total is then made from the buildings.
            structure_table.recount_structure_goods(row);
            structure_table.recount_player_goods(kLord);
        }
        return row;
    }
    static PlayerRecord& lord() { return players[kLord]; }
};

// The wolf's moods: low at or below 4500, middling at or below 6000, high from 9000.
TEST_F(LordEconomyTest, TheMoodFollowsPopularityAndSetsTaxAndRations) {
    // A low mood sets the tax to 2 at once, from 8 or from 5. The other moods move it one step a
    // call: 8 to 7 and 2 to 3 when middling, 4 to 5 when high. Rations follow the mood as well as
    // the store, so the same 20 food gives 4 when low, 3 when middling and 2 when high.
    const struct {
        int32_t popular, mood_before, tax_before, food, previous_popular;
        int32_t mood, tax, rations;
        const char* what;
    } cases[] = {
        {4500, 0, 8, 0, 0, AI_MOOD_LOW, 2, 0, "low, no food"},
        {4000, 0, 8, 6, 0, AI_MOOD_LOW, 2, 3, "low, a little food"},
        {6000, 0, 8, 20, 0, AI_MOOD_MIDDLING, 7, 3, "exactly the middling limit"},
        {6000, 0, 2, 40, 0, AI_MOOD_MIDDLING, 3, 4, "middling: lowest tax, plenty of food"},
        {9000, 1, 4, 11, 0, AI_MOOD_HIGH, 5, 2, "exactly the high limit, popularity rising"},
        {9000, 1, 6, 40, 9500, AI_MOOD_HIGH, 5, 4, "falling popularity lowers a tax above 4"},
        {9500, 1, 11, 5, 0, AI_MOOD_HIGH, 11, 0, "tax at the wolf's highest stays"},
        {7500, 2, 5, 20, 0, AI_MOOD_LOW, 2, 4, "between the limits the mood stays"},
        {7500, 0, 5, 20, 0, AI_MOOD_HIGH, 6, 2, "between the limits the mood stays"},
    };
    for (auto c : cases) {
        PlayerRecord& r = lord();
        r.popular = c.popular;
        // A fall is judged against this earlier figure: 9000 after 9500 counts as falling and
        // takes the tax from 6 to 5, while after 0 it counts as rising.
        r.previous_popular = c.previous_popular;
        // Between the limits the earlier mood decides: at 7500 a lord who was high (0) stays high
        // and one who was low (2) stays low. Every case therefore sets it anew.
        r.ai_mood = c.mood_before;
        r.tax_level = c.tax_before;
        r.food_in_store = c.food;
        ai_lords.set_tax_and_rations(kLord);
        EXPECT_EQ(r.ai_mood, c.mood) << c.what;
        EXPECT_EQ(r.tax_level, c.tax) << c.what;
        EXPECT_EQ(r.food_rations, c.rations) << c.what;
    }
    players[1].tax_level = 7;
    ai_lords.set_tax_and_rations(1);
    EXPECT_EQ(players[1].tax_level, 7) << "a human sets his own";
}

TEST_F(LordEconomyTest, FoodBelowTheLordsLevelsIsRequested) {
    players[kLord].ai_lord = SK_HALDRIC + 1;  // wants 5 of each food, buys 10
    PlayerRecord& r = lord();
    r.goods[GOODS_APPLES] = 4;
    r.goods[GOODS_CHEESE] = 5;
    // An old request of 3 shows that the new one replaces it: the result is 10 and not 13.
    r.ai_buy_requests[GOODS_BREAD] = 3;
    ai_lords.request_food_stocks(kLord);
    EXPECT_EQ(r.ai_buy_requests[GOODS_APPLES], 10);
    EXPECT_EQ(r.ai_buy_requests[GOODS_CHEESE], 0) << "at the level is enough";
    EXPECT_EQ(r.ai_buy_requests[GOODS_BREAD], 10) << "the request is overwritten";
    // An empty store of 0 is still not below a level of -1, so a food that is switched off is
    // never asked for.
    players[kLord].ai_lord = SK_RAT + 1;  // cheese off (-1)
    r.ai_buy_requests.fill(0);
    r.goods = {};
    ai_lords.request_food_stocks(kLord);
    EXPECT_EQ(r.ai_buy_requests[GOODS_CHEESE], 0);
    EXPECT_EQ(r.ai_buy_requests[GOODS_APPLES], 10);
}

TEST_F(LordEconomyTest, WithoutATradingPostTheLordNeverTrades) {
    store(STRUCT_GOODS_YARD, GOODS_WOOD, 200);
    // The turn ends before the alternation between selling and buying is touched, so a lord who
    // gets a post later starts from where he was.
    ai_lords.market_turn(kLord);
    EXPECT_EQ(lord().ai_has_trade_post, 0);
    EXPECT_EQ(lord().ai_market_alternation, 0) << "the alternation does not move";
    EXPECT_EQ(lord().goods[GOODS_WOOD], 200);
}

// The wolf keeps 60 wood, sells with a margin of 5 and always sells wheat.
TEST_F(LordEconomyTest, ASaleLeavesTheKeepLevelAndTheMarginOnlyDelaysIt) {
    PlayerRecord& r = lord();
    // The market looks for the trading post in this key slot; a post that merely stands on the map
    // is not entered here by `store`.
    r.key_structures[7].structure = store(STRUCT_TRADEPOST);
    r.popular = 8000;
    store(STRUCT_GOODS_YARD, GOODS_WOOD, 65);
    // 1 makes the next turn a selling one. The turn moves it on, so it is set again before the
    // second sale.
    r.ai_market_alternation = 1;  // this turn sells
    ai_lords.market_turn(kLord);
    EXPECT_EQ(r.goods[GOODS_WOOD], 65) << "not above keep plus margin";
    // A second yard brings the total to 66, one above 60 + 5. The sale then goes down to the keep
    // level and not to the margin: 6 wood at 5 gold make 30.
    store(STRUCT_GOODS_YARD, GOODS_WOOD, 1);
    r.ai_market_alternation = 1;
    ai_lords.market_turn(kLord);
    EXPECT_EQ(r.goods[GOODS_WOOD], 60);
    EXPECT_EQ(r.goods[GOODS_GOLD], 30);
    EXPECT_EQ(net_session.trade_income[kLord], 30);
}

// Each selling turn deals with one kind, so the test calls it once for every sale it expects. The
// wheat goes first, and the swords follow on the next turn.
TEST_F(LordEconomyTest, WhatTheLordSellsDependsOnHisPlight) {
    PlayerRecord& r = lord();
    r.key_structures[7].structure = store(STRUCT_TRADEPOST);
    store(STRUCT_GOODS_YARD, GOODS_WHEAT, 10);
    store(STRUCT_ARMOURY, GOODS_SWORDS, 30);
    r.popular = 8000;
    r.ai_buy_requests[GOODS_WHEAT] = 50;
    ai_lords.market_sell_turn(kLord);
    EXPECT_EQ(r.goods[GOODS_WHEAT], 0) << "an always-sold kind goes even while requested";
    ai_lords.market_sell_turn(kLord);
    EXPECT_EQ(r.goods[GOODS_SWORDS], 10) << "arms above the keep of 10";
    store(STRUCT_GOODS_YARD, GOODS_WOOD, 30);
    store(STRUCT_GOODS_YARD, GOODS_STONE, 30);
    r.ai_besieged = 3;
    // 30 wood is below the wolf's keep of 60 and would normally stay. The siege and the empty
    // purse lift that level. The wood brings 150 gold, which still counts as poor, so the stone
    // goes on the next turn.
    r.goods[GOODS_GOLD] = 0;
    ai_lords.market_sell_turn(kLord);
    EXPECT_EQ(r.goods[GOODS_WOOD], 0) << "besieged and poor: all wood";
    ai_lords.market_sell_turn(kLord);
    EXPECT_EQ(r.goods[GOODS_STONE], 0);
    ai_lords.market_sell_turn(kLord);
    EXPECT_EQ(r.goods[GOODS_SWORDS], 10) << "never the arms";
}

TEST_F(LordEconomyTest, ARichLordBuysHisFirstRequestThatHeCanPayFor) {
    PlayerRecord& r = lord();
    r.key_structures[7].structure = store(STRUCT_TRADEPOST);
    store(STRUCT_GOODS_YARD);
    store(STRUCT_GRANARY);
    r.popular = 8000;
    r.goods[GOODS_GOLD] = 100;
    // 20 apples at 10 gold cost more than the 100 he has. The search passes over them without
    // dropping the request and takes the wood, 5 x 10 = 50.
    r.ai_buy_requests[GOODS_APPLES] = 20;  // 200 gold
    r.ai_buy_requests[GOODS_WOOD] = 5;
    ai_lords.market_buy_turn(kLord);
    EXPECT_EQ(r.goods[GOODS_WOOD], 0) << "a lord who is not rich buys nothing";
    r.ai_rich = 1;
    ai_lords.market_buy_turn(kLord);
    EXPECT_EQ(r.goods[GOODS_APPLES], 0);
    EXPECT_EQ(r.goods[GOODS_WOOD], 5);
    EXPECT_EQ(r.goods[GOODS_GOLD], 50);
    EXPECT_EQ(r.ai_buy_requests[GOODS_WOOD], 0);
    EXPECT_EQ(r.ai_buy_requests[GOODS_APPLES], 20) << "kept for when he has the gold";
    r.ai_rich = 0;
    // Low popularity opens food buying without `ai_rich`. With 500 gold the apples kept from
    // before, 200 gold, can now be paid for.
    r.popular = 4000;  // hungry people: food is bought even when he is not rich
    r.goods[GOODS_GOLD] = 500;
    ai_lords.market_buy_turn(kLord);
    EXPECT_EQ(r.goods[GOODS_APPLES], 20);
}

// A switch of 1 stops a type of building and 0 lets it run. The update works the switches out
// afresh from the record, so the test changes one plight at a time and calls it again.
TEST_F(LordEconomyTest, SwitchesFollowTheShortagesAndTheSiege) {
    PlayerRecord& r = lord();
    r.pop = 50;
    r.goods[GOODS_GOLD] = 1000;
    r.ai_wood_workshops = 1;
    // The update counts the turns without wood itself, one for each call, while a workshop that
    // needs wood stands and the store is empty.
    for (int32_t turn = 0; turn < 37; ++turn)
        ai_update_structure_switches(kLord);
    EXPECT_EQ(r.ai_turns_without_wood, 37);
    EXPECT_EQ(r.type_switches[STRUCT_FLETCHERS_WORKSHOP], 1) << "no armoury";
    r.key_structures[3].structure = store(STRUCT_ARMOURY);
    r.ai_turns_without_wood = 0;
    r.ai_no_cows_count = 0;
    ai_update_structure_switches(kLord);
    EXPECT_EQ(r.type_switches[STRUCT_FLETCHERS_WORKSHOP], 0);
    EXPECT_EQ(r.type_switches[STRUCT_TANNERS_WORKSHOP], 0);
    EXPECT_EQ(r.type_switches[STRUCT_WHEATFARM], 0);
    // The siege outweighs the shortages: even with a cow count of 100 the tanner keeps running,
    // while the farms and the inn stop.
    r.ai_besieged = 2;
    r.ai_no_cows_count = 100;
    ai_update_structure_switches(kLord);
    EXPECT_EQ(r.type_switches[STRUCT_WHEATFARM], 1) << "a siege stops the farms";
    EXPECT_EQ(r.type_switches[STRUCT_INN], 1);
    EXPECT_EQ(r.type_switches[STRUCT_TANNERS_WORKSHOP], 0) << "and keeps the arms coming";
    r.ai_besieged = 0;
    r.ai_rich = 1;
    r.ai_turns_without_iron = 40;
    r.ai_iron_workshops = 1;
    ai_update_structure_switches(kLord);
    // The request does not restart the smith by itself. He stays switched off in the same update,
    // since the iron has not arrived yet.
    EXPECT_EQ(r.ai_buy_requests[GOODS_IRON], 2) << "a rich lord buys what he lacks";
    EXPECT_EQ(r.type_switches[STRUCT_BLACKSMITHS_WORKSHOP], 1);
}

TEST_F(LordEconomyTest, FarmsAndWorkshopsFollowTheLordsLists) {
    players[kLord].ai_lord = SK_SULTAN + 1;
    EXPECT_TRUE(ai_want_farm(kLord)) << "no farm at all: one is wanted even without a farm kind";
    EXPECT_EQ(ai_next_farm_kind(kLord), 0);
    players[kLord].ai_lord = SK_WOLF + 1;  // 33, 32, 31, 32
    PlayerRecord& r = lord();
    const int32_t kinds[] = {33, 32, 31, 32, 33};
    // Reading the next kind does not move the cursor, so a farm that is not placed loses no turn;
    // advancing is a call of its own. The list has four entries, so the fifth advance wraps round
    // and leaves the cursor at 1.
    for (int32_t kind : kinds) {
        EXPECT_EQ(ai_next_farm_kind(kLord), kind);
        ai_advance_farm_kind(kLord);
    }
    EXPECT_EQ(r.ai_farm_cursor, 1);
    players[kLord].ai_lord = SK_OSTRABEND + 1;  // fletchers: the market's choice; blacksmiths 22
    // Workshops still being built, as the castle builder has just placed them.
    const int32_t fletcher = store(STRUCT_FLETCHERS_WORKSHOP);
    const int32_t smith = store(STRUCT_BLACKSMITHS_WORKSHOP);
    structure_table[fletcher].state = structure_table[smith].state = STRUCT_STATE_NEW;
    ai_choose_workshop_product(kLord, fletcher);
    ai_choose_workshop_product(kLord, smith);
    EXPECT_EQ(structure_table[fletcher].product, GOODS_BOWS);
    EXPECT_EQ(structure_table[smith].product, GOODS_SWORDS);
    EXPECT_EQ(structure_table[smith].next_product, GOODS_SWORDS);
    players[kLord].ai_lord = SK_PIG + 1;  // maces
    // A second call on the same workshop replaces the swords by what the new lord wants.
    ai_choose_workshop_product(kLord, smith);
    EXPECT_EQ(structure_table[smith].product, GOODS_MACES);
}

// The Ostrabend wants a hut for each 7 people, 12 at most, fewer in thin woods, and none on a
// map without trees.
TEST_F(LordEconomyTest, AWoodcuttersHutIsWantedByPeopleHutsAndTrees) {
    players[kLord].ai_lord = SK_OSTRABEND + 1;
    // The people are weighed against the huts already standing: two huts need 2 x 7 = 14 people
    // before a third is wanted, so 14 passes and 13 does not. The first hut needs 7. The tree
    // limits rise with the huts, above 30 at three and above 90 at six, while five huts are
    // content with 91.
    struct Case {
        const char* what;
        int32_t huts, pop, trees;
        bool wanted;
    } cases[] = {
        {"no trees on the map", 0, 50, 0, false},
        {"the first hut for 7 people", 0, 7, 200, true},
        {"not for 6", 0, 6, 200, false},
        {"one for each 7", 2, 14, 200, true},
        {"and not for fewer", 2, 13, 200, false},
        {"at most 12 huts", 12, 200, 200, false},
        {"six huts want more than 90 trees", 6, 100, 90, false},
        {"five are happy with 91", 5, 100, 91, true},
        {"three want more than 30", 3, 100, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the huts of the case before, which would otherwise be counted with the new ones.
        structure_table.construct();
        for (int32_t i = 0; i < c.huts; ++i)
            store(STRUCT_WOODCUTTERS_HUT);
        lord().pop = c.pop;
        castle_block().tree_score_total = c.trees;
        EXPECT_EQ(ai_want_woodcutter(kLord), c.wanted);
    }
}

// A quarry without an oxen base comes first; a quarry whose oxen each have more than 20 stone to
// haul gets another; a base pulled down frees its tether.
TEST_F(LordEconomyTest, AnOxenBaseIsWantedForTheQuarryThatNeedsOne) {
    PlayerRecord& r = lord();
    EXPECT_FALSE(ai_want_oxen_base(kLord)) << "no quarry";
    const int32_t quarry = store(STRUCT_QUARRY);
    const int32_t pile = store(STRUCT_QUARRYPILE, GOODS_STONE, 21);
    // The stone to haul lies in the pile, and the quarry finds its pile through this link.
    structure_table[quarry].linked_structure = int16_t(pile);
    EXPECT_TRUE(ai_want_oxen_base(kLord));
    EXPECT_EQ(r.ai_oxen_quarry, quarry);
    const int32_t base = store(STRUCT_OXEN_BASE);
    // Ties the base to the quarry in both directions: the quarry's first tether holds the base,
    // and `oxen_base_quarry` finds the way back.
    link_oxen_base(quarry, base);
    EXPECT_EQ(oxen_base_quarry(base), quarry);
    // Cleared so that the result of the first question does not linger. One ox with 21 stone is
    // over the limit of 20 each; with 20 it is not.
    r.ai_oxen_quarry = 0;
    EXPECT_TRUE(ai_want_oxen_base(kLord)) << "21 stone for one ox";
    structure_table[pile].goods[GOODS_STONE] = 20;
    EXPECT_FALSE(ai_want_oxen_base(kLord)) << "20 are not enough";
    structure_table.mark_structure_removed(base);
    // Empties the row, so the quarry's tether now points at something that is no base.
    structure_table[base] = {};
    // The pile still holds 20, too little to justify a second ox, so the yes can only come from
    // the freed tether. The question itself clears the old link.
    EXPECT_TRUE(ai_want_oxen_base(kLord)) << "the tether of a base that went is free again";
    EXPECT_EQ(structure_table[quarry].attached[0], 0);
}

// With trees about, the hut farthest from them goes once two huts are staffed and wood is
// plenty; with no tree left the first hut goes. Either way half its cost comes back and its grid
// cell takes nothing new for a while. A spare house goes when many wait and there is room.
TEST_F(LordEconomyTest, TheLordPullsDownAFarHutAndASpareHouse) {
    PlayerRecord& r = lord();
    structure_table.load_cost_table();
    const int32_t first = store(STRUCT_WOODCUTTERS_HUT);
    const int32_t far = store(STRUCT_WOODCUTTERS_HUT);
    castle_block().tree_score_total = 100;
    r.goods[GOODS_WOOD] = 21;
    r.ai_woodcutters_staffed = 2;
    // Two staffed huts and 21 wood meet the other conditions, which leaves the distance to decide:
    // 24 keeps the hut and 25 lets it go.
    r.ai_far_woodcutter_distance = 24;
    r.ai_far_woodcutter = far;
    EXPECT_FALSE(ai_demolish_idle_woodcutter(kLord)) << "the trees are near enough";
    r.ai_far_woodcutter_distance = 25;
    const int32_t gold = r.goods[GOODS_GOLD];
    EXPECT_TRUE(ai_demolish_idle_woodcutter(kLord));
    EXPECT_EQ(structure_table[far].state, STRUCT_STATE_REMOVING);
    EXPECT_GE(r.goods[GOODS_WOOD], 21) << "half the wood back";
    // The cell is found by dividing the hut's tile by the cell size. The mark of 10 is what keeps
    // builders away from it for a while.
    EXPECT_EQ(grid_cell(structure_table[far].tile_x / kGridCellTiles,
                        structure_table[far].tile_y / kGridCellTiles)
                  .built_mark,
              10);
    // Without trees there is no farthest hut to name, so the field is 0 and the lord takes the
    // first hut he finds. The other is already being removed and is passed over.
    castle_block().tree_score_total = 0;
    r.ai_far_woodcutter = 0;
    EXPECT_TRUE(ai_demolish_idle_woodcutter(kLord));
    EXPECT_EQ(structure_table[first].state, STRUCT_STATE_REMOVING);
    EXPECT_GE(r.goods[GOODS_GOLD], gold);

    const int32_t house = store(STRUCT_HOUSE1);
    // Each refusal below has one condition missing. With 20 waiting the room is there but the
    // crowd is not; with 21 the crowd is there, but room for 8 does not hold 9 people. Room for 9
    // and 21 waiting together let the house go.
    r.pop = 9;
    r.capacity = 9;
    r.waiting_average = 20;
    EXPECT_FALSE(ai_demolish_spare_house(kLord)) << "twenty waiting are not too many";
    r.waiting_average = 21;
    r.capacity = 8;
    EXPECT_FALSE(ai_demolish_spare_house(kLord)) << "no room to spare";
    r.capacity = 9;
    EXPECT_TRUE(ai_demolish_spare_house(kLord));
    EXPECT_EQ(structure_table[house].state, STRUCT_STATE_REMOVING);
}

}  // namespace
