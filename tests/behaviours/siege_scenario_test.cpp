// Siege engines at a painted castle, played tick by tick through the whole game tick.
#include <gtest/gtest.h>

#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/behaviours/siege_fixture.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace siege_scenario_test {

namespace {

constexpr int32_t kWallY = kMiddle - 12;

class SiegeScenario : public SiegeEngineTest {
protected:
    void SetUp() override {
        SiegeEngineTest::SetUp();
        players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        // Player 1's castle wall, three deep, across the north of the field.
        map().fill(kMiddle - 12, kWallY - 2, kMiddle + 12, kWallY, '#').update_passability();
        human(2);
    }
    static bool is_wall(int32_t x, int32_t y) {
        return world_map.logic_layer[size_t(map_rows.tile_index(x, y))] & LOGIC_WALL;
    }
};

// Two engineers walk up to an unmanned catapult and go in; told to bombard the wall, it winds
// up, throws, and breaks a wall tile.
TEST_F(SiegeScenario, TwoEngineersCrewACatapultThatBreaksAWall) {
    const int32_t e = engine(2, CHIMP_CATAPULT, kMiddle, kMiddle + 20, 0, ENGINE_UNMANNED);
    ordered_engineer(2, e);
    ordered_engineer(2, e);
    Chimp& c = chimp_table[e];
    c.ammunition = 200;
    engine::queued_target_type(c) = uint8_t(ENGINE_TARGET_POINT);
    c.target_x = kMiddle;
    c.target_y = kWallY - 1;
    ASSERT_GT(tick_until([&] { return c.crew == 2; }, 20), 0);
    EXPECT_EQ(c.ai_status, ENGINE_READY);
    ASSERT_GT(tick_until([&] { return !flies_from(e).empty(); }, 400), 0);
    const int32_t broken = tick_until(
        [&] {
            for (int32_t y = kWallY - 2; y <= kWallY; ++y)
                for (int32_t x = kMiddle - 12; x <= kMiddle + 12; ++x)
                    if (!is_wall(x, y)) return true;
            return false;
        },
        30000);
    EXPECT_GT(broken, 0);
    EXPECT_LT(c.ammunition, 200);
}

// A manned ram sent at a gate rolls up to it and batters it down.
TEST_F(SiegeScenario, ARamBattersAGateDown) {
    const int32_t gate =
        build(1, structure_type_to_build_kind(STRUCT_GATE_INNER), kMiddle - 2, kWallY + 1);
    ASSERT_NE(gate, 0);
    const Structure& g = structure_table[gate];
    const int32_t serial = g.serial;
    const int32_t r = engine(2, CHIMP_BATTERING_RAM, kMiddle, kMiddle + 12, 4, AI_STATUS_WALK);
    Chimp& c = chimp_table[r];
    c.target_x = int16_t(g.tile_x + g.size / 2);
    c.target_y = int16_t(g.tile_y + g.size - 1);
    c.target_tile = map_rows.tile_index(c.target_x, c.target_y);
    chimp_table.chimp_move_to(r, c.target_x, c.target_y + 2, 0);
    ASSERT_GT(tick_until([&] { return c.ai_status == RAM_BATTER; }, 3000), 0);
    const int32_t down = tick_until(
        [&] {
            return !structure_table.matches(gate, serial) ||
                   structure_table[gate].state == STRUCT_STATE_REMOVING;
        },
        40000);
    EXPECT_GT(down, 0);
    EXPECT_GT(sounds().count(177), 0);  // the swing
}

// A human's tower told to dock at the wall rolls up, turns and docks: its platform lies on the
// wall, its engineers come out, and a spearman crosses the platform onto the wall.
TEST_F(SiegeScenario, ATowerDocksAndTroopsCrossOntoTheWall) {
    const int32_t t = engine(2, CHIMP_SIEGE_TOWER, kMiddle, kMiddle + 6, 4, AI_STATUS_WALK);
    Chimp& c = chimp_table[t];
    c.target_type = ENGINE_TARGET_DOCK;
    c.target_tile = map_rows.tile_index(kMiddle, kWallY);
    ASSERT_GT(tick_until([&] { return c.ai_status == TOWER_DOCKED; }, 4000), 0);
    EXPECT_EQ(c.crew, 0);
    ASSERT_TRUE(structure_table.is_row(c.work_structure));
    EXPECT_EQ(structure_table[c.work_structure].type, STRUCT_SIEGE_TOWER_BRIDGE);
    const int32_t man = chimp(2, CHIMP_SPEARMAN, c.tile_x, c.tile_y + 3);
    // The platform opens a way onto the wall; the regions take it in at their next labelling.
    ASSERT_GT(tick_until(
                  [&] {
                      return map().region(c.tile_x, c.tile_y) ==
                             map().region(c.target_x, c.target_y);
                  },
                  400),
              0);
    ASSERT_NE(chimp_table.chimp_move_to(man, c.target_x, c.target_y, 0), 0);
    EXPECT_GT(
        tick_until([&] { return is_wall(chimp_table[man].tile_x, chimp_table[man].tile_y); }, 2000),
        0);
}

// A ram that breaks a wall tile drives on through the breach where the path finder offers a
// way: it walks to the next place it offers and batters on from there, rather than stand.
TEST_F(SiegeScenario, ARamDrivesOnThroughItsBreach) {
    constexpr int32_t kThinWall = kMiddle + 30;
    map().fill(kMiddle - 15, kThinWall, kMiddle + 15, kThinWall, '#').update_passability();
    const int32_t r = engine(2, CHIMP_BATTERING_RAM, kMiddle, kThinWall + 8, 4, AI_STATUS_WALK);
    Chimp& c = chimp_table[r];
    c.target_x = kMiddle;
    c.target_y = kThinWall;
    c.target_tile = map_rows.tile_index(kMiddle, kThinWall);
    chimp_table.chimp_move_to(r, kMiddle, kThinWall + 2, 0);
    const int32_t first = c.target_tile;
    ASSERT_GT(tick_until([&] { return !is_wall(kMiddle, kThinWall); }, 30000), 0);
    EXPECT_EQ(c.ai_status, AI_STATUS_WALK);
    EXPECT_NE(c.target_tile, first);
    const int32_t next_x = c.target_x, next_y = c.target_y;
    EXPECT_TRUE(is_wall(next_x, next_y));
    EXPECT_GT(tick_until([&] { return !is_wall(next_x, next_y); }, 30000), 0);
}

}  // namespace

}  // namespace siege_scenario_test
