#include "frontend/mission_loading.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "tests/frontend/front_end_fixture.h"
#include "world/world_map.h"

namespace {

TEST(CampaignMissionTable, NamesChapterAndLetterOfEveryMission) {
    struct Case {
        int32_t mission;
        const char* map;
        int32_t chapter;
        char letter;
    };
    const Case cases[] = {
        {1, "ombrevias_mission1a.map", 1, 'a'},  {5, "ombrevias_mission1e.map", 1, 'e'},
        {6, "ombrevias_mission2a.map", 2, 'a'},  {12, "ombrevias_mission3b.map", 3, 'b'},
        {19, "ombrevias_mission4d.map", 4, 'd'}, {20, "ombrevias_mission4e.map", 4, 'e'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        EXPECT_STREQ(CAMPAIGN_MISSION_MAPS[size_t(c.mission - 1)], c.map);
        EXPECT_EQ(mission_chapter(c.mission), c.chapter);
        EXPECT_EQ(mission_letter(c.mission), c.letter);
    }
    EXPECT_EQ(mission_chapter(0), 0);
    EXPECT_EQ(mission_chapter(21), 0);
}

class MissionLoadingTest : public FrontEndGameTest {};

TEST_F(MissionLoadingTest, TargetDateOfTheLastChapterByMissionAndStartMonth) {
    struct Case {
        int32_t mission, month, year;
        int32_t target_month, target_year;
    };
    const Case cases[] = {
        {16, 4, 1190, 4, 1190}, {17, 11, 1190, 0, 1191}, {18, 2, 1190, 3, 1190},
        {19, 9, 1190, 3, 1191}, {20, 10, 1190, 1, 1191},
    };
    GameStateArea& g = players.game_state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        game_session.current_mission = c.mission;
        g.game_month = c.month;
        g.game_year = c.year;
        g.script_state = g.script_flags = g.extra_alert = 7;
        set_mission_target_date();
        EXPECT_EQ(g.alert_month, c.target_month);
        EXPECT_EQ(g.alert_year, c.target_year);
        EXPECT_EQ(g.script_state + g.script_flags + g.extra_alert, 0);
    }
    // Earlier missions have no target date.
    game_session.current_mission = 15;
    g.alert_month = 5;
    set_mission_target_date();
    EXPECT_EQ(g.alert_month, 5);
}

TEST_F(MissionLoadingTest, TheSessionsValuesSurviveWhateverTheMapHolds) {
    // The map file carries a game mode, local slot, mission and briefing of its own.
    game_session.game_mode = GAME_MODE_TUTORIAL;
    net_session.local_slot = 6;
    game_session.current_mission = 30;
    for (auto& met : scenario.condition_met)
        met.fill(0x55);
    scenario.start_year = 1205;  // start year
    scenario.start_month = 8;    // start month
    write_generated("Islet", "Prepared");

    game_session.game_mode = GAME_MODE_MAP_PLAY;
    net_session.local_slot = 2;
    game_session.current_mission = 28;
    players.game_state.difficulty = 3;
    ASSERT_TRUE(load_mission_map("Prepared.map")) << front_end_notice;
    EXPECT_EQ(game_session.game_mode, GAME_MODE_MAP_PLAY);
    EXPECT_EQ(net_session.local_slot, 2);
    EXPECT_EQ(game_session.current_mission, 28);
    EXPECT_EQ(players.game_state.difficulty, 3);
    EXPECT_EQ(world_map.map_size, 160);
    EXPECT_EQ(game_session.turn, 1);
    // The briefing is empty and the clock starts at the scenario's date.
    EXPECT_EQ(scenario.condition_met[0][0], 0);
    EXPECT_EQ(scenario.condition_met.back().back(), 0);
    EXPECT_EQ(players.game_state.game_year, 1205);
    EXPECT_EQ(players.game_state.game_month, 8);
    EXPECT_TRUE(front_end_notice.empty());
}

TEST_F(MissionLoadingTest, AMapThatCannotBeReadLeavesNothingOfItselfAndSaysWhy) {
    write_generated("Islet", "Damaged");
    {  // cut the file short
        std::string path = written_path();
        std::replace(path.begin(), path.end(), '\\', '/');
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    }
    struct Case {
        const char* name;
        const char* names_in_notice;
    };
    const Case cases[] = {
        {"Damaged.map", "Damaged: "},
        {"Missing.map", "Missing: "},
        {"../outside.map", "outside: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_generated("Islet", "Whole");
        ASSERT_TRUE(load_mission_map("Whole.map"));
        ASSERT_EQ(world_map.map_size, 160);
        EXPECT_FALSE(load_mission_map(c.name));
        // The map's name, never a path or a file name with its extension.
        EXPECT_EQ(front_end_notice.rfind(c.names_in_notice, 0), 0u) << front_end_notice;
        EXPECT_EQ(front_end_notice.find_first_of("\\/"), std::string::npos) << front_end_notice;
        EXPECT_GT(front_end_notice.size(), std::string(c.names_in_notice).size() + 2);
        // The world is the empty one of start-up, not the previous map's nor half of this one.
        EXPECT_EQ(world_map.map_size, 400);
    }
}

TEST_F(MissionLoadingTest, CampaignMissionsOutsideTheTableLoadNothing) {
    EXPECT_FALSE(load_campaign_mission(0));
    EXPECT_FALSE(load_campaign_mission(21));
    EXPECT_TRUE(front_end_notice.empty());
    // A listed mission that is not installed is reported by its file name.
    EXPECT_FALSE(load_campaign_mission(3));
    EXPECT_EQ(front_end_notice.rfind("ombrevias_mission1c: ", 0), 0u) << front_end_notice;
}

TEST_F(MissionLoadingTest, TheScenariosStartGoodsAndTroopsBecomeTheGames) {
    // The scenario keeps its 25 goods by kind and its 20 troop counts in its own sections; the
    // goods of kind 8 are kept a place above where the game counts them.
    struct Case {
        size_t kind;
        int32_t in_scenario, in_game;
    };
    const Case goods[] = {
        {GOODS_WOOD, 120, 120}, {GOODS_STONE, 40, 40},    {GOODS_PITCH, 5, 30},
        {GOODS_KIND8, 30, 0},   {GOODS_GOLD, 1500, 1500}, {24, 7, 7},
    };
    std::array<int32_t, 25> scenario_goods{};
    for (const Case& c : goods)
        scenario_goods[c.kind] = c.in_scenario;
    std::array<int32_t, 20> scenario_troops{};
    scenario_troops[0] = 12, scenario_troops[19] = 3;
    write_generated("Islet", "Stocked");
    scenario.starting_goods = scenario_goods;
    scenario.starting_troops = scenario_troops;
    // The map's own game state carries other start values, which the scenario's replace.
    players.game_state.start_goods.fill(999);
    players.game_state.start_troops.fill(999);
    write_current("Stocked");
    players.game_state.start_goods.fill(0);
    scenario.starting_goods.fill(0);

    net_session.net_mode = NET_MODE_SINGLE;
    ASSERT_TRUE(load_mission_map("Stocked.map")) << front_end_notice;
    const GameStateArea& g = players.game_state;
    for (const Case& c : goods) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(g.start_goods[c.kind], c.in_game);
        // Every player is handed them to take into his stores.
        EXPECT_EQ(players[1].pending_goods[c.kind], c.in_game);
        EXPECT_EQ(players[8].pending_goods[c.kind], c.in_game);
    }
    EXPECT_EQ(g.start_goods[GOODS_HOPS], 0);
    EXPECT_EQ(g.start_troops, scenario_troops);
}

// Lords of players 1..4 (player 4's already gone) and eleven archers, one of them player 2's.
struct LordsAndArchers {
    std::array<int32_t, 5> lords{};
    std::array<int32_t, 11> archers{};
};

LordsAndArchers place_lords_and_archers() {
    LordsAndArchers placed;
    auto place = [](int32_t type, int32_t player, int32_t x) {
        const int32_t row = chimp_table.create_chimp(player, player, x * 8, 200 * 8, 0, type);
        chimp_table.rows[size_t(row)].new_type = int16_t(type);
        chimp_table.activate_chimp(row);
        chimp_table.rows[size_t(row)].colour = player;
        return row;
    };
    for (int32_t p = 1; p <= 4; ++p)
        placed.lords[size_t(p)] = place(CHIMP_LORD, p, 190 + p);
    // Player 4's lord is gone as the game removes a chimp: out of his tile's list, row freed.
    chimp_table.remove_chimp(placed.lords[4]);
    for (size_t k = 0; k < placed.archers.size(); ++k)
        placed.archers[k] = place(CHIMP_ARCHER, k == 2 ? 2 : 1, 200 + int32_t(k / 4));
    return placed;
}

TEST_F(MissionLoadingTest, EnemyLordsAreMarkedByKind) {
    struct Case {
        int32_t kind;
        bool network;
        std::array<int16_t, 4> marks;  // lords of players 1..4
    };
    const Case cases[] = {
        {1, false, {0, 0, 0, 0}}, {4, false, {0, 0, 0, 0}},  {5, false, {0, 1, 1, 0}},
        {6, false, {0, 1, 1, 0}}, {8, false, {0, 1, 1, 0}},  {15, false, {0, 1, 1, 0}},
        {9, false, {0, 0, 0, 0}}, {16, false, {1, 1, 1, 0}},  // every slot is played
        {20, true, {0, 1, 0, 0}},  // a network game: only the slots still in the game
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        chimp_table.clear();
        const LordsAndArchers placed = place_lords_and_archers();
        NetSession& n = net_session;
        n.local_slot = 1;
        n.net_mode = c.network ? 2 : NET_MODE_SINGLE;
        n.slot_player_ids.fill(kNoPlayerId);
        n.slot_player_ids[1] = 11, n.slot_player_ids[2] = 12, n.slot_player_ids[3] = 13;
        n.slot_in_game.fill(0);
        n.slot_in_game[2] = 1;
        chimp_table.flag_enemy_lords(c.kind);
        for (int32_t p = 1; p <= 4; ++p)
            EXPECT_EQ(chimp_table.rows[size_t(placed.lords[size_t(p)])].enemy_lord_mark,
                      c.marks[size_t(p - 1)])
                << "player " << p;
        EXPECT_EQ(chimp_table.rows[size_t(placed.archers[0])].enemy_lord_mark, 0);
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

TEST_F(MissionLoadingTest, TheFirstMissionDressesEightOfPlayerOnesArchersInPlayerThreesColour) {
    net_session.local_slot = 1;
    net_session.net_mode = NET_MODE_SINGLE;
    struct Case {
        int32_t mission;
        const char* map;
        int32_t dressed;      // archers in player 3's colour
        int16_t lord_2_mark;  // the mark on another player's lord
    };
    const Case cases[] = {{1, "ombrevias_mission1a", 8, 0}, {5, "ombrevias_mission1e", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        write_generated("Islet", c.map);
        const LordsAndArchers placed = place_lords_and_archers();
        write_current(c.map);
        chimp_table.clear();
        game_session.current_mission = c.mission;
        ASSERT_TRUE(load_campaign_mission(c.mission)) << front_end_notice;
        // In table order, the first eight of player 1's: player 2's archer and the last two
        // keep their own colour.
        int32_t dressed = 0;
        for (size_t k = 0; k < placed.archers.size(); ++k) {
            const int32_t colour = chimp_table.rows[size_t(placed.archers[k])].colour;
            if (colour == 3) ++dressed;
            const bool expected = c.dressed > 0 && k != 2 && k <= 8;
            EXPECT_EQ(colour, expected ? 3 : k == 2 ? 2 : 1) << k;
        }
        EXPECT_EQ(dressed, c.dressed);
        EXPECT_EQ(chimp_table.rows[size_t(placed.lords[1])].enemy_lord_mark, 0);
        EXPECT_EQ(chimp_table.rows[size_t(placed.lords[2])].enemy_lord_mark, c.lord_2_mark);
    }
}

}  // namespace
