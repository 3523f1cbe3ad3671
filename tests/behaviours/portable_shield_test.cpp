// The portable shield on the siege engines' shared steps: who takes it over when its own man is
// not there, the wreck that takes its hidden engineer at once, and the disbanded shield that
// leaves no loss behind.
#include <gtest/gtest.h>

#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/behaviours/siege_fixture.h"

namespace {

// With no man of its owner beside it, the lowest-numbered player with an ordered man takes it,
// whichever of them stands first in the rows.
TEST_F(SiegeEngineTest, TheLowestPlayerWithAnOrderedManCapturesAShield) {
    const int32_t shield = engine(2, CHIMP_PORTABLE_SHIELD, kMiddle, kMiddle, 0, ENGINE_UNMANNED);
    const int32_t later = ordered_engineer(5, shield);
    const int32_t lower = ordered_engineer(4, shield);
    chimp_table[shield].random = (game_session.turn & 15) ^ 8;
    run(shield);
    const Chimp& s = chimp_table[shield];
    EXPECT_EQ(s.player, 4);
    EXPECT_EQ(s.ai_status, ENGINE_READY);
    EXPECT_EQ(s.crew, 1);
    EXPECT_EQ(s.crew_rows[0], lower);
    EXPECT_EQ(chimp_table[lower].ai_status, AI_STATUS_CHANGE_TYPE);
    EXPECT_NE(chimp_table[later].ai_status, AI_STATUS_CHANGE_TYPE);
    // Off the search tick nobody is looked for.
    const int32_t other =
        engine(2, CHIMP_PORTABLE_SHIELD, kMiddle + 10, kMiddle, 0, ENGINE_UNMANNED);
    ordered_engineer(2, other);
    chimp_table[other].random = (game_session.turn & 15) ^ 9;
    run(other);
    EXPECT_EQ(chimp_table[other].ai_status, ENGINE_UNMANNED);
}

// Broken by its hit points, the shield takes its hidden engineer on its first broken tick.
TEST_F(SiegeEngineTest, ABrokenShieldsEngineerGoesAtOnce) {
    const int32_t shield = engine(1, CHIMP_PORTABLE_SHIELD, kMiddle, kMiddle, 1);
    const int32_t man = chimp_table[shield].crew_rows[0];
    chimp_table[shield].ai_status = AI_STATUS_DYING;
    run(shield);
    EXPECT_EQ(chimp_table[man].status, CHIMP_STATUS_REMOVE);
    EXPECT_EQ(chimp_table[shield].gfx_no, 137);
    EXPECT_EQ(chimp_table[shield].status, CHIMP_STATUS_ALIVE);
}

// A shield that fades out counts once as its owner's loss, unless it was disbanded.
TEST_F(SiegeEngineTest, ADisbandedShieldRecordsNothing) {
    net_session.local_slot = 1;
    for (const bool disbanded : {false, true}) {
        const int32_t shield =
            engine(1, CHIMP_PORTABLE_SHIELD, kMiddle, kMiddle, 1, AI_STATUS_DEAD);
        chimp_table[shield].cast_out = disbanded ? 1 : 0;
        chimp_table[shield].killer_player = 2;
        const int32_t lost = players[1].units_lost;
        const int32_t tally = players.game_state.unit_loss_counters[2];
        for (int32_t t = 0; t < 40 && chimp_table[shield].status == CHIMP_STATUS_ALIVE; ++t)
            run(shield);
        EXPECT_EQ(chimp_table[shield].status, CHIMP_STATUS_REMOVE) << disbanded;
        EXPECT_EQ(players[1].units_lost - lost, disbanded ? 0 : 1) << disbanded;
        EXPECT_EQ(players.game_state.unit_loss_counters[2] - tally, disbanded ? 0 : 1) << disbanded;
        TearDown();
        SetUp();
    }
}

}  // namespace
