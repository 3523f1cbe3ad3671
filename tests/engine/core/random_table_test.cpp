/*
 * Checks a table of 20,000 pseudo-random numbers read by two independent cursors. A refill fills
 * the table from the seed and hands out its first value to both walks; each later draw copies the
 * value under its cursor and moves that cursor on. The tests share one random_table object, so
 * each sets its own seed and refills before it draws. The object's raw bytes serve as its stored
 * form, which is why its size and a field offset are checked too.
 */
#include "engine/core/random_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/game_fixture.h"

class RandomTableTest : public GameTest {};

TEST_F(RandomTableTest, RefillWithSeedZeroStartsWithTheGeneratorsFirstOutput) {
    random_table.seed = 0;
    random_table.refill();
    EXPECT_EQ(random_table.values[0], 38);
    EXPECT_EQ(random_table.primary_value, 38);
    EXPECT_EQ(random_table.secondary_value, 38);
    // The refill has already read values[0] for both walks, so a cursor names the next entry to
    // read, not the current one.
    EXPECT_EQ(random_table.primary_cursor, 1);
    EXPECT_EQ(random_table.secondary_cursor, 1);
    // The next outputs of the same generator from state 0.
    EXPECT_EQ(random_table.values[1], 7719);
    EXPECT_EQ(random_table.values[2], 21238);
    for (uint16_t v : random_table.values)
        ASSERT_LE(v, 0x7FFF);
}

TEST_F(RandomTableTest, CursorsWalkIndependentlyAndWrap) {
    random_table.seed = 12345;
    random_table.refill();
    for (int i = 0; i < 5; ++i)
        random_table.next_primary();
    // Draws 1 to 5 read values[1] to values[5].
    EXPECT_EQ(random_table.primary_value, random_table.values[5]);
    EXPECT_EQ(random_table.secondary_cursor, 1);
    random_table.next_secondary();
    EXPECT_EQ(random_table.secondary_value, random_table.values[1]);

    random_table.refill();
    // 19,999 draws take the cursor from 1 back to 0; the next one reads value 0 again.
    for (int i = 0; i < 19999; ++i)
        random_table.next_primary();
    // The cursor wraps in the same draw that reads the last entry, so it is already 0 here.
    EXPECT_EQ(random_table.primary_cursor, 0);
    EXPECT_EQ(random_table.primary_value, random_table.values[19999]);
    random_table.next_primary();
    EXPECT_EQ(random_table.primary_value, random_table.values[0]);
}

TEST_F(RandomTableTest, StoredImageContinuesTheSameSequence) {
    random_table.seed = 777;
    random_table.refill();
    for (int i = 0; i < 300; ++i)
        random_table.next_primary();
    for (int i = 0; i < 41; ++i)
        random_table.next_secondary();

    std::vector<uint8_t> image(sizeof(RandomTable));
    std::memcpy(image.data(), &random_table, image.size());
    ASSERT_EQ(image.size(), 40016u);
    // Little-endian layout: cursors at the end of the image.
    int32_t primary_cursor;
    std::memcpy(&primary_cursor, image.data() + 40012, 4);
    EXPECT_EQ(primary_cursor, 301);

    std::vector<uint16_t> expected;
    for (int i = 0; i < 10; ++i) {
        random_table.next_primary();
        random_table.next_secondary();
        expected.push_back(random_table.primary_value);
        expected.push_back(random_table.secondary_value);
    }
    // A different seed replaces the values and cursors, so the matches below can only come from
    // the image.
    random_table.seed = 1;
    random_table.refill();
    std::memcpy(&random_table, image.data(), image.size());
    for (size_t i = 0; i < expected.size(); i += 2) {
        random_table.next_primary();
        random_table.next_secondary();
        EXPECT_EQ(random_table.primary_value, expected[i]);
        EXPECT_EQ(random_table.secondary_value, expected[i + 1]);
    }
}

TEST_F(RandomTableTest, DamagedCursorFromAFileRestartsTheWalk) {
    random_table.seed = 5;
    random_table.refill();
    // 20000 is one past the last index and -7 lies before the first. Both count as 0, so the draw
    // gives values[0] and leaves the cursor at 1.
    random_table.primary_cursor = 20000;
    random_table.secondary_cursor = -7;
    random_table.next_primary();
    random_table.next_secondary();
    EXPECT_EQ(random_table.primary_value, random_table.values[0]);
    EXPECT_EQ(random_table.secondary_value, random_table.values[0]);
    EXPECT_EQ(random_table.primary_cursor, 1);
}
