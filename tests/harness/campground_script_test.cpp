// The campground script played in a whole game: the first newcomer goes through every step of
// his arrival in order, waits at the fire and is hired into a woodcutter's hut.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chimps/chimp_table.h"
#include "tools/harness/harness.h"
#include "ui/screen_manager.h"

namespace {

TEST(HarnessGame, ANewcomerArrivesWaitsAtTheFireAndIsHired) {
    std::ifstream file(OMBREVIA_SOURCE_DIR "/tests/harness/campground.chores");
    std::stringstream text;
    text << file.rdbuf();
    std::vector<harness::ScriptLine> script;
    std::string error;
    ASSERT_TRUE(harness::parse_script(text.str(), script, error)) << error;
    harness::StartOptions options;
    options.kind = harness::GameKind::setup;
    options.players = 2;
    ASSERT_TRUE(harness::start_game("Riverlands", options));
    int32_t newcomer = 0;
    std::vector<int16_t> steps;
    while (screen_manager.turn < 900) {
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
