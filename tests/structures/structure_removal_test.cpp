// What a structure's removal leaves behind: dust over its footprint (not for engines, camps and
// grounds), a tower's mounted engine manned again, the tile objects on it gone with it, and its
// owner's churches counted anew.
#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "tests/structures/structure_fixture.h"
#include "world/fly_table.h"
#include "world/map_rows.h"

namespace {

using StructureRemovalTest = StructureTest;

// The waits of the dust puffs in flight, as the flies keep them.
std::vector<int32_t> dust_waits() {
    std::vector<int32_t> waits;
    for (const Fly& f : fly_table.rows)
        if (f.state != 0 && f.type == FLY_DUST) waits.push_back(f.target);
    return waits;
}

// The wait a dust puff keeps when it is told to wait `ticks`.
int32_t wait_of(int32_t ticks) {
    const int32_t row = fly_table.spawn_fly(0, 0, 0, 800, 800, 0, 800, 800, 0, FLY_DUST, -ticks);
    const int32_t wait = fly_table.rows[size_t(row)].target;
    fly_table.rows[size_t(row)].state = 0;
    return wait;
}

TEST_F(StructureRemovalTest, DustRisesFromTheMiddleAndFromTheCellsTheTileRandomPicks) {
    struct Case {
        int32_t type;
        std::vector<int32_t> delays;
    };
    const Case cases[] = {
        {STRUCT_BLACKSMITHS_WORKSHOP, {wait_of(0), wait_of(15)}},
        {STRUCT_QUARRY, {wait_of(0), wait_of(15)}},
        {STRUCT_DRAWBRIDGE, {}},
        {STRUCT_SIEGE_TENT, {}},
        {STRUCT_KILLING_PIT, {}},
        {STRUCT_CATAPULT, {}},
        {STRUCT_DANCING_BEAR, {}},
    };
    for (const Case& c : cases) {
        for (Fly& f : fly_table.rows)
            f.state = 0;
        const int32_t row = place(1, c.type, 200, 200, 4);
        for (int32_t y = 200; y < 204; ++y)
            for (int32_t x = 200; x < 204; ++x)
                world_map.tile_random_layer[size_t(map_rows.tile_index(x, y))] = 1;
        // One cell with a multiple of 5: its puff waits (240 >> 4) mod 20 = 15 ticks.
        world_map.tile_random_layer[size_t(map_rows.tile_index(201, 202))] = 240;
        structure_table.remove_structure(row);
        EXPECT_EQ(dust_waits(), c.delays) << "type " << c.type;
    }
}

TEST_F(StructureRemovalTest, ATowersMountedEngineIsMannedWhenTheTowerGoes) {
    const int32_t tower = place(1, STRUCT_TOWER3, 200, 200, 4);
    structure_table[tower].tower_engine[0] = 1;
    const int32_t engine = chimp_table.create_chimp(1, 1, 201 * 8, 201 * 8, 0, CHIMP_MANGONEL);
    ASSERT_NE(engine, 0);
    chimp_table.activate_chimp(engine);
    chimp_table[engine].type = CHIMP_MANGONEL;
    chimp_table[engine].ai_status = 0;
    structure_table.remove_structure(tower);
    EXPECT_EQ(chimp_table[engine].ai_status, 9);
}

// A flag put on a tower goes with the tower; a man half hidden in it stands in the open.
TEST_F(StructureRemovalTest, WhatStandsOnAStructureGoesOrStepsOutWithIt) {
    world_map.place_structure(1, 200, 200, 110, 3, 15);  // a small tower
    const int32_t tower = world_map.structure_layer[size_t(map_rows.tile_index(201, 201))];
    ASSERT_GT(tower, 0);
    const int32_t flag =
        fly_table.spawn_fly(0, 1, 1, 201 * 8, 201 * 8, 8, 201 * 8, 201 * 8, 8, FLY_FLAG_1, 0);
    ASSERT_GT(flag, 0);
    fly_table.update_flies();  // it stands from the next tick on
    const size_t on = size_t(map_rows.tile_index(201, 201));
    ASSERT_NE(world_map.tile_flags16_layer[on] & 0x1000, 0);
    const int32_t man = chimp_table.create_chimp(1, 1, 202 * 8, 200 * 8, 8, CHIMP_ARCHER);
    ASSERT_GT(man, 0);
    chimp_table.activate_chimp(man);
    chimp_table[man].vanish = 7;
    chimp_table[man].passage_count = 3;
    structure_table.remove_structure(tower);
    EXPECT_EQ(fly_table.rows[size_t(flag)].state, FLY_STATE_TO_FREE);
    EXPECT_EQ(world_map.tile_flags16_layer[on] & 0x1000, 0);
    EXPECT_EQ(chimp_table[man].vanish, 0);
    EXPECT_EQ(chimp_table[man].passage_count, 0);
}

// The popularity's religion reads the counts: a church is counted the moment it stands and
// forgotten the moment it is pulled down.
TEST_F(StructureRemovalTest, ChurchesAreCountedAsTheyComeAndGo) {
    world_map.place_structure(1, 200, 200, 96, 9, 15);  // a church
    const int32_t church = world_map.structure_layer[size_t(map_rows.tile_index(201, 201))];
    ASSERT_GT(church, 0);
    EXPECT_EQ(players[1].churches_medium, 1);
    structure_table.mark_structure_removed(church);
    EXPECT_EQ(players[1].churches_medium, 0);
}

}  // namespace
