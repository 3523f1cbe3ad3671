#include <gtest/gtest.h>

#include "rules/scenario.h"

namespace {

TEST(ScenarioAvailability, RowFlagsOpenAndCloseTheirItemsButNeverCloseAGroup) {
    Scenario s{};
    s.item_available[300] = 1;  // named by no row
    s.group_available[50] = 0;  // the map maker's own group
    s.availability_rows.fill(1);
    s.availability_rows[5] = 0;   // item 110 and group 11, which row 6 opens too
    s.availability_rows[15] = 0;  // items 140..143 and groups 17 and 12 (12 opened elsewhere)
    s.availability_rows[63] = 0;  // the last group-15 row
    s.reset_availability();
    struct Case {
        int32_t item;
        bool available;
    };
    for (const Case c : {Case{110, false},
                         {111, true},
                         {140, false},
                         {143, false},
                         {102, true},
                         {120, false},
                         {175, false},
                         {358, true},
                         {60, true},
                         {300, true}}) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(s.is_item_available(c.item), c.available);
    }
    EXPECT_TRUE(s.is_group_available(11));   // opened by a row still on
    EXPECT_TRUE(s.is_group_available(12));   // likewise
    EXPECT_FALSE(s.is_group_available(17));  // only its row opens it
    EXPECT_FALSE(s.is_group_available(15));
    for (int32_t g : {0, 9, 10, 20, 25, 28, 30, 40})
        EXPECT_TRUE(s.is_group_available(g)) << g;
    EXPECT_FALSE(s.is_group_available(50));  // left as the map has it
    EXPECT_FALSE(s.is_item_available(-1));
    EXPECT_FALSE(s.is_item_available(kBuildItems));
    EXPECT_EQ(s.availability_row_limit, 64);

    // Every row on again opens all that the rows name.
    s.make_every_row_available();
    s.reset_availability();
    for (const AvailabilityRow& row : AVAILABILITY_ROWS)
        for (const int32_t entry : row.entries) {
            if (entry > 0) {
                EXPECT_TRUE(s.is_item_available(entry)) << entry;
            } else if (entry < 0) {
                EXPECT_TRUE(s.is_group_available(-entry)) << entry;
            }
        }
}

}  // namespace
