// The statistics debug page, read as the eye reads it: row by row, labels and values in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "rules/statistics_page.h"
#include "tests/support/game_fixture.h"

namespace {

class StatisticsPageTest : public GameTest {};

// The texts of the row at y, and the values alone.
struct Row {
    std::string text, values;
};

Row row_at(const std::vector<StatisticsRun>& runs, int32_t y) {
    Row row;
    for (const StatisticsRun& r : runs) {
        if (r.y != y) continue;
        row.text += r.text;
        if (r.value) row.values += r.text + ",";
    }
    return row;
}

// The local player's figures, not another player's; the table limits at the foot.
TEST_F(StatisticsPageTest, ThePageShowsTheLocalPlayersFiguresAndTheTableLimits) {
    net_session.local_slot = 2;
    PlayerRecord& r = players[2];
    r.goods = {};
    r.goods[0] = 7;
    r.goods[24] = 9;
    r.pop = 41;
    r.total_chimps = 55;
    r.last_food = 3;
    r.popular = 6200;
    players[1].pop = 999;
    players.game_state.new_veg_count = 4;
    players.game_state.blight_count = 2;
    players.game_state.unit_kill_counters[3] = 12;
    net_session.reported_checksums[2] = 0x1ABC;
    chimp_table.row_limit = 321;

    const std::vector<StatisticsRun> runs = statistics_page_runs();
    EXPECT_EQ(row_at(runs, 14).text, "player 2");
    EXPECT_EQ(row_at(runs, 28).text, "-7-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-0-9-");
    const Row figures = row_at(runs, 56);
    EXPECT_EQ(figures.text, "Total chimps 55Pop 41last food 3");
    EXPECT_EQ(figures.values, "55,41,3,");
    EXPECT_NE(row_at(runs, 42).text.find("new organisms 4 - 2"), std::string::npos);
    EXPECT_NE(row_at(runs, 42).text.find("CRC 2748"), std::string::npos) << "the low 12 bits";
    EXPECT_EQ(row_at(runs, 84).values.substr(0, 5), "6200,");
    EXPECT_EQ(row_at(runs, 182).values, "0,0,0,12,0,0,0,0,0,");
    EXPECT_NE(row_at(runs, 196).text.find("ChLim: 321"), std::string::npos);
    EXPECT_EQ(runs.back().y, 15 * 14) << "fifteen rows, 14 pixels apart";
}

}  // namespace
