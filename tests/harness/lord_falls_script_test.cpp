// The lord_falls script played in a whole game: the leaver's castle goes, his lord falls to
// nobody, and the allies left win at the tick he is gone.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/harness/checked_in_script.h"
#include "tests/support/temp_folder.h"

namespace {

int32_t chimps_of(int32_t player) {
    return count_chimps([player](const Chimp& c) { return c.player == player; });
}

TEST(HarnessGame, TheAlliesLeftWinAtTheTickTheLastEnemyLeaves) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("lord_falls", harness::GameKind::setup, script, 3,
                                        {0, 1, 1, 0, 0, 0, 0, 0, 0}));
    while (game_session.turn < 300)
        harness::run_turn(script);
    const RowSerial lord = players[3].lord_chimp;
    ASSERT_GT(lord.row, 0);
    EXPECT_EQ(net_session.game_over, 0) << "three players, two teams";
    harness::run_turn(script);
    EXPECT_EQ(net_session.game_over, 301);
    EXPECT_EQ(net_session.slot_results, (std::array<int32_t, 9>{0, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(players[1].game_result, 1);
    EXPECT_EQ(players[2].game_result, 1);
    EXPECT_EQ(players[3].game_result, 0) << "the leaver takes no part in the end";
    const Chimp& fallen = chimp_table[lord.row];
    EXPECT_EQ(fallen.serial, lord.serial);
    EXPECT_EQ(fallen.killer_player, 0) << "a leave is nobody's kill";
    while (game_session.turn < 1200)
        harness::run_turn(script);
    EXPECT_EQ(chimps_of(3), 0) << "his people are gone";
    EXPECT_GT(chimps_of(1), 0);
    EXPECT_EQ(net_session.game_over, 301) << "decided once";
}

// A decided game saved and loaded into a new game stays decided as it was: it ends neither again
// nor at another turn, and the winners are the same.
TEST(HarnessGame, ADecidedGameLoadedAgainStaysDecidedAtItsTurn) {
    std::vector<harness::ScriptLine> script;
    const std::array<int32_t, 9> teams = {0, 1, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(start_checked_in_script("lord_falls", harness::GameKind::setup, script, 3, teams));
    while (game_session.turn < 310)
        harness::run_turn(script);
    ASSERT_EQ(net_session.game_over, 301);
    const TempFolder folder("decided");
    const std::string path = folder / "decided_game.sav";
    std::string error;
    ASSERT_TRUE(harness::save_game(path, error)) << error;

    ASSERT_TRUE(start_checked_in_script("lord_falls", harness::GameKind::setup, script, 3, teams));
    ASSERT_EQ(net_session.game_over, 0);
    ASSERT_TRUE(harness::load_game(path, error)) << error;
    harness::run_turn(script);
    EXPECT_EQ(game_session.turn, 311);
    EXPECT_EQ(net_session.game_over, 301);
    EXPECT_EQ(net_session.slot_results, (std::array<int32_t, 9>{0, 1, 1, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
