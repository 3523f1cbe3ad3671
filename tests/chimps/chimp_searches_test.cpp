// Personal names and the mounted-engine mark at creation, and the searches that place a chimp
// relative to something else: free tiles round a structure, enemy ladders, a shooter's purpose,
// and the tunnel cave-in along a route.
#include <gtest/gtest.h>

#include "engine/core/random_table.h"
#include "structures/structure_table.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace chimp_searches_test {

namespace {

using ChimpSearchTest = ChimpTest;

constexpr int32_t kStructureRow = 5;

void set_teams() {
    players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
}

TEST_F(ChimpSearchTest, NamesComeFromTheBlockOfTheirKind) {
    struct Case {
        int32_t type;
        int32_t first_low, first_high;
        bool second;
    };
    for (const Case& k : {Case{CHIMP_PEASANT, 1, 50, true}, Case{CHIMP_SWORDSMAN, 1, 50, true},
                          Case{CHIMP_BREWER, 52, 71, true}, Case{CHIMP_LADY, 52, 71, true},
                          Case{CHIMP_MOTHER, 52, 71, true}, Case{CHIMP_COW, 73, 76, false},
                          Case{CHIMP_CHICKEN, 77, 80, false}, Case{CHIMP_DOG, 81, 84, false},
                          Case{CHIMP_QUARRY_OX, 85, 88, false}}) {
        SCOPED_TRACE(k.type);
        const int32_t row = place(k.type, kX, kY);
        const Chimp& c = chimp_table[row];
        EXPECT_GE(c.first_name, k.first_low);
        EXPECT_LE(c.first_name, k.first_high);
        if (k.second) {
            EXPECT_GE(c.second_name, 1);
            EXPECT_LE(c.second_name, 70);
        } else {
            EXPECT_EQ(c.second_name, 0);
        }
        chimp_table.remove_chimp(row);
    }
    // An animal's name draws nothing from the random table; a person's takes two draws.
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    chimp_table[row].type = CHIMP_COW;
    const int32_t cursor = random_table.secondary_cursor;
    chimp_table.pick_chimp_name(row);
    EXPECT_EQ(random_table.secondary_cursor, cursor);
    chimp_table[row].type = CHIMP_PEASANT;
    chimp_table.pick_chimp_name(row);
    EXPECT_NE(random_table.secondary_cursor, cursor);
}

TEST_F(ChimpSearchTest, NamesAreKeptOrRenewedByTheNewType) {
    const int32_t row = place(CHIMP_PEASANT, kX, kY);
    Chimp& c = chimp_table[row];
    c.first_name = 9;
    chimp_table.set_chimp_type(row, CHIMP_ARCHER);
    EXPECT_EQ(c.first_name, 9);  // a peasant turned archer keeps his name
    chimp_table.set_chimp_type(row, CHIMP_BREWER);
    EXPECT_GE(c.first_name, 52);  // a brewer is always named afresh
    // A fighter that lost its name gets one from the tick.
    const int32_t fighter = place(CHIMP_SWORDSMAN, kX + 3, kY);
    chimp_table[fighter].first_name = 0;
    chimp_table[fighter].fighter = 1;
    tick();
    EXPECT_NE(chimp_table[fighter].first_name, 0);
}

TEST_F(ChimpSearchTest, AnEngineCreatedOnAStructureMarksIt) {
    struct Case {
        int32_t type;
        uint8_t mark;
    };
    for (const Case& k :
         {Case{CHIMP_MANGONEL, 1}, Case{CHIMP_BALLISTA, 2}, Case{CHIMP_CATAPULT, 0}}) {
        SCOPED_TRACE(k.type);
        structure_table[kStructureRow].chimp_flag = 0;
        world_map.structure_layer[size_t(map_rows.tile_index(kX, kY))] = kStructureRow;
        const int32_t row = chimp_table.create_chimp(1, 1, kX * 8, kY * 8, 0, k.type);
        EXPECT_EQ(structure_table[kStructureRow].chimp_flag, k.mark);
        chimp_table.remove_chimp(row);
        // On open ground there is nothing to mark.
        world_map.structure_layer[size_t(map_rows.tile_index(kX, kY))] = 0;
        structure_table[kStructureRow].chimp_flag = 0;
        chimp_table.remove_chimp(chimp_table.create_chimp(1, 1, kX * 8, kY * 8, 0, k.type));
        EXPECT_EQ(structure_table[kStructureRow].chimp_flag, 0);
    }
}

TEST_F(ChimpSearchTest, TheFreeTileSearchWidensStageByStage) {
    Structure& s = structure_table[kStructureRow];
    struct Case {
        const char* what;
        int32_t x, y, stage;
        int32_t result, stage_after;
    };
    for (const Case& k :
         {Case{"found at once", kX, kY, 0, 1, -1},
          Case{"found from the left corner", kX, kY, 3, 1, -1},
          Case{"given up before", kX, kY, -1, 0, -1}, Case{"past the last stage", kX, kY, 6, 0, -1},
          Case{"nothing from off the map", 0, 0, 2, 0, 3}}) {
        SCOPED_TRACE(k.what);
        s.tile_x = int16_t(k.x);
        s.tile_y = int16_t(k.y);
        s.search_word = k.stage;
        EXPECT_EQ(chimp_table.search_tile_near_structure(kStructureRow, 1), k.result);
        EXPECT_EQ(s.search_word, k.stage_after);
    }
    // An odd stage starts left of the structure, an even one above it.
    s.tile_x = kX, s.tile_y = kY, s.search_word = 1;
    ASSERT_EQ(chimp_table.search_tile_near_structure(kStructureRow, 1), 1);
    EXPECT_EQ(map_search.result_c_x, kX - 1);
    EXPECT_EQ(map_search.result_c_y, kY);
    s.search_word = 0;
    ASSERT_EQ(chimp_table.search_tile_near_structure(kStructureRow, 1), 1);
    EXPECT_EQ(map_search.result_c_x, kX);
    EXPECT_EQ(map_search.result_c_y, kY - 1);
}

TEST_F(ChimpSearchTest, AShootersPurpose) {
    set_teams();
    const int32_t archer = place(CHIMP_ARCHER, kX, kY, 1);
    Chimp& c = chimp_table[archer];
    c.aim_x = int16_t(kX * 8 + 4);
    c.aim_y = int16_t(kY * 8 + 4);
    EXPECT_EQ(chimp_table.chimp_can_reach_target(archer), 0);  // empty land round its aim
    players[1].enemies = 1;
    EXPECT_EQ(chimp_table.chimp_can_reach_target(archer), 1);
    players[1].enemies = 0;
    // A structure target has a purpose while it carries the serial the current chimp aims at.
    c.target_type = 9;
    c.target_chimp = kStructureRow;
    structure_table[kStructureRow].serial = 77;
    c.target_serial = 77;
    current_chimp = archer;
    EXPECT_EQ(chimp_table.chimp_can_reach_target(archer), 1);
    structure_table[kStructureRow].serial = 78;
    EXPECT_EQ(chimp_table.chimp_can_reach_target(archer), 0);
}

TEST_F(ChimpSearchTest, AWallGuardBooksTheNearestEnemyLadder) {
    set_teams();
    map().fill(kX - 6, kY, kX + 6, kY, '#');
    map().update_passability();
    const int32_t guard = place(CHIMP_SPEARMAN, kX, kY, 1);
    const int32_t guard_region = world_map.region_layer[size_t(map_rows.tile_index(kX, kY))];
    EXPECT_EQ(chimp_table.find_ladder_for_chimp(guard), 0);  // no enemies listed
    const int32_t near = place(CHIMP_LADDERMAN, kX + 2, kY + 1, 2);
    const int32_t far = place(CHIMP_LADDERMAN, kX + 5, kY + 1, 2);
    for (int32_t r : {near, far}) {
        chimp_table[r].status = CHIMP_STATUS_ALIVE;  // listed as enemies only once alive
        chimp_table[r].ai_status = kLadderStanding;
    }
    // Each ladder joins the ground below to the wall the guard stands on.
    int32_t slot = 1;
    for (int32_t r : {near, far}) {
        RegionLink& l = map_search.links[size_t(slot++)];
        l = {};
        l.active = 1;
        l.kind = REGION_LINK_LADDER;
        l.chimp = r;
        l.region_a = 999;
        l.region_b = guard_region;
        l.exit_x = chimp_table[r].tile_x, l.exit_y = kY;
        l.exit_tile = map_rows.tile_index(l.exit_x, kY);
    }
    chimp_table.rebuild_player_enemy_list(1);
    ASSERT_EQ(chimp_table.find_ladder_for_chimp(guard), 1);
    EXPECT_EQ(chimp_table[guard].shot_target, near);
    EXPECT_EQ(chimp_table[guard].shot_target_serial, chimp_table[near].serial);
    EXPECT_EQ(chimp_table[guard].shot_length, 2);
    EXPECT_EQ(chimp_table.result_x, kX + 2);
    EXPECT_EQ(chimp_table[near].countdown_682, 25);
    // A booked ladder counts ten steps farther, so the next guard takes the other one.
    const int32_t second = place(CHIMP_SPEARMAN, kX + 1, kY, 1);
    ASSERT_EQ(chimp_table.find_ladder_for_chimp(second), 1);
    EXPECT_EQ(chimp_table[second].shot_target, far);
    EXPECT_EQ(chimp_table[second].shot_length, 4);
    // Off the wall nobody looks for ladders.
    const int32_t below = place(CHIMP_SPEARMAN, kX, kY + 3, 1);
    EXPECT_EQ(chimp_table.find_ladder_for_chimp(below), 0);
}

TEST_F(ChimpSearchTest, ATunnelCavesInAlongTheRoute) {
    // Four steps east: low ground, high ground, sea-marked ground, low ground again.
    map().set_height(kX + 1, kY, 10).set_height(kX + 2, kY, 40).set_height(kX + 3, kY, 10);
    map().set_height(kX + 4, kY, 10).set_height(kX + 5, kY, 10).add_logic(kX + 3, kY, 0x1);
    world_map.base_height_layer[size_t(map_rows.tile_index(kX + 2, kY))] = 40;
    const int32_t row = place(CHIMP_TUNNELER, kX, kY);
    Chimp& c = chimp_table[row];
    c.route_start_x = kX, c.route_start_y = kY;
    c.route[0] = c.route[1] = 0x22;  // four steps east
    c.route_length = 4;
    chimp_table.collapse_tunnel_along_path(row);
    const auto height = [](int32_t x) {
        return world_map.height_layer[size_t(map_rows.tile_index(x, kY))];
    };
    EXPECT_EQ(height(kX + 1), 0);
    EXPECT_EQ(height(kX + 2), 40);  // solid ground only takes dig damage
    EXPECT_EQ(height(kX + 3), 10);  // left alone
    EXPECT_EQ(height(kX + 4), 0);
    // Beyond the route's end the ground is not dug, but it sinks with the nudge of the last
    // tile's 3 by 3; two steps beyond nothing changes.
    EXPECT_EQ(height(kX + 5), 8);
    EXPECT_EQ(height(kX + 6), 8);
}

}  // namespace

}  // namespace chimp_searches_test
