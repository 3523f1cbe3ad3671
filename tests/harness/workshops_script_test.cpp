// The workshops script played in a whole game: every workshop it builds stands and, with the
// peasants its houses brought, hired the worker of its trade, who works there; the hunter keeps
// his dog.
#include <gtest/gtest.h>

#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"

namespace {

TEST(HarnessGame, WorkshopsStandAndHireTheirWorkers) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("workshops", harness::GameKind::setup, script));
    while (game_session.turn < 3000)
        harness::run_turn(script);
    struct Case {
        int32_t type;
        bool staffed;
    };
    for (const Case& k :
         {Case{STRUCT_MILL, true}, Case{STRUCT_BAKERS_WORKSHOP, true},
          Case{STRUCT_BLACKSMITHS_WORKSHOP, true}, Case{STRUCT_FLETCHERS_WORKSHOP, true},
          Case{STRUCT_HUNTERS_HUT, true}, Case{STRUCT_POLETURNERS_WORKSHOP, true},
          Case{STRUCT_ARMOURERS_WORKSHOP, true}, Case{STRUCT_TANNERS_WORKSHOP, true}}) {
        SCOPED_TRACE(k.type);
        const int32_t row = row_of_type(k.type);
        ASSERT_NE(row, 0);
        const Structure& s = structure_table[row];
        EXPECT_EQ(s.state, STRUCT_STATE_FINISHED);
        EXPECT_EQ(s.owner, 1);
        if (!k.staffed) continue;
        const Chimp& c = chimp_table[s.worker[0]];
        EXPECT_EQ(c.type, structure_type_props(k.type).worker_chimp_type);
        EXPECT_EQ(c.work_structure, row);
    }
    // The hunter's dog is hired with him into the hut's second slot.
    const Structure& hut = structure_table[row_of_type(STRUCT_HUNTERS_HUT)];
    EXPECT_EQ(chimp_table[hut.worker[1]].type, CHIMP_DOG);
    destroy_global_objects();
}

}  // namespace
