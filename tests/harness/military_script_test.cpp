// The military buildings' script played in a whole game.
#include <gtest/gtest.h>

#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"
#include "world/world_map.h"

namespace {

// Plays the script to turn 2010, noting the first turn at which four events show, then compares
// those turns and the buildings' closing states.
TEST(HarnessGame, MilitaryBuildingsKeepTheirAnimalsTrapsAndRaids) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("military", harness::GameKind::plain, script));
    // A type with no structure standing by turn 5 gives row 0, which stops the test below; the
    // rows found here index the table for the rest of the run.
    while (game_session.turn < 5)
        harness::run_turn(script);
    const int32_t stables = row_of_type(STRUCT_STABLES), pit = row_of_type(STRUCT_KILLING_PIT),
                  cage = row_of_type(STRUCT_DOG_CAGE), tent = row_of_type(STRUCT_CATAPULT),
                  camp = row_of_type(STRUCT_RAIDER_CAMP), gallows = row_of_type(STRUCT_GALLOWS);
    for (int32_t type :
         {STRUCT_TOWER2, STRUCT_STOCKS, STRUCT_GIBBET, STRUCT_DUNGEON, STRUCT_MAYPOLE})
        ASSERT_NE(row_of_type(type), 0) << type;
    for (int32_t row : {stables, pit, cage, tent, camp, gallows})
        ASSERT_NE(row, 0);
    int32_t horse = 0, armed = 0, guard = 0, raid = 0;
    // The last event is due at turn 2005, so the loop runs five turns past it; one that never
    // comes leaves its variable at 0.
    while (game_session.turn < 2010) {
        harness::run_turn(script);
        const int32_t turn = game_session.turn;
        // Zero means not seen yet, so each variable takes only the first turn its state holds: the
        // pit's phase, first read as 0 after turn 28, gives 28 whatever it does later.
        if (!horse && structure_table[stables].animals_seen == 1) horse = turn;
        if (!armed && structure_table[pit].work_phase == 0) armed = turn;
        if (!guard && structure_table[camp].attached[0] != 0) guard = turn;
        if (!raid && structure_table[camp].camp_block.tribe != 0) raid = turn;
    }
    // Four punishments against one maypole: the gallows and stocks move, the gibbet and the
    // dungeon wait for a level more, the maypole for a merry town.
    EXPECT_EQ(players[1].fear_factor, -3);
    EXPECT_EQ(structure_table[gallows].work_state, 1);
    EXPECT_EQ(structure_table[row_of_type(STRUCT_STOCKS)].work_state, 1);
    EXPECT_EQ(structure_table[row_of_type(STRUCT_GIBBET)].work_state, 0);
    EXPECT_EQ(structure_table[row_of_type(STRUCT_DUNGEON)].worker_inside, 1);
    EXPECT_EQ(structure_table[row_of_type(STRUCT_MAYPOLE)].work_state, 0);
    // Exact turns and not bounds: a change that moves one of these events by a single tick fails
    // here.
    EXPECT_EQ(horse, 553);
    EXPECT_EQ(armed, 28);
    EXPECT_EQ(guard, 1206);
    EXPECT_EQ(raid, 2005);
    // The cage's beasts wait inside and the tent, without engineers, still stands.
    EXPECT_EQ(structure_table[cage].work_state, 1);
    // The cage's attached entry is a row of the chimp table, so the beast's own status can be read
    // through it.
    EXPECT_EQ(chimp_table[structure_table[cage].attached[3]].ai_status, 210);
    EXPECT_EQ(structure_table[tent].state, STRUCT_STATE_FINISHED);
    EXPECT_EQ(structure_table[tent].progress, 0);
    destroy_global_objects();
}

}  // namespace
