// The campaign script played in a whole game: the first mission, loaded as its briefing starts
// it, is won once the wood sold has brought the gold up to its goal, and stays won. (Where the
// win leads, the end view and the next briefing, is the interface's: the front end's tests.)
#include <gtest/gtest.h>

#include <vector>

#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"

namespace {

TEST(HarnessGame, TheFirstCampaignMissionIsWonByTheGoldOfTheWoodSold) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("campaign", harness::GameKind::campaign, script));
    EXPECT_EQ(game_session.game_mode, GAME_MODE_COMBAT_CAMPAIGN);
    EXPECT_EQ(game_session.current_mission, 1);
    const int32_t goal = scenario.events[0].event.goals[GOAL_GOLD].value;
    ASSERT_GT(goal, players[1].goods[GOODS_GOLD] + players[1].pending_goods[GOODS_GOLD]);
    int32_t won_at = -1;
    while (game_session.turn < 1500 && won_at < 0) {
        harness::run_turn(script);
        if (players[1].game_result == 1) won_at = game_session.turn;
    }
    ASSERT_GT(won_at, 204) << "won by the wood sold, not before";
    EXPECT_GE(players[1].goods[GOODS_GOLD], goal);
    EXPECT_GT(row_of_type(STRUCT_WOODCUTTERS_HUT), 0);
    while (game_session.turn < 1500)
        harness::run_turn(script);
    EXPECT_EQ(players[1].game_result, 1);
}

}  // namespace
