// The collectors and area actions on painted maps: death and attack marks, healing and volleys
// over a disc, fires around a tree, stand tiles for a tribe, ways out of a moat, and the keep
// clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/random_table.h"
#include "structures/structure_types.h"
#include "tests/world/search_helpers.h"
#include "tests/world/world_fixture.h"
#include "world/fly_table.h"

namespace {

using CollectorsTest = WorldTest;

uint8_t death_mark(int32_t x, int32_t y) {
    return world_map.death_mark_map[size_t(tile_at(x, y))];
}

TEST_F(CollectorsTest, DeathMarksFallOffWithStepsAndStopAt250) {
    MapPainter map;
    map.update_passability();
    // The limit is tested on the mark before adding. The start gains 3, so 249 still grows to 252,
    // past 250, while its neighbour already at 250 gains nothing. One step out adds 2, two steps
    // add 1 and three add none.
    world_map.death_mark_map[size_t(tile_at(200, 200))] = 249;
    world_map.death_mark_map[size_t(tile_at(201, 200))] = 250;
    map_search.add_death_marks_around(200, 200);
    struct Case {
        int32_t x, y;
        uint8_t mark;
    };
    for (const Case& c : {Case{200, 200, 252}, Case{201, 200, 250}, Case{199, 199, 2},
                          Case{202, 200, 1}, Case{203, 200, 0}}) {
        EXPECT_EQ(death_mark(c.x, c.y), c.mark) << c.x << "," << c.y;
    }
}

TEST_F(CollectorsTest, AttackMarksStopAtBlockedTilesForMarkEight) {
    MapPainter map;
    // The sea spans the whole width, so the flood has no way round to row 203.
    map.fill(0, 202, 399, 202, 's').update_passability();
    map_search.mark_attack_map_area(4, 200, 200, 8);
    const auto mark = [](int32_t y) { return world_map.attack_point_map[size_t(tile_at(200, y))]; };
    EXPECT_EQ(mark(200), 8);
    EXPECT_EQ(mark(202), 8) << "the blocked tile next to open ground is marked";
    EXPECT_EQ(mark(203), 0) << "but the flood goes no farther";
    map_search.mark_attack_map_area(4, 200, 200, 1);
    EXPECT_EQ(mark(200), 8) << "a start already marked is left alone";
    // Limit 2, tested after the action: the first tile taken two steps out is marked too.
    map_search.flood_on_map_tiles(2, 200, 200);
    // 0x28 is the 8 left by the first flood with 0x20 added to it: the second flood combines its
    // mark with what is there. Row 202 is also two steps out, but it is sea and keeps its plain 8.
    EXPECT_EQ(mark(201), 0x28);
    EXPECT_EQ(mark(198), 0x28);
    EXPECT_EQ(mark(202), 8);
}

TEST_F(CollectorsTest, HealingAndVolleysOverADisc) {
    MapPainter map;
    map.update_passability();
    // A volley spares the thrower's own team, so players 1 and 2 have to be on different teams for
    // row 4 to be hurt.
    separate_teams();
    struct Chimp {
        int32_t row, x, player, type, hps, max;
    };
    // Each row covers one rule: 1 is hurt and close, 2 has no maximum, 3 stands outside the radius
    // of 6, 4 belongs to another player and 5 is a lord.
    for (const Chimp& c :
         {Chimp{1, 200, 1, 22, 10, 100}, Chimp{2, 203, 1, 22, 0, 0}, Chimp{3, 207, 1, 22, 10, 100},
          Chimp{4, 201, 2, 22, 50, 100}, Chimp{5, 202, 2, CHIMP_LORD, 50, 100}}) {
        put_chimp(c.row, c.x, 200, c.player, c.type);
        chimp_table[c.row].hps = c.hps;
        chimp_table[c.row].max_hps = c.max;
    }
    const auto hps = [](int32_t row) { return chimp_table[row].hps; };
    const auto percent = [](int32_t row) { return chimp_table[row].hp_percent; };
    map_search.heal_chimps_in_area(tile_at(200, 200), 6, 1, 8000);
    EXPECT_EQ(hps(1), 100) << "capped at its maximum";
    EXPECT_EQ(percent(2), 100) << "no maximum: full";
    EXPECT_EQ(hps(3), 10) << "7 tiles out";
    EXPECT_EQ(hps(4), 50) << "another player's";

    // The cursor into the random table is kept so that a volley which harms nobody can still be
    // seen to draw numbers.
    const int32_t cursor = random_table.secondary_cursor;
    map_search.volley_on_area(tile_at(200, 200), 6, 0, 6000, 1);
    EXPECT_EQ(hps(4), 50) << "player 0 damages nobody";
    EXPECT_NE(random_table.secondary_cursor, cursor) << "but still throws";
    // Row 4 goes from 50 to 50 - 30 = 20, so the amount is taken off in full, not shared out over
    // the disc.
    map_search.volley_on_area(tile_at(200, 200), 6, 1, 30, 1);
    EXPECT_EQ(hps(4), 20);
    EXPECT_EQ(hps(1), 100) << "its own team";
    map_search.volley_on_area(tile_at(200, 200), 9, 1, 6000, 0);
    EXPECT_EQ(hps(5), 50) << "never a lord";
    // 6000 against the 20 points left stops at 0 and does not go negative. The kill also has to
    // set the dying state, the status and the percentage, which the next checks read.
    EXPECT_EQ(hps(4), 0);
    EXPECT_EQ(chimp_table.dying(4), 1);
    EXPECT_EQ(chimp_table[4].ai_status, 114);
    EXPECT_EQ(chimp_table[4].behaviour_52, 1) << "the kill mark";
    EXPECT_EQ(percent(4), 0);
}

TEST_F(CollectorsTest, FiresAroundATreeKeepToTheirList) {
    MapPainter map;
    map.update_passability();
    // The radius picks how much of a fixed list is used: one tile for 1, nine for 2, and still
    // nine for 9. All three calls work on the same map, so fires started by an earlier call do not
    // lower the count of a later one.
    for (const auto& [radius, fires] : {std::pair{1, 1}, std::pair{2, 9}, std::pair{9, 9}}) {
        EXPECT_EQ(map_search.start_fires_around_tile(tile_at(200, 200), radius, 1), fires)
            << radius;
    }
    // A tile of -1 is answered with no fires.
    EXPECT_EQ(map_search.start_fires_around_tile(-1, 2, 1), 0);
}

TEST_F(CollectorsTest, SpreadPositionsAreClampedAndClosed) {
    MapPainter map;
    map.update_passability();
    const int32_t region = map.region(200, 200);
    struct Case {
        int32_t n, entries;
    };
    // The list holds twice the number asked for, kept within 50 and 432: 40 gives 80, 3 would give
    // 6 and is raised to 50, 400 would give 800 and is cut to 432.
    for (const Case& c : {Case{3, 50}, Case{40, 80}, Case{400, 432}}) {
        map_search.collect_spread_positions(0, 200, 200, c.n, region, 1);
        int32_t count = 0;
        // The list carries no length of its own; an entry with tile 0 closes it, so readers must
        // stop there.
        while (map_search.tribe_targets[size_t(count)].tile != 0)
            ++count;
        EXPECT_EQ(count, c.entries) << c.n;
        EXPECT_EQ(map_search.tribe_targets[0].value, 1) << "two tiles out first";
        EXPECT_EQ(map_search.tribe_targets[size_t(count)].value, 0);
    }
}

TEST_F(CollectorsTest, AttackAndGroupPositionsPairStandTilesWithEnemyWalls) {
    MapPainter map;
    map.paint(203, 198, {"#", "#", "#", "#", "#"}).update_passability();
    separate_teams();
    // Painting the wall is not enough: the pairing looks at who owns it, so each of its five tiles
    // is given to player 1.
    for (int32_t y = 198; y <= 202; ++y)
        world_map.owner_layer[size_t(tile_at(203, y))] = 1;
    const int32_t region = map.region(200, 200);
    map_search.collect_attack_positions(tile_at(200, 200), 10, region, 1, 1, 6);
    int32_t paired = 0, count = 0;
    for (; map_search.tribe_targets[size_t(count)].tile != 0; ++count) {
        const TribeTarget& t = map_search.tribe_targets[size_t(count)];
        // The value of an entry is the wall tile to strike from there, or 0 for a place to stand
        // with nothing to strike.
        if (t.value != 0) {
            ++paired;
            EXPECT_NE(world_map.logic_layer[size_t(t.value)] & LOGIC_WALL, 0u);
        }
    }
    // The five are the tiles at x = 202 for rows 198 to 202; the other two are (203, 197) and
    // (203, 203).
    EXPECT_EQ(paired, 7) << "five beside the wall's west face and one at each end";
    map_search.collect_group_positions(tile_at(200, 200), 10, region, 2);
    EXPECT_EQ(map_search.tribe_targets[0].value, 0) << "the player's own walls are no target";
}

TEST_F(CollectorsTest, ExitFromAMoatNeedsAnUnblockedBank) {
    MapPainter map;
    // Two moat tiles, (200, 200) and (201, 200), lie in the sea, so the banks are the three tiles
    // at x = 202 beside the second one.
    map.paint(199, 199, {"sss", "smm", "sss"}).paint(202, 200, {"."}).update_passability();
    const int32_t goal = map.region(202, 200);
    EXPECT_EQ(map_search.find_exit_from_moat(1, goal, 200, 200), goal);
    // The function returns the region and leaves the bank itself in point_x and point_y. Direction
    // 1 from (201, 200) is tried before direction 2, hence row 199 and not the goal tile's row
    // 200.
    EXPECT_EQ(std::pair(map_search.point_x, map_search.point_y), std::pair(202, 199))
        << "the first bank met, in direction order";
    // The banks are blocked without another update_passability, and goal keeps the region number
    // found before.
    map.paint(202, 199, {"s", "s", "s"});
    EXPECT_EQ(map_search.find_exit_from_moat(1, goal, 200, 200), 0) << "every bank blocked";
}

TEST_F(CollectorsTest, KeepClearingRemovesWallsAndMoatsWithinItsRadius) {
    MapPainter map;
    // Eight keeps over one wide field: the removed tiles outgrow any fixed stretch of the queue.
    map.fill(120, 170, 280, 230, '#').paint(203, 200, {"#m#"});
    // The keeps stand 12 apart from x = 150 to 234, so discs of radius 20 overlap and many tiles
    // lie within reach of several keeps.
    for (int32_t k = 0; k < 8; ++k) {
        put_structure(k + 1, 150 + 12 * k, 200, 41, k + 1);
        // The list holds structure rows, which start at 1 here, while its own index starts at 0.
        players.game_state.keeps_to_clear[size_t(k)] = k + 1;
    }
    map_search.clear_area_around_keeps(20);
    const auto logic = [](int32_t x, int32_t y) {
        return world_map.logic_layer[size_t(tile_at(x, y))];
    };
    EXPECT_EQ(logic(203, 200) & LOGIC_WALL, 0u);
    EXPECT_EQ(logic(204, 200) & LOGIC_MOAT, 0u);
    // Removing a moat has to leave the tile at height 8 as well as clear its flag.
    EXPECT_EQ(world_map.height_layer[size_t(tile_at(204, 200))], 8);
    EXPECT_EQ(logic(140, 200) & LOGIC_WALL, 0u);
    // This wall is 30 tiles from the nearest keep, at x = 150; the one at 140 is only 10 away and
    // goes.
    EXPECT_NE(logic(120, 200) & LOGIC_WALL, 0u) << "beyond the radius";
    EXPECT_EQ(world_map.walls_changed, 1);
    EXPECT_EQ(world_map.structure_layer[size_t(tile_at(150, 200))], 1) << "keeps stay";
}

TEST_F(CollectorsTest, QueueWalkersSpaceTheirTilesApart) {
    MapPainter map;
    // A pocket of 10 tiles in the sea.
    map.paint(198, 198, {"sssssss", "s.....s", "s.....s", "sssssss"}).update_passability();
    // The search is run only for the queue it leaves behind, which the recording calls then walk.
    // They depend on the last flood, so one must come before them.
    map_search.find_flagged_tile_near(20, 199, 199, 0x80);  // reaches the pocket, finds nothing
    ASSERT_EQ(map_search.queue_write, 10);
    const int32_t n = map_search.record_queued_tiles_for_player(3);
    EXPECT_GT(n, 1);
    EXPECT_LT(n, 10);
    EXPECT_EQ(players.spread_tile_counts[3], n);
    const auto& list = players.spread_tiles[3];
    for (int32_t i = 1; i < n; ++i) {
        // The larger of the two axis distances counts diagonal neighbours as 1, so a value above 1
        // means the two tiles do not touch even at a corner.
        EXPECT_GT(std::max(std::abs(list[size_t(i)].x - list[size_t(i - 1)].x),
                           std::abs(list[size_t(i)].y - list[size_t(i - 1)].y)),
                  1)
            << "outside the marked ring of the one before";
    }
    // The pocket is opened up so that the next flood has enough tiles to fill the home list.
    map.fill(190, 190, 210, 210, '.').update_passability();
    map_search.find_flagged_tile_near(30, 200, 200, 0x80);
    EXPECT_EQ(map_search.record_queued_tiles_spaced_100(2), kHomeSearchTiles);
    map_search.find_flagged_tile_near(30, 200, 200, 0x80);
    // Every queued tile gets class 50, which fits the range asked for with 45 but not the one from
    // 72 to 75.
    for (int32_t t = 0; t < map_search.queue_write; ++t)
        world_map.player_tile_maps[4][size_t(map_search.queued_tile(t))] = 50;
    EXPECT_EQ(map_search.record_class_range_tiles(1, 4, 45), 20);
    EXPECT_EQ(map_search.record_class_tiles_72_75(1, 4), 0) << "class 50 is outside 72..75";
}

TEST_F(CollectorsTest, EdgeTilesLieBesideTheMapsEdge) {
    MapPainter map(160);
    map.update_passability();
    // Start a few rows below the smaller diamond's top corner.
    const auto off = [](int32_t x, int32_t y) {
        return (world_map.logic_layer[size_t(tile_at(x, y))] & LOGIC_OFF_MAP) != 0;
    };
    // The map of 160 is a smaller diamond inside the same array, so column 200 is walked down from
    // the top to its first tile on the map.
    int32_t y = 0;
    while (off(200, y))
        ++y;
    map_search.collect_reachable_edge_tiles(2, 6, 200, y + 3);
    // An empty list would let the loop below pass without checking anything, and would make the
    // last index -1 further down.
    ASSERT_GT(players.edge_tile_count, 0);
    for (int32_t i = 0; i < players.edge_tile_count; ++i) {
        const EdgeTile& e = players.edge_tiles[2][size_t(i)];
        bool beside = false;
        // Only the four straight directions count as beside the edge; a tile touching it by a
        // corner alone fails.
        for (int32_t d : {0, 2, 4, 6}) {
            beside |= off(e.x + DIR_OFFSETS[d].dx, e.y + DIR_OFFSETS[d].dy);
        }
        EXPECT_TRUE(beside) << e.x << "," << e.y;
        EXPECT_EQ(e.tile, tile_at(e.x, e.y));
    }
    EXPECT_EQ(map_search.result_b_tile,
              players.edge_tiles[2][size_t(players.edge_tile_count - 1)].tile);
    map_search.collect_reachable_edge_tiles(2, 6, 200, 200);
    // The count drops from the earlier result to 0, so each call starts its list afresh even when
    // it finds nothing.
    EXPECT_EQ(players.edge_tile_count, 0) << "the middle of the map is far from every edge";
}

TEST_F(CollectorsTest, WayOutOfARegionTowardATarget) {
    MapPainter map;
    map.fill(205, 195, 215, 205, '9').update_passability();  // a plateau the ground cannot climb
    const int32_t plateau = map.region(210, 200);
    // The test means nothing if ground and plateau share a region, so this is settled first.
    ASSERT_NE(plateau, map.region(200, 200));
    put_chimp(6, 200, 200, 1);
    ASSERT_TRUE(map_search.find_region_exit_toward(6, 212, 200));
    // The crossing comes back as a pair: result_c_tile is the tile inside the target's region and
    // result_a_tile the ground tile next to it, here x = 215 and x = 216.
    const int32_t exit = map_search.result_c_tile, from = map_search.result_a_tile;
    EXPECT_EQ(world_map.region_layer[size_t(exit)], plateau);
    // The far (east) edge lies nearer the target than the near one.
    EXPECT_EQ(map_rows.tile_x_in_row(exit, map_rows.tile_row[size_t(exit)]), 215);
    EXPECT_EQ(map_rows.tile_x_in_row(from, map_rows.tile_row[size_t(from)]), 216);
    EXPECT_FALSE(map_search.find_region_exit_toward(6, 400, 200)) << "a target off the map";

    // The side of a tile that faces the chimp comes first, when its region is the chimp's.
    EXPECT_EQ(map_search.tile_if_reachable_by_chimp(6, tile_at(203, 200)), tile_at(202, 200));
    EXPECT_EQ(map_search.tile_if_reachable_by_chimp(6, tile_at(210, 200)), 0)
        << "no side of a plateau tile lies in the chimp's region";
}

// A stored fly row of a type and owner at the head of a tile's chain.
void put_fly(int32_t row, int32_t x, int32_t y, int16_t type, int16_t owner) {
    // The next row points to itself because a tile's chain is closed: a walk along it ends on
    // coming back to the head. The head is overwritten, so a fly already on the tile would drop
    // out of the chain; the tests give each fly its own tile.
    Fly& f = fly_table.rows[size_t(row)];
    f.type = type;
    f.owner = owner;
    f.next = int16_t(row);  // a chain that loops on itself
    world_map.fly_head_layer[size_t(tile_at(x, y))] = int16_t(row);
}

TEST_F(CollectorsTest, TileBoundFliesWithinTheLimit) {
    MapPainter map;
    map.update_passability();
    put_fly(3, 203, 200, 10, 2);  // three steps out: step count 4
    EXPECT_TRUE(map_search.remove_tile_flies_near(2, 200, 200, 4, 0));
    EXPECT_FALSE(map_search.remove_tile_flies_near(1, 200, 200, 4, 0)) << "another player's";
    // Step counts start at 1 on the start tile, so from x = 199 the fly is four steps out with
    // count 5, over the limit of 4.
    EXPECT_FALSE(map_search.remove_tile_flies_near(2, 199, 200, 4, 0)) << "one step farther";
    EXPECT_FALSE(map_search.remove_tile_flies_near(2, 200, 200, 4, 1)) << "mode 1 always false";
    put_fly(4, 201, 200, FLY_FIRE, 2);
    EXPECT_FALSE(map_search.remove_tile_flies_near(2, 201, 200, 1, 0))
        << "a fire is not tile-bound";
}

}  // namespace

namespace {

TEST_F(CollectorsTest, SpawnedChimpsStandOnQueuedTilesAndTheRestOnTheLast) {
    MapPainter map;
    map.paint(198, 198, {"ssss", "s..s", "ssss"}).update_passability();
    map_search.find_flagged_tile_near(20, 199, 199, 0x80);  // reaches the two tiles of the pocket
    ASSERT_EQ(map_search.queue_write, 2);
    // The tribe has to exist before the spawn, since the new chimps join it and the first becomes
    // its leader.
    put_tribe(7);
    EXPECT_EQ(map_search.spawn_chimps_on_queued_tiles(22, 1, 5, 1, 7), 5);
    int32_t on_first = 0, on_second = 0;
    for (int32_t row = 1; row <= 5; ++row) {
        const Chimp& c = chimp_table[row];
        EXPECT_EQ(c.type, 22);
        EXPECT_EQ(c.player, 1);
        EXPECT_EQ(c.tribe, 7);
        // Each comparison adds 1 or 0, so the two sums count the chimps on each tile of the
        // pocket.
        on_first += c.tile_x == 199 && c.tile_y == 199;
        on_second += c.tile_x == 200 && c.tile_y == 199;
    }
    EXPECT_EQ(on_first, 1);
    EXPECT_EQ(on_second, 4) << "the chimps still owed stand on the last tile used";
    EXPECT_EQ(tribe_table.tribe_leader(7), 1);
    EXPECT_EQ(players.shared_spread_count, 2);

    // Enough tiles: one chimp a tile, on consecutive queued tiles, and the walk ends with them.
    map.fill(190, 190, 210, 210, '.').update_passability();
    // The table is emptied so that the new chimps take rows from 1 again, which lets row r be
    // matched with queued tile r - 1.
    chimp_table.clear();
    map_search.find_flagged_tile_near(5, 200, 200, 0x80);
    EXPECT_EQ(map_search.spawn_chimps_on_queued_tiles(22, 1, 3, 1, 7), 3);
    for (int32_t row = 1; row <= 3; ++row) {
        EXPECT_EQ(chimp_table[row].tile_index, map_search.queued_tile(row - 1)) << row;
    }
}

TEST_F(CollectorsTest, PositionsAroundAStructureRingItsFootprint) {
    MapPainter map;
    map.update_passability();
    separate_teams();
    put_structure(9, 200, 200, 32, 2);
    structure_table[9].size = 1;
    const int32_t region = map.region(201, 200);
    // Three places are asked for but the list is never shorter than 50. Only the four cells
    // sharing an edge with the footprint name it as their target; the others carry 0.
    map_search.collect_positions_around_structure(0, 9, 3, region, 1);
    const auto& list = map_search.tribe_targets;
    int32_t count = 0;
    std::vector<int32_t> seen;
    for (; list[size_t(count)].tile != 0; ++count) {
        const int32_t t = list[size_t(count)].tile;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), t), 0) << "listed twice: " << t;
        seen.push_back(t);
        EXPECT_EQ(list[size_t(count)].value, count < 4 ? tile_at(200, 200) : 0) << count;
    }
    EXPECT_EQ(count, 50) << "the lower clamp";
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t t = list[size_t(k)].tile, y = map_rows.tile_row[size_t(t)];
        const int32_t x = map_rows.tile_x_in_row(t, y);
        EXPECT_EQ(std::abs(x - 200) + std::abs(y - 200), 1) << "the first ring shares an edge";
    }

    // One chimp: the nearest first-ring tile it can reach.
    put_chimp(6, 206, 201, 1);
    // It starts at -1, a value the call never leaves here, so both the tile and the later 0 are
    // seen to be written.
    int32_t adjacent = -1;
    // The chimp is at (206, 201), so the east cell is nearest: five columns and one row away,
    // against six columns for the south cell.
    EXPECT_EQ(map_search.find_position_beside_structure(6, 9, &adjacent), tile_at(201, 200));
    EXPECT_EQ(adjacent, tile_at(200, 200));
    map.fill(199, 199, 201, 201, '9').update_passability();  // the ring up on a plateau
    // The fill painted over the structure's own tile, so it is put back before asking again.
    put_structure(9, 200, 200, 32, 2);
    EXPECT_EQ(map_search.find_position_beside_structure(6, 9, &adjacent), 0);
    EXPECT_EQ(adjacent, 0);
    EXPECT_EQ(map_search.find_position_beside_structure(6, 0, &adjacent), 0) << "no structure";
}

// Towers and gates stand tall, but they are struck at their foot: the cells round the footprint
// come first, each naming the footprint cell beside it, for a band and for a ram alike.
TEST_F(CollectorsTest, TallStructuresAreRingedAtTheirFoot) {
    for (const int32_t type : {STRUCT_TOWER1, STRUCT_TOWER5, STRUCT_GATE_MAIN, STRUCT_KEEP3}) {
        SCOPED_TRACE(type);
        MapPainter map;
        map.update_passability();
        separate_teams();
        constexpr int32_t side = 3;
        put_structure(9, 200, 200, type, 2);
        structure_table[9].size = side;
        structure_table[9].base_height = kPlainHeight;
        // A gate's cells are raised to its walkway, as placing one does.
        const int32_t raise = type == STRUCT_GATE_MAIN ? 90 : 0;
        // All nine cells have to carry the structure's row, since the checks below look up the
        // cell named by each entry in this layer.
        for (int32_t y = 200; y < 200 + side; ++y) {
            for (int32_t x = 200; x < 200 + side; ++x) {
                world_map.structure_layer[size_t(tile_at(x, y))] = 9;
                world_map.height_layer[size_t(tile_at(x, y))] = uint8_t(kPlainHeight + raise);
            }
        }
        const auto beside_footprint = [](int32_t t) {
            const int32_t y = map_rows.tile_row[size_t(t)], x = map_rows.tile_x_in_row(t, y);
            // The distance outside the footprint is zero or less for a coordinate within it. (199,
            // 201) gives 1 and -1, so the larger is 1 and it lies beside; (203, 204) gives 1 and 2
            // and does not.
            const int32_t dx = x < 200 ? 200 - x : x - (200 + side - 1);
            const int32_t dy = y < 200 ? 200 - y : y - (200 + side - 1);
            return std::max(dx, dy) == 1;
        };
        map_search.collect_positions_around_structure(0, 9, 12, map.region(210, 210), 1);
        const auto& list = map_search.tribe_targets;
        // A square of side 3 has 4 * 3 = 12 cells sharing an edge with it, and these must fill the
        // front of the list.
        for (size_t k = 0; k < 4 * side; ++k) {
            EXPECT_TRUE(beside_footprint(list[k].tile)) << k;
            EXPECT_EQ(world_map.structure_layer[size_t(list[k].value)], 9) << k;
        }
        put_chimp(6, 210, 201, 1);
        int32_t adjacent = 0;
        EXPECT_TRUE(beside_footprint(map_search.find_position_beside_structure(6, 9, &adjacent)));
        EXPECT_EQ(world_map.structure_layer[size_t(adjacent)], 9);
    }
}

TEST_F(CollectorsTest, MemorialStatueGoesNearTheMarkedKeepTileAndBelongsToNobody) {
    MapPainter map;
    map.update_passability();
    // Column 400 is just past the last one, 399, so the search has no valid start.
    players[3].keep_marker = {0, 400, 200};
    map_search.find_site_near_player_keep(3);
    EXPECT_EQ(world_map.last_placed_structure, 0) << "a start off the map places nothing";
    players[3].keep_marker = {0, 200, 200};
    map_search.find_site_near_player_keep(3);
    const int32_t row = world_map.last_placed_structure;
    ASSERT_NE(row, 0);
    const Structure& s = structure_table[row];
    EXPECT_EQ(s.type, STRUCT_STATUE);
    EXPECT_EQ(s.owner, 0);
    EXPECT_EQ(s.site_word, 3) << "the player is remembered";
    EXPECT_LE(std::max(std::abs(s.tile_x - 200), std::abs(s.tile_y - 200)), 20);

    // Refused candidates are passed over; their checks run after the flood, never inside it.
    MapPainter pond;
    pond.fill(195, 195, 205, 205, '~').update_passability();
    players[3].keep_marker = {0, 200, 200};  // a new map starts the players afresh
    // The row left by the first statue is cleared, so the one read afterwards can only come from
    // this call.
    world_map.last_placed_structure = 0;
    map_search.find_site_near_player_keep(3);
    const Structure& beyond = structure_table[world_map.last_placed_structure];
    ASSERT_EQ(beyond.type, STRUCT_STATUE);
    // The pond reaches five tiles each way from the marker, so a statue on dry ground has to stand
    // more than five away.
    EXPECT_GT(std::max(std::abs(beyond.tile_x - 200), std::abs(beyond.tile_y - 200)), 5);
    // The search flag must be down again once the call returns, even after refused candidates.
    EXPECT_EQ(map_search.searching, 0);
}

}  // namespace
