#include "frontend/mission_loading.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "net/net_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "tests/frontend/front_end_fixture.h"
#include "ui/screen_manager.h"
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
        screen_manager.current_mission = c.mission;
        g.game_month = c.month;
        g.game_year = c.year;
        g.script_state = g.script_flags = g.extra_alert = 7;
        set_mission_target_date();
        EXPECT_EQ(g.alert_month, c.target_month);
        EXPECT_EQ(g.alert_year, c.target_year);
        EXPECT_EQ(g.script_state + g.script_flags + g.extra_alert, 0);
    }
    // Earlier missions have no target date.
    screen_manager.current_mission = 15;
    g.alert_month = 5;
    set_mission_target_date();
    EXPECT_EQ(g.alert_month, 5);
}

TEST_F(MissionLoadingTest, TheSessionsValuesSurviveWhateverTheMapHolds) {
    // The map file carries a game mode, local slot, mission and briefing of its own.
    screen_manager.game_mode = GAME_MODE_TUTORIAL;
    net_session.local_slot = 6;
    screen_manager.current_mission = 30;
    scenario_saved_state.briefing_block.fill(0x55);
    scenario_saved_state.briefing_value1 = 1205;  // start year
    scenario_saved_state.briefing_value2 = 8;     // start month
    write_generated("Islet", "Prepared");

    screen_manager.game_mode = GAME_MODE_MAP_PLAY;
    net_session.local_slot = 2;
    screen_manager.current_mission = 28;
    players.game_state.difficulty = 3;
    ASSERT_TRUE(load_mission_map("Prepared.map")) << front_end_notice;
    EXPECT_EQ(screen_manager.game_mode, GAME_MODE_MAP_PLAY);
    EXPECT_EQ(net_session.local_slot, 2);
    EXPECT_EQ(screen_manager.current_mission, 28);
    EXPECT_EQ(players.game_state.difficulty, 3);
    EXPECT_EQ(world_map.map_size, 100);
    EXPECT_EQ(screen_manager.turn, 1);
    // The briefing is empty and the clock starts at the scenario's date.
    EXPECT_EQ(scenario_saved_state.briefing_block[0], 0);
    EXPECT_EQ(scenario_saved_state.briefing_block.back(), 0);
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
        {"Damaged.map", "Damaged.map"},
        {"Missing.map", "Missing.map"},
        {"../outside.map", "../outside.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_generated("Islet", "Whole");
        ASSERT_TRUE(load_mission_map("Whole.map"));
        ASSERT_EQ(world_map.map_size, 100);
        EXPECT_FALSE(load_mission_map(c.name));
        EXPECT_NE(front_end_notice.find(c.names_in_notice), std::string::npos) << front_end_notice;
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
    EXPECT_NE(front_end_notice.find("ombrevias_mission1c.map"), std::string::npos);
}

}  // namespace
