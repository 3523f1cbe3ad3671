// The band march script played in a whole game: a knight and a pikeman sent down a level road as
// one tribe keep together on the way and arrive together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/game_session.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"

namespace {

constexpr int32_t kGoalX = 164, kGoalY = 300;

int32_t distance_to_goal(const Chimp& c) {
    return std::max(std::abs(c.tile_x - kGoalX), std::abs(c.tile_y - kGoalY));
}

TEST(HarnessGame, AKnightMarchesAtHisPikemansPaceAndTheyArriveTogether) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("band_march", harness::GameKind::editor, script));
    while (game_session.turn < 10)
        harness::run_turn(script);
    const int32_t knight = 1, pikeman = 2;
    ASSERT_EQ(chimp_table[knight].type, CHIMP_KNIGHT);
    ASSERT_EQ(chimp_table[pikeman].type, CHIMP_PIKEMAN);
    const int32_t road = distance_to_goal(chimp_table[knight]);
    int32_t knight_in = 0, pikeman_in = 0, widest = 0;
    while (game_session.turn < 1300 && (knight_in == 0 || pikeman_in == 0)) {
        harness::run_turn(script);
        const Chimp& k = chimp_table[knight];
        const Chimp& p = chimp_table[pikeman];
        widest = std::max(widest, std::abs(distance_to_goal(k) - distance_to_goal(p)));
        if (knight_in == 0 && distance_to_goal(k) <= 2) knight_in = game_session.turn;
        if (pikeman_in == 0 && distance_to_goal(p) <= 2) pikeman_in = game_session.turn;
    }
    EXPECT_GT(road, 40);
    ASSERT_NE(knight_in, 0);
    ASSERT_NE(pikeman_in, 0);
    // On his own the knight covers the road in half the time; held to the band's pace he is
    // never more than a few tiles ahead, and the two come in within a few tiles' walk.
    EXPECT_LE(widest, 3);
    EXPECT_LE(std::abs(knight_in - pikeman_in), 80);
    destroy_global_objects();
}

}  // namespace
