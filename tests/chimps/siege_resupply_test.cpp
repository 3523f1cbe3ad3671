// Catapults and trebuchets buying shots with their owner's stone.
#include <gtest/gtest.h>

#include <vector>

#include "chimps/siege_resupply.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"

namespace {

using SiegeResupplyTest = ChimpTest;

// A finished goods yard of the player holding the stone.
void give_stone(int32_t player, int32_t amount) {
    // The column moves four tiles with the player number, so the yards of successive cases stand
    // at different places on the one map.
    const int32_t row = structure_table.create_structure(player, 120 + 4 * player, 150, 8,
                                                         STRUCT_GOODS_YARD, 3, 0, 0);
    // A failed fatal assertion leaves only this helper, and the calling test runs on.
    ASSERT_NE(row, 0);
    Structure& s = structure_table[row];
    s.state = STRUCT_STATE_FINISHED;
    s.goods[GOODS_STONE] = amount;
    // The stone is written straight into the yard's row, so the yard is recounted first and then
    // the player, whose total the tests read.
    structure_table.recount_structure_goods(row);
    structure_table.recount_player_goods(player);
    ASSERT_EQ(players[player].goods[GOODS_STONE], amount);
}

// Places a living engine with the given shots and returns its row. Tile coordinates are multiplied
// by 8 for the call, and the column depends on the player alone, so the engines of one tribe start
// on the same tile.
int32_t engine(int32_t type, int32_t player, int32_t ammunition, int16_t dying = 0) {
    const int32_t row =
        chimp_table.create_chimp(player, player, (kX + 2 * player) * 8, kY * 8, 0, type);
    Chimp& c = chimp_table[row];
    c.status = CHIMP_STATUS_ALIVE;
    c.ammunition = int16_t(ammunition);
    c.dying = dying;
    return row;
}

TEST_F(SiegeResupplyTest, OneEngineBuysTwentyShotsForTenStone) {
    enum Slot { kLocal, kNetworkComputer, kNetworkHuman };
    struct Case {
        int16_t type;
        int32_t stone;
        Slot slot;
        int32_t ammunition, stone_left, shortfall;
    };
    // Each case plays another player, with his own yard.
    int32_t player = 0;
    for (const Case& k : {
             // One call buys one lot: 3 + 20 = 23 shots, past the 20 at which a tribe's fill
             // stops, and 25 stone still leaves 15. With 9 stone nothing is bought, not even a
             // part, and the noted shortfall is the full price of 10, not the missing 1.
             Case{CHIMP_CATAPULT, 10, kLocal, 23, 0, 0},
             Case{CHIMP_TREBUCHET, 25, kNetworkComputer, 23, 15, 0},
             Case{CHIMP_CATAPULT, 9, kLocal, 3, 9, 0},
             // Only a computer lord notes what he lacks.
             Case{CHIMP_CATAPULT, 9, kNetworkComputer, 3, 9, 10},
             Case{CHIMP_TREBUCHET, 9, kNetworkHuman, 3, 9, 0},
             // Other engines throw no stone.
             Case{CHIMP_MANGONEL, 30, kLocal, 3, 30, 0},
         }) {
        ++player;
        // All three session fields are set anew in each round, so no case inherits the slot kind
        // of the one before.
        net_session.net_mode = k.slot == kLocal ? NET_MODE_SINGLE : NET_MODE_NETWORK;
        net_session.slot_player_ids[size_t(player)] = k.slot == kNetworkHuman ? 7 : kNoPlayerId;
        net_session.computer_slots[size_t(player)] = k.slot == kNetworkComputer;
        give_stone(player, k.stone);
        const int32_t row = engine(k.type, player, 3);
        resupply_siege_engine(player, row);
        EXPECT_EQ(chimp_table[row].ammunition, k.ammunition) << k.type << " with " << k.stone;
        EXPECT_EQ(players[player].goods[GOODS_STONE], k.stone_left)
            << k.type << " with " << k.stone;
        EXPECT_EQ(players[player].ai_buy_requests[GOODS_STONE], k.shortfall)
            << k.type << " with " << k.stone;
    }
}

TEST_F(SiegeResupplyTest, ATribeFillsItsEnginesInTurnUntilTheStoneRunsOut) {
    struct Member {
        int16_t type;
        int32_t ammunition;
        int16_t dying;
    };
    struct Case {
        int32_t stone;
        std::vector<Member> members;
        std::vector<int32_t> ammunition;  // after, by member
        int32_t stone_left;
    };
    // The halves round so that an odd need is paid in full: 19 shots cost (21 - 19) / 2 = 1 stone
    // and 7 cost 7, yet both end at 20, not 21. With 15 stone the first engine takes 10, the
    // second turns the last 5 into 10 shots, and the third keeps its 19.
    const Case cases[] = {
        // (21 - a) / 2 stone each; full, dying and other engines take none.
        {100,
         {{CHIMP_CATAPULT, 0, 0},
          {CHIMP_TREBUCHET, 19, 0},
          {CHIMP_CATAPULT, 20, 0},
          {CHIMP_CATAPULT, 7, 0},
          {CHIMP_CATAPULT, 0, 1},
          {CHIMP_MANGONEL, 0, 0}},
         {20, 20, 20, 20, 0, 0},
         100 - 10 - 1 - 7},
        // The stone short of a need goes into two shots each, and the walk stops there.
        {15,
         {{CHIMP_CATAPULT, 0, 0}, {CHIMP_CATAPULT, 0, 0}, {CHIMP_TREBUCHET, 19, 0}},
         {20, 10, 19},
         0},
        {0, {{CHIMP_CATAPULT, 4, 0}}, {4}, 0},
    };
    int32_t player = 0;
    for (const Case& k : cases) {
        ++player;
        give_stone(player, k.stone);
        const int32_t tribe = tribe_table.alloc_tribe(player);
        std::vector<int32_t> rows;
        for (const Member& m : k.members) {
            rows.push_back(engine(m.type, player, m.ammunition, m.dying));
            // Engines join in the order the case lists them, which the 15 stone case relies on to
            // tell who is served first.
            tribe_table.add_chimp_to_tribe(rows.back(), tribe);
        }
        resupply_tribe_siege_engines(player, tribe);
        // Results are matched by index, so a case needs one expected count for each member.
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(chimp_table[rows[i]].ammunition, k.ammunition[i])
                << "stone " << k.stone << ", member " << i;
        EXPECT_EQ(players[player].goods[GOODS_STONE], k.stone_left) << "stone " << k.stone;
    }
}

}  // namespace
