// The developer's chimp page and sector view: what each shows, checked without drawing.
#include <gtest/gtest.h>

#include <string>

#include "chimps/chimp_table.h"
#include "chimps/sector_map.h"
#include "rules/players.h"
#include "tests/chimps/chimp_fixture.h"

namespace {

using DebugPagesTest = ChimpTest;

const ChimpDebugField* find(const std::vector<ChimpDebugField>& f, const std::string& label) {
    for (const ChimpDebugField& d : f)
        if (label == d.label) return &d;
    return nullptr;
}

// With no chimp watched the page shows the table's totals; with one, that chimp's words, the
// length of its owner's enemy list among them.
TEST_F(DebugPagesTest, TheChimpPageShowsTheWatchedChimpOrTheTotals) {
    const int32_t row = place(CHIMP_SPEARMAN, kX, kY, 2);
    tick();
    chimp_table.lost_chimps = 3;
    for (const int32_t watched : {0, -4}) {
        chimp_table.watched_chimp = watched;
        const auto totals = chimp_table.chimp_debug_fields();
        ASSERT_NE(find(totals, "Not watching a chimp "), nullptr);
        EXPECT_FALSE(find(totals, "Not watching a chimp ")->has_value);
        EXPECT_EQ(find(totals, "Total chimps: ")->value, 1);
        EXPECT_EQ(find(totals, "Lost chimps: ")->value, 3);
        EXPECT_EQ(find(totals, "Lost chimps: ")->y, 84);
        EXPECT_EQ(find(totals, "greatest loading: ")->x, 122);
    }
    chimp_table.watched_chimp = row;
    players[2].enemy_count = 17;
    chimp_table[row].fighter = 1;
    chimp_table[row].sloth = 6;
    const auto page = chimp_table.chimp_debug_fields();
    EXPECT_EQ(find(page, "Not watching a chimp "), nullptr);
    EXPECT_EQ(find(page, "Watching chimp: ")->value, row);
    EXPECT_EQ(find(page, "type: ")->value, CHIMP_SPEARMAN);
    EXPECT_EQ(find(page, "enemies ")->value, 17) << "the enemy list's length";
    EXPECT_EQ(find(page, "sloth: ")->value, 6);
    EXPECT_EQ(find(page, "sloth: ")->x, 122);
    EXPECT_EQ(find(page, "sloth: ")->y, 14);
    EXPECT_EQ(find(page, "SA ")->y, 98);
}

// Each view mode shades a sector by the first of its tests that holds; a sector without a
// region takes the background.
TEST_F(DebugPagesTest, TheSectorViewShadesEachSectorByItsModesFirstTest) {
    Sector c{};
    c.region = 11;
    EXPECT_EQ(sector_debug_shade(c, 0), SECTOR_SHADE_FIRST_REGION + 3);
    EXPECT_EQ(sector_debug_shade(c, 5), SECTOR_SHADE_PLAIN);
    c.deer = 2;
    c.threat = 1;
    EXPECT_EQ(sector_debug_shade(c, 5), SECTOR_SHADE_FIRST_TEST + 2);
    EXPECT_EQ(sector_debug_shade(c, 6), SECTOR_SHADE_FIRST_TEST);
    EXPECT_EQ(sector_debug_shade(c, 7), SECTOR_SHADE_FIRST_TEST + 1);
    c.structures = 1;
    EXPECT_EQ(sector_debug_shade(c, 5), SECTOR_SHADE_FIRST_TEST);
    c.camp_site = 1;
    EXPECT_EQ(sector_debug_shade(c, 8), SECTOR_SHADE_FIRST_TEST + 4);
    c.region = 0;
    EXPECT_EQ(sector_debug_shade(c, 8), SECTOR_SHADE_BACKGROUND);
}

}  // namespace
