#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "ai/ai_lords.h"
#include "ai/lord_messages.h"
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "ui/screen_manager.h"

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

// The wolf (lord 4) on the local player's team: thanked, he waits 20 ARMY turns before asking
// for goods again, whether this machine heard his thanks or not.
TEST_F(LordMessageTest, ThanksAlwaysStartTheLordsWaitBeforeHeAsksAgain) {
    net_session.local_slot = 1;
    net_session.slot_player_ids.fill(kNoPlayerId);
    net_session.slot_player_ids[1] = 1;
    seat(1, 0);
    const int32_t wolf = seat(3, 4);
    players.game_state.team_of_player[1] = players.game_state.team_of_player[3] = 1;
    lord_say_thanks(3, 1);
    EXPECT_EQ(said, (std::vector<Said>{{3, 4, LORD_MSG_THANKS}}));
    EXPECT_EQ(players[3].ai_thanks_cooldown, 20);
    players[3].ai_thanks_cooldown = 0;
    said.clear();
    lord_say_thanks(3, 1);  // within the 20 minutes of this machine: held back
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(players[3].ai_thanks_cooldown, 20);
    ai_lords.ask_ally_for_goods(3, GOODS_WOOD, 10);
    EXPECT_EQ(players[1].goods_request_kind[2], 0) << "thanked lately: he asks nothing";
    players[3].ai_thanks_cooldown = 0;
    players[3].food_in_store = 5;
    for (int32_t kind :
         {int32_t(GOODS_HOPS), int32_t(GOODS_WHEAT), int32_t(GOODS_ALE), int32_t(GOODS_BREAD)})
        ai_lords.ask_ally_for_goods(3, kind, 10);
    EXPECT_EQ(players[1].goods_request_kind[2], 0) << "no brewing goods, food only when hungry";
    ai_lords.ask_ally_for_goods(3, GOODS_WOOD, 10);
    EXPECT_EQ(players[1].goods_request_kind[2], GOODS_WOOD);
    EXPECT_EQ(players[1].goods_request_amount[2], 10);
    EXPECT_EQ(said.back(), (Said{3, 4, LORD_MSG_REQUEST}));
    ai_lords.ask_ally_for_goods(3, GOODS_STONE, 10);
    EXPECT_EQ(players[1].goods_request_kind[2], GOODS_WOOD) << "one open request at a time";
    said.clear();
    chimp_table[wolf].dying = 1;
    players[3].ai_thanks_cooldown = 0;
    lord_say_thanks(3, 1);
    EXPECT_EQ(players[3].ai_thanks_cooldown, 0) << "a dead lord's cool-downs stay";
}

// 30 enemy points near the castle ask for a lead of -20.
TEST_F(LordMessageTest, TheDangerCheckPleadsOnceUntilTheLordIsSafeAgain) {
    net_session.local_slot = 1;
    seat(1, 0);
    seat(3, 4);
    players.game_state.team_of_player[1] = players.game_state.team_of_player[3] = 1;
    PlayerRecord& r = players[3];
    r.enemy_pressure = 30;
    r.enemy_points_by_owner[1] = 30;
    siege_ai.home_troop_points[3] = 11;
    ai_lords.check_danger(3);
    EXPECT_EQ(r.ai_in_danger, 0);
    siege_ai.home_troop_points[3] = 10;
    ai_lords.check_danger(3);
    EXPECT_EQ(r.ai_in_danger, 1);
    EXPECT_EQ(said, (std::vector<Said>{{3, 4, LORD_MSG_PLEAD_HELP}, {3, 4, LORD_MSG_ASK_HELP}}));
    r.ai_plead_help_cooldown = r.ai_ask_help_cooldown = 0;
    said.clear();
    ai_lords.check_danger(3);
    EXPECT_TRUE(said.empty()) << "still in danger: no second plea";
    EXPECT_EQ(ai_lords.answer_help_request(3, 1), 0);
    EXPECT_EQ(said.back(), (Said{3, 4, LORD_MSG_NO_HELP}));
}

// The check runs on the lord's DEFENCE turn, before he chooses his target.
TEST_F(LordMessageTest, TheDefenceTurnFindsTheLordInDanger) {
    net_session.local_slot = 1;
    seat(1, 0);
    seat(3, 4);
    players.game_state.team_of_player[1] = players.game_state.team_of_player[3] = 1;
    PlayerRecord& r = players[3];
    r.enemy_pressure = 30;
    siege_ai.home_troop_points[3] = 10;
    players.game_state.ai_turn = {99, 99, 3};
    ai_lords.tick();
    EXPECT_EQ(r.ai_in_danger, 1);
    EXPECT_NE(std::find(said.begin(), said.end(), Said{3, 4, LORD_MSG_ASK_HELP}), said.end());
}

// The wolf grants a request with an army of 30; engineers do not count for an attack.
TEST_F(LordMessageTest, ALordAgreesWhenHisArmyIsLargeEnough) {
    net_session.local_slot = 1;
    seat(1, 0);
    seat(3, 4);
    PlayerRecord& r = players[3];
    r.ai_attack_army = 30;
    r.ai_army_counts[0] = 1;
    EXPECT_EQ(ai_lords.answer_help_request(3, 1), 1);
    EXPECT_EQ(ai_lords.answer_attack_request(3, 2, 1), 0);
    EXPECT_EQ(said, (std::vector<Said>{{3, 4, LORD_MSG_HELP_SENT}, {3, 4, LORD_MSG_NO_ATTACK2}}));
    r.ai_army_counts[0] = 0;
    EXPECT_EQ(ai_lords.answer_attack_request(3, 2, 1), 1);
    EXPECT_EQ(said.back(), (Said{3, 4, LORD_MSG_WILL_ATTACK}));
    EXPECT_EQ(ai_lords.answer_help_request(1, 3), 0) << "a human is no lord to answer";
}

// In a skirmish the rat (weight 3, line 5) and the pig (weight 3, line 10) of the other side may
// reply to a quick-chat line; the abbot on the local player's team never does. Who replies is
// this machine's own draw: the shared random table does not move.
TEST_F(LordMessageTest, AQuickChatLineDrawsOneReplyFromTheOtherSide) {
    NetSession& n = net_session;
    n.net_mode = NET_MODE_SKIRMISH_SETUP;
    n.local_slot = 1;
    n.slot_player_ids.fill(kNoPlayerId);
    n.slot_player_ids[1] = 1;
    screen_manager.current_view = VIEW_GAME;
    seat(1, 0);
    auto& teams = players.game_state.team_of_player;
    teams = {0, 1, 1, 2, 3, 0, 0, 0, 0};
    const struct { int32_t slot, lord; } lords[] = {{2, SK_ABBOT}, {3, SK_RAT}, {4, SK_PIG}};
    for (auto l : lords) {
        seat(l.slot, l.lord);
        n.computer_slots[size_t(l.slot)] = l.lord;
    }
    const RandomTable before = random_table;
    int32_t rat = 0, pig = 0;
    for (int32_t i = 0; i < 20; ++i) {
        ai_lords.arm_ally_request();
        advance_ms(2000);
        ai_lords.ally_request_tick();
        EXPECT_NE(ai_lords.ally_request_time, 0u) << "the reply waits two seconds";
        advance_ms(1);
        ai_lords.ally_request_tick();
        EXPECT_EQ(ai_lords.ally_request_time, 0u);
        rat += n.chat_code == -(5 + 1) ? 1 : 0;
        pig += n.chat_code == -(10 + 1) ? 1 : 0;
        n.chat_code = 0;
    }
    EXPECT_EQ(rat + pig, 20);
    EXPECT_GT(rat, 0);
    EXPECT_GT(pig, 0);
    EXPECT_EQ(random_table.primary_cursor, before.primary_cursor);
    EXPECT_EQ(random_table.primary_value, before.primary_value);
    n.computer_slots[3] = n.computer_slots[4] = 0;
    ai_lords.arm_ally_request();
    advance_ms(3000);
    ai_lords.ally_request_tick();
    EXPECT_EQ(n.chat_code, 0) << "only allies left: nobody replies";
    EXPECT_EQ(ai_lords.ally_request_time, 0u);
}

// The table has no line for the Ostrabend: alone on the other side he never replies, and the
// abbot after him in the table says his own line, not his neighbour's.
TEST_F(LordMessageTest, TheOstrabendNeverRepliesAndTheAbbotSaysHisOwnLine) {
    NetSession& n = net_session;
    n.net_mode = NET_MODE_SKIRMISH_SETUP;
    n.local_slot = 1;
    n.slot_player_ids.fill(kNoPlayerId);
    n.slot_player_ids[1] = 1;
    screen_manager.current_view = VIEW_GAME;
    seat(1, 0);
    players.game_state.team_of_player = {0, 1, 2, 0, 0, 0, 0, 0, 0};
    seat(2, SK_OSTRABEND);
    n.computer_slots[2] = SK_OSTRABEND;
    ai_lords.arm_ally_request();
    advance_ms(2001);
    ai_lords.ally_request_tick();
    EXPECT_EQ(n.chat_code, 0);
    seat(2, SK_ABBOT);
    n.computer_slots[2] = SK_ABBOT;
    ai_lords.arm_ally_request();
    advance_ms(2001);
    ai_lords.ally_request_tick();
    EXPECT_EQ(n.chat_code, -(12 + 1));
}

}  // namespace
