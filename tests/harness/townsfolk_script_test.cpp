// The townsfolk script played in a whole game: the buildings stand, the well has its fireman and
// the hut its hunter and dog, chickens scratch about the granary, and the trader comes, visits
// the post and leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"
#include "ui/screen_manager.h"

namespace {

TEST(HarnessGame, TownsfolkComeToTheNewBuildingsAndTheTraderVisits) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("townsfolk", harness::GameKind::setup, script));
    std::vector<int32_t> trader_states;
    while (screen_manager.turn < 3000) {
        harness::run_turn(script);
        const int32_t s = players.trader_state();
        if (trader_states.empty() || trader_states.back() != s) trader_states.push_back(s);
    }
    for (const int32_t type : {STRUCT_GRANARY, STRUCT_TRADEPOST, STRUCT_WELL, STRUCT_HUNTERS_HUT,
                               STRUCT_MILL}) {
        EXPECT_NE(row_of_type(type), 0) << "structure type " << type;
    }
    EXPECT_EQ(chimp_table.count_chimps_of_type(CHIMP_FIREMAN), 1);
    EXPECT_EQ(chimp_table.count_chimps_of_type(CHIMP_DOG), 1);
    EXPECT_GT(chimp_table.count_chimps_of_type(CHIMP_CHICKEN), 0);
    // Waiting, on the map, at the post, on his way back, waiting again.
    const std::vector<int32_t> visit = {0, 1, 2, 1, 0};
    EXPECT_NE(std::search(trader_states.begin(), trader_states.end(), visit.begin(), visit.end()),
              trader_states.end())
        << ::testing::PrintToString(trader_states);
    destroy_global_objects();
}

}  // namespace
