// The end of a set-up game as the player meets it: the result box, the statistics screen, the
// hall-of-fame record and the way back.
#include <array>

#include "frontend/end_game_views.h"
#include "frontend/hall_of_fame.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/frontend/front_end_clicks.h"
#include "ui/overlays.h"
#include "ui/screen_manager.h"

namespace {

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
