// Recruiting, hiring and disbanding: a free peasant is sent off to change type once every price
// is met, and a failed attempt leaves everything as it was but its reason.
#include <gtest/gtest.h>

#include "chimps/chimp_table.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"

namespace {

class RecruitTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        structure_table.construct();
        game_session.game_mode = GAME_MODE_SETUP_GAME;
    }
    static int32_t peasant(int32_t player = 1, int32_t x = kX) {
        const int32_t row = place(CHIMP_PEASANT, x, kY, player);
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        return row;
    }
    static int32_t stable_with_horses(int32_t horses, int32_t player = 1) {
        const int32_t row =
            structure_table.create_structure(player, kX + 10, kY + 10, 8, STRUCT_STABLES, 3, 0, 0);
        structure_table[row].state = STRUCT_STATE_FINISHED;
        structure_table[row].animals_seen = uint8_t(horses);
        return row;
    }
};

// The checks run gold, goods, horse, peasant; the first one short names the failure, and a
// trial run (test set) writes nothing but the reason.
TEST_F(RecruitTest, ARecruitFailsOnTheFirstShortPriceInOrder) {
    struct Case {
        const char* what;
        int32_t type, gold;
        bool weapons, horse, peasant;
        int32_t failure, missing;
    } cases[] = {
        {"no gold, nothing else either", CHIMP_ARCHER, 11, false, false, false, RECRUIT_NO_GOLD, 0},
        {"goods short before a peasant", CHIMP_ARCHER, 12, false, false, false, RECRUIT_NO_GOODS,
         GOODS_BOWS},
        {"the second good short", CHIMP_XBOWMAN, 20, false, false, true, RECRUIT_NO_GOODS,
         GOODS_CROSSBOWS},
        {"no peasant", CHIMP_PIKEMAN, 20, true, false, false, RECRUIT_NO_PEASANT, 0},
        {"knight without a horse", CHIMP_KNIGHT, 40, true, false, true, RECRUIT_NO_HORSE, 0},
        {"knight with a horse, no peasant", CHIMP_KNIGHT, 40, true, true, false, RECRUIT_NO_PEASANT,
         0},
        {"everything there", CHIMP_SWORDSMAN, 40, true, false, true, RECRUIT_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chimp_table.clear();
        structure_table.construct();
        players.clear_records();
        PlayerRecord& r = players[1];
        r.goods[GOODS_GOLD] = c.gold;
        if (c.weapons) {
            for (int32_t kind : {GOODS_SWORDS, GOODS_METAL_ARMOUR, GOODS_PIKES})
                r.goods[size_t(kind)] = 1;
        }
        if (c.type == CHIMP_XBOWMAN) r.goods[GOODS_LEATHER_ARMOUR] = 1;
        if (c.horse) stable_with_horses(1);
        const int32_t man = c.peasant ? peasant() : 0;
        for (int32_t test : {1, 0}) {
            chimp_table.recruit_failure = 99;
            chimp_table.missing_goods = 0;
            const int32_t got = chimp_table.recruit_soldier(c.type, 0, 1, test);
            EXPECT_EQ(chimp_table.recruit_failure, c.failure);
            EXPECT_EQ(chimp_table.missing_goods, c.missing);
            if (c.failure != RECRUIT_OK) {
                EXPECT_EQ(got, 0);
                EXPECT_EQ(r.goods[GOODS_GOLD], c.gold);
            } else if (test) {
                EXPECT_EQ(got, 1);
                EXPECT_EQ(r.goods[GOODS_GOLD], c.gold);
                EXPECT_EQ(chimp_table[man].ai_status, 0);
            } else {
                EXPECT_EQ(got, man);
                EXPECT_EQ(r.goods[GOODS_GOLD], c.gold - 40);
                EXPECT_EQ(chimp_table[man].new_type, c.type);
                EXPECT_EQ(chimp_table[man].ai_status, AI_STATUS_CHANGE_TYPE);
                EXPECT_EQ(chimp_table[man].change_flag, 1);
                EXPECT_EQ(chimp_table[man].fading, 1);
            }
        }
    }
}

// Only a free peasant of the player is taken, the lowest row first; a recruit also passes over
// one still fading in where he arrived.
TEST_F(RecruitTest, TheFirstFreePeasantOfThePlayerIsTaken) {
    const int32_t other = peasant(2, kX);
    const int32_t dying = peasant(1, kX + 1);
    chimp_table[dying].dying = 1;
    const int32_t leaving = peasant(1, kX + 2);
    chimp_table[leaving].ai_status = AI_STATUS_CHANGE_TYPE;
    const int32_t arriving = peasant(1, kX + 3);
    chimp_table[arriving].fading = 1;
    const int32_t free_man = peasant(1, kX + 4);
    const int32_t worker = place(CHIMP_WOODCUTTER, kX + 5, kY);
    chimp_table[worker].status = CHIMP_STATUS_ALIVE;
    EXPECT_EQ(chimp_table.find_free_peasant(1, false), arriving);
    EXPECT_EQ(chimp_table.find_free_peasant(1, true), free_man);
    EXPECT_EQ(chimp_table.find_free_peasant(2, true), other);
    EXPECT_EQ(chimp_table.find_free_peasant(3, false), 0);
}

// Hiring is for gold alone and only of the hire table's types; the hired man walks to the
// structure named, and recruits of one kind share a standing tribe.
TEST_F(RecruitTest, HiringTakesGoldOnlyAndOnlyForTheHiredTypes) {
    players[1].goods[GOODS_GOLD] = 100;
    const int32_t a = peasant(1, kX), b = peasant(1, kX + 1);
    chimp_table.recruit_failure = 3;
    EXPECT_EQ(chimp_table.hire_unit_for_gold(31, 5, 1, 0), 0);
    EXPECT_EQ(chimp_table.recruit_failure, RECRUIT_OK);
    EXPECT_EQ(chimp_table.hire_unit_for_gold(CHIMP_ARCHER, 5, 1, 0), 0);
    EXPECT_EQ(chimp_table[a].ai_status, 0);

    EXPECT_EQ(chimp_table.hire_unit_for_gold(CHIMP_ENGINEER, 5, 1, 0), a);
    EXPECT_EQ(chimp_table.hire_unit_for_gold(CHIMP_ENGINEER, 5, 1, 0), b);
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 40);
    EXPECT_EQ(chimp_table[a].work_structure, 5);
    EXPECT_EQ(chimp_table[a].new_type, CHIMP_ENGINEER);
    EXPECT_NE(chimp_table[a].tribe, 0);
    EXPECT_EQ(chimp_table[a].tribe, chimp_table[b].tribe);
    EXPECT_EQ(players[1].recruit_tribe_rows[1], chimp_table[a].tribe);

    EXPECT_EQ(chimp_table.hire_unit_for_gold(CHIMP_GRENADIER, 5, 1, 0), 0);
    EXPECT_EQ(chimp_table.recruit_failure, RECRUIT_NO_GOLD);
    players[1].goods[GOODS_GOLD] = 100;
    EXPECT_EQ(chimp_table.hire_unit_for_gold(CHIMP_GRENADIER, 5, 1, 0), 0);
    EXPECT_EQ(chimp_table.recruit_failure, RECRUIT_NO_PEASANT);
}

// The price rows past the knight's stop at the first miner: the second miner is no recruit. Every
// unit recruited or hired counts for its player's end-of-game statistics.
TEST_F(RecruitTest, TheUnofferedRowsStopAtTheFirstMinerAndRecruitsAreCounted) {
    players[1].goods[GOODS_GOLD] = 100;
    peasant(1, kX);
    peasant(1, kX + 1);
    peasant(1, kX + 2);
    end_game_statistics.troops_recruited.fill(0);
    EXPECT_EQ(chimp_table.recruit_soldier(CHIMP_MINER2, 0, 1, 1), 0);
    EXPECT_EQ(chimp_table.recruit_soldier(CHIMP_MINER1, 0, 1, 1), 1);
    EXPECT_EQ(end_game_statistics.troops_recruited[1], 0) << "a trial counts nothing";
    EXPECT_NE(chimp_table.recruit_soldier(CHIMP_LADDERMAN, 0, 1, 0), 0);
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 99);
    EXPECT_NE(chimp_table.hire_unit_for_gold(CHIMP_ENGINEER, 5, 1, 0), 0);
    EXPECT_EQ(end_game_statistics.troops_recruited[1], 2);
    EXPECT_EQ(end_game_statistics.troops_recruited[2], 0);
}

// A knight takes a horse from his player's stable and gives it back when sent home; without a
// campground to go home to, a disbanded unit falls.
TEST_F(RecruitTest, AKnightsHorseGoesAndComesBackAndTheHomelessFall) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    const int32_t stable = stable_with_horses(2);
    PlayerRecord& r = players[1];
    r.goods[GOODS_GOLD] = 40;
    r.goods[GOODS_SWORDS] = r.goods[GOODS_METAL_ARMOUR] = 1;
    const int32_t man = peasant();
    ASSERT_EQ(chimp_table.recruit_soldier(CHIMP_KNIGHT, 0, 1, 0), man);
    EXPECT_EQ(chimp_table[man].stable, stable);
    EXPECT_EQ(chimp_table[man].stable_serial, structure_table[stable].serial);
    EXPECT_EQ(structure_table[stable].attached[0], man);
    EXPECT_EQ(structure_table[stable].attached_count, 1);
    EXPECT_EQ(r.stable_horses_free, 1);

    chimp_table[man].type = CHIMP_KNIGHT;
    EXPECT_EQ(chimp_table.disband_chimp(man), 0);
    EXPECT_EQ(structure_table[stable].attached[0], 0);
    EXPECT_EQ(structure_table[stable].animals_seen, 1);
    EXPECT_EQ(chimp_table[man].ai_status, AI_STATUS_DEAD);
    EXPECT_EQ(chimp_table[man].cast_out, 1);
}

// A recruit button asks whether a knight may come: the answer counts the horses, but no player's
// stored count changes, so a click on one machine leaves the others' state alike.
TEST_F(RecruitTest, AKnightButtonsTestStoresNoHorseCount) {
    game_session.game_mode = GAME_MODE_MAP_PLAY;
    stable_with_horses(2);
    PlayerRecord& r = players[1];
    r.goods[GOODS_GOLD] = 40;
    r.goods[GOODS_SWORDS] = r.goods[GOODS_METAL_ARMOUR] = 1;
    peasant();
    r.stable_horses_free = 7;  // as the last periodic recount left it
    players[2].stable_horses_free = 3;
    EXPECT_NE(chimp_table.recruit_soldier(CHIMP_KNIGHT, 0, 1, 1), 0);
    EXPECT_EQ(r.stable_horses_free, 7);
    EXPECT_EQ(players[2].stable_horses_free, 3);
    EXPECT_EQ(players.free_stable_horses(1), 2);
}

}  // namespace
