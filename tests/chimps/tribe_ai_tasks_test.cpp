// The siege tasks' services for computer players' units: a lone soldier's tribe, an attack
// group's task, and the finders' points turned into targets and walks.
#include <gtest/gtest.h>

#include "ai/siege_ai.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "tests/chimps/soldier_fixture.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// The finders' answer for the tests: a point ten tiles east of the unit, or one out in the sea.
SiegePoint g_point;
int32_t fixed_point(int32_t, SiegePoint& p) {
    p = g_point;
    return 1;
}

class TribeAiTaskTest : public SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        make_player_2_computer();
        siege_ai.finders.fill(fixed_point);
        g_point = {kX + 10, kY, kX + 9, kY};
    }
};

TEST_F(TribeAiTaskTest, AComputersLoneSoldierGetsATribeAndOneInAValidTribeKeepsIt) {
    siege_ai.current_slot = 7;
    const int32_t lone = troop(CHIMP_SPEARMAN, kX, kY, 2);
    ASSERT_EQ(tribe_table.form_tribe_for_chimp(lone), 1);
    const int32_t t = chimp_table[lone].tribe;
    ASSERT_NE(tribe_table.in_use(t), nullptr);
    EXPECT_EQ(tribe_table.rows[size_t(t)].kind, 5);
    EXPECT_EQ(tribe_table.rows[size_t(t)].origin, 1);
    EXPECT_EQ(tribe_table.rows[size_t(t)].attack_group, 7);
    // In a valid tribe it keeps it, tick after tick.
    EXPECT_EQ(tribe_table.form_tribe_for_chimp(lone), 0);
    tick(3);
    EXPECT_EQ(chimp_table[lone].tribe, t);
    // A tribe freed under it, or one whose serial moved on, is no tribe: it gets a new one.
    chimp_table[lone].tribe_serial += 1;
    EXPECT_EQ(tribe_table.form_tribe_for_chimp(lone), 1);
    const int32_t again = chimp_table[lone].tribe;
    EXPECT_NE(again, t);
    EXPECT_EQ(chimp_table[lone].tribe_serial, tribe_table.rows[size_t(again)].serial);
    // A human's soldier, and anyone's in a network game, is left alone.
    const int32_t human = troop(CHIMP_SPEARMAN, kX, kY + 2, 1);
    EXPECT_EQ(tribe_table.form_tribe_for_chimp(human), 0);
    EXPECT_EQ(chimp_table[human].tribe, 0);
}

TEST_F(TribeAiTaskTest, AFailedAiWalkRemovesTheMember) {
    const int32_t a = troop(CHIMP_MACEMAN, kX, kY, 2, 1);
    const int32_t b = troop(CHIMP_MACEMAN, kX, kY + 2, 2, 1);
    const int32_t t = tribe_table.alloc_tribe(2);
    tribe_table.add_chimp_to_tribe(a, t);
    tribe_table.add_chimp_to_tribe(b, t);
    // b's way to the stand tile is walled off all round.
    map().fill(kX - 2, kY + 1, kX + 2, kY + 1, 'x').fill(kX - 2, kY + 3, kX + 2, kY + 3, 'x');
    map().fill(kX - 2, kY + 2, kX - 1, kY + 2, 'x').fill(kX + 1, kY + 2, kX + 2, kY + 2, 'x');
    map().update_passability();
    EXPECT_EQ(tribe_table.seek_ai_task_targets(t, 1010), 1);
    EXPECT_EQ(chimp_table[a].ai_status, AI_STATUS_WALK);
    EXPECT_EQ(chimp_table[a].target_x, kX + 10);
    EXPECT_EQ(chimp_table[a].behaviour_770, 1010);
    EXPECT_EQ(chimp_table[a].status, CHIMP_STATUS_ALIVE);
    EXPECT_EQ(chimp_table[b].status, CHIMP_STATUS_REMOVE);
    EXPECT_EQ(tribe_table.rows[size_t(t)].task_target.x, kX + 10);
    // A human's tribe is never sent.
    const int32_t h = troop(CHIMP_MACEMAN, kX + 5, kY, 1, 1);
    const int32_t ht = tribe_table.alloc_tribe(1);
    tribe_table.add_chimp_to_tribe(h, ht);
    EXPECT_EQ(tribe_table.seek_ai_task_targets(ht, 1010), 0);
    EXPECT_EQ(chimp_table[h].ai_status, 1);
}

TEST_F(TribeAiTaskTest, OneUnitSeeksItsNextTargetAndPeopleTurnToWalls) {
    const int32_t u = troop(CHIMP_MACEMAN, kX, kY, 2, 1);
    EXPECT_EQ(tribe_table.seek_ai_task_target(u, 1010), 1);
    EXPECT_EQ(chimp_table[u].ai_status, AI_STATUS_WALK);
    EXPECT_EQ(chimp_table[u].target_tile, map_rows.tile_index(kX + 10, kY));
    // No people left to fight: the unit goes for the walls under the hacking task.
    siege_ai.finders[size_t(SiegePointKind::people)] = nullptr;
    EXPECT_EQ(tribe_table.seek_ai_task_target(u, 1019), 1);
    EXPECT_EQ(chimp_table[u].behaviour_770, 1010);
    // Codes without a finder, points off the map and humans' units give nothing.
    EXPECT_EQ(tribe_table.seek_ai_task_target(u, 1099), 0);
    g_point = {-5, 3, 0, 0};
    EXPECT_EQ(tribe_table.seek_ai_task_target(u, 1010), 0);
    const int32_t h = troop(CHIMP_MACEMAN, kX, kY + 3, 1, 1);
    EXPECT_EQ(tribe_table.seek_ai_task_target(h, 1010), 0);
}

TEST_F(TribeAiTaskTest, AnAttackGroupTakesUpATaskOncePerRound) {
    siege_ai.round = 4;
    const int32_t a = tribe_table.alloc_tribe(2), b = tribe_table.alloc_tribe(2),
                  c = tribe_table.alloc_tribe(2);
    for (const int32_t t : {a, b, c}) {
        tribe_table.rows[size_t(t)].attack_group = 3;
        tribe_table.rows[size_t(t)].step = 9;
    }
    tribe_table.rows[size_t(b)].siege_round = 4;  // handled already this round
    tribe_table.rows[size_t(c)].attack_group = 5;
    tribe_table.set_attack_group_task(3, 1013);
    EXPECT_EQ(tribe_table.rows[size_t(a)].task, 1013);
    EXPECT_EQ(tribe_table.rows[size_t(a)].step, 0);
    EXPECT_EQ(tribe_table.rows[size_t(b)].task, 0);
    EXPECT_EQ(tribe_table.rows[size_t(c)].task, 0);
}

}  // namespace
