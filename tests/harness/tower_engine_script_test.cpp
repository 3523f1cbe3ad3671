// The tower engine script played in a whole game: a ballista stands on its tower, and when the
// tower is pulled down the ballista is removed with it and the engineers called to it go free.
#include <gtest/gtest.h>

#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/game_session.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"

namespace {

TEST(HarnessGame, ATowerPulledDownTakesItsBallistaAndFreesTheEngineers) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("tower_engine", harness::GameKind::editor, script));
    while (game_session.turn < 6)
        harness::run_turn(script);
    const int32_t tower = row_of_type(STRUCT_TOWER4);
    const int32_t ballista = 1, engineers[] = {2, 3};
    ASSERT_NE(tower, 0);
    ASSERT_EQ(chimp_table[ballista].type, CHIMP_BALLISTA);
    EXPECT_EQ(structure_table[tower].chimp_flag, 2) << "the tower holds a ballista";
    while (game_session.turn < 100)
        harness::run_turn(script);
    EXPECT_EQ(chimp_table[ballista].status, CHIMP_STATUS_ALIVE);
    harness::run_turn(script);
    EXPECT_EQ(structure_table[tower].state, STRUCT_STATE_FREE);
    while (game_session.turn < 110)
        harness::run_turn(script);
    // Nothing floats over the rubble: the engine went with its tower.
    EXPECT_EQ(count_chimps([](const Chimp& c) { return c.type == CHIMP_BALLISTA; }), 0);
    for (const int32_t e : engineers) {
        EXPECT_EQ(chimp_table[e].type, CHIMP_ENGINEER) << e;
        EXPECT_EQ(chimp_table[e].status, CHIMP_STATUS_ALIVE) << e;
    }
    destroy_global_objects();
}

}  // namespace
