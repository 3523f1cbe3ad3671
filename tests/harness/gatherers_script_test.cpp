// The gatherers script played in a whole game: player 4's quarry and ox tether hire their masons
// and grunt from the campground, the grunt carries the quarry's blocks to the tether one by one,
// and at eight the ox takes them to the stockpile by the keep, with half as many again: a
// skirmish gives its workers the output bonus of a network game.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chimps/chimp_table.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/harness/checked_in_script.h"
#include "tools/harness/harness.h"

namespace {

TEST(HarnessGame, TheQuarryOxTakesEightBlocksAndTheBonusToTheStockpile) {
    constexpr int32_t kQuarryPlayer = 4, kBlocksAtTether = 8, kOxLoad = 12;
    std::vector<harness::ScriptLine> script;
    ASSERT_TRUE(start_checked_in_script("gatherers", harness::GameKind::setup, script));
    int32_t most_at_tether = 0, stone_at_setting_off = -1, load_at_setting_off = 0;
    bool unloaded = false;
    // Eight trips of some 600 ticks each on the rough ground between pile and tether, after the
    // hiring; then the ox's slow walk to the keep's yard.
    while (game_session.turn < 9000 && !unloaded) {
        harness::run_turn(script);
        const int32_t tether = row_of_type(STRUCT_OXEN_BASE);
        if (tether == 0) continue;
        const Structure& t = structure_table[tether];
        most_at_tether = std::max(most_at_tether, t.goods[GOODS_STONE]);
        if (!ChimpTable::valid_row(t.animal)) continue;
        const int16_t load = chimp_table[t.animal].load;
        if (stone_at_setting_off < 0 && load > 0) {
            stone_at_setting_off = players[kQuarryPlayer].goods[GOODS_STONE];
            load_at_setting_off = load;
        }
        unloaded = stone_at_setting_off >= 0 && load == 0;
    }
    ASSERT_TRUE(unloaded) << "the ox never came back empty";
    EXPECT_EQ(most_at_tether, kBlocksAtTether);
    EXPECT_EQ(load_at_setting_off, kOxLoad);
    EXPECT_EQ(players[kQuarryPlayer].goods[GOODS_STONE], stone_at_setting_off + kOxLoad);
}

}  // namespace
