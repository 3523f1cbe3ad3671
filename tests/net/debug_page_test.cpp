/*
 * Fills the session state by hand, asks for the text runs of the network debug page and the
 * splinter box, and compares them as rows. Each run has a position, a text and a red flag; row_at
 * joins the runs of one height into a line and keeps its red part apart. The state sits in the
 * globals net_session and object_checksums, so the runs must be built again after a change before
 * the new state shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "net/debug_page.h"
#include "tests/net/wire_fixture.h"
#include "ui/screen_manager.h"

namespace {

class DebugPageTest : public WireTest {};

// A row of runs as the eye reads it, with the texts drawn in red.
struct Row {
    std::string text, red;
};

Row row_at(const std::vector<DebugTextRun>& runs, int32_t y) {
    Row row;
    for (const DebugTextRun& r : runs) {
        if (r.y != y) continue;
        row.text += r.text;
        if (r.red) row.red += r.text;
    }
    return row;
}

}  // namespace

TEST_F(DebugPageTest, ThePageShowsTheMachinesThatPlayAndTheRepair) {
    NetSession& n = net_session;
    n.heartbeat_turns = {-1, 1000, 998, 1001, -1, -1, -1, -1, -1};
    // The page prints the low 12 bits: 0x1ABC and 0x2ABC both give 0xABC, shown as 2748, while
    // 0x3ABD gives 2749. The category total 0x5123 below is cut the same way, to 0x123, shown as
    // 291.
    n.reported_checksums = {0, 0x1ABC, 0x2ABC, 0x3ABD, 0, 0, 0, 0, 0};
    n.reported_turns = {0, 400, 400, 200, 0, 0, 0, 0, 0};
    n.category_totals[1][SPLINTER_CHI] = 0x5123;
    n.category_totals[1][SPLINTER_ZONE] = 7;
    n.relative_turns = -3;
    auto runs = debug_page_runs();
    EXPECT_EQ(row_at(runs, 14).text, "Timings p1:1000 p2:998 p3:1001");
    EXPECT_EQ(row_at(runs, 42).text, "Crcs p1:2748 p2:2748 p3:2749");
    EXPECT_EQ(row_at(runs, 56).text, "Crc times p1:400 p2:400 p3:200");
    EXPECT_EQ(row_at(runs, 28).red, "-3");
    EXPECT_EQ(row_at(runs, 70).text, "Game in sync");
    EXPECT_EQ(row_at(runs, 70).red, "");
    EXPECT_EQ(row_at(runs, 98).text.substr(0, 8), "CHI:291 ");
    EXPECT_EQ(row_at(runs, 112).text.substr(row_at(runs, 112).text.size() - 8), "  ZONE:7");

    // A machine gone from its slot leaves the rows; the repair shows in red until its end.
    n.slot_player_ids[2] = kNoPlayerId;
    n.splinter_state = SPLINTER_STATE_RESYNC;
    n.relative_turns = 2;
    runs = debug_page_runs();
    EXPECT_EQ(row_at(runs, 14).text, "Timings p1:1000 p3:1001");
    EXPECT_EQ(row_at(runs, 28).red, "");
    EXPECT_EQ(row_at(runs, 70).red, "GAME SPLINTERED - Resyncing");
    join(kPeer);
    screen_manager.current_view = VIEW_GAME;
    arrive(kPeer, chore_packet(CHORE_RESYNC_END, 0, {}));
    EXPECT_EQ(row_at(debug_page_runs(), 70).text, "Game in sync");
}

TEST_F(DebugPageTest, TheSplinterBoxMarksTheChimpsThatDiffer) {
    for (int32_t c = 0; c < 10; ++c)
        object_checksums.row(SPLINTER_CHI, 1)[c] = object_checksums.row(SPLINTER_CHI, 2)[c] = c;
    object_checksums.row(SPLINTER_CHI, 2)[3] = 0x1003;  // its low bits agree, the sums do not
    object_checksums.row(SPLINTER_CHI, 2)[9] = 10;
    const auto runs = splinter_box_runs();
    EXPECT_EQ(row_at(runs, 0).text, "Splinter box  - Chimps");
    EXPECT_EQ(row_at(runs, 70).text, "0123456789");
    EXPECT_EQ(row_at(runs, 70).red, "39");
    EXPECT_EQ(row_at(runs, 84).red, "310");
    const auto last = std::find_if(runs.begin(), runs.end(), [](const DebugTextRun& r) {
        return r.y == 84 && r.text == "10";
    });
    // Stops the test before the end iterator could be read below.
    ASSERT_NE(last, runs.end());
    // Columns are 40 apart and start at 12, so the tenth one, index 9, begins at 372.
    EXPECT_EQ(last->x, 12 + 9 * 40);
}
