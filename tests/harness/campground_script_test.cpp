// The campground script played in a whole game: the first newcomer goes through every step of
// his arrival in order, waits at the fire and is hired into a woodcutter's hut.
#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "rules/game_session.h"
#include "tests/harness/checked_in_script.h"

namespace {

TEST(HarnessGame, ANewcomerArrivesWaitsAtTheFireAndIsHired) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("campground", harness::GameKind::setup, script, 2));
    int32_t newcomer = 0;
    std::vector<int16_t> steps;
    while (game_session.turn < 900) {
        harness::run_turn(script);
        for (int32_t row = 1; row < kChimpRows && newcomer == 0; ++row) {
            const Chimp& c = chimp_table[row];
            if (c.status != CHIMP_STATUS_FREE && c.type == CHIMP_PEASANT && c.player == 1)
                newcomer = row;
        }
        if (newcomer == 0) continue;
        const Chimp& c = chimp_table[newcomer];
        if (c.type != CHIMP_PEASANT) break;
        if (steps.empty() || steps.back() != c.ai_status) steps.push_back(c.ai_status);
    }
    // Faded in, to the door, the arrival, deciding, to his place, at the fire, faded out, and
    // waiting a tick to be taken up as a woodcutter.
    EXPECT_EQ(steps, (std::vector<int16_t>{109, 4, 5, 0, 7, 8, 109, 0}));
    EXPECT_EQ(chimp_table[newcomer].type, CHIMP_WOODCUTTER);
}

}  // namespace
