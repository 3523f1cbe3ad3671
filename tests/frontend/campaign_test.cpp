// The campaigns as the player meets them: which missions the lists offer, the presses that
// start one, the campaign map's changes, the briefing, and a mission played to its end leading on
// to the next with the progress kept in the settings file.
#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/file_manager.h"
#include "engine/text/text_resources.h"
#include "frontend/briefing_view.h"
#include "frontend/campaign_menus.h"
#include "frontend/campaign_slides.h"
#include "frontend/end_game_views.h"
#include "frontend/front_end_state.h"
#include "frontend/game_start.h"
#include "frontend/help_viewer.h"
#include "frontend/map_lists.h"
#include "frontend/mission_loading.h"
#include "net/chore.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "rules/scenario.h"
#include "tests/frontend/front_end_clicks.h"
#include "tools/datagen/formats.h"
#include "tools/datagen/help_pages.h"
#include "tools/datagen/mission_maps.h"
#include "ui/build_menu.h"
#include "ui/confirm_box.h"
#include "ui/controls.h"
#include "ui/interface_services.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"

namespace {

uint32_t fake_now;
uint32_t fake_clock() {
    return fake_now;
}

class CampaignTest : public FrontEndClickTest {
protected:
    void SetUp() override {
        FrontEndClickTest::SetUp();
        kept_clock_ = interface_clock;
        interface_clock = fake_clock;
        fake_now = 50000;
    }
    void TearDown() override {
        interface_clock = kept_clock_;
        FrontEndClickTest::TearDown();
    }
    // Lets the pending switches happen and the views run, as frames do.
    void settle(int32_t n = 6) { frames(n); }

    InterfaceClock kept_clock_ = nullptr;
};

TEST_F(CampaignTest, ListsOfferTheMissionsTheProgressHasReached) {
    GameSession& session = game_session;
    session.chapter_best = {1, 6, 13, 16};
    session.economic_best = 34;
    struct Case {
        int32_t mission;
        bool offered;
    };
    const Case cases[] = {
        {1, true},   {2, false},  {6, true},   {7, false},  {11, true},  {12, true},
        {13, true},  {14, false}, {15, false}, {16, true},  {20, false}, {0, false},
        {21, false}, {33, true},  {34, true},  {35, false}, {37, false}, {38, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        const bool offered = c.mission >= 33 ? economic_mission_available(c.mission)
                                             : combat_mission_available(c.mission);
        EXPECT_EQ(offered, c.offered);
    }
    session.missions_open = 1;
    EXPECT_TRUE(combat_mission_available(20));
    EXPECT_TRUE(economic_mission_available(37));
    EXPECT_FALSE(combat_mission_available(21));
}

TEST_F(CampaignTest, ARowStartsOnASecondPressWithinHalfASecond) {
    ScreenManager& sm = screen_manager;
    game_session.chapter_best = {1, 6, 13, 16};
    on_combat_menu_button(3);  // chapter 3: missions 11..15
    settle();
    ASSERT_EQ(sm.current_view, VIEW_COMBAT_MISSIONS);
    EXPECT_EQ(mission_list_state.first_mission, 11);

    // Pressing an unoffered row twice does nothing.
    on_combat_missions_button(-4);
    on_combat_missions_button(-4);
    EXPECT_EQ(game_session.current_mission, 11);
    EXPECT_EQ(sm.requested_view, VIEW_COMBAT_MISSIONS);

    // Two rows pressed quickly: only the second is chosen.
    on_combat_missions_button(-2);
    fake_now += 100;
    on_combat_missions_button(-3);
    EXPECT_EQ(game_session.current_mission, 13);
    settle();
    EXPECT_EQ(sm.current_view, VIEW_COMBAT_MISSIONS);

    // The same row again, but too late: chosen again, not started.
    fake_now += 600;
    on_combat_missions_button(-3);
    EXPECT_EQ(sm.current_view, VIEW_COMBAT_MISSIONS);
    EXPECT_EQ(sm.switch_delay, -1);

    // And quickly: the mission starts as if the one before had been won, without raising the
    // progress, and its slides lead to its briefing.
    fake_now += 200;
    on_combat_missions_button(-3);
    EXPECT_EQ(game_session.current_mission, 13);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_COMBAT_CAMPAIGN);
    EXPECT_EQ(sm.requested_view, VIEW_MISSION_PICTURE);
    EXPECT_EQ(game_session.chapter_best[2], 13);
    EXPECT_EQ(game_session.mission_chosen, 0);
}

TEST_F(CampaignTest, TheFirstMissionOfAChapterOpensWithTheChapter) {
    ScreenManager& sm = screen_manager;
    on_combat_menu_button(2);
    settle();
    on_combat_missions_button(13);  // Start on the chapter's first row
    EXPECT_EQ(game_session.current_mission, 6);
    EXPECT_EQ(sm.requested_view, VIEW_CHAPTER_INTRO);
    // The player skips each show: the chapter's, the mission's picture and map, then the briefing.
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 400 && sm.current_view != VIEW_BRIEFING; ++i) {
        frame(10, 10, i % 2 == 0);
        if (seen.empty() || seen.back() != sm.current_view) seen.push_back(sm.current_view);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{VIEW_CHAPTER_INTRO, VIEW_MISSION_PICTURE,
                                          VIEW_MISSION_MAP, VIEW_BRIEFING}));
}

TEST_F(CampaignTest, TheSlideStandInsLeadWhereTheSlidesWould) {
    GameSession& session = game_session;
    struct Case {
        int32_t view, mission, outcome, next;
    };
    const Case cases[] = {
        {VIEW_CHAPTER_INTRO, 6, 0, VIEW_MISSION_PICTURE},
        {VIEW_MISSION_PICTURE, 7, 0, VIEW_MISSION_MAP},
        {VIEW_MISSION_MAP, 7, 0, VIEW_BRIEFING},
        {VIEW_CHAPTER_END, 11, 0, VIEW_MAIN_MENU},
        {VIEW_LOGO_SLIDESHOW, kNoMission, 0, VIEW_INTRO_VIDEO},
        {VIEW_LOGO_SLIDESHOW, 1, 0, VIEW_CAMPAIGN_MAP},
        {VIEW_LOGO_SLIDESHOW, 4, 0, VIEW_BRIEFING},
        {VIEW_LOGO_SLIDESHOW, 4, 2, VIEW_CAMPAIGN_MAP},
        {VIEW_LOGO_SLIDESHOW, 22, 2, VIEW_CREDITS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view * 100 + c.mission);
        session.current_mission = c.mission;
        session.mission_outcome = c.outcome;
        EXPECT_EQ(campaign_slide_successor(c.view), c.next);
    }
}

TEST_F(CampaignTest, TheCampaignMapListsTheRegionsThatChangeHands) {
    struct Case {
        int32_t mission;
        std::vector<int32_t> changed;
    };
    const Case cases[] = {{1, {}}, {2, {1}}, {9, {7, 20}}, {16, {13}}, {18, {1 + 4, 9, 15}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        prepare_campaign_map(c.mission);
        const CampaignMapState& s = campaign_map_state;
        EXPECT_EQ(std::vector<int32_t>(s.changed.begin(), s.changed.begin() + s.changed_count),
                  c.changed);
    }
    // What is shown is the map before the mission.
    prepare_campaign_map(9);
    EXPECT_EQ(campaign_map_state.owners[6], 3);
    EXPECT_EQ(campaign_map_state.owners[19], 0);
}

// An 800 x 600 hot-spot picture, stored bottom-up, with a few pixels set (x, y from the top).
std::vector<uint8_t> hotspot_bmp(int32_t height, const std::vector<std::array<int32_t, 3>>& set) {
    constexpr size_t kPixelsAt = 14 + 1064;
    std::vector<uint8_t> b(kPixelsAt + size_t(kHotspotWidth) * kHotspotHeight, 0);
    const auto put32 = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(10, int32_t(kPixelsAt));
    put32(14, 40);
    put32(18, kHotspotWidth);
    put32(22, height);
    for (const auto& [x, y, v] : set) {
        const int32_t row = height > 0 ? kHotspotHeight - 1 - y : y;
        b[kPixelsAt + size_t(row) * kHotspotWidth + size_t(x)] = uint8_t(v);
    }
    return b;
}

TEST_F(CampaignTest, HotSpotsAreRunsOfARegionWithTheMissionsAnchorsInside) {
    // Row 10: region value 38 from x 100 with mission 4's anchor inside and a foreign value
    // ending it, which is passed over; then region 25 to the row's end.
    std::vector<std::array<int32_t, 3>> set = {{100, 10, 38}, {101, 10, 38}, {102, 10, 4},
                                               {103, 10, 38}, {104, 10, 22}, {798, 10, 25},
                                               {799, 10, 25}};
    ASSERT_TRUE(parse_campaign_hotspots(hotspot_bmp(kHotspotHeight, set)));
    const HotspotRow& row = campaign_hotspots.rows[10];
    ASSERT_EQ(row.run_count, 2);
    EXPECT_EQ(row.start_x[0], 100);
    EXPECT_EQ(row.length[0], 5);  // counted from 1, the first pixel included
    EXPECT_EQ(row.region[0], 2);
    EXPECT_EQ(row.start_x[1], 798);
    EXPECT_EQ(row.length[1], 3);
    EXPECT_EQ(row.region[1], 15);
    EXPECT_EQ(campaign_hotspots.anchors[3].x, 102);
    EXPECT_EQ(campaign_hotspots.anchors[3].y, 10);
    EXPECT_EQ(campaign_hotspots.anchors[0].x, 64);  // no anchor: the default

    // Stored top-down, the same pixels land on the same rows.
    ASSERT_TRUE(parse_campaign_hotspots(hotspot_bmp(-kHotspotHeight, set)));
    EXPECT_EQ(campaign_hotspots.rows[10].run_count, 2);

    // A row holds at most 12 runs.
    std::vector<std::array<int32_t, 3>> many;
    for (int32_t k = 0; k < 20; ++k)
        many.push_back({k * 10, 5, 30});
    ASSERT_TRUE(parse_campaign_hotspots(hotspot_bmp(kHotspotHeight, many)));
    EXPECT_EQ(campaign_hotspots.rows[5].run_count, 12);
}

TEST_F(CampaignTest, AHotSpotFileOfTheWrongShapeLeavesTheTablesEmpty) {
    const std::vector<std::array<int32_t, 3>> set = {{100, 10, 38}};
    std::vector<uint8_t> wrong_height = hotspot_bmp(599, set);
    std::vector<uint8_t> short_pixels = hotspot_bmp(kHotspotHeight, set);
    short_pixels.resize(short_pixels.size() - 1);
    std::vector<uint8_t> offset_past_end = hotspot_bmp(kHotspotHeight, set);
    offset_past_end[13] = 0x7F;
    std::vector<uint8_t> headers_only(20, 0);
    for (const auto* bytes : {&wrong_height, &short_pixels, &offset_past_end, &headers_only}) {
        ASSERT_TRUE(parse_campaign_hotspots(hotspot_bmp(kHotspotHeight, set)));
        EXPECT_FALSE(parse_campaign_hotspots(*bytes));
        EXPECT_EQ(campaign_hotspots.rows[10].run_count, 0);
        EXPECT_EQ(campaign_hotspots.anchors[0].x, 64);
    }
}

class CampaignMissionTest : public CampaignTest {
protected:
    void write_mission(int32_t mission) {
        ASSERT_TRUE(datagen::write_mission_maps(folder_.path(), mission));
    }
    void open_briefing(int32_t mission, int32_t mode = GAME_MODE_COMBAT_CAMPAIGN) {
        game_session.game_mode = mode;
        game_session.current_mission = mission;
        screen_manager.switch_screen(VIEW_BRIEFING, 0);
        settle(2);
        ASSERT_EQ(screen_manager.current_view, VIEW_BRIEFING);
    }
    // Plays on, selling wood at the market every so often, until the game leaves the map view.
    int32_t play_until_decided(int32_t most_ticks) {
        NetSession& n = net_session;
        // A trading post by the keep first, whose market the wood is sold at.
        n.chore_args = {196, 210, 77, 0, 0, 0};
        n.issue_chore(CHORE_PLACE_STRUCTURE);
        for (int32_t t = 0; t < most_ticks; ++t) {
            if (t % 50 == 10) {
                n.chore_args.fill(0);
                n.chore_args[0] = 1;  // sell a lot
                n.chore_args[1] = GOODS_WOOD;
                n.issue_chore(CHORE_MARKET_TRADE);
            }
            n.run_due_chores();
            run_game_tick();
            ++game_session.turn;
            frame(0, 0);
            if (!screen_manager.is_map_view()) return t;
        }
        return -1;
    }
};

TEST_F(CampaignMissionTest, TheBriefingShowsTheGoalAndSetsTheDifficultyByMission) {
    write_mission(2);
    write_mission(4);
    front_end_state.difficulties[DIFFICULTY_COMBAT] = 3;
    players.game_state.difficulty = 0;
    open_briefing(2);
    // The first missions are played at the usual difficulty whatever was kept.
    EXPECT_EQ(players.game_state.difficulty, 1);
    const BriefingState& b = briefing_state;
    EXPECT_EQ(b.shown[GOAL_GOLD], 1);
    EXPECT_EQ(b.target[GOAL_GOLD], 245);
    EXPECT_NE(b.speech_start, 0u);
    // The help button opens the mission's own page beside the briefing; a page button closes it.
    ASSERT_TRUE(datagen::write_file(folder_ / "help/ombrevia_zenlith_help.hlp",
                                    datagen::help_file_bytes()));
    on_briefing_button(9);
    EXPECT_EQ(b.page, BRIEFING_PAGE_HELP);
    ASSERT_TRUE(help_viewer.open);
    EXPECT_TRUE(help_viewer.has_section("mission2.hlp"));
    EXPECT_GT(help_viewer.page_length, 0);
    on_briefing_button(6);
    EXPECT_FALSE(help_viewer.open);
    EXPECT_EQ(b.page, BRIEFING_PAGE_TEXT);

    open_briefing(4);
    EXPECT_EQ(players.game_state.difficulty, 3);
    // The target grows with the difficulty (200 percent at the hardest).
    EXPECT_EQ(b.target[GOAL_GOLD], 255 * 2);
    // The difficulty steps on page 0 and wraps, and is kept for the campaign.
    on_briefing_button(-1);
    EXPECT_EQ(players.game_state.difficulty, 0);
    EXPECT_EQ(front_end_state.difficulties[DIFFICULTY_COMBAT], 0);
    EXPECT_EQ(b.target[GOAL_GOLD], 255 / 2);
}

TEST_F(CampaignMissionTest, AnEconomicsMissionStartsAtItsBriefing) {
    write_mission(33);
    on_economics_menu_button(1);
    settle();
    ASSERT_EQ(screen_manager.current_view, VIEW_ECONOMIC_MISSIONS);
    on_economic_missions_button(13);
    settle();
    EXPECT_EQ(screen_manager.current_view, VIEW_BRIEFING);
    EXPECT_EQ(game_session.current_mission, 33);
    EXPECT_EQ(game_session.game_mode, GAME_MODE_ECONOMIC_CAMPAIGN);
    EXPECT_EQ(briefing_state.target[GOAL_GOLD], 250);
    on_briefing_button(10);
    settle(2);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME) << front_end_notice;
}

TEST_F(CampaignMissionTest, ADamagedMissionMapKeepsTheBriefingAndSaysWhy) {
    write_mission(3);
    const std::string path = folder_.path() + "/mapsZenlith/" + CAMPAIGN_MISSION_MAPS[2];
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    open_briefing(3);
    EXPECT_FALSE(start_campaign_mission());
    settle(2);
    EXPECT_EQ(screen_manager.current_view, VIEW_BRIEFING);
    EXPECT_NE(front_end_notice.find("ombrevias_mission1c"), std::string::npos);
}

TEST_F(CampaignMissionTest, AMissionWonLeadsToTheNextAndKeepsTheProgress) {
    write_mission(1);
    write_mission(2);
    on_combat_menu_button(1);
    settle();
    on_combat_missions_button(13);
    for (int32_t i = 0; i < 400 && screen_manager.current_view != VIEW_BRIEFING; ++i)
        frame(10, 10, i % 2 == 0);  // the player clicks through the shows
    ASSERT_EQ(screen_manager.current_view, VIEW_BRIEFING);
    ASSERT_EQ(game_session.current_mission, 1);

    on_briefing_button(10);  // start
    settle(2);
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME) << front_end_notice;
    const int32_t won_at = play_until_decided(4000);
    ASSERT_GE(won_at, 0) << "gold " << players[1].goods[GOODS_GOLD];
    EXPECT_EQ(screen_manager.current_view, VIEW_VICTORY);
    EXPECT_EQ(game_session.current_mission, 2);
    EXPECT_EQ(game_session.chapter_best[0], 2);

    // The progress is in the settings file: a new start reads it back.
    game_session.chapter_best = {1, 6, 11, 16};
    load_settings_file();
    EXPECT_EQ(game_session.chapter_best[0], 2);

    // The victory view goes on through the mission's slides to the next briefing.
    mouse.left_released = 1;
    for (int32_t i = 0; i < 12 && screen_manager.current_view != VIEW_BRIEFING; ++i)
        frame(400, 300, i % 2 == 0);
    EXPECT_EQ(screen_manager.current_view, VIEW_BRIEFING);
    EXPECT_EQ(briefing_state.target[GOAL_GOLD], 245);
}

TEST_F(CampaignMissionTest, TheBriefingOverARunningMissionReturnsToIt) {
    write_mission(4);
    open_briefing(4);
    on_briefing_button(10);
    settle(2);
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME) << front_end_notice;
    const int32_t serial = game_session.serial_counter;
    players[1].goods[GOODS_GOLD] = 77;
    press_menu_bar_button(-5);
    settle(2);
    ASSERT_EQ(screen_manager.current_view, VIEW_BRIEFING);
    EXPECT_EQ(game_session.campaign_continues, 1);
    EXPECT_EQ(briefing_state.speech_start, 0u) << "no briefing speech over a running game";
    // The difficulty stays as the game was started with.
    const int32_t difficulty = players.game_state.difficulty;
    on_briefing_button(-1);
    EXPECT_EQ(players.game_state.difficulty, difficulty);
    // Start goes back to the same game, not a new load of the map.
    on_briefing_button(10);
    settle(2);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME);
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 77);
    EXPECT_EQ(game_session.serial_counter, serial);
    // Back from the briefing over the game asks before the game is left.
    press_menu_bar_button(-5);
    settle(2);
    on_briefing_button(11);
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_QUIT_TO_MISSIONS);
    EXPECT_EQ(screen_manager.requested_view, VIEW_BRIEFING);
}

TEST_F(CampaignMissionTest, ALostMissionOffersItsBriefingAgain) {
    write_mission(7);
    open_briefing(7);
    on_briefing_button(10);
    settle(2);
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME) << front_end_notice;
    show_end_game_view(false);
    settle(2);
    ASSERT_EQ(screen_manager.current_view, VIEW_DEFEAT);
    for (int32_t i = 0; i < 12 && screen_manager.current_view != VIEW_BRIEFING; ++i)
        frame(400, 300, i % 2 == 0);
    EXPECT_EQ(screen_manager.current_view, VIEW_BRIEFING);
    EXPECT_EQ(game_session.current_mission, 7);
    EXPECT_EQ(game_session.chapter_best[1], 6) << "a defeat raises nothing";
    EXPECT_EQ(game_session.jester_flag, 1);
}

}  // namespace

namespace {

// A single map with objectives: its briefing comes first, with the map's name and its
// description a page at a time; back leads to the list of its kind, start into the game that
// was started, and over the running game the briefing asks before it quits or restarts.
class MapPlayBriefingTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        text_resources.init_fonts();  // the description is laid out in lines
        net_session.reset_session_state();
        net_session.net_mode = 0;
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        for (const datagen::GeneratedMap& m : datagen::generated_maps())
            if (std::string_view(m.name) == "Islet") {
                datagen::paint_generated_map(m);
                ASSERT_TRUE(datagen::place_start_keeps(m));
            }
        ScenarioEvent& win = scenario.events[size_t(scenario.event_count++)];
        win = {};
        win.record_type = SCN_RECORD_EVENT;
        win.event.kind = SCN_EVENT_WIN;
        // Five goals above the description leave it a few lines a page.
        win.event.goals[GOAL_GOLD] = {500, 0, 1};
        win.event.goals[GOAL_POPULATION] = {40, 0, 1};
        win.event.goals[GOAL_FOOD] = {100, 11, 1};
        win.event.goals[GOAL_WEAPONS] = {4, 17, 1};
        win.event.goals[GOAL_MATERIALS] = {50, 6, 1};
        std::string text;
        for (int32_t i = 0; i < 100; ++i)
            text += "WWMMWW ";
        map_header.map_description.fill(0);
        std::copy_n(text.begin(), std::min(text.size(), map_header.map_description.size() - 1),
                    map_header.map_description.begin());
        map_header.map_is_multiplayer = 0;
        scenario_saved_state.scenario_type = SCN_TYPE_INVASION;
        write_current("Ford");
        map_list.list_kind = 3;
        rebuild_map_select_list();
        ASSERT_TRUE(select_map_entry(find_listed_map("Ford"), 8));
    }
};

TEST_F(MapPlayBriefingTest, TheBriefingComesFirstAndPagesTheDescription) {
    ASSERT_TRUE(start_map_list_game(0)) << front_end_notice;
    EXPECT_EQ(screen_manager.requested_view, VIEW_BRIEFING);
    advance_ms(10001);
    fake_now += 10001;
    settle(3);
    ASSERT_EQ(screen_manager.current_view, VIEW_BRIEFING);
    EXPECT_GE(briefing_state.description_pages, 2);
    on_briefing_button(-4);
    EXPECT_EQ(briefing_state.description_page, 1);
    for (int32_t p = 1; p < briefing_state.description_pages; ++p)
        on_briefing_button(-4);
    EXPECT_EQ(briefing_state.description_page, 0) << "the pages wrap";
    // Start plays the game the list started; the map is not loaded again.
    players[1].goods[GOODS_GOLD] = 4321;
    on_briefing_button(10);
    settle(2);
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME);
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 4321);
    // Over the running game, from the menu bar: quit asks (and resets the colours), restart
    // asks.
    press_menu_bar_button(-5);
    settle(2);
    ASSERT_EQ(screen_manager.current_view, VIEW_BRIEFING);
    EXPECT_EQ(game_session.campaign_continues, 1);
    on_briefing_button(12);
    EXPECT_EQ(popup_stack.confirm_purpose, 0) << "12 is the back of a fresh briefing";
    on_briefing_button(13);
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_QUIT_RESET_COLOURS);
    popup_stack.close_all();
    on_briefing_button(-3);
    EXPECT_EQ(popup_stack.confirm_purpose, CONFIRM_RESTART);
}

TEST_F(MapPlayBriefingTest, BackFromAFreshBriefingIsTheListOfItsKind) {
    ASSERT_TRUE(start_map_list_game(0)) << front_end_notice;
    advance_ms(10001);
    fake_now += 10001;
    settle(3);
    ASSERT_EQ(screen_manager.current_view, VIEW_BRIEFING);
    map_list.list_kind = 0;
    on_briefing_button(12);
    settle(2);
    EXPECT_EQ(screen_manager.current_view, VIEW_MAP_SELECT);
    EXPECT_EQ(map_list.list_kind, 3) << "an invasion's list";
}

TEST_F(MapPlayBriefingTest, ARestartGoesStraightToTheGame) {
    std::strcpy(map_list.remembered_name.data(), "Ford");
    ASSERT_TRUE(start_map_list_game(1)) << front_end_notice;
    EXPECT_EQ(screen_manager.requested_view, VIEW_GAME);
}

}  // namespace
