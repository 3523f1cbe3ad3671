#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "ai/lord_messages.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"

namespace {

using Said = std::tuple<int32_t, int32_t, int32_t>;  // speaking player, lord, message
std::vector<Said> said;

class LordMessageTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        said.clear();
        lord_speech_hooks.queue_lord_message = [](int32_t player, int32_t lord, int32_t message) {
            said.emplace_back(player, lord, message);
        };
    }
    void TearDown() override {
        lord_speech_hooks = {};
        GameTest::TearDown();
    }
    // Player p as computer lord `lord` (0: a human), with a living lord on the map.
    static int32_t seat(int32_t p, int32_t lord) {
        players[p].ai_lord = lord ? lord + 1 : 0;
        // A row of the table as a living lord stands in it; the lines read nothing else.
        const int32_t row = p;
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.type = CHIMP_LORD;
        c.player = int16_t(p);
        chimp_table.row_limit = std::max(chimp_table.row_limit, row + 1);
        return row;
    }
};

TEST_F(LordMessageTest, ALordPlaysWhileHisLordLives) {
    const int32_t wolf = seat(3, 4);
    seat(1, 0);
    EXPECT_TRUE(is_lord_playing(4));
    EXPECT_FALSE(is_lord_playing(5)) << "no player is that lord";
    EXPECT_FALSE(is_lord_playing(-1)) << "a human's lord number plays nobody";
    chimp_table[wolf].dying = 1;
    EXPECT_FALSE(is_lord_playing(4)) << "a killed lord is out";
}

TEST_F(LordMessageTest, EachLineNeedsTheSpeakersLordAlive) {
    const int32_t human = seat(1, 0);
    const int32_t wolf = seat(3, 4);
    lord_say_extra(1, 7);  // the reminder is the given lord's, under the listener's name
    lord_say_victory(3);
    lord_say_team_losing(1);  // a human speaker has no lord number: silent
    EXPECT_EQ(said, (std::vector<Said>{{1, 7, LORD_MSG_EXTRA}, {3, 4, 10}, {1, -1, 31}}));

    said.clear();
    chimp_table[human].dying = 1;
    chimp_table[wolf].dying = 1;
    lord_say_extra(1, 7);
    lord_say_victory(3);
    EXPECT_TRUE(said.empty());
}

TEST_F(LordMessageTest, ABesiegedOrTroubledLordDoesNotBoastOfHisTeam) {
    seat(3, 4);
    for (auto [besieged, crisis, speaks] : {std::tuple{0, 0, true}, {5, 0, false}, {0, 2, false}}) {
        said.clear();
        players[3].ai_besieged = besieged;
        players[3].ai_crisis = crisis;
        lord_say_team_winning(3);
        EXPECT_EQ(said.size(), speaks ? 1u : 0u) << besieged << " " << crisis;
    }
}

}  // namespace
