#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/scenario.h"

namespace iron_scenario_test {

namespace {

constexpr int32_t kBuildIronMine = 90, kBuildYard = 52;
constexpr int16_t kDelivering = 4;

class IronScenario : public ScenarioTest {};

// The second miner takes the mine's iron to the goods yard a unit a trip; a network game's
// bonus of a half makes his trips alternate one and two.
TEST_F(IronScenario, TheSecondMinerCarriesOneATripAndInANetworkGameOneAndTwoInTurn) {
    struct Case {
        int32_t mode;
        std::vector<int16_t> loads;
    };
    for (const Case& k :
         {Case{NET_MODE_SINGLE, {1, 1, 1, 1}}, Case{NET_MODE_NETWORK, {1, 2, 1, 2}}}) {
        net_session.net_mode = k.mode;
        end_game_statistics = {};
        build(1, kBuildYard, kMiddle + 14, kMiddle);
        const int32_t mine = build(1, kBuildIronMine, kMiddle, kMiddle);
        ASSERT_NE(mine, 0);
        const int32_t row = worker(CHIMP_MINER2, mine);
        std::vector<int16_t> loads;
        int16_t before = 0;
        tick_until(
            [&] {
                structure_table[mine].goods[GOODS_IRON] = 8;  // what the mine's own work would make
                const Chimp& c = chimp_table[row];
                if (c.ai_status == kDelivering && before != kDelivering) loads.push_back(c.load);
                before = c.ai_status;
                return loads.size() == 4;
            },
            8000);
        EXPECT_EQ(loads, k.loads) << k.mode;
        // Three trips are in the yard, counted as mined; the fourth is under way.
        EXPECT_EQ(end_game_statistics.iron_mined[1], k.loads[0] + k.loads[1] + k.loads[2]);
        EXPECT_EQ(end_game_statistics.iron_mined[1], players[1].goods[GOODS_IRON]);
        TearDown();
        SetUp();
    }
}

}  // namespace

}  // namespace iron_scenario_test
