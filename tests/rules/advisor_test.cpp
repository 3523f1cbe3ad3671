/*
 * Exercises the advisor's spoken remarks and the player ranking behind them, with the local player
 * in slot 1. Kill and loss points are added, an analysis folds them into histories, and the remark
 * is read back as a file name from the sound manager, while lord lines arrive through callbacks in
 * a shared list. Ranking tests set populations, at ten points a head, and move the fake clock on
 * to bring the frame check due. The first frame check in the game view resets the statistics, so
 * timed tests call it once beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/advisor.h"
#include "rules/game_session.h"
#include "rules/player_ranking.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "ui/screen_manager.h"

namespace {

constexpr uint32_t kRankPeriod = 300000;

// The lord lines the advisor set off, as (line, player); line 'v' victory, 'w' winning, 'l'
// losing.
std::vector<std::pair<char, int32_t>> lord_lines;

class AdvisorTest : public GameTest {
protected:
    // Also called directly by tests that loop over cases, so it must bring back all the state a
    // case changes, including the advisor's histories.
    void SetUp() override {
        GameTest::SetUp();
        lord_lines.clear();
        advisor_lord_lines = {[](int32_t p) { lord_lines.emplace_back('v', p); },
                              [](int32_t p) { lord_lines.emplace_back('w', p); },
                              [](int32_t p) { lord_lines.emplace_back('l', p); }};
        net_session.local_slot = 1;
        screen_manager.current_view = VIEW_GAME;
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        screen_manager.speech_flag = 1;
        players.game_state.market_prices = {};
        players.game_state.team_of_player = {0, 1, 1, 3, 4, 5, 6, 7, 8};
        reset_advisor_stats();
    }

    // What the advisor says now, by file name; "" when nothing.
    static std::string said() {
        // Reading clears the remembered name; without this an old remark would pass for a new one
        // at the next call.
        std::string s = fx_manager.remembered_speech;
        fx_manager.remembered_speech.clear();
        return s;
    }

    // One analysis period in which the local player killed and lost these troop points.
    static std::string period(int32_t kills, int32_t lost_to_2 = 0, int32_t lost_to_3 = 0) {
        // Losses are negated because the loss call takes negative values, while the histories hold
        // them positive: -40 is stored as 40.
        advisor_add_kill_value(kills);
        advisor_add_chimp_loss(-lost_to_2, 2);
        advisor_add_chimp_loss(-lost_to_3, 3);
        advisor_analyse();
        return said();
    }

    // A player who took part in the game, with a living lord and a score of pop x 10.
    static void take_part(int32_t player, int32_t pop, bool computer = false) {
        // A computer player has no player id but a marked computer slot; a slot with neither
        // counts as given up. The lord sits at index 100 + player, which kill_lord relies on.
        net_session.slot_in_game[size_t(player)] = 1;
        net_session.slot_player_ids[size_t(player)] = computer ? kNoPlayerId : 100 + player;
        net_session.computer_slots[size_t(player)] = computer ? 1 : 0;
        Chimp& lord = chimp_table[100 + player];
        lord.status = CHIMP_STATUS_ALIVE;
        lord.type = CHIMP_LORD;
        lord.player = int16_t(player);
        lord.dying = 0;
        players[player].pop = pop;
    }
    static void kill_lord(int32_t player) { chimp_table[100 + player].dying = 1; }

    // Ranks the players in the order given: the first scores highest.
    static void rank_in_order(std::initializer_list<int32_t> order) {
        // Populations run down from 100, so {2, 1, 3} gives 100, 99 and 98, with scores ten apart.
        // Players left out keep their earlier population and may still outrank those listed.
        int32_t pop = 100;
        for (const int32_t p : order)
            players[p].pop = pop--;
    }

    // Five minutes later, the frame's advisor check; what it said.
    static std::string rank_check() {
        advance_ms(kRankPeriod);
        update_advisor();
        return said();
    }
};

// The class is positive when kills lead, from 1 at 150 percent of the losses to 7 at 270, and
// negative when losses lead, from -1 at 150 percent to -3 at 240. A smaller lead, such as 149
// against 100, is 0. The last two rows use values whose hundredfold does not fit in 32 bits.
TEST_F(AdvisorTest, StrengthRatioClassesByKillsAgainstLosses) {
    struct Case {
        int32_t a, b, expected;
    };
    for (const Case& c :
         {Case{0, 0, 0}, Case{-5, 1, 0}, Case{300, 100, 7}, Case{150, 100, 1}, Case{149, 100, 0},
          Case{169, 100, 1}, Case{170, 100, 2}, Case{269, 100, 6}, Case{270, 100, 7},
          Case{100, 150, -1}, Case{100, 189, -1}, Case{100, 190, -2}, Case{100, 239, -2},
          Case{100, 240, -3}, Case{100, 100, 0}, Case{0, 1000000000, -3}, Case{2000000000, 3, 7}}) {
        EXPECT_EQ(strength_ratio_class(c.a, c.b), c.expected) << c.a << " / " << c.b;
    }
}

// A period without fighting closes the bout, so the remark is expected only from the period(0) at
// the end. In the second case kills total 460 against 300 lost, 153 percent and class 1, while the
// last two periods give 360 against 200, 180 percent and class 2.
TEST_F(AdvisorTest, AFinishedBoutOfFightingIsJudgedByItsRecentAndOverallClass) {
    struct Period {
        int32_t kills, lost_to_2, lost_to_3;
    };
    struct Case {
        const char* what;
        std::vector<Period> fighting;  // the periods before the quiet one
        const char* spoken;
        std::vector<std::pair<char, int32_t>> lines;
    };
    const Case cases[] = {
        {"200 killed without loss", {{100, 0, 0}, {100, 0, 0}}, "Genie_39.wav", {}},
        {"recent 2, overall 1", {{100, 100, 0}, {180, 100, 0}, {180, 100, 0}}, "Genie_30.wav", {}},
        {"even throughout", {{100, 0, 100}, {100, 0, 100}}, "Genie_29.wav", {}},
        {"even lately, won before", {{900, 0, 0}, {100, 0, 100}, {100, 0, 100}}, "", {}},
        {"recent -3, overall -2", {{100, 0, 150}, {50, 0, 120}, {50, 0, 120}}, "Genie_43.wav", {}},
        {"routed by an enemy", {{10, 50, 100}, {10, 50, 100}}, "Genie_44.wav", {{'v', 3}}},
        {"routed by a teammate", {{10, 100, 50}, {10, 100, 50}}, "Genie_44.wav", {}},
        {"too little fighting", {{70, 0, 0}, {70, 0, 0}}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (const Period& p : c.fighting)
            EXPECT_EQ(period(p.kills, p.lost_to_2, p.lost_to_3), "");
        // The two routed cases differ only in who took the most: 200 of the 300 points go either
        // to player 3, an enemy who gloats, or to player 2, a teammate who stays silent.
        EXPECT_EQ(period(0), c.spoken);
        EXPECT_EQ(lord_lines, c.lines);
        // After a remark the advisor waits two rounds; with none it may still speak.
        EXPECT_EQ(advisor_stats.quiet_periods == 0, *c.spoken != 0);
    }
}

TEST_F(AdvisorTest, GloatingFallsToTheKillerWhoTookMostAndTiesToTheLowerPlayer) {
    // Players 2 and 3 are now both enemies of player 1, and each takes 100 + 100 = 200 points, so
    // only the tie rule picks the speaker.
    players.game_state.team_of_player = {0, 1, 2, 2, 4, 5, 6, 7, 8};
    period(10, 100, 100);
    period(10, 100, 100);
    EXPECT_EQ(period(0), "Genie_44.wav");
    EXPECT_EQ(lord_lines, (std::vector<std::pair<char, int32_t>>{{'v', 2}}));
}

// The skipped analysis keeps the pending points and moves no history: 100 kills before it and 30
// after reach the history as a single period of 130. The analysis that goes through then clears
// the pending kills.
TEST_F(AdvisorTest, APeriodIsSkippedWhileTheObjectPanelIsOpenAndItsFightingCountsIntoTheNext) {
    advisor_add_kill_value(100);
    advisor_add_chimp_loss(-40, 3);
    screen_manager.current_view = VIEW_GAME_OBJECT_PANEL;
    advisor_analyse();
    EXPECT_EQ(advisor_stats.kill_history[0], 0);
    EXPECT_EQ(advisor_stats.quiet_periods, 0);
    screen_manager.current_view = VIEW_GAME;
    advisor_add_kill_value(30);
    advisor_analyse();
    EXPECT_EQ(advisor_stats.kill_history[0], 130);
    EXPECT_EQ(advisor_stats.loss_history[0], 40);
    EXPECT_EQ(advisor_stats.loss_history_by_killer[3][0], 40);
    EXPECT_EQ(advisor_stats.kills, 0);
}

TEST_F(AdvisorTest, NoAnalysisOnceTheGameIsDecidedOrInTheCombatCampaign) {
    const auto analysed = [] {
        advisor_add_kill_value(10);
        advisor_analyse();
        return advisor_stats.kill_history[0] != 0;
    };
    // Each bar is lifted before the next is set, so every refusal has a single cause.
    players[1].game_result = 1;
    EXPECT_FALSE(analysed());
    players[1].game_result = 0;
    players[1].lord_killed = 1;
    EXPECT_FALSE(analysed());
    players[1].lord_killed = 0;
    game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    EXPECT_FALSE(analysed());
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    EXPECT_TRUE(analysed());
}

TEST_F(AdvisorTest, ManyStructuresLostLatelyBringARemarkAndClearTheirHistory) {
    struct Case {
        std::vector<int32_t> lost;  // per period
        std::vector<bool> remark;
    };
    // The figures fit a sum over the last five periods that must reach 6: 1 + 1 + 4 does, while
    // seven periods of 1 never hold more than 5. In the third case 3 + 3 brings the remark and
    // empties the history, so the later 1 starts from nothing.
    const Case cases[] = {
        {{1, 1, 4}, {false, false, true}},
        {{1, 1, 1, 1, 1, 1, 1}, {false, false, false, false, false, false, false}},
        {{3, 3, 0, 1}, {false, true, false, false}},
        {{6, 6}, {true, true}},
    };
    for (const Case& c : cases) {
        SetUp();
        for (size_t i = 0; i < c.lost.size(); ++i) {
            advisor_add_structure_loss(c.lost[i]);
            EXPECT_EQ(period(0) == "Genie_41.wav", c.remark[i]) << i;
        }
        if (c.remark.back()) {
            EXPECT_EQ(advisor_stats.structures_lost, (std::array<int32_t, 5>{}));
        }
    }
}

TEST_F(AdvisorTest, TheRankingScoreValuesGoodsAtTheirSellPriceByGroup) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> stock;  // goods kind, units
        int32_t score;
    };
    // Each group is valued in gold and divided by ten on its own, rounding down. Wood and ale are
    // one group, so 5 + 5 gives 10 / 10 = 1, whereas wood and bread are two, each 5 / 10 = 0.
    const Case cases[] = {
        {"wood", {{GOODS_WOOD, 100}}, 10},
        {"raw goods summed before dividing", {{GOODS_WOOD, 5}, {GOODS_ALE, 5}}, 1},
        {"groups divided apart", {{GOODS_WOOD, 5}, {GOODS_BREAD, 5}}, 0},
        {"food", {{GOODS_APPLES, 20}, {GOODS_CHEESE, 10}}, 3},
        {"arms", {{GOODS_BOWS, 10}, {GOODS_METAL_ARMOUR, 10}}, 2},
        {"pitch, wheat and kinds 1 and 5 count nothing",
         {{GOODS_PITCH, 100}, {GOODS_WHEAT, 100}, {GOODS_KIND1, 100}, {GOODS_KIND5, 100}},
         0},
        {"gold only by its own term", {{GOODS_GOLD, 1000}}, 100},
    };
    for (auto& price : players.game_state.market_prices)
        price.sell = 5;  // one gold a unit
    // Prices are for five units, so this one would value gold at a hundred a unit. The score must
    // ignore it: 1000 gold counts 1000 / 10 = 100.
    players.game_state.market_prices[GOODS_GOLD].sell = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        players[2].goods = {};
        for (const auto& [kind, units] : c.stock)
            players[2].goods[size_t(kind)] = units;
        EXPECT_EQ(player_ranking_score(2), c.score);
    }
    players[2].goods = {};
    players[2].pop = 7;
    players[2].troop_strength = 33;
    EXPECT_EQ(player_ranking_score(2), 103);
}

TEST_F(AdvisorTest, RanksFollowTheScoreWithTiesToTheLowerPlayerAndLivingLordsOnly) {
    take_part(1, 10);
    take_part(2, 50);
    take_part(3, 50);
    take_part(4, 90);
    take_part(6, 5, true);
    players[6].ai_lord = 9;
    // player_rank counts from 1, with 0 for no rank, while player_at_rank counts from 0, with -1
    // for nobody.
    EXPECT_EQ(player_rank(4), 1);
    EXPECT_EQ(player_rank(2), 2);
    EXPECT_EQ(player_rank(3), 3);
    EXPECT_EQ(local_player_rank(), 4);
    EXPECT_EQ(player_rank(5), 0);  // took no part
    EXPECT_EQ(player_rank(0), 0);
    kill_lord(4);
    EXPECT_EQ(player_rank(4), 0);
    EXPECT_EQ(player_at_rank(0), 2);
    EXPECT_EQ(player_at_rank(3), 6);
    EXPECT_EQ(player_at_rank(4), -1);
    EXPECT_EQ(last_ranked_player(), 6);
    // Zero while a human leads, even though a computer lord is ranked. Once player 6 leads, the
    // result is one less than his ai_lord: 9 - 1 = 8.
    EXPECT_EQ(leading_ai_lord(), 0);
    players[6].pop = 1000;
    EXPECT_EQ(leading_ai_lord(), 8);
    // A ranked player whose slot was given up keeps his place unnamed.
    net_session.slot_player_ids[2] = kNoPlayerId;
    EXPECT_EQ(player_at_rank(1), -1);
    EXPECT_EQ(player_rank(2), 2);
}

TEST_F(AdvisorTest, WithNoLivingLordNobodyIsLastOrAtAnyRank) {
    take_part(1, 10);
    take_part(2, 20);
    kill_lord(1);
    kill_lord(2);
    EXPECT_EQ(last_ranked_player(), -1);
    for (const int32_t index : {-1, 0, 7, 8})
        EXPECT_EQ(player_at_rank(index), -1) << index;
}

TEST_F(AdvisorTest, RankAnnouncementsEveryFiveMinutesOnTheFakeClock) {
    net_session.net_mode = NET_MODE_NETWORK;
    for (int32_t p = 1; p <= 5; ++p)
        take_part(p, 10);
    update_advisor();  // entering the game view resets the statistics
    struct Step {
        std::initializer_list<int32_t> order;
        const char* spoken;
        int32_t last_rank;
    };
    // First place brings Genie_40 when kept, Genie_25 after a rise of three and, at the end of the
    // test, Genie_15 after a rise from third, so the remark depends on the old rank as well as the
    // new. As the rise of three leaves 4 stored, repeating the order repeats the remark.
    const Step steps[] = {
        {{1, 2, 3, 4, 5}, "", 1},  // the first check only stores
        {{1, 2, 3, 4, 5}, "Genie_40.wav", 1},
        {{2, 1, 3, 4, 5}, "Genie_16.wav", 2},
        {{2, 3, 4, 1, 5}, "Genie_18.wav", 4},
        {{1, 2, 3, 4, 5}, "Genie_25.wav", 4},  // a rise of three keeps the old rank
        {{1, 2, 3, 4, 5}, "Genie_25.wav", 4},
        {{2, 3, 1, 4, 5}, "Genie_17.wav", 3},
    };
    for (const Step& s : steps) {
        rank_in_order(s.order);
        EXPECT_EQ(rank_check(), s.spoken) << s.last_rank;
        EXPECT_EQ(advisor_stats.last_rank, s.last_rank);
    }
    // Not before five minutes, and not while paused.
    rank_in_order({1, 2, 3, 4, 5});
    advance_ms(kRankPeriod - 1);
    update_advisor();
    EXPECT_EQ(said(), "");
    game_session.game_paused = 1;
    // The last millisecond passes during the pause and still counts, so the check is due at once
    // when the game resumes.
    advance_ms(1);
    update_advisor();
    EXPECT_EQ(said(), "");
    game_session.game_paused = 0;
    update_advisor();
    EXPECT_EQ(said(), "Genie_15.wav");
}

TEST_F(AdvisorTest, TheFrameCheckSleepsInSinglePlayerAndResetsOnReenteringTheGameView) {
    for (int32_t p = 1; p <= 3; ++p)
        take_part(p, 10);
    update_advisor();
    // A marker value: it lasts until the statistics are reset, so the expectations below can tell
    // a reset from a mere change of view.
    advisor_stats.kills = 80;
    EXPECT_EQ(rank_check(), "");  // single player: no rank check
    EXPECT_EQ(advisor_stats.last_rank, -1);
    screen_manager.current_view = VIEW_GAME_OBJECT_PANEL;
    update_advisor();
    screen_manager.current_view = VIEW_GAME;
    update_advisor();
    EXPECT_EQ(advisor_stats.kills, 80);  // the object panel is still the game
    screen_manager.current_view = VIEW_HELP;
    update_advisor();
    screen_manager.current_view = VIEW_GAME;
    update_advisor();
    EXPECT_EQ(advisor_stats.kills, 0);
}

TEST_F(AdvisorTest, TheComputerAllyCheersOrWorriesOnceByTheTeamsPlaces) {
    net_session.net_mode = NET_MODE_NETWORK;
    players.game_state.team_of_player = {0, 1, 1, 3, 3, 5, 6, 7, 8};
    take_part(1, 10);
    take_part(2, 10, true);
    take_part(3, 10);
    take_part(4, 10);
    update_advisor();
    rank_in_order({2, 1, 3, 4});
    rank_check();  // stores rank 2
    struct Step {
        std::initializer_list<int32_t> order;
        int32_t mood;
        std::vector<std::pair<char, int32_t>> lines;
    };
    // Mood 0 goes with the cheer, 2 with the worry and 1 with neither. The lord speaks only when
    // the mood changes, so the fourth step, with enemies second and last, lets the same worry be
    // said again in the fifth.
    const Step steps[] = {
        {{2, 1, 3, 4}, 0, {{'w', 2}}},  // second on the team, last not
        {{2, 1, 4, 3}, 0, {}},          // said once
        {{3, 1, 4, 2}, 2, {{'l', 2}}},  // second and last on the team
        {{1, 3, 2, 4}, 1, {}},         {{3, 1, 4, 2}, 2, {{'l', 2}}},
    };
    for (const Step& s : steps) {
        lord_lines.clear();
        rank_in_order(s.order);
        EXPECT_NE(rank_check(), "");
        EXPECT_EQ(advisor_stats.ally_mood, s.mood);
        EXPECT_EQ(lord_lines, s.lines);
    }
    // An ally whose lord has died says nothing.
    kill_lord(2);
    lord_lines.clear();
    // Player 1 is second and player 4 last, which would bring a cheer from a living ally.
    rank_in_order({3, 1, 4});
    EXPECT_EQ(rank_check(), "Genie_16.wav");
    EXPECT_EQ(advisor_stats.ally_mood, 1);
    EXPECT_TRUE(lord_lines.empty());
}

}  // namespace
