#include <gtest/gtest.h>

#include <algorithm>

#include "chimps/chimp_table.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/scenario.h"

namespace stone_scenario_test {

namespace {

constexpr int32_t kBuildKeep = 61, kBuildYard = 52, kBuildQuarry = 56, kBuildTether = 55;

class StoneScenario : public ScenarioTest {
protected:
    // A keep, a goods yard, a quarry with its three masons and an ox tether with its grunt.
    void lay_out() {
        build(1, kBuildKeep, kMiddle - 30, kMiddle - 30);
        yard_ = build(1, kBuildYard, kMiddle + 16, kMiddle);
        quarry_ = build(1, kBuildQuarry, kMiddle, kMiddle);
        tether_ = build(1, kBuildTether, kMiddle + 2, kMiddle + 10);
        for (int32_t i = 0; i < 3; ++i)
            worker(CHIMP_QUARRY_MASON, quarry_);
        grunt_ = worker(CHIMP_QUARRY_GRUNT, tether_);
    }
    int32_t ox() const { return structure_table[tether_].animal; }
    int32_t yard_ = 0, quarry_ = 0, tether_ = 0, grunt_ = 0;
};

// Three masons cut the stone in the quarry, the grunt carries it block by block to his tether,
// and at eight blocks the ox takes its load to the goods yard: eight, or twelve in a network
// game, whose bonus is half as much again.
TEST_F(StoneScenario, TheOxTakesEightBlocksAndTwelveInANetworkGame) {
    struct Case {
        int32_t mode;
        int16_t load;
    };
    for (const Case k : {Case{NET_MODE_SINGLE, 8}, Case{NET_MODE_NETWORK, 12}}) {
        net_session.net_mode = k.mode;
        end_game_statistics = {};
        lay_out();
        int16_t blocks_at_tether = 0, load = 0;
        ASSERT_GT(tick_until(
                      [&] {
                          blocks_at_tether =
                              std::max(blocks_at_tether,
                                       int16_t(structure_table[tether_].goods[GOODS_STONE]));
                          if (ox() != 0) load = std::max(load, chimp_table[ox()].load);
                          return load > 0 && chimp_table[ox()].load == 0;  // unloaded at the yard
                      },
                      12000),
                  0)
            << k.mode;
        EXPECT_EQ(blocks_at_tether, 8) << k.mode;
        EXPECT_EQ(load, k.load) << k.mode;
        EXPECT_EQ(players[1].goods[GOODS_STONE], k.load) << k.mode;
        EXPECT_EQ(end_game_statistics.stone_quarried[1], k.load) << k.mode;
        TearDown();
        SetUp();
    }
}

// The tether taken away under a working grunt: its removal takes the ox with it on the next
// tick, and the grunt turns back into a peasant. An ox whose tether is no longer the one it
// knew (its serial changed) lies dead on the next tick.
TEST_F(StoneScenario, WithTheTetherGoneTheOxGoesAndTheGruntIsAPeasantAgain) {
    lay_out();
    ASSERT_GT(tick_until([&] { return ox() != 0; }, 2000), 0);
    const int32_t ox_row = ox();
    chimp_table[ox_row].work_serial += 1;
    tick();
    EXPECT_EQ(chimp_table[ox_row].ai_status, AI_STATUS_DEAD);
    chimp_table[ox_row].work_serial -= 1;
    structure_table.remove_structure(tether_);
    tick();
    EXPECT_EQ(chimp_table[ox_row].status, CHIMP_STATUS_FREE);
    ASSERT_GT(tick_until([&] { return chimp_table[grunt_].type == CHIMP_PEASANT; }, 100), 0);
}

}  // namespace

}  // namespace stone_scenario_test
