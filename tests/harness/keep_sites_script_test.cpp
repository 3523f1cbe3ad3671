// The keep_sites script played in a whole game: a keep refused in the river and on the player's
// own keep leaves nothing behind; one on free level ground stands whole and becomes his keep,
// and the keep he had goes with its doors and campground (his goods yard stays).
#include <gtest/gtest.h>

#include <vector>

#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"

namespace {

int32_t structures_of(int32_t player) {
    int32_t count = 0;
    for (int32_t row = 1; row < kStructureRows; ++row)
        count +=
            structure_table[row].state != STRUCT_STATE_FREE && structure_table[row].owner == player;
    return count;
}

TEST(HarnessGame, AKeepRefusedTwiceStandsWholeOnFreeGround) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("keep_sites", harness::GameKind::setup, script, 2));
    const int32_t first_keep = players[1].key_structures[kKeepSlot].structure;
    const int32_t first_camp = players[1].key_structures[kCampgroundSlot].structure;
    ASSERT_GT(first_keep, 0);
    const int32_t standing = structures_of(1);
    while (game_session.turn < 4)
        harness::run_turn(script);
    EXPECT_EQ(structures_of(1), standing) << "neither refused keep leaves a record";
    EXPECT_EQ(players[1].key_structures[kKeepSlot].structure, first_keep);

    while (game_session.turn < 7)
        harness::run_turn(script);
    const int32_t keep = players[1].key_structures[kKeepSlot].structure;
    ASSERT_NE(keep, first_keep);
    ASSERT_GT(keep, 0);
    EXPECT_EQ(structure_table[keep].type, STRUCT_KEEP2);
    EXPECT_EQ(structure_table[keep].tile_x, 117);
    EXPECT_EQ(structure_table[keep].tile_y, 282);
    const int32_t camp = players[1].key_structures[kCampgroundSlot].structure;
    ASSERT_GT(camp, 0);
    EXPECT_NE(camp, first_camp) << "the new keep brings its campground";
    EXPECT_EQ(structure_table[camp].linked_structure, keep);
    while (game_session.turn < 40)
        harness::run_turn(script);
    EXPECT_EQ(structure_table[first_keep].state, STRUCT_STATE_FREE) << "the old keep is gone";
    EXPECT_EQ(structure_table[first_camp].state, STRUCT_STATE_FREE);
    // The keep, its three doors and campground went (5 records); a keep with its doors, its
    // campground and a goods yard of four parts came (9).
    EXPECT_EQ(structures_of(1), standing + 4);
    EXPECT_EQ(players[1].key_structures[kKeepSlot].structure, keep);
}

}  // namespace
