// The lord_war script played in a whole game: the computer lord files his starting troops into
// his defenders' groups and takes the human for his target at his first month. With no barracks
// of his own (his castle is not built for him yet) he raises no attack army, so he stays at home.
#include <gtest/gtest.h>

#include <vector>

#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/harness/checked_in_script.h"

namespace {

TEST(HarnessGame, TheLordFilesHisTroopsAndChoosesTheHuman) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("lord_war", harness::GameKind::setup, script, 2, {},
                                        {0, 0, 15, 0, 0, 0, 0, 0, 0}));
    const PlayerRecord& lord = players[2];
    ASSERT_EQ(lord.ai_lord, 16);
    while (game_session.turn < 790)
        harness::run_turn(script);
    EXPECT_EQ(lord.ai_target_player, 0) << "no DEFENCE turn before the first month";
    while (game_session.turn < 3200) {
        harness::run_turn(script);
        ASSERT_EQ(lord.ai_attack_state, AI_ATTACK_IDLE) << "no army, no attack";
    }
    EXPECT_GT(lord.ai_defender_units, 0) << "the starting troops became defenders";
    EXPECT_EQ(lord.ai_group0_units, 0) << "nobody was left without a group";
    EXPECT_EQ(lord.ai_target_player, 1);
    EXPECT_EQ(lord.ai_last_target, 1);
}

}  // namespace
