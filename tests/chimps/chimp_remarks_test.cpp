// What the panels say of a chimp: the remark on the town's state and the church's couple. Both
// run on one machine only, so neither may touch the shared random table or the game state.
#include <gtest/gtest.h>

#include <array>

#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"

namespace {

class ChimpRemarksTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        net_session.local_slot = 1;
        PlayerRecord& r = players[1];
        r.food_rations = 2;
        r.tax_level = 5;
        r.work_rate = 100;
    }
};

TEST_F(ChimpRemarksTest, ARemarkWeighsTheTownAndSilencesARepeatedAlert) {
    const int32_t row = place(CHIMP_WOODCUTTER, kX, kY);
    const int32_t d = chimp_table[row].random % 4;
    const auto primary = random_table.primary_cursor, secondary = random_table.secondary_cursor;

    // Nothing to say but a cruel tax: its remark, unless the one factor gives way to the
    // generic line (one chance in three).
    players[1].tax_level = 11;
    EXPECT_EQ(chimp_table.pick_chimp_remark(row, 1), 93 + d);
    EXPECT_EQ(chimp_table.pick_chimp_remark(row, 3), 1);
    // Each new chimp shown turns the weights round: for this one the tax weighs most, before
    // a slow town's work and double rations.
    players[1].food_rations = 4;
    players[1].work_rate = 55;
    EXPECT_EQ(chimp_table.pick_chimp_remark(row, 3), 93 + d);
    players[1].tax_level = 5;
    EXPECT_EQ(chimp_table.pick_chimp_remark(row, 3), 18 + d);

    // A fire 50 ticks ago is spoken of three times, then no more until it fires anew.
    std::array<int32_t, 32>& fired = players.game_state.event_kind_fired;
    fired[12] = 50;
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(chimp_table.pick_chimp_remark(row, 1), 121) << i;
    EXPECT_NE(chimp_table.pick_chimp_remark(row, 1), 121) << "silenced";
    EXPECT_EQ(fired[12], 50) << "the game state is left as it is";
    fired[12] = 2;  // it fired again
    chimp_table.pick_chimp_remark(row, 1);
    fired[12] = 41;
    EXPECT_EQ(chimp_table.pick_chimp_remark(row, 1), 121) << "spoken of again";

    EXPECT_EQ(random_table.primary_cursor, primary);
    EXPECT_EQ(random_table.secondary_cursor, secondary);
}

// A worker at a step that waits for something tells what is missing, and only while it is; the
// hint comes before any word on the town.
TEST_F(ChimpRemarksTest, AWorkerTellsWhatKeepsHimFromHisJob) {
    structure_table.construct();
    const int32_t yard =
        structure_table.create_structure(1, kX + 20, kY, 8, STRUCT_GOODS_YARD, 1, 0, 0);
    structure_table[yard].state = STRUCT_STATE_FINISHED;
    const int32_t bakery = 7;
    structure_table[bakery].state = STRUCT_STATE_FINISHED;
    structure_table[bakery].serial = 4321;
    struct Case {
        int32_t type, step, remark;
        void (*supply)();  // what takes the hint away; null when nothing does
    };
    static int32_t s_yard, s_bakery, s_cow;
    s_yard = yard, s_bakery = bakery;
    const Case cases[] = {
        {CHIMP_WOODCUTTER, 7, 47, nullptr},
        {CHIMP_WOODCUTTER, 0, 0, nullptr},
        {CHIMP_FLETCHER, 8, 51, [] { structure_table[s_yard].goods[GOODS_WOOD] = 5; }},
        {CHIMP_MILLER, 1, 53, [] { structure_table[s_yard].goods[GOODS_WHEAT] = 1; }},
        {CHIMP_BAKER, 1, 54, [] { structure_table[s_bakery].goods[GOODS_FLOUR] = 2; }},
        {CHIMP_TANNER, 1, 57, [] { chimp_table[s_cow].status = CHIMP_STATUS_ALIVE; }},
        {CHIMP_HUNTER, 7, 52, nullptr},
        {CHIMP_INNKEEPER, 1, 58, [] { structure_table[s_yard].goods[GOODS_ALE] = 1; }},
        {CHIMP_BLACKSMITH, 9, 56, [] { structure_table[s_yard].goods[GOODS_IRON] = 1; }},
    };
    for (const Case& k : cases) {
        structure_table[yard].goods = {};
        structure_table[bakery].goods = {};
        s_cow = place(CHIMP_COW, kX + 5, kY + 5);
        const int32_t row = place(k.type, kX, kY);
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.ai_status = int16_t(k.step);
        c.work_structure = int16_t(bakery);
        c.work_serial = 4321;
        EXPECT_EQ(chimp_table.chimp_job_remark(row), k.remark) << k.type << " at " << k.step;
        if (k.remark) {
            EXPECT_EQ(chimp_table.pick_chimp_remark(row, 1), k.remark);
        }
        if (k.supply) {
            k.supply();
            EXPECT_EQ(chimp_table.chimp_job_remark(row), 0) << k.type << " supplied";
        }
        c.dying = 1;
        EXPECT_EQ(chimp_table.chimp_job_remark(row), 0) << "a dying worker says nothing";
        chimp_table.remove_chimp(row);
        chimp_table.remove_chimp(s_cow);
    }
}

TEST_F(ChimpRemarksTest, ACoupleIsNeitherTheLastNorOneOfTheEightBefore) {
    const int32_t man1 = place(CHIMP_WOODCUTTER, kX, kY);
    const int32_t woman1 = place(CHIMP_BREWER, kX + 2, kY);
    place(CHIMP_ARCHER, kX + 4, kY);  // a soldier is nobody's groom
    int32_t man = 0, woman = 0;
    ASSERT_EQ(chimp_table.pick_random_couple(man, woman, 7, 9), 1);
    EXPECT_EQ(man, man1);
    EXPECT_EQ(woman, woman1);
    EXPECT_EQ(chimp_table.pick_random_couple(man, woman, 0, 0), 0) << "only the last couple";

    const int32_t man2 = place(CHIMP_MILLER, kX, kY + 2);
    const int32_t woman2 = place(CHIMP_TANNER, kX + 2, kY + 2);
    ASSERT_EQ(chimp_table.pick_random_couple(man, woman, 0, 0), 1);
    EXPECT_EQ(man, man2);
    EXPECT_EQ(woman, woman2);
    // The first couple again is one the history holds.
    EXPECT_EQ(chimp_table.pick_random_couple(man, woman, 0, 0), 0);
}

TEST_F(ChimpRemarksTest, AStatusLineFollowsTheTypeAndTheStepOfItsRoutine) {
    struct Case {
        const char* what;
        int16_t type, ai_status, idle_anim;
        int32_t dying;
        int32_t line, goods;
    };
    const Case cases[] = {
        {"a dying woodcutter", CHIMP_WOODCUTTER, 4, 0, 1, 12, 0},
        {"a woodcutter at his fourth step", CHIMP_WOODCUTTER, 4, 0, 0, 110, GOODS_WOOD},
        {"a soldier has no line", CHIMP_ARCHER, 3, 0, 0, 0, 0},
        {"a fletcher making bows", CHIMP_FLETCHER, 7, 0, 0, 10, GOODS_BOWS},
        {"a fletcher waiting for wood the stores lack", CHIMP_FLETCHER, 8, 0, 0, 1, GOODS_WOOD},
        {"a peasant at his idle animation", CHIMP_PEASANT, 8, 110, 0, 32, 0},
        {"a peasant at an unlisted step", CHIMP_PEASANT, 2, 0, 0, 29, 0},
        {"a miller fetching wheat", CHIMP_MILLER, 4, 0, 0, 6, GOODS_WHEAT},
        {"a cow chewing", CHIMP_COW, 0, 102, 0, 60, 0},
        {"a striking baker", CHIMP_BAKER, 106, 0, 0, 115, 0},
    };
    for (const Case& k : cases) {
        const int32_t row = place(k.type, kX, kY);
        Chimp& c = chimp_table[row];
        c.ai_status = k.ai_status;
        c.idle_anim = k.idle_anim;
        c.dying = int16_t(k.dying);
        int32_t goods = -1;
        EXPECT_EQ(chimp_table.chimp_status_text_id(row, goods, 0), k.line) << k.what;
        EXPECT_EQ(goods, k.goods) << k.what;
        c.dying = 0;
        chimp_table.remove_chimp(row);
    }
    // A resting woodcutter tells of his rest by his own random word; the drunkard's line turns
    // with the panel's count.
    const int32_t row = place(CHIMP_WOODCUTTER, kX, kY);
    chimp_table[row].ai_status = 121;
    int32_t goods = 0;
    EXPECT_EQ(chimp_table.chimp_status_text_id(row, goods, 0),
              95 + int32_t(uint32_t(chimp_table[row].random) % 4));
    chimp_table[row].type = CHIMP_DRUNKARD;
    chimp_table[row].ai_status = 1;
    EXPECT_EQ(chimp_table.chimp_status_text_id(row, goods, 3), 120);
}

}  // namespace
