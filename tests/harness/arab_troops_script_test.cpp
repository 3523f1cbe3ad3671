// The troops-hired-for-gold script played in a whole game: the shooters and fire throwers go
// through their fire cycles at player 2's men, the horse archers draw their bows at the gallop,
// the slaves sent at player 2's hut torch it, and the Arab swordsmen and assassins come to blows.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/game_session.h"
#include "structures/structure_table.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"

namespace {

TEST(HarnessGame, HiredTroopsShootRideAndFight) {
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("arab_troops", harness::GameKind::editor, script));
    std::set<int32_t> shot, struck;
    bool shot_riding = false, hut_burned = false;
    while (game_session.turn < 640) {
        harness::run_turn(script);
        for (int32_t row = 1; row < kChimpRows; ++row) {
            const Chimp& c = chimp_table[row];
            if (c.status != CHIMP_STATUS_ALIVE || c.player != 1) continue;
            if (c.ai_status >= 4 && c.ai_status <= 6 && c.type != CHIMP_HORSE_ARCHER)
                shot.insert(c.type);
            if (c.ai_status == AI_STATUS_STRIKE) struck.insert(c.type);
            if (c.type == CHIMP_HORSE_ARCHER && c.ai_status == AI_STATUS_WALK && c.shoot_mode != 0)
                shot_riding = true;
        }
        for (int32_t s = 1; s < kStructureRows; ++s)
            hut_burned |=
                structure_table.rows[size_t(s)].owner == 2 && structure_table.is_burning(s);
    }
    EXPECT_EQ(shot, (std::set<int32_t>{CHIMP_ARAB_ARCHER, CHIMP_SLINGER, CHIMP_GRENADIER}));
    EXPECT_TRUE(shot_riding);
    EXPECT_TRUE(hut_burned) << "the slaves' torches";
    EXPECT_TRUE(struck.count(CHIMP_ASSASSIN) && struck.count(CHIMP_ARAB_SWORDSMAN));
    destroy_global_objects();
}

}  // namespace
