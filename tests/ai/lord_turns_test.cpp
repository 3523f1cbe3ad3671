// The lords' turn schedule and their personalities.
#include <gtest/gtest.h>

#include "ai/ai_lords.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "world/world_map.h"

namespace {

// Drives the lords' three turn counters by hand and reads from the player records which turns ran,
// then checks the table of personalities behind them. A test seats a lord with known starting
// values, sets the BUILD, ARMY and DEFENCE counters and ticks once; a changed market alternation,
// a lowered cool-down or a fresh wealth flag shows which kind of turn came. The personality tests
// read table entries directly and run no turns.
class LordTurnTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // No player has number 100, so no turn falls due until a test sets a counter itself.
        players.game_state.ai_turn = {100, 100, 100};
    }
    // Player p as lord `lord`, with a trading post so that his BUILD turn shows in the market
    // alternation, and every speech cool-down at 5 so that his ARMY turn shows.
    static void seat(int32_t p, int32_t lord) {
        PlayerRecord& r = players[p];
        // The record holds the lord's number plus one, which leaves 0 to mean a human.
        r.ai_lord = lord + 1;
        r.key_structures[7].structure = 1;
        for (int32_t PlayerRecord::*c : kAiSpeechCooldowns)
            r.*c = 5;
        // Starts at 5 like the cool-downs, so a loop that wrongly ran over this word as well would
        // leave a visible 4.
        r.ai_attack_size = 5;
    }
    static void turns(int32_t build, int32_t army, int32_t defence) {
        players.game_state.ai_turn = {build, army, defence};
        ai_lords.tick();
    }
};

TEST_F(LordTurnTest, EachKindOfTurnComesWhenItsCounterEqualsThePlayer) {
    // Player 8 is the highest seat, so 9 serves below as a counter value that matches nobody.
    seat(8, SK_WOLF);
    PlayerRecord& r = players[8];
    turns(8, 9, 9);
    EXPECT_EQ(r.ai_market_alternation, 1) << "BUILD: the first market turn buys";
    EXPECT_EQ(r.ai_thanks_cooldown, 5) << "no ARMY turn yet";
    turns(9, 8, 9);
    EXPECT_EQ(r.ai_market_alternation, 1);
    for (int32_t PlayerRecord::*c : kAiSpeechCooldowns)
        EXPECT_EQ(r.*c, 4) << "ARMY lowers each cool-down";
    EXPECT_EQ(r.ai_attack_size, 5) << "the word between the cool-downs is none of them";
    r.goods[GOODS_GOLD] = 201;
    turns(9, 9, 8);
    EXPECT_EQ(r.ai_rich, 1) << "DEFENCE: gold above the lord's limit";
    EXPECT_EQ(r.ai_thanks_cooldown, 4);
}

TEST_F(LordTurnTest, OnlyPlayingLordsGetTurns) {
    seat(2, SK_RAT);
    seat(3, SK_RAT);
    seat(4, SK_RAT);
    players[1].key_structures[7].structure = 1;  // a human with a trading post
    // Players 3 and 4 are seated just like player 2, and each differs in one field alone, so
    // either field by itself must be enough to stop the turns.
    players[3].lord_killed = 1;
    players[4].game_result = 2;
    for (int32_t p = 1; p <= 4; ++p) {
        turns(p, p, 100);
        EXPECT_EQ(players[p].ai_market_alternation, p == 2 ? 1 : 0) << "player " << p;
        // Player 1 was never seated, so his cool-down is still 0; players 3 and 4 keep the 5 they
        // were given, and only player 2 drops to 4.
        EXPECT_EQ(players[p].ai_plead_cooldown, p == 2 ? 4 : p == 1 ? 0 : 5) << "player " << p;
    }
}

TEST_F(LordTurnTest, TheLordIsRichOnlyAboveHisLimitOrWhileRaiding) {
    seat(5, SK_ABBOT);  // rich above 50 gold
    const struct {
        int32_t gold, mode, rich;
    } cases[] = {{50, AI_RECRUIT_DEFENDERS, 0},
                 {51, AI_RECRUIT_DEFENDERS, 1},
                 {0, AI_RECRUIT_RAIDERS, 1},
                 {51, AI_RECRUIT_ARMY, 1},
                 {10, AI_RECRUIT_ARMY, 0}};
    // One record serves every case, so the last one, with 10 gold, also shows that the flag is
    // cleared again after being 1.
    for (auto c : cases) {
        players[5].goods[GOODS_GOLD] = c.gold;
        players[5].ai_recruit_mode = c.mode;
        turns(100, 100, 5);
        // The turn's recruit-mode update runs first and may leave raiding: the mode that counts
        // is the one it left.
        const bool raiding = players[5].ai_recruit_mode == AI_RECRUIT_RAIDERS;
        // With 0 gold, for example, the flag is 1 if the lord is still raiding after the turn and
        // 0 if the update took him out of it.
        EXPECT_EQ(players[5].ai_rich, raiding || c.gold > 50 ? 1 : 0)
            << c.gold << " gold, mode " << c.mode;
        // The table's own answer holds only if the mode set above survived the turn.
        if (players[5].ai_recruit_mode == c.mode) {
            EXPECT_EQ(players[5].ai_rich, c.rich);
        }
    }
}

TEST_F(LordTurnTest, TheDefenceTurnCountsTheMoatSitesStillToDig) {
    seat(6, SK_PIG);
    world_map.moat_sites[3] = {};
    world_map.moat_sites[3].player = 6;
    world_map.moat_sites[3].state = 1;
    // The copy keeps the owner, so the two sites differ in state alone and a count of 1 must come
    // from the undug one.
    world_map.moat_sites[4] = world_map.moat_sites[3];
    world_map.moat_sites[4].state = 2;  // dug
    turns(100, 100, 6);
    EXPECT_EQ(players[6].unfinished_moat_sites, 1);
}

TEST(LordPersonalities, EveryLordIsFilledAndTheOtherSlotsStayEmpty) {
    // A table of its own, so the test sees what construct() fills in and not what the shared lords
    // hold.
    AiLords lords;
    lords.construct();
    for (int32_t slot : {0, 17, 18, 19})
        for (int32_t v : lords.personalities[size_t(slot)])
            EXPECT_EQ(v, 0) << "slot " << slot;
    for (int32_t lord = SK_RAT; lord <= SK_ABBOT; ++lord) {
        const LordPersonality& p = lords.personalities[size_t(lord)];
        EXPECT_GE(p[167], 1) << "every lord spreads his kind-20 troops over a tribe";
        EXPECT_EQ(p[53], 0) << "the always-sold list starts after its first int";
        EXPECT_GT(p[8], p[7]) << "lord " << lord << ": a high mood lies above a middling one";
    }
    const LordPersonality& sultan = lords.personalities[SK_SULTAN];
    EXPECT_EQ(sultan[12], 0) << "no farm kind";
    EXPECT_EQ(sultan[20], 100);
    // The longest always-sold list fills every int of its run, and the lists keep their order.
    for (int32_t i = 54; i <= 67; ++i)
        EXPECT_NE(sultan[size_t(i)], 0) << i;
    // The last int is checked by value too, since a list shifted by one place could still be free
    // of zeros.
    EXPECT_EQ(sultan[67], GOODS_METAL_ARMOUR);
    EXPECT_EQ(lords.personalities[SK_OSTRABEND][51], -999);
    const LordPersonality& emir = lords.personalities[SK_EMIR];
    EXPECT_EQ(emir[135], 61);
    EXPECT_EQ(emir[136], 0);
    EXPECT_EQ(lords.personalities[SK_CALIPH][115], 358);
    EXPECT_EQ(lords.personalities[SK_CALIPH][116], 190);
}

TEST_F(LordTurnTest, AHumanReadsTheEmptyPersonality) {
    seat(2, SK_WOLF);
    // A value other than 0 here gives the zeros below their meaning: the same index is filled for
    // a real lord.
    EXPECT_EQ(ai_lords.personality(2)[49], 200);
    EXPECT_EQ(ai_lords.personality(1)[49], 0);
    // Read as a lord's number plus one, 40 would mean lord 39.
    players[1].ai_lord = 40;  // a damaged record names no lord
    EXPECT_EQ(ai_lords.personality(1)[49], 0);
    // A player number past the last seat also gets the empty personality.
    EXPECT_EQ(ai_lords.personality(9)[49], 0);
}

}  // namespace
