// The job orders of a tribe: diggers to a moat, engineers to an engine or a point, an engine's
// crew off it, archers at a pitch ditch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/chimps/tribe_order_fixture.h"
#include "world/world_map.h"

namespace {

TEST_F(TribeOrderTest, DiggersWalkToTheMoatAndOthersOnlyWalk) {
    const auto rows = troops({CHIMP_SPEARMAN, CHIMP_KNIGHT, CHIMP_ENGINEER});
    const int32_t tribe = tribe_of(rows);
    order(tribe, TRIBE_ORDER_MOVE, kX + 8, kY + 3, 1000);
    for (int32_t r : rows) {
        const Chimp& c = chimp_table[r];
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.ai_status, AI_STATUS_WALK);
        EXPECT_GT(c.route_length, 0);
        const bool digger = c.type != CHIMP_KNIGHT;
        EXPECT_EQ(c.target_type, digger ? TRIBE_ORDER_MOVE : 3);  // 3: the tribe's move
        EXPECT_EQ(c.target_x, digger ? kX + 8 : 0);
        EXPECT_EQ(c.home_y, digger ? kY + 3 : 0);
    }
}

TEST_F(TribeOrderTest, FillersOfADugMoatMakeForItsNearestDryEdge) {
    map().paint(kX + 6, kY - 3, {"mmm", "mmm", "mmm", "mmm", "mmm", "mmm", "mmm"});
    map().update_passability();
    const int32_t spearman = troops({CHIMP_SPEARMAN})[0];
    order(tribe_of({spearman}), TRIBE_ORDER_MOVE_OVER_MOAT, kX + 7, kY, 1000);
    const Chimp& c = chimp_table[spearman];
    EXPECT_EQ(c.target_type, TRIBE_ORDER_MOVE_OVER_MOAT);
    EXPECT_EQ(c.home_x, kX + 7);
    const int32_t edge = map_rows.tile_index(c.target_x, c.target_y);
    EXPECT_FALSE(world_map.logic_layer[size_t(edge)] & LOGIC_MOAT);
    EXPECT_LE(std::abs(c.target_x - (kX + 7)), 2);
    EXPECT_LE(std::abs(c.target_y - kY), 2);
}

TEST_F(TribeOrderTest, EngineersManAnEngineOnlyAsFarAsItsCrewIsMissing) {
    const int32_t catapult = engine(CHIMP_CATAPULT, 0);
    const auto engineers = troops({CHIMP_ENGINEER, CHIMP_ENGINEER, CHIMP_ENGINEER});
    const int32_t tribe = tribe_of(engineers);
    // A stale serial sends no one.
    order(tribe, TRIBE_ORDER_MAN_ENGINE, catapult, chimp_table.serial(catapult) + 1);
    for (int32_t r : engineers)
        EXPECT_EQ(chimp_table[r].target_type, 0);
    order(tribe, TRIBE_ORDER_MAN_ENGINE, catapult, chimp_table.serial(catapult));
    for (size_t i = 0; i < engineers.size(); ++i) {
        SCOPED_TRACE(i);
        const Chimp& c = chimp_table[engineers[i]];
        const bool sent = i < 2;  // a catapult takes two men
        EXPECT_EQ(c.target_type, sent ? TRIBE_ORDER_MAN_ENGINE : 0);
        EXPECT_EQ(c.target_chimp, sent ? catapult : 0);
        EXPECT_EQ(c.shared_selection, sent ? 0 : 1);
        EXPECT_EQ(c.tribe, sent ? 0 : tribe);
        if (sent) {
            EXPECT_LE(std::abs(c.route_length), 20);
            EXPECT_GT(c.route_length, 0);
        }
    }
}

TEST_F(TribeOrderTest, TheCrewStepsOffItsEngineOntoTheTilesRoundIt) {
    const int32_t mangonel = engine(CHIMP_MANGONEL, 2);
    const std::vector<int32_t> crew = {chimp_table[mangonel].crew_rows[0],
                                       chimp_table[mangonel].crew_rows[1]};
    const int32_t tribe = tribe_of({mangonel});
    order(tribe, TRIBE_ORDER_DISMOUNT, mangonel, chimp_table.serial(mangonel) + 1);
    EXPECT_EQ(chimp_table[mangonel].crew, 2);
    order(tribe, TRIBE_ORDER_DISMOUNT, mangonel, chimp_table.serial(mangonel));
    const Chimp& e = chimp_table[mangonel];
    EXPECT_EQ(e.crew, 0);
    EXPECT_EQ(e.crew_rows[0], 0);
    for (int32_t r : crew) {
        const Chimp& c = chimp_table[r];
        EXPECT_EQ(c.ai_status, AI_STATUS_CHANGE_TYPE);
        EXPECT_EQ(c.inside_building, 0);
        EXPECT_EQ(c.order_pending, 1);  // a mangonel's men take up their old job
        EXPECT_LE(std::abs(c.tile_x - e.tile_x), 2);
        EXPECT_LE(std::abs(c.tile_y - e.tile_y), 2);
        EXPECT_FALSE(c.tile_x == e.tile_x && c.tile_y == e.tile_y);
    }
    EXPECT_FALSE(chimp_table[crew[0]].tile_x == chimp_table[crew[1]].tile_x &&
                 chimp_table[crew[0]].tile_y == chimp_table[crew[1]].tile_y);
    EXPECT_TRUE(chimp_table.tile_lists_consistent());
}

TEST_F(TribeOrderTest, EngineersTakeAPointAndLeaveTheSelection) {
    const auto rows = troops({CHIMP_ENGINEER, CHIMP_SPEARMAN});
    order(tribe_of(rows), TRIBE_ORDER_ENGINEER_TILE, kX + 4, kY - 2);
    const Chimp& engineer = chimp_table[rows[0]];
    EXPECT_EQ(engineer.target_type, TRIBE_ORDER_ENGINEER_TILE);
    EXPECT_EQ(engineer.stand_x, kX + 4);
    EXPECT_EQ(engineer.target_y, kY - 2);
    EXPECT_EQ(engineer.shared_selection, 0);
    EXPECT_EQ(chimp_table[rows[1]].target_type, 0);
    EXPECT_EQ(chimp_table[rows[1]].shared_selection, 1);
}

// The turn the order carries goes to the first engineer busy with his pot, and only a turn 1..8.
TEST_F(TribeOrderTest, TheOrdersTurnGoesToTheFirstBusyEngineer) {
    const struct {
        int32_t flag;
        std::vector<int32_t> turned;  // by member: idle, busy, busy
    } cases[] = {{6, {0, 6, 0}}, {8, {0, 8, 0}}, {0, {0, 0, 0}}, {9, {0, 0, 0}}, {-1, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        const auto rows = troops({CHIMP_ENGINEER, CHIMP_ENGINEER, CHIMP_ENGINEER});
        chimp_table[rows[1]].engineer_task = 1;
        chimp_table[rows[2]].engineer_task = 1;
        order(tribe_of(rows), TRIBE_ORDER_ENGINEER_TILE, kX + 4, kY - 2, c.flag);
        std::vector<int32_t> turned;
        for (int32_t r : rows) {
            turned.push_back(chimp_table[r].facing_request);
            // Out of the next case's tribe.
            chimp_table[r].selected = chimp_table[r].shared_selection = 0;
            chimp_table[r].player = 3;
        }
        EXPECT_EQ(turned, c.turned);
    }
}

TEST_F(TribeOrderTest, ArchersAimFireAtTheDitchTheyWereShown) {
    const int32_t ditch = world_map.add_pitch_ditch(1, kX + 5, kY + 5);
    const int32_t serial = world_map.pitch_ditches[size_t(ditch)].serial;
    const auto rows = troops({CHIMP_ARCHER, CHIMP_SPEARMAN});
    const int32_t tribe = tribe_of(rows);
    order(tribe, TRIBE_ORDER_IGNITE_DITCH, ditch, serial + 1);
    EXPECT_EQ(chimp_table[rows[0]].target_type, 0);
    order(tribe, TRIBE_ORDER_IGNITE_DITCH, ditch, serial);
    const Chimp& archer = chimp_table[rows[0]];
    EXPECT_EQ(archer.target_type, TRIBE_ORDER_IGNITE_DITCH);
    EXPECT_EQ(archer.target_object, ditch);
    EXPECT_EQ(archer.aim_x, (kX + 5) * 8 + 4);
    EXPECT_EQ(archer.aim_y, (kY + 5) * 8 + 4);
    EXPECT_EQ(archer.shot_target, -1);
    EXPECT_EQ(chimp_table[rows[1]].target_type, 0);
}

}  // namespace
