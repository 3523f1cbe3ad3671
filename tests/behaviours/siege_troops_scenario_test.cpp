// Sieges played tick by tick on a painted map with an enemy castle: laddermen put their ladders
// against its wall and climbers climb them, engineers keep an oil smelter in pitch and pour its
// oil, and a tunnel dug under the wall brings it down.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/scenario.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace siege_troops_scenario_test {

namespace {

constexpr int32_t kBuildKeep = 61, kBuildYard = 52, kBuildSmelter = 180, kBuildTunnelSite = 66;
constexpr int32_t kOrderManStructure = 15, kOrderManEngine = 16, kOrderDismount = 17,
                  kOrderPour = 20, kOrderDigTunnel = 21;
constexpr int32_t kWallY = kMiddle - 6;
constexpr int16_t kEngineerReady = 11,
                  kEngineerAtSmelter = 9;  // the enemy's wall runs along this row

class SiegeTroopScenario : public ScenarioTest {
protected:
    // Player 2's castle: his keep behind a wall two tiles thick across the map's middle.
    void lay_out_castle() {
        build(2, kBuildKeep, kMiddle - 4, kWallY - 20);
        map().fill(kMiddle - 12, kWallY - 1, kMiddle + 12, kWallY, '#');
        for (int32_t x = kMiddle - 12; x <= kMiddle + 12; ++x)
            for (int32_t y = kWallY - 1; y <= kWallY; ++y)
                world_map.owner_layer[size_t(map_rows.tile_index(x, y))] = 1;  // player 2
        map().update_passability();
    }
    static int32_t tribe_of(int32_t player, const std::vector<int32_t>& members) {
        const int32_t t = tribe_table.alloc_tribe(player);
        for (const int32_t m : members)
            tribe_table.add_chimp_to_tribe(m, t);
        return t;
    }
    static bool on_wall(int32_t row) {
        const Chimp& c = chimp_table[row];
        return (world_map.logic_layer[size_t(c.tile_index)] & LOGIC_WALL) != 0;
    }
};

// Two laddermen carry their ladders to the wall and stand as ladders against it; macemen sent
// onto the wall walk up them and stand on its top. (Of the foot soldiers only archers, spearmen
// and macemen route over ladders.)
TEST_F(SiegeTroopScenario, LaddermenRaiseLaddersAndMacemenClimbOntoTheWall) {
    lay_out_castle();
    build(1, kBuildKeep, kMiddle - 4, kMiddle + 20);
    const std::vector<int32_t> laddermen = {chimp(1, CHIMP_LADDERMAN, kMiddle - 1, kMiddle + 4),
                                            chimp(1, CHIMP_LADDERMAN, kMiddle + 1, kMiddle + 4)};
    // Each carries his ladder to the wall's foot, as the ladder order sends those whose place
    // lies beside the wall.
    for (size_t i = 0; i < laddermen.size(); ++i) {
        const int32_t l = laddermen[i];
        ASSERT_TRUE(chimp_table.chimp_move_to(l, kMiddle - 1 + 2 * int32_t(i), kWallY + 1, 0));
        chimp_table[l].ai_status = AI_STATUS_SIEGE_WALK;
    }
    const auto standing = [&] {
        return std::all_of(laddermen.begin(), laddermen.end(),
                           [](int32_t l) { return chimp_table[l].ai_status == kLadderStanding; });
    };
    ASSERT_GT(tick_until(standing, 1500), 0);
    for (const int32_t l : laddermen) {
        EXPECT_NE(world_map.logic_layer[size_t(chimp_table[l].tile_index)] & LOGIC_LADDER, 0u);
        EXPECT_NE(chimp_table[l].held_link, 0);
    }
    const std::vector<int32_t> climbers = {chimp(1, CHIMP_MACEMAN, kMiddle, kMiddle + 6),
                                           chimp(1, CHIMP_MACEMAN, kMiddle + 2, kMiddle + 6)};
    // The wall has no gate and no stairs: its top is reached by the ladders or not at all.
    // The links of the new ladders open with the next tick's look at the map's links.
    tick();
    for (size_t i = 0; i < climbers.size(); ++i)
        ASSERT_TRUE(
            chimp_table.chimp_move_to(climbers[i], kMiddle - 1 + 2 * int32_t(i), kWallY, 0));
    for (const int32_t m : climbers)
        chimp_table[m].ai_status = AI_STATUS_WALK;
    const auto climbed = [&] { return on_wall(climbers[0]) || on_wall(climbers[1]); };
    EXPECT_GT(tick_until(climbed, 1500), 0);
}

// An engineer ordered to an unmanned shield walks to it and goes in as its crew; told off it,
// he steps out beside it again and the shield stands unmanned.
TEST_F(SiegeTroopScenario, AnEngineerMansAShieldAndStepsOffIt) {
    const int32_t shield = chimp(1, CHIMP_PORTABLE_SHIELD, kMiddle, kMiddle, 6);
    const int32_t e = chimp(1, CHIMP_ENGINEER, kMiddle + 8, kMiddle + 3);
    const int32_t t = tribe_of(1, {e});
    tribe_table.order_tribe({t, kOrderManEngine, shield, chimp_table[shield].serial, 0});
    const auto inside = [&] {
        return chimp_table[shield].crew == 1 && chimp_table[e].ai_status == 5 &&
               chimp_table[e].inside_building == 1;
    };
    ASSERT_GT(tick_until(inside, 1500), 0);
    EXPECT_EQ(chimp_table[shield].ai_status, 0);
    EXPECT_EQ(chimp_table[shield].crew_rows[0], e);
    const int32_t shields = tribe_of(1, {shield});
    tribe_table.order_tribe({shields, kOrderDismount, shield, chimp_table[shield].serial, 0});
    ASSERT_GT(tick_until(
                  [&] {
                      return chimp_table[e].inside_building == 0 &&
                             chimp_table[e].ai_status != AI_STATUS_CHANGE_TYPE;
                  },
                  200),
              0);
    EXPECT_EQ(chimp_table[shield].crew, 0);
    EXPECT_EQ(chimp_table[shield].ai_status, 6);
}

class SmelterScenario : public ScenarioTest {
protected:
    void lay_out() {
        build(1, kBuildKeep, kMiddle - 30, kMiddle - 30);
        yard_ = build(1, kBuildYard, kMiddle + 14, kMiddle);
        smelter_ = build(1, kBuildSmelter, kMiddle, kMiddle);
        structure_table.store_goods(1, GOODS_PITCH, 30);
    }
    int32_t send_engineer(int32_t x, int32_t y) {
        const int32_t e = chimp(1, CHIMP_ENGINEER, x, y);
        const int32_t t = tribe_table.alloc_tribe(1);
        tribe_table.add_chimp_to_tribe(e, t);
        tribe_table.order_tribe(
            {t, kOrderManStructure, smelter_, structure_table[smelter_].serial, 0});
        return e;
    }
    int32_t pitch() const { return structure_table[smelter_].goods[GOODS_PITCH]; }
    int32_t yard_ = 0, smelter_ = 0;
};

// Alone at the smelter the engineer fetches pitch a unit a trip until it holds nine, and no
// more; with a man waiting with his pot the smelter's first unit goes into his oil at once.
TEST_F(SmelterScenario, ASmelterStocksNinePitchWithoutAWaiterAndMakesOilAtOnceWithOne) {
    for (const bool waiter : {false, true}) {
        lay_out();
        std::vector<int32_t> men = {send_engineer(kMiddle + 8, kMiddle + 4)};
        if (waiter) men.push_back(send_engineer(kMiddle + 8, kMiddle + 6));
        // The one who keeps the smelter is flagged; the other waits for a pot.
        const auto linked = [](int32_t e) { return chimp_table[e].behaviour_962[2] != 0; };
        const auto has_pot = [&] {
            return std::any_of(men.begin(), men.end(),
                               [&](int32_t e) { return !linked(e) && chimp_table[e].load != 0; });
        };
        int32_t most = 0;
        const auto done = [&] {
            most = std::max(most, pitch());
            return waiter ? has_pot() : pitch() >= 9;
        };
        ASSERT_GT(tick_until(done, 12000), 0) << waiter;
        // With a man waiting the smelter's stock goes into oil long before it reaches nine.
        EXPECT_EQ(most < 9, waiter) << most;
        EXPECT_EQ(std::count_if(men.begin(), men.end(), linked), 1) << waiter;
        if (!waiter) {
            tick(3000);
            EXPECT_EQ(pitch(), 9);
        }
        TearDown();
        SetUp();
    }
}

// Seventeen men at one smelter: the smelter has sixteen tiles, the linked man's and fifteen to
// wait on, and the men beyond them wait on the last instead of giving up at its door.
TEST_F(SmelterScenario, MenBeyondTheSmeltersTilesWaitOnItsLast) {
    lay_out();
    std::vector<int32_t> men;
    for (int32_t i = 0; i < 17; ++i)
        men.push_back(send_engineer(kMiddle + 8 + i % 4, kMiddle + 4 + i / 4));
    tick(400);
    const Structure& s = structure_table[smelter_];
    const int32_t last = s.work_tiles[15];
    ASSERT_NE(last, 0);
    int32_t on_last = 0;
    for (const int32_t e : men) {
        const Chimp& c = chimp_table[e];
        EXPECT_NE(c.ai_status, 1) << e;  // none has given up
        on_last += c.ai_status == kEngineerAtSmelter && c.tile_index == last;
    }
    EXPECT_GE(on_last, 2);
}

// A man given his pot stands ready with it, pours it where he is told, at the foot of a wall,
// and goes back to the smelter for the next.
TEST_F(SmelterScenario, EngineersFetchPitchAndPourTheOilAtTheWallsFoot) {
    lay_out();
    map().fill(kMiddle - 4, kMiddle + 12, kMiddle + 4, kMiddle + 12, '#').update_passability();
    const std::vector<int32_t> men = {send_engineer(kMiddle + 8, kMiddle + 4),
                                      send_engineer(kMiddle + 8, kMiddle + 6)};
    int32_t pourer = 0;
    const auto ready = [&] {
        for (const int32_t e : men)
            if (chimp_table[e].load != 0 && chimp_table[e].ai_status == kEngineerReady) pourer = e;
        return pourer != 0;
    };
    ASSERT_GT(tick_until(ready, 12000), 0);
    const int32_t own = tribe_table.alloc_tribe(1);
    tribe_table.add_chimp_to_tribe(pourer, own);
    tribe_table.order_tribe({own, kOrderPour, kMiddle, kMiddle + 11, 0});
    bool oil = false;
    ASSERT_GT(tick_until(
                  [&] {
                      for (const Fly& f : fly_table.rows)
                          oil = oil || (f.state != 0 && f.type == FLY_BOILING_OIL);
                      return oil && chimp_table[pourer].ai_status == kEngineerAtSmelter;
                  },
                  600),
              0);
    EXPECT_EQ(chimp_table[pourer].load, 0);
    EXPECT_GT(sounds().count(102), 0);
}

// A tunnel dug from a site beside the enemy's wall runs under it and brings it down.
TEST_F(SiegeTroopScenario, ATunnelRunsUnderAWallAndBringsItDown) {
    lay_out_castle();
    build(1, kBuildKeep, kMiddle - 4, kMiddle + 20);
    const int32_t site = build(1, kBuildTunnelSite, kMiddle, kWallY + 2);
    ASSERT_NE(site, 0);
    const int32_t t = chimp(1, CHIMP_TUNNELER, kMiddle + 2, kMiddle + 6);
    const int32_t tribe = tribe_of(1, {t});
    tribe_table.order_tribe({tribe, kOrderDigTunnel, site, structure_table[site].serial, 0});
    int32_t walls_before = 0;
    for (int32_t x = kMiddle - 12; x <= kMiddle + 12; ++x)
        for (int32_t y = kWallY - 1; y <= kWallY; ++y)
            walls_before +=
                (world_map.logic_layer[size_t(map_rows.tile_index(x, y))] & LOGIC_WALL) != 0;
    bool underground = false;
    ASSERT_GT(tick_until(
                  [&] {
                      underground = underground || chimp_table[t].underground != 0;
                      return chimp_table[t].status != CHIMP_STATUS_ALIVE;
                  },
                  6000),
              0);
    EXPECT_TRUE(underground);
    int32_t walls_after = 0;
    for (int32_t x = kMiddle - 12; x <= kMiddle + 12; ++x)
        for (int32_t y = kWallY - 1; y <= kWallY; ++y)
            walls_after +=
                (world_map.logic_layer[size_t(map_rows.tile_index(x, y))] & LOGIC_WALL) != 0;
    EXPECT_LT(walls_after, walls_before);
}

}  // namespace

}  // namespace siege_troops_scenario_test
