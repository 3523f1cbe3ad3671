// The skirmish trails: the trail list's reading, good and damaged; the progress of skips and
// victories with their dates; choosing a mission on the map; and the way from the skirmish menu
// through the trail map and the mission screen into a trail game.
#include "frontend/trails.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/lord_numbers.h"
#include "frontend/front_end_state.h"
#include "frontend/map_preview.h"
#include "frontend/trail_progress.h"
#include "frontend/trail_views.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/frontend/front_end_clicks.h"
#include "ui/screen_manager.h"

namespace trails_test {

namespace {

std::vector<uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// One record of the list: a map, the numbers and the lords; the rest as given.
std::string record(const std::string& map, const std::string& numbers = "2,1,2",
                   const std::string& lords = "SK_NULL,SK_RAT,,,,,,",
                   const std::string& rest = "1,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,3,4,0,1,2,3,4") {
    return map + "," + numbers + "," + lords + "," + rest + "\r\n";
}

class TrailListTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        reset_trail_table();
    }
};

TEST_F(TrailListTest, FieldsFollowTheListsQuotingAndLineRules) {
    struct Case {
        std::string_view data;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        // Spaces and the bell byte are dropped outside quotes, kept inside; quotes are not kept.
        {" sk_rat ,\"sk_rat \",a\x07"
         "b",
         {"sk_rat", "sk_rat ", "ab"}},
        // A comma inside quotes is part of the field; a carriage return ends it even there.
        {"\"a,b\",\"c\rd", {"a,b", "c", "d"}},
        // A line feed alone is skipped: the next line's first field runs into this one.
        {"Islet,4\nNext,5\r", {"Islet", "4Next", "5"}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = bytes(c.data);
        size_t at = 0;
        std::vector<std::string> got;
        while (at < data.size())
            got.push_back(next_trail_field(data, at));
        EXPECT_EQ(got, c.fields) << c.data;
    }
    // A field over 999 characters keeps its start, and the next field starts after its comma.
    const std::vector<uint8_t> long_field = bytes(std::string(1200, 'x') + ",7");
    size_t at = 0;
    EXPECT_EQ(next_trail_field(long_field, at), std::string(999, 'x'));
    EXPECT_EQ(next_trail_field(long_field, at), "7");

    for (const auto& [text, number] : {std::pair<std::string, int32_t>{"12", 12},
                                       {"-12abc", -12},
                                       {"+7", 7},
                                       {"", 0},
                                       {"abc", 0},
                                       {"99999999999", INT32_MAX}})
        EXPECT_EQ(trail_field_number(text), number) << text;
    EXPECT_EQ(trail_lord_number("sk_rat"), SK_RAT);
    EXPECT_EQ(trail_lord_number("SK_ABBOT"), SK_ABBOT);
    EXPECT_EQ(trail_lord_number("sk_rat "), SK_NULL);
    EXPECT_EQ(trail_lord_number("SK_KING"), SK_NULL);
}

TEST_F(TrailListTest, GoodRowsReplaceTheBuiltInOnesAndDamagedOnesAreRefused) {
    std::string list = record("Riverlands") +
                       record("Islet", "3,3,2", " sk_wolf ,\"sk_pig \",,,,,,") +
                       record("Marsh", "9,1,2") +  // a handicap out of range
                       record("../../secrets") +   // a name leaving the folder
                       record("Coastline", "1,1,2", "SK_NULL,SK_RAT,,,,,,",
                              "1,9,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0") +  // position 9
                       record("Highlands");
    EXPECT_EQ(read_trail_list(bytes(list)), 3);
    const std::span<const TrailMission> trail = trail_missions(2);
    EXPECT_STREQ(trail[0].map_name, "Riverlands");
    EXPECT_EQ(trail[0].lords[1], SK_RAT);
    EXPECT_EQ(trail[0].layouts, (std::array<int32_t, 8>{2, 3, 4, 0, 1, 2, 3, 4}));
    EXPECT_STREQ(trail[1].map_name, "Islet");
    EXPECT_EQ(trail[1].handicap, 3);
    EXPECT_EQ(trail[1].lords[0], SK_WOLF);  // the human's own field is read like the others
    EXPECT_EQ(trail[1].lords[1], SK_NULL);  // the quoted name kept its space
    for (int32_t refused : {2, 3, 4}) {
        EXPECT_STREQ(trail[size_t(refused)].map_name, "") << refused;
        EXPECT_EQ(trail[size_t(refused)].handicap, trail1_missions[size_t(refused)].handicap);
    }
    EXPECT_STREQ(trail[5].map_name, "Highlands");
    // The rows the short list lacks keep their built-in missions.
    EXPECT_STREQ(trail[6].map_name, "");
    EXPECT_EQ(trail[19].player_count, trail1_missions[19].player_count);
}

TEST_F(TrailListTest, TheBuiltInTrailsHoldTheirTellingRows) {
    EXPECT_EQ(trail_missions(0).size(), 50u);
    EXPECT_EQ(trail_missions(1).size(), 30u);
    EXPECT_EQ(trail_missions(2).size(), 20u);
    const TrailMission& river = trail0_missions[2];
    EXPECT_STREQ(river.map_name, "The river");
    EXPECT_EQ(river.lords, (std::array<int32_t, 8>{0, 8, 6, 6, 0, 0, 0, 0}));
    EXPECT_EQ(river.teams, (std::array<int32_t, 8>{1, 1, 2, 2, 0, 0, 0, 0}));
    const TrailMission& melos = trail1_missions[29];
    EXPECT_STREQ(melos.map_name, "Melos");
    EXPECT_EQ(melos.positions, (std::array<int32_t, 8>{1, 3, 6, 2, 7, 5, 4, 0}));
    // Every built-in mission is one the list's checks would take, its map name aside.
    for (int32_t t = 0; t < 2; ++t)
        for (const TrailMission& m : trail_missions(t))
            EXPECT_EQ(trail_row_refusal(m), "") << m.map_name;
}

class TrailProgressTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // As the settings file leaves the trails before any is played.
        for (TrailBlock& b : game_session.trail_blocks)
            b.best_times.fill(-1);
        game_session.compute_trail_start_times(0);
        game_session.trail_selected = 0;
    }
    TrailBlock& block() { return trail_block(0); }
    void win(int32_t mission, int32_t months) {
        block().position = mission;
        block().current_start = block().start_times[size_t(mission)];
        GameStateArea& g = players.game_state;
        const int32_t end = block().current_start + months;
        g.game_year = end / 12;
        g.game_month = end % 12;
        last_view = record_trail_game(true);
    }
    int32_t last_view = 0;
};

TEST_F(TrailProgressTest, SkipsAreLimitedAndMoveTheDateAHundredYears) {
    win(0, 14);
    EXPECT_EQ(block().played, 1);
    EXPECT_EQ(trail_date_reached(0), 13200 + 14);
    ASSERT_TRUE(skip_trail_mission(0));
    EXPECT_EQ(block().best_times[1], kSkippedMission);
    EXPECT_EQ(block().played, 2);
    EXPECT_EQ(block().position, 2);
    EXPECT_EQ(trail_date_reached(0), 13200 + 14 + 1200);
    ASSERT_TRUE(skip_trail_mission(0));
    ASSERT_TRUE(skip_trail_mission(0));
    EXPECT_EQ(trail_skips_left(0), 0);
    EXPECT_FALSE(skip_trail_mission(0));  // a fourth is refused
    EXPECT_EQ(block().played, 4);

    // Winning a skipped mission later gives back its hundred years.
    win(1, 20);
    EXPECT_EQ(block().best_times[1], 20);
    EXPECT_EQ(trail_skips_left(0), 1);
    EXPECT_EQ(trail_date_reached(0), 13200 + 14 + 20 + 2 * 1200);

    // A mission won before cannot be skipped: the flag only moves to it.
    block().played = 1;
    block().position = 0;
    EXPECT_FALSE(skip_trail_mission(0));
    EXPECT_EQ(block().position, 1);
    EXPECT_EQ(block().best_times[1], 20);
    // Nor can the trail's last mission.
    block().played = 49;
    EXPECT_FALSE(skip_trail_mission(0));
}

TEST_F(TrailProgressTest, VictoriesKeepTheFewerMonthsAndLeadToTheEnding) {
    for (int32_t m = 0; m < 48; ++m)
        win(m, 10);
    EXPECT_EQ(block().start_times[10], 13200 + 100);
    win(48, 10);
    EXPECT_EQ(last_view, VIEW_TRAIL_MAP);
    EXPECT_EQ(block().position, 49);  // the flag moves to the last mission
    // Winning an earlier mission faster moves every later start earlier; slower changes nothing.
    win(5, 4);
    EXPECT_EQ(block().best_times[5], 4);
    EXPECT_EQ(block().start_times[10], 13200 + 94);
    EXPECT_EQ(block().played, 49);
    EXPECT_EQ(block().position, 6);
    win(5, 30);
    EXPECT_EQ(block().best_times[5], 4);
    // A defeat changes nothing.
    block().position = 49;
    EXPECT_EQ(record_trail_game(false), VIEW_TRAIL_MAP);
    EXPECT_EQ(block().played, 49);
    win(49, 10);
    EXPECT_EQ(last_view, VIEW_TRAIL_ENDING);
    EXPECT_EQ(block().played, 50);
    EXPECT_EQ(block().position, 49);
}

TEST_F(TrailProgressTest, TheMapClickTakesTheFirstPointWithinTenPixelsAmongThosePlayed) {
    for (int32_t t = 0; t < kTrailCount; ++t) {
        const std::span<const TrailPoint> points = trail_points(t);
        ASSERT_EQ(int32_t(points.size()), kTrailLengths[size_t(t)]);
        // No two points are within a click of each other, and all lie on the picture.
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_TRUE(points[i].x >= 10 && points[i].x < 790 && points[i].y >= 10 &&
                        points[i].y < 590);
            for (size_t j = i + 1; j < points.size(); ++j)
                EXPECT_FALSE(std::abs(points[i].x - points[j].x) <= 20 &&
                             std::abs(points[i].y - points[j].y) <= 20)
                    << t << ": " << i << " and " << j;
        }
    }
    const std::span<const TrailPoint> points = trail_points(0);
    block().played = 3;
    EXPECT_EQ(trail_mission_at(0, points[2].x + 10, points[2].y - 10), 2);
    EXPECT_EQ(trail_mission_at(0, points[2].x + 11, points[2].y), -1);
    EXPECT_EQ(trail_mission_at(0, points[3].x, points[3].y), 3);   // the next one to play
    EXPECT_EQ(trail_mission_at(0, points[4].x, points[4].y), -1);  // beyond it
}

class TrailViewsTest : public FrontEndClickTest {};

TEST_F(TrailViewsTest, TheSkirmishMenuLeadsThroughTheTrailMapIntoATrailGame) {
    write_generated("Islet", "Islet");
    read_trail_list(bytes(record("Islet", "2,2,2", "SK_NULL,SK_SNAKE,,,,,,",
                                 "2,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2,3,4,0,1,2,3,4")));
    screen_manager.switch_screen(VIEW_SKIRMISH_MENU, 0);
    frames(2);
    click(kSkirmishTrailButton);
    frames(1);
    ASSERT_EQ(screen_manager.current_view, VIEW_TRAIL_MAP);
    EXPECT_EQ(game_session.trail_selected, 2);
    EXPECT_EQ(trail_view.skips_left, 3);

    click(kTrailMapButtons[0]);  // on to the mission screen
    frames(2);
    ASSERT_EQ(screen_manager.current_view, VIEW_TRAIL_MISSION);
    // The screen shows the mission's set-up before it starts.
    EXPECT_EQ(net_session.computer_slots[2], SK_SNAKE);
    EXPECT_STREQ(game_setup.map_name.data(), "Islet");
    EXPECT_EQ(net_session.position_owner[0], 1);  // player 2 (slot 2) at position 1
    EXPECT_EQ(net_session.position_owner[1], 0);
    // Its map's header was read for the preview: the keeps mark both start positions.
    EXPECT_EQ(trail_view.map_read, 1);
    EXPECT_GE(previewed_start_marks()[0].x, 0);
    EXPECT_GE(previewed_start_marks()[1].x, 0);
    // The opponents' row: each slot's portrait frame holds a face, the player's the stock face
    // and the Snake's his portrait, at the frame's place.
    const std::vector<TrailPortrait> row = trail_mission_portraits();
    const auto faces_of = [&row](int32_t slot) {
        std::vector<int32_t> faces;
        int32_t frame_x = -1;
        for (const TrailPortrait& p : row) {
            if (p.slot != slot) continue;
            if (p.frame == 546 + slot)
                frame_x = p.x;
            else if (p.x == frame_x)
                faces.push_back(p.frame);
        }
        return faces;
    };
    EXPECT_EQ(faces_of(1), std::vector<int32_t>{539});
    EXPECT_EQ(faces_of(2), std::vector<int32_t>{522 + SK_SNAKE});
    EXPECT_FALSE(load_trail_map("No such map"));

    click(kTrailMapButtons[0]);  // play
    frames(2);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME);
    EXPECT_EQ(front_end_state.trail_game, 1);
    EXPECT_EQ(net_session.start_resources, 2);
    EXPECT_EQ(trail_block(2).current_start, 13560);
    EXPECT_EQ(players.game_state.game_year, 1130);
}

}  // namespace

}  // namespace trails_test
