// The gates script played in a whole game: the main gate shuts before the enemies beside it and
// its drawbridge rises with it; the gate's button opens it with its bridge, and the bridge's
// button raises the bridge and shuts the gate again.
#include <gtest/gtest.h>

#include <vector>

#include "app/win_main.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"

namespace {

TEST(HarnessGame, AGateShutsBeforeEnemiesAndItsBridgeFollows) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("gates", harness::GameKind::editor, script));
    while (game_session.turn < 10)
        harness::run_turn(script);
    const int32_t gate = row_of_type(STRUCT_GATE_MAIN), bridge = row_of_type(STRUCT_DRAWBRIDGE);
    ASSERT_GT(gate, 0);
    ASSERT_GT(bridge, 0);
    // The states each stands in at a turn: the gate open 0, shutting 1, shut 2, opening 3; the
    // bridge down 0, rising 1, up 2, lowering 3.
    struct Seen {
        int32_t turn, gate, bridge;
    };
    const Seen seen[] = {
        {59, 0, 0},   // no enemy yet
        {140, 2, 1},  // shut before the enemies beside it, the bridge rising
        {290, 2, 2},  // both closed while they stay
        {360, 0, 3},  // the gate's button opened it, and the bridge comes down
        {440, 0, 0},  // the bridge all the way down before the gate still open
        {600, 2, 2},  // the bridge's button raised it again, and the gate shut with it
    };
    for (const Seen& s : seen) {
        while (game_session.turn < s.turn)
            harness::run_turn(script);
        EXPECT_EQ(structure_table[gate].gate_state, s.gate) << "turn " << s.turn;
        EXPECT_EQ(structure_table[bridge].bridge_state, s.bridge) << "turn " << s.turn;
    }
}

}  // namespace
