#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "ai/lord_messages.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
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

// The lines over a fallen building: the cool-down runs on every machine the moment the line is
// due, heard here or not, and a second fall before it has run down says nothing.
TEST_F(LordMessageTest, AngerAndGloatOverAFallenBuildingRunTheirCoolDowns) {
    net_session.local_slot = 1;
    net_session.slot_player_ids[1] = 1;
    net_session.slot_player_ids[2] = 2;  // another human
    net_session.slot_player_ids[3] = kNoPlayerId;
    seat(1, 0);
    seat(2, 0);
    seat(3, 4);
    struct Case {
        const char* what;
        void (*line)(int32_t, int32_t);
        int32_t owner, destroyer;
        std::vector<Said> heard;
        int32_t anger, gloat;  // the wolf's cool-downs afterwards
    };
    const Case cases[] = {
        {"his tower brought down by another", lord_say_anger_at_loss, 3, 2, {}, 96, 0},
        {"again before the cool-down ran", lord_say_anger_at_loss, 3, 1, {}, 96, 0},
        {"he fells the local player's hut", lord_say_gloat, 1, 3, {{3, 4, 11}}, 96, 48},
        {"and another's, cooling down", lord_say_gloat, 2, 3, {}, 96, 48},
        {"a human fells a human's hut", lord_say_gloat, 1, 2, {}, 96, 48},
        {"a human's tower falls", lord_say_anger_at_loss, 1, 3, {}, 96, 48},
    };
    for (const Case& c : cases) {
        said.clear();
        c.line(c.owner, c.destroyer);
        EXPECT_EQ(said, c.heard) << c.what;
        EXPECT_EQ(players[3].ai_anger_cooldown, c.anger) << c.what;
        EXPECT_EQ(players[3].ai_gloat_cooldown, c.gloat) << c.what;
    }
    // Run down, the lord speaks to the player who brought his gate down; a dead lord never does.
    players[3].ai_anger_cooldown = 0;
    said.clear();
    lord_say_anger_at_loss(3, 1);
    EXPECT_EQ(said, (std::vector<Said>{{3, 4, 6}}));
    players[3].ai_gloat_cooldown = 0;
    chimp_table[3].dying = 1;
    said.clear();
    lord_say_gloat(1, 3);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(players[3].ai_gloat_cooldown, 0) << "no line, no cool-down";
}

// Who speaks on a fallen lord depends on who hears it: the local player 1 with the computer
// lord 3 on his team, lords 2 and 4 on teams of their own.
TEST_F(LordMessageTest, AFallenLordIsMournedByWhoeverHearsIt) {
    net_session.local_slot = 1;
    seat(1, 0);
    seat(2, 5);
    seat(3, 6);
    seat(4, 7);
    auto& teams = players.game_state.team_of_player;
    teams[1] = teams[3] = 1, teams[2] = 2, teams[4] = 4;
    struct Case {
        const char* what;
        int32_t killer, loser;
        std::vector<Said> heard;
    };
    const Case cases[] = {
        {"the listener's own lord fell", 2, 1, {{2, 5, 12}}},
        {"the listener killed him; his team mate praises it", 1, 2, {{2, 5, 7}, {3, 6, 17}}},
        {"a team mate fell", 4, 3, {{3, 6, 16}}},
        {"a team mate killed him", 3, 4, {{4, 7, 7}, {3, 6, 18}}},
        {"strangers", 2, 4, {{4, 7, 7}, {2, 5, 13}}},
        {"no killer", 0, 4, {}},
    };
    for (const Case& c : cases) {
        said.clear();
        chimp_table[c.loser].dying = 1;  // the loser speaks from his deathbed
        lords_speak_on_lord_killed(c.killer, c.loser);
        EXPECT_EQ(said, c.heard) << c.what;
        chimp_table[c.loser].dying = 0;
    }
    // A killer whose own lord has died meanwhile says nothing; the loser still does.
    chimp_table[2].dying = 1;
    said.clear();
    lords_speak_on_lord_killed(2, 4);
    EXPECT_EQ(said, (std::vector<Said>{{4, 7, 7}}));
}

}  // namespace
