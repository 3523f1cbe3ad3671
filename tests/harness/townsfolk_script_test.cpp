// The townsfolk script played in a whole game: the buildings stand, the well has its fireman and
// the hut its hunter and dog, and chickens scratch about the granary.
#include <gtest/gtest.h>

#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"

namespace {

TEST(HarnessGame, TownsfolkComeToTheNewBuildings) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("townsfolk", harness::GameKind::setup, script));
    while (game_session.turn < 1500)
        harness::run_turn(script);
    for (const int32_t type : {STRUCT_GRANARY, STRUCT_TRADEPOST, STRUCT_WELL, STRUCT_HUNTERS_HUT}) {
        EXPECT_NE(row_of_type(type), 0) << "structure type " << type;
    }
    EXPECT_EQ(chimp_table.count_chimps_of_type(CHIMP_FIREMAN), 1);
    EXPECT_EQ(chimp_table.count_chimps_of_type(CHIMP_DOG), 1);
    EXPECT_GT(chimp_table.count_chimps_of_type(CHIMP_CHICKEN), 0);
    // The generated map has no signpost, so no entry point for a trader: none comes.
    EXPECT_EQ(players.trader_state(), 0);
    EXPECT_EQ(chimp_table.count_chimps_of_type(CHIMP_TRADER), 0);
    destroy_global_objects();
}

}  // namespace
