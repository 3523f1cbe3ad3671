// The diplomacy script played in a whole game: what the allies gave each other is still counted
// after the game is saved and loaded into a new one.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "tests/harness/checked_in_script.h"
#include "tests/support/temp_folder.h"

namespace {

::testing::AssertionResult start_diplomacy(std::vector<harness::ScriptLine>& script) {
    return start_checked_in_script("diplomacy", harness::GameKind::setup, script, 3,
                                   {0, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 5, 0, 0, 0, 0, 0});
}

TEST(HarnessGame, TheAlliesGiftsAreStillCountedAfterALoad) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_diplomacy(script));
    while (game_session.turn < 240)
        harness::run_turn(script);
    const auto received = net_session.goods_received, given = net_session.goods_given;
    ASSERT_GT(given[1], 0);
    ASSERT_GT(given[2], 0);
    const TempFolder folder("allies");
    const std::string path = folder / "allies_gifts.sav";
    std::string error;
    ASSERT_TRUE(harness::save_game(path, error)) << error;

    ASSERT_TRUE(start_diplomacy(script));
    ASSERT_EQ(net_session.goods_given[1], 0);
    ASSERT_TRUE(harness::load_game(path, error)) << error;
    EXPECT_EQ(net_session.goods_received, received);
    EXPECT_EQ(net_session.goods_given, given);
}

}  // namespace
