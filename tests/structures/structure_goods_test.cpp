// Goods into and out of the players' storage places, and the totals that follow them.
#include <gtest/gtest.h>

#include "rules/game_session.h"
#include "tests/structures/structure_fixture.h"

namespace {

using StructureGoodsTest = StructureTest;

// A yard holds 48 of wood: of the 20, 8 top up the pile of 40 and the other 12 go to the empty
// yard.
TEST_F(StructureGoodsTest, WoodFillsTheYardHoldingItThenAnEmptyOne) {
    const int32_t holding = storage(1, STRUCT_GOODS_YARD, GOODS_WOOD, 40);
    const int32_t empty = storage(1, STRUCT_GOODS_YARD);
    EXPECT_EQ(structure_table.store_goods(1, GOODS_WOOD, 20), 1);
    EXPECT_EQ(structure_table[holding].goods[GOODS_WOOD], 48);
    EXPECT_EQ(structure_table[empty].goods[GOODS_WOOD], 12);
    EXPECT_EQ(players[1].goods[GOODS_WOOD], 60);
}

// Room is what is left in the stores that may take the kind. The only yard holds stone, so wood
// has 0 and stone 48 - 10 = 38; apples get 250 - 240 = 10 and pikes 50 - 45 = 5. Gold needs no
// store, and -1 tells a player without a fitting store from one whose store is full.
TEST_F(StructureGoodsTest, RoomDependsOnWhatTheStoresHold) {
    storage(1, STRUCT_GOODS_YARD, GOODS_STONE, 10);
    storage(1, STRUCT_GRANARY, GOODS_BREAD, 240);
    storage(1, STRUCT_ARMOURY, GOODS_BOWS, 45);
    const struct {
        int32_t player, kind, room;
    } cases[] = {{1, GOODS_WOOD, 0},  {1, GOODS_STONE, 38},     {1, GOODS_APPLES, 10},
                 {1, GOODS_PIKES, 5}, {1, GOODS_GOLD, 1000000}, {2, GOODS_WOOD, -1},
                 {2, GOODS_BREAD, -1}};
    for (auto c : cases)
        EXPECT_EQ(structure_table.goods_room(c.player, c.kind), c.room) << "kind " << c.kind;
    EXPECT_EQ(structure_table.store_goods(1, GOODS_WOOD, 1), 0);
    // A load goes in whole or not at all: 11 is one more than the granary's room of 10, and the
    // total of 10 below shows that nothing of it was kept.
    EXPECT_EQ(structure_table.store_goods(1, GOODS_MEAT, 11), 0);
    EXPECT_EQ(structure_table.store_goods(1, GOODS_MEAT, 10), 1);
    EXPECT_EQ(players[1].goods[GOODS_MEAT], 10);
}

// Taking 30 empties the first pile of 20 and draws the last 10 from the second. The planning call
// only notes those shares in planned_take; the real one lowers the piles, clears the second's note
// and brings the player's total down to 5.
TEST_F(StructureGoodsTest, TakingWalksThePilesInRowOrder) {
    const int32_t first = storage(1, STRUCT_GOODS_YARD, GOODS_STONE, 20);
    const int32_t second = storage(1, STRUCT_GOODS_YARD, GOODS_STONE, 15);
    structure_table.take_goods(1, GOODS_STONE, 30, 1);  // planning leaves the piles
    EXPECT_EQ(structure_table[first].planned_take, 20);
    EXPECT_EQ(structure_table[second].planned_take, 10);
    EXPECT_EQ(structure_table[second].goods[GOODS_STONE], 15);
    structure_table.take_goods(1, GOODS_STONE, 30, 0);
    EXPECT_EQ(structure_table[first].goods[GOODS_STONE], 0);
    EXPECT_EQ(structure_table[second].goods[GOODS_STONE], 5);
    EXPECT_EQ(structure_table[second].planned_take, 0);
    EXPECT_EQ(players[1].goods[GOODS_STONE], 5);
}

// In this mode the cost is booked in full as -30, though the yard holds only 20, and the stored
// goods stay untouched.
TEST_F(StructureGoodsTest, TestPlayBooksCostsAgainstPendingGoods) {
    game_session.game_mode = GAME_MODE_EDITOR_PLAY;
    storage(1, STRUCT_GOODS_YARD, GOODS_WOOD, 20);
    structure_table.take_goods(1, GOODS_WOOD, 30, 0);
    EXPECT_EQ(players[1].pending_goods[GOODS_WOOD], -30);
    EXPECT_EQ(players[1].goods[GOODS_WOOD], 20);
}

TEST_F(StructureGoodsTest, KindOneIsCountedOnlyByTheWholeRecount) {
    const int32_t yard = storage(1, STRUCT_GOODS_YARD);
    // Written straight into the row, so no total knows of it until a recount runs.
    structure_table[yard].goods[GOODS_KIND1] = 7;
    structure_table.recount_player_goods(1);
    EXPECT_EQ(players[1].goods[GOODS_KIND1], 0);
    structure_table.recount_all_player_goods();
    EXPECT_EQ(players[1].goods[GOODS_KIND1], 7);
}

// Emptying a place with capacity 0 takes its stock out of the owner's totals too.
TEST_F(StructureGoodsTest, EmptyingAPlaceAdjustsTheTotals) {
    const int32_t yard = storage(1, STRUCT_GOODS_YARD, GOODS_IRON, 30);
    storage(1, STRUCT_GOODS_YARD, GOODS_IRON, 5);
    // The delta is 0 here; it is the capacity of 0 that empties the pile. The call answers 0
    // although it did so, and the total drops from 35 to the other yard's 5.
    EXPECT_EQ(structure_table.change_stored_goods(yard, structure_table[yard].serial, GOODS_IRON, 0,
                                                  0, 1),
              0);
    EXPECT_EQ(structure_table[yard].goods[GOODS_IRON], 0);
    EXPECT_EQ(players[1].goods[GOODS_IRON], 5);
}

TEST_F(StructureGoodsTest, ChangesAreRefusedBeyondTheirBoundsAndForStaleSerials) {
    const int32_t yard = storage(1, STRUCT_GOODS_YARD, GOODS_PITCH, 15);
    const int32_t serial = structure_table[yard].serial;
    // The cases run in order on one pile of 15. 15 + 2 passes the capacity of 16, 15 - 16 falls
    // below zero, and a serial one too high names another structure. With commit 0 the call
    // answers 1 and changes nothing; had it stored the good, the last case would reach 17 and be
    // refused.
    const struct {
        int32_t serial, delta, capacity, commit, result;
    } cases[] = {{serial, 2, 16, 1, 0},
                 {serial, -16, 16, 1, 0},
                 {serial + 1, 1, 16, 1, 0},
                 {serial, 1, 16, 0, 1},
                 {serial, 1, 16, 1, 1}};
    for (auto c : cases) {
        EXPECT_EQ(structure_table.change_stored_goods(yard, c.serial, GOODS_PITCH, c.delta,
                                                      c.capacity, c.commit),
                  c.result);
    }
    EXPECT_EQ(structure_table[yard].goods[GOODS_PITCH], 16);
    EXPECT_GE(structure_table[yard].display_timer, 0);
}

// An armoury being removed would lose what it is given.
TEST_F(StructureGoodsTest, AnArmouryBeingRemovedTakesNoWeapons) {
    const int32_t leaving = storage(1, STRUCT_ARMOURY);
    const int32_t staying = storage(1, STRUCT_ARMOURY);
    structure_table[leaving].state = STRUCT_STATE_REMOVING;
    EXPECT_EQ(structure_table.find_armoury_with_room(0, 1, GOODS_SWORDS, 5), staying);
    // With both armouries standing, the lower row is found first, so it was only the state that
    // ruled it out before.
    structure_table[leaving].state = STRUCT_STATE_FINISHED;
    EXPECT_EQ(structure_table.find_armoury_with_room(0, 1, GOODS_SWORDS, 5), leaving);
    structure_table[leaving].state = STRUCT_STATE_REMOVING;
    // 48 bows and 5 swords would make 53, over the armoury's 50, so no row is left and the answer
    // is 0.
    structure_table[staying].goods[GOODS_BOWS] = 48;
    EXPECT_EQ(structure_table.find_armoury_with_room(0, 1, GOODS_SWORDS, 5), 0);
}

TEST_F(StructureGoodsTest, RemovingAStoreForgetsItsStock) {
    const int32_t granary = storage(1, STRUCT_GRANARY, GOODS_CHEESE, 30);
    storage(1, STRUCT_GRANARY, GOODS_CHEESE, 4);
    // No recount is called here: the removal itself brings the owner's total from 34 down to 4.
    structure_table.remove_structure(granary);
    EXPECT_EQ(players[1].goods[GOODS_CHEESE], 4);
}

// The search for stock runs from the highest row down and needs the whole amount in one pile, so
// asking for 12 passes over the 10. The search for room prefers a started pile of the same kind to
// an empty yard. Ale cannot join hops and gets the empty yard, while bows find no place among
// yards.
TEST_F(StructureGoodsTest, SearchesFindTheRightStore) {
    const int32_t low = storage(1, STRUCT_GOODS_YARD, GOODS_HOPS, 16);
    const int32_t part = storage(1, STRUCT_GOODS_YARD, GOODS_HOPS, 10);
    const int32_t empty = storage(1, STRUCT_GOODS_YARD);
    EXPECT_EQ(structure_table.find_storage_holding(GOODS_HOPS, 10, 1), part);  // from the top
    EXPECT_EQ(structure_table.find_storage_holding(GOODS_HOPS, 12, 1), low);
    EXPECT_EQ(structure_table.find_storage_with_room(GOODS_HOPS, 0, 1), part);
    EXPECT_EQ(structure_table.find_storage_with_room(GOODS_ALE, 0, 1), empty);
    EXPECT_EQ(structure_table.find_storage_with_room(GOODS_BOWS, 0, 1), 0);
}

}  // namespace
