// The end of a set-up game as the player meets it: the result box, the statistics screen, the
// hall-of-fame record and the way back.
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"

#include "frontend/end_game_scores.h"
#include "frontend/end_game_views.h"
#include "frontend/hall_of_fame.h"
#include "frontend/score_file.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "tests/frontend/front_end_clicks.h"
#include "tests/support/temp_folder.h"
#include "ui/overlays.h"
#include "ui/screen_manager.h"

namespace {

std::vector<uint8_t> read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

constexpr LayoutRect kContinue = {600, 500, 150, 30};
constexpr LayoutRect kFirstColumns = {50, 500, 40, 30}, kSecondColumns = {95, 500, 40, 30};

class EndGameViewsTest : public FrontEndClickTest {
protected:
    void SetUp() override {
        FrontEndClickTest::SetUp();
        hall_of_fame.count = 0;
        NetSession& n = net_session;
        n.net_mode = NET_MODE_SKIRMISH_SETUP;
        n.local_slot = 1;
        game_session.game_mode = GAME_MODE_SETUP_GAME;
        const GameStateArea& g = players.game_state;
        reset_end_game_statistics(std::array<uint8_t, kStatisticsSlots>{0, 1, 1}, g.game_year,
                                  g.game_month);
        n.kill_score[1] = 2010;  // one month played: 2010 x 200 / 201 = 2000
        n.slot_results[1] = 1;
    }
};

TEST_F(EndGameViewsTest, AWonSkirmishIsRecordedOnceAndItsStatisticsCanBeSeenAgain) {
    show_end_game_view(true);
    frames(2);
    ASSERT_EQ(screen_manager.current_view, VIEW_VICTORY);
    click({400, 300, 10, 10});  // a click on the screen does not leave a set-up game's view
    EXPECT_EQ(screen_manager.current_view, VIEW_VICTORY);
    click(kSecondColumns);
    EXPECT_EQ(end_game_view.stats_table, 1);
    click(kFirstColumns);
    EXPECT_EQ(end_game_view.stats_table, 0);
    click(kContinue);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);  // through the skirmish restart
    ASSERT_EQ(hall_of_fame.count, 1);
    EXPECT_EQ(hall_of_fame.records[0].score, 2000);
    EXPECT_EQ(hall_of_fame.records[0].won[1], 1);
    EXPECT_EQ(hall_of_fame.records[0].player_count, 2);

    view_statistics_again(0);
    frames(2);
    ASSERT_EQ(screen_manager.current_view, VIEW_VICTORY);
    click(kContinue);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_HALL_OF_FAME);
    EXPECT_EQ(hall_of_fame.count, 1);
}

// A campaign battle won keeps its score in its map's score file, with the army bonus: here the
// difficulty's 5,000 and a third of the army lost (one pikeman of three), 6,700.
TEST_F(EndGameViewsTest, AWonCampaignBattleKeepsItsScoreWithTheArmyInItsMapsFile) {
    WorkingFolder folder("campaign-score");
    game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
    game_session.current_mission = 4;
    players.game_state.difficulty = 1;
    scenario.event_count = 0;
    std::strcpy(reinterpret_cast<char*>(scenario.reserved_head.data()), "Battle of the Ford.map");
    const int32_t points = SiegeAi::troop_points_of_type(CHIMP_PIKEMAN);
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t row = chimp_table.create_chimp(1, 1, 800 + 16 * i, 800, 0, CHIMP_PIKEMAN);
        ASSERT_GT(row, 0);
        chimp_table[row].fighter = 1;  // as his first fight marks him
    }
    players[1].loss_value = points;
    ASSERT_EQ(army_points_left(1), 2 * points);
    show_end_game_view(true);
    frames(1);
    const std::vector<uint8_t> bytes = read_whole(folder / "scores/Battle of the Ford.sco");
    ScoreList scores{};
    ASSERT_EQ(read_score_file(bytes, scores), ScoreFileError::none);
    EXPECT_EQ(scores[0], 5000 + 6700);
}

TEST_F(EndGameViewsTest, TheResultBoxGivesWayToTheLosersDefeatView) {
    net_session.slot_results = {0, 0, 1};
    show_game_over_overlay();
    Overlay* box = find_overlay(16);
    ASSERT_TRUE(box && box->shown);
    box->draw(400, 240, box->shown);
    screen_manager.apply_pending_switch();
    EXPECT_NE(screen_manager.current_view, VIEW_DEFEAT);
    advance_ms(8000);
    box->draw(400, 240, box->shown);
    screen_manager.apply_pending_switch();
    EXPECT_EQ(screen_manager.current_view, VIEW_DEFEAT);
    EXPECT_FALSE(is_overlay_visible(16));
}

}  // namespace
