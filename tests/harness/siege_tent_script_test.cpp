// The siege tent and burning animals script played in a whole game: the tent becomes its engine
// facing the first player's keep, and the burning animals vanish.
#include <gtest/gtest.h>

#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "engine/core/math_helper.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"

namespace {

// Counts rows in any state but free, so a chimp that is dying but still holds its row is included;
// the count reaches 0 only once the rows are given up.
int32_t rows_of_type(int32_t type) {
    int32_t n = 0;
    for (int32_t row = 1; row < kChimpRows; ++row)
        n += chimp_table[row].status != CHIMP_STATUS_FREE && chimp_table[row].type == type;
    return n;
}

TEST(HarnessGame, ATentBecomesAnEngineAndBurningAnimalsBurnOut) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("siege_tent", harness::GameKind::editor, script));
    while (game_session.turn < 8)
        harness::run_turn(script);
    // All three must stand here, or the zero counts below would also pass for chimps that never
    // appeared.
    ASSERT_EQ(rows_of_type(CHIMP_SIEGE_TENT), 1);
    ASSERT_EQ(rows_of_type(CHIMP_ANIMAL_BURNING_BIG), 1);
    ASSERT_EQ(rows_of_type(CHIMP_ANIMAL_BURNING_SMALL), 1);
    int32_t burnt_out = 0, changed = 0;
    // Stops on the turn the tent's row goes, so the engine is examined before another turn can
    // move or turn it. If turn 400 comes first, changed stays 0 and the assertion below fails.
    while (game_session.turn < 400 && changed == 0) {
        harness::run_turn(script);
        // Keeps only the first turn with neither animal left; still 0 if one outlasts the tent.
        if (!burnt_out &&
            rows_of_type(CHIMP_ANIMAL_BURNING_BIG) + rows_of_type(CHIMP_ANIMAL_BURNING_SMALL) == 0)
            burnt_out = game_session.turn;
        if (rows_of_type(CHIMP_SIEGE_TENT) == 0) changed = game_session.turn;
    }
    EXPECT_GT(burnt_out, 0) << "the flames play out long before the tent is done";
    ASSERT_GT(changed, 0);
    // Either engine will do, but exactly one, so the loop below checks a single row.
    EXPECT_EQ(rows_of_type(CHIMP_CATAPULT) + rows_of_type(CHIMP_TREBUCHET), 1);
    for (int32_t row = 1; row < kChimpRows; ++row) {
        const Chimp& c = chimp_table[row];
        if (c.status == CHIMP_STATUS_FREE ||
            (c.type != CHIMP_CATAPULT && c.type != CHIMP_TREBUCHET))
            continue;
        const KeyStructureSlot& keep = players[1].key_structures[kKeepSlot];
        EXPECT_EQ(c.facing, math_helper.direction8(c.tile_x, c.tile_y, keep.x, keep.y));
        EXPECT_EQ(c.player, 2);
    }
    destroy_global_objects();
}

}  // namespace
