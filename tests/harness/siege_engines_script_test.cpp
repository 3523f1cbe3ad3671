// The siege engines script played in a whole game: the engineers go into their engines, and the
// catapult and the trebuchet throw at the point they are told to.
#include <gtest/gtest.h>

#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "rules/game_session.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"
#include "world/fly_table.h"

namespace {

TEST(HarnessGame, EngineersManTheirEnginesAndTheEnginesThrow) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("siege_engines", harness::GameKind::editor, script));
    harness::run_turn(script);
    const int32_t catapult = 1, trebuchet = 4, ram = 8;
    ASSERT_EQ(chimp_table[catapult].type, CHIMP_CATAPULT);
    ASSERT_EQ(chimp_table[trebuchet].type, CHIMP_TREBUCHET);
    ASSERT_EQ(chimp_table[ram].type, CHIMP_BATTERING_RAM);
    while (game_session.turn < 60)
        harness::run_turn(script);
    EXPECT_EQ(chimp_table[catapult].crew, 2);
    EXPECT_EQ(chimp_table[trebuchet].crew, 3);
    int32_t thrown = 0;
    while (game_session.turn < 400) {
        harness::run_turn(script);
        for (int32_t f = 1; f < kFlyRows; ++f) {
            const Fly& fly = fly_table.rows[size_t(f)];
            if (fly_table.type(f) != 0 && fly.birth_turn + 1 == uint32_t(game_session.turn) &&
                (fly.source == catapult || fly.source == trebuchet))
                ++thrown;
        }
    }
    EXPECT_GT(thrown, 2);
    // The ram's places lie farther round it: its crew is in well before the throwers stop.
    EXPECT_EQ(chimp_table[ram].crew, 4);
    while (game_session.turn < 430)
        harness::run_turn(script);
    EXPECT_EQ(chimp_table[catapult].crew, 0);
    destroy_global_objects();
}

}  // namespace
