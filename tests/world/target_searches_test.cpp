// The target searches and siege floods on painted maps: which enemy each finds, where its limit
// cuts, the catapult's cone and scores, and the castle flood's caps and rings.
#include <gtest/gtest.h>

#include "ai/siege_ai.h"
#include "net/net_session.h"
#include "tests/world/search_helpers.h"
#include "tests/world/world_fixture.h"

namespace {

using TargetSearchesTest = WorldTest;

// A keep for player 1 with its home point at (200, 200).
void give_keep() {
    KeyStructureSlot* slots = players[1].key_structures.data();
    slots[0].structure = 1;
    slots[8].x = 200, slots[8].y = 200;
}

TEST_F(TargetSearchesTest, EnemyChimpAndTroopChoice) {
    MapPainter map;  // a fresh world resets the players: teams are set after it
    map.update_passability();
    separate_teams();
    put_chimp(10, 203, 200, 2);  // enemy, behind a friend on the same tile
    put_chimp(11, 203, 200, 1);
    put_chimp(12, 205, 200, 2);
    EXPECT_EQ(map_search.find_enemy_chimp_near(1, 200, 200, 10), 12)
        << "only the first chimp of a tile is looked at";
    EXPECT_EQ(map_search.find_enemy_chimp_near(1, 200, 200, 3), 0) << "beyond the limit";

    // An archer entered from parent step 3 scores 12 + 3 + 1 = 16 and beats a spearman entered
    // from step 10 (4 + 10 + 1 = 15); a chimp that is no fighter is never scored.
    put_chimp(20, 197, 200, 3, 22);
    put_chimp(21, 190, 200, 3, 24);
    put_chimp(22, 199, 200, 3, 70);
    for (int32_t row : {20, 21})
        chimp_table[row].fighter = 1;
    EXPECT_EQ(map_search.find_enemy_troop_near(1, 200, 200, 12), 20);
    chimp_table[20].player = 1;
    EXPECT_EQ(map_search.find_enemy_troop_near(1, 200, 200, 12), 21);
}

TEST_F(TargetSearchesTest, NearTileSearchesAndTheirLimits) {
    MapPainter map;  // a fresh world resets the players: teams are set after it
    map.update_passability();
    separate_teams();
    put_structure(1, 200, 195, 67, 2);  // killing pit: never a target
    put_structure(2, 213, 200, 30, 2);  // 13 steps: taken at step 14, never reached
    put_structure(3, 212, 212, 30, 1);  // own
    EXPECT_FALSE(map_search.enemy_target_near_tile(1, 200, 200));
    // An enemy tower 12 steps north: the first tile taken at step 13, tested before the cut.
    put_structure(4, 200, 188, 74, 2);
    EXPECT_TRUE(map_search.enemy_target_near_tile(1, 200, 200));
    EXPECT_TRUE(map_search.enemy_structure_near_tile(1, 200, 200, 13));
    EXPECT_FALSE(map_search.enemy_structure_near_tile(1, 200, 200, 12)) << "the limit comes first";
    EXPECT_FALSE(map_search.enemy_building_near_tile(3, 210, 210, 2, -1)) << "farms do not count";
    put_wall(198, 198, 5);
    EXPECT_TRUE(map_search.enemy_building_near_tile(1, 200, 200, 3, -1)) << "a wall of player 5";

    put_structure(5, 200, 202, 52, 0);
    EXPECT_TRUE(map_search.signpost_near_tile(200, 200, 3));
    net_session.net_mode = NET_MODE_NETWORK;
    EXPECT_FALSE(map_search.signpost_near_tile(200, 202, 3)) << "never in a network game";
}

TEST_F(TargetSearchesTest, EnemyWallOrStructureAndCountsInReach) {
    MapPainter map;  // a fresh world resets the players: teams are set after it
    map.update_passability();
    separate_teams();
    put_wall(204, 200, 3);
    map_search.search_enemy_wall_or_structure(1, 0, 10, 200, 200);
    EXPECT_EQ(map_search.result_a_tile, tile_at(204, 200));
    map_search.search_enemy_wall_or_structure(1, 2, 10, 200, 200);
    EXPECT_EQ(map_search.result_a_tile, 0) << "owner filter 2";

    // Limit 2: the chimps of the first tile taken at step 3 (two steps out) still count.
    put_chimp(30, 200, 198, 2);  // the first tile taken at step 3
    put_chimp(31, 200, 197, 2);
    put_chimp(32, 201, 200, 1);
    map_search.count_team_chimps_in_reach(1, 0, 1, tile_at(200, 200), 2);
    EXPECT_EQ(map_search.reach_count, 1);
    EXPECT_EQ(map_search.reach_first_chimp, 30);
    map_search.count_team_chimps_in_reach(1, 1, 0, tile_at(200, 200), 2);
    EXPECT_EQ(map_search.reach_count, 1) << "own team";
    map_search.count_team_chimps_in_reach(1, 5, 0, tile_at(200, 200), 2);
    EXPECT_EQ(map_search.reach_count, 2) << "every player";
}

TEST_F(TargetSearchesTest, BestMarkedTileIgnoresLowClasses) {
    MapPainter map;  // a fresh world resets the players: teams are set after it
    map.update_passability();
    separate_teams();
    auto& classes = world_map.player_tile_maps[3];
    classes[size_t(tile_at(200, 200))] = 20;
    classes[size_t(tile_at(201, 200))] = 2;
    EXPECT_EQ(map_search.search_best_marked_tile(5, 200, 200, 3), 0);
    EXPECT_EQ(map_search.best_marked_result, 20 - 1000);
    classes[size_t(tile_at(204, 200))] = 9;
    classes[size_t(tile_at(196, 203))] = 6;
    classes[size_t(tile_at(197, 200))] = 6;  // same class, nearer: wins
    EXPECT_EQ(map_search.search_best_marked_tile(5, 200, 200, 3), tile_at(197, 200));
    EXPECT_EQ(map_search.best_marked_result, 14);
    EXPECT_EQ(map_search.search_best_marked_tile(5, 400, 200, 3), kSearchOffMap);
}

TEST_F(TargetSearchesTest, ApproxDistance) {
    struct Case {
        int32_t x1, x2, y1, y2, expected;
    };
    for (const Case& c :
         {Case{0, 3, 0, 4, 4}, Case{0, 10, 0, 10, 14}, Case{5, 5, 7, 7, 0}, Case{9, 0, 0, 0, 9}}) {
        EXPECT_EQ(MapSearch::approx_distance(c.x1, c.x2, c.y1, c.y2), c.expected) << c.x2;
    }
}

TEST_F(TargetSearchesTest, SiegeEngineAimsAlongItsConeAtTheBestScore) {
    struct Case {
        std::vector<int32_t> wall_distances;  // east of the engine on its row
        int32_t west_wall;                    // distance of a wall behind it, 0 none
        int32_t expected;                     // distance of the chosen wall, 0 none
    };
    for (const Case& c : {Case{{14, 15}, 0, 14},  // step 15 scores 1,500, step 16 1,600
                          Case{{15, 16}, 0, 15}, Case{{}, 3, 0}, Case{{3, 10}, 0, 10}}) {
        MapPainter map;
        map.update_passability();
        separate_teams();
        for (int32_t d : c.wall_distances)
            put_wall(200 + d, 200, 4);
        if (c.west_wall) put_wall(200 - c.west_wall, 200, 4);
        for (int32_t x = 180; x <= 220; ++x)
            world_map.player_tile_maps[4][size_t(tile_at(x, 200))] = 1;
        map_search.choose_siege_engine_target(20, 200, 200, 2, 200, 0, 4, 10, 0);
        EXPECT_EQ(map_search.result_a_tile, c.expected ? tile_at(200 + c.expected, 200) : 0)
            << c.expected;
    }
}

TEST_F(TargetSearchesTest, CastleFloodStopsAtItsCapsAndRingsItsWalls) {
    MapPainter map;  // a fresh world resets the players: teams are set after it
    map.update_passability();
    separate_teams();
    map_search.flood_castle_area(1, 0);
    EXPECT_EQ(std::count(world_map.castle_area_map.begin(), world_map.castle_area_map.end(), 0),
              kTileCount)
        << "no keep: nothing marked";
    give_keep();
    for (const auto& [short_mode, cap] : {std::pair{1, 2000}, std::pair{0, 6000}}) {
        world_map.castle_area_map.fill(0);
        map_search.flood_castle_area(1, short_mode);
        EXPECT_EQ(std::count(world_map.castle_area_map.begin(), world_map.castle_area_map.end(), 1),
                  cap)
            << short_mode;
    }
    // A walled 11 by 11 courtyard: its 81 inner tiles are the area, the wall ring gets 8.
    MapPainter castle;
    castle.fill(195, 195, 205, 205, '#').fill(196, 196, 204, 204, '.').update_passability();
    give_keep();
    world_map.castle_area_map.fill(0);
    map_search.flood_castle_area(1, 0);
    EXPECT_EQ(std::count(world_map.castle_area_map.begin(), world_map.castle_area_map.end(), 1),
              81);
    EXPECT_EQ(world_map.castle_area_map[size_t(tile_at(195, 200))], 8);
    EXPECT_EQ(world_map.castle_area_map[size_t(tile_at(194, 200))], 0);

    // The attack distance map counts rings out from the area.
    siege_ai.set_of(2)->target_player = 1;
    map_search.build_attack_distance_map(5, 0, 0, 2);
    auto& distance = world_map.player_tile_maps[1];
    EXPECT_EQ(distance[size_t(tile_at(200, 200))], 1);
    EXPECT_EQ(distance[size_t(tile_at(195, 200))], 2);
    EXPECT_EQ(distance[size_t(tile_at(192, 200))], 5);
    EXPECT_EQ(distance[size_t(tile_at(180, 200))], 0) << "beyond the limit";
    EXPECT_EQ(map_search.distance_map_result, 6);
}

}  // namespace

namespace {

TEST_F(TargetSearchesTest, GatesAndWallsOfAPlayer) {
    MapPainter map;
    map.paint(206, 198, {"#", "#", " ", "#", "#"});
    put_structure(7, 206, 200, 45, 2, LOGIC_STRUCTURE_BLOCK);  // a main gate in the wall line
    map.update_passability();
    separate_teams();
    for (int32_t y : {198, 199, 201, 202})
        world_map.owner_layer[size_t(tile_at(206, y))] = 2;
    EXPECT_EQ(map_search.find_enemy_gate_near(1, 200, 200, 10), 7);
    EXPECT_EQ(map_search.find_enemy_gate_near(2, 200, 200, 10), 0) << "its own gate";
    // The first tile taken with the gate as a blocked neighbour, diagonals included.
    EXPECT_EQ(map_search.find_tile_beside_player_gate(2, 200, 200), tile_at(205, 199));
    EXPECT_EQ(map_search.find_tile_beside_player_gate(3, 200, 200), 0) << "another owner's gate";
    EXPECT_NE(map_search.find_tile_beside_own_castle(2, 200, 200), 0);
    structure_table[7].burning = 5;
    EXPECT_EQ(map_search.find_enemy_gate_near(1, 200, 200, 10), 0) << "a burning gate";

    char kind = 9;
    int32_t x = 0, y = 0;
    EXPECT_TRUE(map_search.find_player_wall_near(3, 200, 200, &kind, &x, &y));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(x, 206);
    EXPECT_FALSE(map_search.find_player_wall_near(4, 200, 200, &kind, &x, &y));
    EXPECT_EQ(std::pair(x, y), std::pair(0, 0));
}

}  // namespace
