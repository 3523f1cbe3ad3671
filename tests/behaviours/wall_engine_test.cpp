#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/math_helper.h"
#include "engine/sound/fx_manager.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/behaviours/siege_fixture.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace wall_engine_test {

namespace {

constexpr int32_t kWallY = kMiddle - 3;

class WallEngineTest : public SiegeEngineTest {
protected:
    void SetUp() override {
        SiegeEngineTest::SetUp();
        // Player 1's wall, a row across the map above the engines.
        map().fill(kMiddle - 10, kWallY, kMiddle + 10, kWallY, '#').update_passability();
        fx_manager.remembered_speech.clear();
    }

    // A manned tower in its turning state, facing the wall tile it docks at.
    int32_t tower_at_wall(int32_t player) {
        const int32_t t = engine(player, CHIMP_SIEGE_TOWER, kMiddle, kWallY + 2, 4, ENGINE_TURN);
        Chimp& c = chimp_table[t];
        c.target_type = ENGINE_TARGET_DOCK;
        c.target_x = kMiddle;
        c.target_y = kWallY;
        c.target_tile = map_rows.tile_index(kMiddle, kWallY);
        c.facing = int16_t(math_helper.direction8(c.tile_x, c.tile_y, kMiddle, kWallY));
        return t;
    }
};

// Docking, a human's tower lets its four engineers out beside it at its height and keeps none;
// a computer's keeps its crew inside.
TEST_F(WallEngineTest, ADockingTowerReleasesAHumansCrew) {
    for (const bool is_human : {true, false}) {
        if (is_human) human(2);
        const int32_t t = tower_at_wall(2);
        Chimp& c = chimp_table[t];
        const auto crew = c.crew_rows;
        run(t);
        ASSERT_EQ(c.ai_status, TOWER_DOCKED) << is_human;
        EXPECT_EQ(c.crew, is_human ? 0 : 4);
        for (const int16_t m : crew) {
            const Chimp& man = chimp_table[m];
            if (is_human) {
                EXPECT_EQ(man.ai_status, AI_STATUS_CHANGE_TYPE);
                EXPECT_EQ(man.resume_status, 0);
                EXPECT_EQ(man.shade, 32);
                EXPECT_LE(std::abs(man.tile_x - c.tile_x), 3);
                EXPECT_LE(std::abs(man.tile_y - c.tile_y), 3);
                EXPECT_EQ(man.z, world_map.height_layer[size_t(man.tile_index)]);
            } else {
                EXPECT_EQ(man.ai_status, ENGINE_CREW_HIDDEN);
            }
        }
        TearDown();
        SetUp();
    }
}

// Docked, the tower is part of the wall: out of its owner's counts and no fighter, while its
// platform's hit points follow its own.
TEST_F(WallEngineTest, ADockedTowerLeavesTheCountsAndCarriesItsPlatform) {
    struct Case {
        int32_t hps, max_hps;
        int32_t platform_after;  // -1: as it was
    };
    for (const Case k : {Case{120000, 240000, 50}, Case{2000000000, 2000000000, 100},
                         Case{500, 0, -1}, Case{0, 240000, 0}}) {
        human(2);
        const int32_t t = tower_at_wall(2);
        run(t);
        Chimp& c = chimp_table[t];
        ASSERT_EQ(c.ai_status, TOWER_DOCKED);
        ASSERT_TRUE(structure_table.is_row(c.work_structure));
        Structure& p = structure_table[c.work_structure];
        EXPECT_EQ(p.type, STRUCT_SIEGE_TOWER_BRIDGE);
        EXPECT_EQ(p.linked_chimp, t);
        p.max_hit_points = 100;
        p.hit_points = 77;
        c.hps = k.hps;
        c.max_hps = k.max_hps;
        const int32_t troops = players[2].troops, total = players[2].total_chimps;
        run(t);
        EXPECT_EQ(players[2].troops, troops);
        EXPECT_EQ(players[2].total_chimps, total - 1);
        EXPECT_EQ(c.fighter, 0);
        EXPECT_EQ(p.hit_points, k.platform_after < 0 ? 77 : k.platform_after) << k.hps;
        TearDown();
        SetUp();
    }
}

// The tower warning: once a minute for an enemy tower at the local player's wall, never for an
// ally's in a network game.
TEST_F(WallEngineTest, TheTowerWarningSpeaksForEnemiesOnly) {
    struct Case {
        int32_t mode;
        bool allied;
        bool warned;
    };
    for (const Case k : {Case{NET_MODE_SINGLE, false, true}, Case{NET_MODE_NETWORK, true, false},
                         Case{NET_MODE_NETWORK, false, true}, Case{NET_MODE_SINGLE, true, true}}) {
        net_session.net_mode = k.mode;
        players.game_state.team_of_player = {0, 1, k.allied ? 1 : 2, 3, 4, 5, 6, 7, 8};
        run(tower_at_wall(2));
        EXPECT_EQ(fx_manager.remembered_speech == "General_Warning5.wav", k.warned)
            << k.mode << " " << k.allied;
        TearDown();
        SetUp();
    }
}

// A ram sent at a tile that holds neither wall nor structure batters as soon as it is near.
TEST_F(WallEngineTest, ARamNearAnEmptyTargetStartsBattering) {
    for (const int32_t distance : {2, 5}) {
        const int32_t r = engine(2, CHIMP_BATTERING_RAM, kMiddle, kMiddle, 4, AI_STATUS_WALK);
        chimp_table[r].target_tile = map_rows.tile_index(kMiddle + distance, kMiddle);
        run(r);
        EXPECT_EQ(chimp_table[r].ai_status == RAM_BATTER, distance <= 2) << distance;
        TearDown();
        SetUp();
    }
}

// A ram that razes a building stands ready for its next order; only a wall it breaks lets it
// drive on through the gap.
TEST_F(WallEngineTest, ARamDrivesOnOnlyThroughAWallItBroke) {
    human(2);
    const int32_t hut =
        build(1, structure_type_to_build_kind(STRUCT_WOODCUTTERS_HUT), kMiddle - 1, kWallY + 1);
    ASSERT_NE(hut, 0);
    const Structure& h = structure_table[hut];
    structure_table[hut].hit_points = 1;
    const int32_t r =
        engine(2, CHIMP_BATTERING_RAM, h.tile_x, h.tile_y + h.size + 1, 4, RAM_BATTER);
    Chimp& c = chimp_table[r];
    c.target_x = h.tile_x;
    c.target_y = int16_t(h.tile_y + h.size - 1);
    c.target_tile = map_rows.tile_index(c.target_x, c.target_y);
    c.facing = int16_t(math_helper.direction8(c.tile_x, c.tile_y, c.target_x, c.target_y));
    c.anim_frame_no = 9;  // the swing's entry 10: the blow lands
    run(r);
    ASSERT_NE(structure_table[hut].state, STRUCT_STATE_FINISHED) << "the hut is down";
    EXPECT_EQ(c.ai_status, ENGINE_READY);
    EXPECT_EQ(c.target_tile, 0);
}

// The gate warning: a ram's blow at the local player's gate speaks once, then not again for
// 180 seconds.
TEST_F(WallEngineTest, TheGateWarningSpeaksOncePerThreeMinutes) {
    const int32_t gate =
        build(1, structure_type_to_build_kind(STRUCT_GATE_INNER), kMiddle - 1, kMiddle + 4);
    ASSERT_NE(gate, 0);
    const Structure& g = structure_table[gate];
    const int32_t r =
        engine(2, CHIMP_BATTERING_RAM, g.tile_x + 1, g.tile_y + g.size + 1, 4, RAM_BATTER);
    Chimp& c = chimp_table[r];
    c.target_x = int16_t(g.tile_x + 1);
    c.target_y = int16_t(g.tile_y + g.size - 1);
    c.target_tile = map_rows.tile_index(c.target_x, c.target_y);
    c.facing = int16_t(math_helper.direction8(c.tile_x, c.tile_y, c.target_x, c.target_y));
    struct Step {
        uint32_t wait_ms;
        bool warned;
    };
    for (const Step s : {Step{0, true}, Step{1000, false}, Step{178000, false}, Step{2000, true}}) {
        advance_ms(s.wait_ms);
        fx_manager.remembered_speech.clear();
        c.anim_frame_no = 9;  // the swing's entry 10: the blow lands
        run(r);
        EXPECT_EQ(fx_manager.remembered_speech == "General_Warning6.wav", s.warned) << s.wait_ms;
    }
}

}  // namespace

}  // namespace wall_engine_test
