// The finders, counts and random picks over one small table of rows of several owners, types
// and states.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/random_table.h"
#include "tests/structures/structure_fixture.h"

namespace {

// Sets up one table that both tests read. Rows are made in a fixed order and the finders walk them
// in that order, so adding or moving a row here changes the expected answers below.
class StructureSearchesTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        hut_new = row(1, STRUCT_HUNTERS_HUT, STRUCT_STATE_NEW);
        hut = row(1, STRUCT_HUNTERS_HUT, STRUCT_STATE_FINISHED);
        hut_going = row(1, STRUCT_HUNTERS_HUT, STRUCT_STATE_REMOVING);
        other_hut = row(2, STRUCT_HUNTERS_HUT, STRUCT_STATE_FINISHED);
        wheat = row(1, STRUCT_WHEATFARM, STRUCT_STATE_FINISHED);
        hops = row(1, STRUCT_HOPSFARM, STRUCT_STATE_FINISHED);
        apples = row(1, STRUCT_APPLEFARM, STRUCT_STATE_FINISHED);
        // Marks the one farm that the counts leave out when their last argument is 1.
        structure_table[apples].ai_layout_flag = 1;
        cattle_new = row(1, STRUCT_CATTLEFARM, STRUCT_STATE_NEW);
        empty_granary = row(1, STRUCT_GRANARY, STRUCT_STATE_FINISHED);
        full_granary = row(1, STRUCT_GRANARY, STRUCT_STATE_FINISHED);
        structure_table[full_granary].goods_total = 5;
        // A negative total counts as empty too, so the empty store count finds this granary and
        // not the one with 5.
        structure_table[empty_granary].goods_total = -1;
        // Player 3 owns nothing but this row, which separates the has query, which still sees it,
        // from the finders, which do not.
        removed_only = row(3, STRUCT_HUNTERS_HUT, STRUCT_STATE_REMOVING);
    }

    // Places a structure and forces its state. No tick runs afterwards, so the new and removing
    // rows keep their states through the test.
    int32_t row(int32_t owner, int32_t type, int32_t state) {
        // A step of 4 with a size of 3 leaves one free tile between neighbours.
        x_ += 4;
        const int32_t r = place(owner, type, x_, 180, 3);
        EXPECT_NE(r, 0);
        structure_table[r].state = int16_t(state);
        return r;
    }

    int32_t hut_new = 0, hut = 0, hut_going = 0, other_hut = 0, wheat = 0, hops = 0, apples = 0,
            cattle_new = 0, empty_granary = 0, full_granary = 0, removed_only = 0;

private:
    int32_t x_ = 150;
};

// Each case asks one question and names the row or count it must give. From the wheat farm the
// search for three types passes the hops and apple farms, which were not asked for, and stops at
// the cattle farm although it is only placed. The food farms are wheat and apples, so 2, or 1
// without the layout row.
TEST_F(StructureSearchesTest, EveryFinderAndCountAgainstOneTable) {
    const StructureTable& t = structure_table;
    struct Case {
        const char* what;
        // The captured table is only read, so the cases do not depend on their order.
        std::function<int32_t()> run;
        int32_t expected;
    };
    // clang-format off
    const Case cases[] = {
        // The names swap: "live" answers finished rows, the plain finder placed ones too.
        {"live finds finished only", [&] { return t.find_live_structure_of_type(1, STRUCT_HUNTERS_HUT); }, hut},
        {"plain finds placed", [&] { return t.find_structure_of_type(1, STRUCT_HUNTERS_HUT); }, hut_new},
        {"after steps on", [&] { return t.find_structure_of_type_after(1, STRUCT_HUNTERS_HUT, hut_new); }, hut},
        {"after does not wrap", [&] { return t.find_structure_of_type_after(1, STRUCT_HUNTERS_HUT, hut); }, 0},
        {"removed rows are not live", [&] { return t.find_structure_of_type(3, STRUCT_HUNTERS_HUT); }, 0},
        {"next wraps to the first", [&] { return t.find_next_structure_of_type(1, STRUCT_HUNTERS_HUT, hut); }, hut_new},
        {"next from the only row is that row", [&] { return t.find_next_structure_of_type(2, STRUCT_HUNTERS_HUT, other_hut); }, other_hut},
        {"next from a row out of the table", [&] { return t.find_next_structure_of_type(2, STRUCT_HUNTERS_HUT, 99999); }, other_hut},
        {"next of three types", [&] { return t.find_next_structure_of_types(1, STRUCT_WHEATFARM, STRUCT_CATTLEFARM, STRUCT_MILL, wheat); }, cattle_new},
        {"next of none", [&] { return t.find_next_structure_of_type(2, STRUCT_WHEATFARM, 0); }, 0},
        {"has counts removed rows", [&] { return t.has_structure_of_type(3, STRUCT_HUNTERS_HUT); }, 1},
        {"has none", [&] { return t.has_structure_of_type(2, STRUCT_GRANARY); }, 0},
        {"count finished only", [&] { return t.count_structures_of_type(1, STRUCT_HUNTERS_HUT, 0); }, 1},
        {"count with layout rows", [&] { return t.count_structures_of_type(1, STRUCT_APPLEFARM, 0); }, 1},
        {"count skipping layout rows", [&] { return t.count_structures_of_type(1, STRUCT_APPLEFARM, 1); }, 0},
        {"food farms leave hops and placed out", [&] { return t.count_food_farms(1, 0); }, 2},
        {"food farms skipping layout rows", [&] { return t.count_food_farms(1, 1); }, 1},
        {"empty stores", [&] { return t.count_empty_structures_of_type(1, STRUCT_GRANARY); }, 1},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.what;
}

// The pick is the match at the secondary value modulo the number of matches, taken before the
// cursor moves. With 7 and two huts that is 7 mod 2 = 1, the finished one; with 40000 and three
// farms it is 1 again, the hops farm.
TEST_F(StructureSearchesTest, RandomPicksFollowTheSecondaryValueAndDrawOnce) {
    struct Case {
        const char* what;
        std::function<int32_t()> pick;
        // Placed and finished rows match; the hut being removed is left out.
        std::vector<int32_t> matches;  // in row order
    };
    // clang-format off
    const Case cases[] = {
        {"one type", [] { return structure_table.pick_random_structure(1, STRUCT_HUNTERS_HUT); }, {hut_new, hut}},
        {"three types", [] { return structure_table.pick_random_structure_of_types(1, STRUCT_WHEATFARM, STRUCT_HOPSFARM, STRUCT_CATTLEFARM); }, {wheat, hops, cattle_new}},
        {"nothing matches", [] { return structure_table.pick_random_structure(2, STRUCT_GRANARY); }, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // 40000 does not fit a signed 16 bit number, so a pick that read the value as signed would
        // go wrong here.
        for (const uint16_t value : {uint16_t(0), uint16_t(7), uint16_t(40000)}) {
            random_table.secondary_value = value;
            // A copy taken before the pick and stepped by hand gives the state the pick must
            // leave. Without a match it is not stepped, since such a pick may not draw.
            RandomTable expected_after = random_table;
            if (!c.matches.empty()) expected_after.next_secondary();
            // The test for no matches also keeps the remainder from dividing by zero.
            const int32_t want =
                c.matches.empty() ? 0 : c.matches[size_t(value % c.matches.size())];
            EXPECT_EQ(c.pick(), want) << c.what << " at " << value;
            // Comparing the whole object also catches a draw from another part of the random
            // table.
            EXPECT_EQ(std::memcmp(&random_table, &expected_after, sizeof expected_after), 0)
                << c.what << ": the cursor moves once when anything matches";
        }
    }
}

}  // namespace
