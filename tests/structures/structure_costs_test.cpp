// What structures and walls cost, what comes back, and what a repair takes.
#include <gtest/gtest.h>

#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/structures/structure_fixture.h"

namespace {

using StructureCostsTest = StructureTest;

TEST_F(StructureCostsTest, OnePitchPaysForFourDitchTiles) {
    storage(1, STRUCT_GOODS_YARD, GOODS_PITCH, 10);
    // The first tile of each four pays the whole pitch and the next three are free, so the fifth
    // call takes the second pitch.
    const int32_t expected_pitch[] = {9, 9, 9, 9, 8, 8};
    for (int32_t pitch : expected_pitch) {
        structure_table.pay_structure_cost(1, STRUCT_PITCH_DITCH);
        EXPECT_EQ(players[1].goods[GOODS_PITCH], pitch);
    }
}

TEST_F(StructureCostsTest, WallCellsCostHalfAStoneCarriedOver) {
    storage(1, STRUCT_GOODS_YARD, GOODS_STONE, 10);
    // The cases run on from each other. A cell costs two quarters: 3 cells make 6, which takes one
    // stone and carries 2; one more cell brings the carry to 4, taking a second stone and leaving
    // 0; the last cell only carries 2 again.
    const struct {
        int32_t cells, stone_left, quarters;
    } cases[] = {{3, 9, 2}, {1, 8, 0}, {1, 8, 2}};
    for (auto c : cases) {
        structure_table.pay_wall_stone(1, c.cells, 0, 0);
        EXPECT_EQ(players[1].goods[GOODS_STONE], c.stone_left);
        EXPECT_EQ(players[1].wall_quarters, c.quarters);
    }
}

TEST_F(StructureCostsTest, BuildingsCostTheirRowAndKeepsAreFreeAlone) {
    storage(1, STRUCT_GOODS_YARD, GOODS_WOOD, 48);
    players[1].goods[GOODS_GOLD] = 1000;
    structure_table.pay_structure_cost(1, STRUCT_FLETCHERS_WORKSHOP);
    EXPECT_EQ(players[1].goods[GOODS_WOOD], 28);
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 900);
    // The check below covers both keeps: KEEP1 outside a network game, KEEP2 inside one. Gold must
    // still be the 900 left by the workshop.
    structure_table.pay_structure_cost(1, STRUCT_KEEP1);
    net_session.net_mode = NET_MODE_NETWORK;
    structure_table.pay_structure_cost(1, STRUCT_KEEP2);  // its row is all zero
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 900);
    // Set last, because the flag would hide the prices checked above.
    game_session.free_build = 1;
    structure_table.pay_structure_cost(1, STRUCT_CHURCH3);
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 900);
}

TEST_F(StructureCostsTest, TheFirstWoodcuttersHutIsFreeToAPoorPlayer) {
    EXPECT_EQ(structure_table.is_free_woodcutters_hut(1, STRUCT_WOODCUTTERS_HUT), 1);
    // A yard with 3 wood is already enough to end the offer.
    storage(1, STRUCT_GOODS_YARD, GOODS_WOOD, 3);
    EXPECT_EQ(structure_table.is_free_woodcutters_hut(1, STRUCT_WOODCUTTERS_HUT), 0);
}

TEST_F(StructureCostsTest, RefundsGiveThePercentToTheOwnerOnly) {
    // Both players get an empty yard, so lack of room cannot be why player 2 receives no wood.
    storage(1, STRUCT_GOODS_YARD);
    storage(2, STRUCT_GOODS_YARD);
    const int32_t shop = place(1, STRUCT_FLETCHERS_WORKSHOP, 200, 220, 4);
    // Amounts add up from case to case. The workshop costs 20 wood and 100 gold: 50 percent gives
    // 10 and 50, 250 is cut to 100 and adds 20 and 100, and -20 counts as 0. Player 2 does not own
    // the shop and gets nothing even at 100.
    const struct {
        int32_t player, percent, wood, gold;
    } cases[] = {{1, 50, 10, 50}, {1, 250, 30, 150}, {1, -20, 30, 150}, {2, 100, 0, 0}};
    for (auto c : cases) {
        structure_table.refund_structure_cost(shop, c.player, c.percent);
        EXPECT_EQ(players[c.player].goods[GOODS_WOOD], c.wood) << c.percent;
        EXPECT_EQ(players[c.player].goods[GOODS_GOLD], c.gold) << c.percent;
    }
}

TEST_F(StructureCostsTest, WallRefundsCollectQuarters) {
    storage(1, STRUCT_GOODS_YARD);
    // The wall constant stands where a structure row otherwise goes. Four cells at two quarters
    // each make 8 quarters, so 2 whole stones.
    for (int32_t i = 0; i < 4; ++i)
        structure_table.refund_structure_cost(REFUND_STONE_WALL_CELL, 1, 100);
    EXPECT_EQ(players[1].goods[GOODS_STONE], 2);
    // One quarter is too little for a whole unit, so it stays in the player's record until more is
    // added.
    structure_table.refund_structure_cost(REFUND_WOODEN_WALL_CELL, 1, 50);
    EXPECT_EQ(players[1].palisade_refund_quarters, 1);
}

TEST_F(StructureCostsTest, RepairsCostTheirShareAndAtLeastOne) {
    const int32_t gate = place(1, STRUCT_GATE_MAIN, 200, 200, 7);
    Structure& g = structure_table[gate];
    EXPECT_EQ(structure_table.compute_repair_cost(gate), 0);
    // The full price is 20 stone and falls with the damage: half the hit points gone cost 10. One
    // lost point would come to far less than a stone, so the minimum of 1 applies. The amounts are
    // left in repair_stone and repair_wood, not returned.
    const struct { int32_t hit_points, stone; } cases[] = {{1999, 1}, {1000, 10}, {0, 20}};
    for (auto c : cases) {
        g.hit_points = int16_t(c.hit_points);
        EXPECT_EQ(structure_table.compute_repair_cost(gate), 1);
        EXPECT_EQ(structure_table.repair_stone, c.stone) << c.hit_points;
        EXPECT_EQ(structure_table.repair_wood, 0);
    }
}

TEST_F(StructureCostsTest, PricesOfBuildKinds) {
    const struct {
        int32_t kind, stone, gold;
    } cases[] = {{50, 0, 100},  {98, 0, 5},   {99, 0, 2},    {106, 0, 1},
                 {210, 0, 50},  {270, 0, 12}, {281, 0, 150}, {285, 0, 5},
                 {357, 0, 150}, {101, 20, 0}, {114, 40, 0}};
    for (auto c : cases) {
        // Starting at -1 makes sure that a price of 0 is really written and not just left over.
        int32_t stone = -1, gold = -1;
        structure_table.get_build_kind_costs(c.kind, stone, gold);
        EXPECT_EQ(stone, c.stone) << "kind " << c.kind;
        EXPECT_EQ(gold, c.gold) << "kind " << c.kind;
    }
}

TEST_F(StructureCostsTest, TroopsHaveTheirPriceAndEnginesTheirStructuresGold) {
    const struct {
        int32_t chimp_type, gold;
    } cases[] = {
        {CHIMP_ARCHER, 12},
        {CHIMP_SPEARMAN, 8},
        {CHIMP_KNIGHT, 40},
        {CHIMP_LADDERMAN, 1},
        {CHIMP_ENGINEER, 30},
        {CHIMP_MONK, 10},
        {CHIMP_CATAPULT, structure_table.structure_cost_table[STRUCT_CATAPULT][COST_GOLD]},
        {CHIMP_ARAB_BALLISTA, structure_table.structure_cost_table[STRUCT_SIEGE_TENT][COST_GOLD]},
        {CHIMP_PEASANT, -7}};  // not for sale: left as it was
    for (auto c : cases) {
        // No price is -7, so the peasant's case shows that the call leaves gold untouched for a
        // type without a price.
        int32_t gold = -7;
        get_recruit_gold_cost(c.chimp_type, gold);
        EXPECT_EQ(gold, c.gold) << "chimp type " << c.chimp_type;
    }
}

// The editor's test play charges moat and ditch tiles once, as they appear.
TEST_F(StructureCostsTest, TestPlayChargesNewMoatAndDitchTilesOnce) {
    game_session.game_mode = GAME_MODE_EDITOR_PLAY;
    net_session.local_slot = 1;
    PlayerRecord& p = players[1];
    // Digging is charged to the pending gold, not to the treasury in goods.
    p.pending_goods[GOODS_GOLD] = 1000;
    const int32_t moat = structure_table.build_kind_gold(106);
    const int32_t ditch = structure_table.build_kind_gold(99);
    // With a free moat tile the charges below would prove nothing, and moat - 1 would fall below
    // zero.
    ASSERT_GT(moat, 0);
    EXPECT_TRUE(structure_table.can_afford_moat_tile());
    world_map.add_moat_site(1, 200, 200, 0);
    world_map.add_moat_site(1, 201, 200, 0);
    world_map.pitch_ditches[5].player = 1;
    structure_table.charge_dig_costs();
    EXPECT_EQ(p.pending_goods[GOODS_GOLD], 1000 - 2 * moat - ditch);
    // The same tiles are still there, so an unchanged sum shows that those already paid for are
    // remembered.
    structure_table.charge_dig_costs();
    EXPECT_EQ(p.pending_goods[GOODS_GOLD], 1000 - 2 * moat - ditch);
    // One gold short of the price is the closest amount that must be refused.
    p.pending_goods[GOODS_GOLD] = moat - 1;
    EXPECT_FALSE(structure_table.can_afford_moat_tile());
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    p.pending_goods[GOODS_GOLD] = 1000;
    // A new site is needed here, since the earlier ones are paid for and would cost nothing in
    // test play either.
    world_map.add_moat_site(1, 202, 200, 0);
    structure_table.charge_dig_costs();  // charged only in test play
    EXPECT_EQ(p.pending_goods[GOODS_GOLD], 1000);
}

}  // namespace
