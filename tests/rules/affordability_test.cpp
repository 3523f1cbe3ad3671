// Whether a player can pay for a build item or for wall pieces, which shortage he is told of, and
// the shortfalls a computer lord keeps.
#include <gtest/gtest.h>

#include <vector>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/game_fixture.h"

namespace {

std::vector<int32_t> notices;

class AffordabilityTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        structure_table.load_cost_table();
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        notices.clear();
        notify_player_shortage = [](int32_t, int32_t kind) { notices.push_back(kind); };
    }
    // The hook outlives the fixture object, so it is taken down here; otherwise shortages in later
    // tests would still be added to this list.
    void TearDown() override {
        notify_player_shortage = nullptr;
        GameTest::TearDown();
    }
    static void stock(int32_t wood, int32_t stone, int32_t iron, int32_t pitch, int32_t gold) {
        auto& g = players[1].goods;
        g[GOODS_WOOD] = wood;
        g[GOODS_STONE] = stone;
        g[GOODS_IRON] = iron;
        g[GOODS_PITCH] = pitch;
        g[GOODS_GOLD] = gold;
    }
};

// Costs are tested in a fixed order and only the first shortage is reported: with 9 iron and no
// gold the oil smelter asks for iron, and with the tenth iron in stock the notice moves on to
// gold.
TEST_F(AffordabilityTest, TheFirstFailingTestDecides) {
    // Kinds: 180 oil smelter (iron 10, gold 100), 83 blacksmith (wood 20, gold 200),
    // 87 barracks of stone (stone 15), 99 pitch ditch (pitch 1), 54 house (wood 6).
    const struct {
        int32_t kind, wood, stone, iron, pitch, gold;
        bool affordable;
        int32_t notice;
    } cases[] = {
        {180, 0, 0, 9, 0, 0, false, SHORTAGE_IRON},  // iron before gold and wood
        {180, 0, 0, 10, 0, 99, false, SHORTAGE_GOLD},
        {180, 0, 0, 10, 0, 100, true, 0},
        {83, 19, 0, 0, 0, 500, false, SHORTAGE_WOOD},
        {83, 500, 0, 0, 0, 199, false, SHORTAGE_GOLD},  // gold before wood
        {87, 0, 14, 0, 0, 0, false, SHORTAGE_STONE},
        {99, 0, 0, 0, 0, 0, false, SHORTAGE_PITCH},
        {54, 5, 0, 0, 0, 0, false, SHORTAGE_WOOD},
        {54, 6, 0, 0, 0, 0, true, 0},
        {60, 0, 0, 0, 0, 0, true, 0},  // a keep, alone
    };
    for (const auto& c : cases) {
        notices.clear();
        stock(c.wood, c.stone, c.iron, c.pitch, c.gold);
        EXPECT_EQ(players.can_afford(c.kind, 1, 1), c.affordable) << c.kind;
        EXPECT_EQ(notices, c.notice ? std::vector<int32_t>{c.notice} : std::vector<int32_t>{})
            << c.kind;
    }
    notices.clear();
    stock(0, 0, 0, 0, 0);
    // A last argument of 0 gives the same answer without a notice.
    EXPECT_FALSE(players.can_afford(54, 1, 0));
    EXPECT_TRUE(notices.empty());
}

// Each exemption is withdrawn before the next is tried, so no success rests on two at once. The
// ditch allowance takes the place of the one pitch a ditch would cost.
TEST_F(AffordabilityTest, FreeBuildingTheEditorAndAnAllowanceOfDitchesPay) {
    stock(0, 0, 0, 0, 0);
    game_session.free_build = 1;
    EXPECT_TRUE(players.can_afford(180, 1, 1));
    game_session.free_build = 0;
    game_session.game_mode = GAME_MODE_MAP_EDITOR;
    EXPECT_TRUE(players.can_afford(180, 1, 1));
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    players[1].ditch_counter = 2;
    EXPECT_TRUE(players.can_afford(99, 1, 1));
    EXPECT_TRUE(notices.empty());
}

TEST_F(AffordabilityTest, AComputerLordKeepsHisLargestShortfall) {
    net_session.net_mode = NET_MODE_NETWORK;
    net_session.slot_player_ids[1] = kNoPlayerId;
    net_session.computer_slots[1] = 1;
    ASSERT_TRUE(net_session.is_computer_slot(1));
    stock(0, 0, 0, 0, 0);
    // The shortfall is recorded even when no notice is asked for. The second call is short by 15 -
    // 10 = 5, which must not replace the larger 15 already kept.
    EXPECT_FALSE(players.can_afford(87, 1, 0));  // 15 stone short
    players[1].goods[GOODS_STONE] = 10;
    EXPECT_FALSE(players.can_afford(87, 1, 0));  // 5 short
    EXPECT_EQ(players[1].ai_buy_requests[GOODS_STONE], 15);
}

TEST_F(AffordabilityTest, WallPieces) {
    // The results fit a wall piece costing two quarters of a stone: 10 stone with one quarter used
    // gives (40 - 1) / 2 = 19, rounded down, and 200 with two used gives (800 - 2) / 2 = 399, cut
    // to 250. Wood gives two pieces a unit less the remainder, 2 x 7 - 1 = 13, and iron builds
    // none.
    const struct {
        int32_t stone, quarters, wood, wood_remainder, kind, pieces;
    } cases[] = {
        {200, 2, 0, 0, GOODS_STONE, 250},  // 399, capped
        {10, 0, 0, 0, GOODS_STONE, 20},   {10, 1, 0, 0, GOODS_STONE, 19},
        {0, 0, 7, 1, GOODS_WOOD, 13},     {10, 0, 10, 0, GOODS_IRON, 0},
    };
    for (const auto& c : cases) {
        PlayerRecord& p = players[1];
        p.goods[GOODS_STONE] = c.stone;
        p.wall_quarters = c.quarters;
        p.goods[GOODS_WOOD] = c.wood;
        p.wall_wood_remainder = c.wood_remainder;
        EXPECT_EQ(players.wall_pieces_affordable(1, c.kind), c.pieces) << c.stone << "/" << c.wood;
    }
    // Free building answers a flat 100, although the 10 stone left from the last case would pay
    // for only 20.
    game_session.free_build = 1;
    EXPECT_EQ(players.wall_pieces_affordable(1, GOODS_STONE), 100);
}

}  // namespace
