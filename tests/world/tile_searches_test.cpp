// The searches for free tiles, points and spots on painted maps: what each accepts, where its
// limit cuts, which of two equal tiles wins, and what an off-map start answers.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/siege_ai.h"
#include "tests/world/search_helpers.h"
#include "tests/world/world_fixture.h"
#include "world/veg_table.h"
#include "world/world_saved_state.h"

namespace {

using TileSearchesTest = WorldTest;

// Joins the two coordinates that a search leaves on map_search, so that one check compares and
// prints both. A later search may overwrite them, so read the pair straight after the call under
// test.
std::pair<int32_t, int32_t> result_c() {
    return {map_search.result_c_x, map_search.result_c_y};
}

TEST_F(TileSearchesTest, FreeTileNearSkipsOccupiedBurningAndClosedTiles) {
    struct Case {
        const char* name;
        int32_t chimp;  // asking chimp
        std::pair<int32_t, int32_t> expected;
    };
    MapPainter map;
    // Start (200, 200): another chimp stands there; north is a building, north-east burns,
    // east holds a tree; south-east is the first free tile in direction order.
    map.paint(200, 199, {"BT"});
    map.paint(201, 200, {"T"});
    map.update_passability();
    put_chimp(7, 200, 200, 1);
    world_map.fire_layer[size_t(tile_at(201, 199))] = 1;
    // Both cases run on the same map. Chimp 3 is turned away from the start by chimp 7 and has to
    // walk round to (201, 201), while chimp 7 is not blocked by itself and gets the start back.
    for (const Case& c : {Case{"another chimp's tile", 3, {201, 201}},
                          Case{"the asker heads the start's list", 7, {200, 200}}}) {
        map_search.find_free_tile_near(c.chimp, 200, 200);
        EXPECT_EQ(result_c(), c.expected) << c.name;
        EXPECT_EQ(map_search.result_c_tile, tile_at(c.expected.first, c.expected.second));
    }
    // Only x needs a stale value here: y still holds 200 from the last case of the loop. Getting
    // (0, 0) therefore shows that the call wrote both, though it had no tile to start from.
    map_search.result_c_x = 5;
    map_search.find_free_tile_near(3, -1, 200);
    EXPECT_EQ(result_c(), std::pair(0, 0)) << "cleared before the off-map test";
}

TEST_F(TileSearchesTest, RegionTileNearAnswersWithinSixSteps) {
    MapPainter map;
    // The river lies on row 190, so the last row of the north bank is 189. The fill comes before
    // update_passability, and the regions are read after it.
    map.fill(0, 190, 399, 190, '~').update_passability();  // a river row splits the field
    const int32_t north = map.region(200, 185);
    // Stops the test if the river did not split the field, since with one region each start below
    // would answer itself.
    ASSERT_NE(north, map.region(200, 195));
    map_search.find_region_tile_near(north, 200, 185);
    EXPECT_EQ(std::pair(map_search.point_x, map_search.point_y), std::pair(200, 185)) << "start";
    // The north bank is 6 steps from row 195: taken at step 7 and tested before the cut.
    map_search.find_region_tile_near(north, 200, 195);
    EXPECT_EQ(map_search.point_y, 189);
    EXPECT_EQ(world_map.region_layer[size_t(tile_at(map_search.point_x, 189))], north);
    // 196 - 189 = 7 steps, one too many. The point then equals the start, just as it does when the
    // start itself lies in the region, so a caller has to look at the region of the point to tell
    // a miss from a hit.
    map_search.find_region_tile_near(north, 200, 196);
    EXPECT_EQ(std::pair(map_search.point_x, map_search.point_y), std::pair(200, 196))
        << "7 steps: the point stays at the start";
}

TEST_F(TileSearchesTest, UnstickTileNeverLiesMoreThanTwentyFiveSteps) {
    // The two distances lie on either side of the limit: 24 is still found, 26 is not, and a miss
    // shows as tile 0.
    for (const auto& [distance, found] : {std::pair{24, true}, std::pair{26, false}}) {
        MapPainter map;
        map.update_passability();
        // Another chimp holds the start; only the far tile shares the start's structure row.
        put_chimp(9, 200, 200, 1);
        world_map.structure_layer[size_t(tile_at(200, 200))] = 5;
        world_map.structure_layer[size_t(tile_at(200 + distance, 200))] = 5;
        map_search.find_unstick_tile(3, 200, 200);
        EXPECT_EQ(map_search.result_c_tile, found ? tile_at(200 + distance, 200) : 0) << distance;
    }
}

TEST_F(TileSearchesTest, TileAtChimpHeightAndWallChecks) {
    MapPainter map;
    map.paint(198, 200, {"#####"}).update_passability();
    put_chimp(4, 200, 200, 1);
    // The height search compares tiles with the chimp's own z, so the chimp is lifted to the top
    // of the wall it stands on.
    chimp_table[4].z = int16_t(world_map.tile_top_height(tile_at(200, 200)));
    EXPECT_TRUE(map_search.region_is_all_wall(4)) << "a wall walk whose region is all wall";
    // The walk covers x 198 to 202, so (199, 200) and (201, 200) are equally near; east comes
    // before west in direction order. This search passes over the chimp's own tile, whereas the
    // free wall tile search below accepts it.
    map_search.find_tile_at_chimp_height(4, 200, 200, 1);
    EXPECT_EQ(map_search.result_c_tile, tile_at(201, 200)) << "the next wall tile at its height";
    map_search.find_free_wall_tile_near(4, 200, 200);
    EXPECT_EQ(result_c(), std::pair(200, 200)) << "the chimp's own wall tile";
    // The search before left (200, 200), so the zeros must come from this call.
    map_search.find_tile_at_chimp_height(4, 0, 0, 0);
    EXPECT_EQ(result_c(), std::pair(0, 0)) << "off the map";
}

TEST_F(TileSearchesTest, StructureTileInRangeKeepsTheNearestFirstReached) {
    MapPainter map;
    map.update_passability();
    for (int32_t x = 200; x <= 205; ++x)
        world_map.structure_layer[size_t(tile_at(x, 200))] = 6;
    int32_t ox = 0, oy = 0;
    put_chimp(2, 202, 200, 1);
    // Nearness is measured to the point passed in, here (202, 190), and not to the chimp.
    EXPECT_EQ(map_search.find_structure_tile_in_range(6, 2, 202, 190, &ox, &oy), 1);
    EXPECT_EQ(std::pair(ox, oy), std::pair(202, 200)) << "the chimp's own tile is closest";
    // The chimp is moved by hand, so its old tile must stop naming it before it is put on the new
    // one.
    world_map.chimp_head_layer[size_t(tile_at(202, 200))] = 0;
    put_chimp(2, 200, 200, 1);
    // From the point (210, 200) the strip lies 10 to 5 tiles away, so its far end at x = 205 wins
    // although the chimp stands at x = 200.
    map_search.find_structure_tile_in_range(6, 2, 210, 200, &ox, &oy);
    EXPECT_EQ(std::pair(ox, oy), std::pair(205, 200));
}

TEST_F(TileSearchesTest, ClassTileSearchesScoreByParentStepAndAnswerOffMapApart) {
    MapPainter map;
    map.update_passability();
    // The searches are asked for 2 but read the class map of the player that 2 targets, which is
    // why the classes below go on map 4.
    siege_ai.set_of(2)->target_player = 4;
    auto& classes = world_map.player_tile_maps[4];
    // The parent step is that of the tile a candidate is entered from, with the start counted as
    // step 1: (208, 200) is entered from (207, 200), 7 tiles out and so step 8.
    classes[size_t(tile_at(208, 200))] = 9;  // parent step 8
    classes[size_t(tile_at(200, 209))] = 9;  // parent step 9, penalty makes it worse
    world_map.danger_layer[size_t(tile_at(200, 209))] = 1;
    classes[size_t(tile_at(189, 200))] = 9;  // parent step 11: the search answers here
    EXPECT_EQ(map_search.find_class_tile_7_to_10_steps(200, 200, 2, 9), tile_at(208, 200));
    EXPECT_EQ(map_search.find_class_tile_7_to_10_steps(-5, 200, 2, 9), kSearchOffMap);
    EXPECT_EQ(map_search.find_class_tile_11_to_16_steps(200, 200, 2, 9, 0), tile_at(189, 200))
        << "only candidates past parent step 10 count";
    EXPECT_EQ(map_search.find_class_tile_11_to_16_steps(200, 200, 2, 7, 0), 0) << "none";
    // The two answers have to differ, or a caller could not tell a start off the map from a search
    // that found nothing.
    EXPECT_NE(kSearchOffMap, 0);
}

TEST_F(TileSearchesTest, StampNearbyTilesMarksOnlyWhatTheLastSearchReached) {
    MapPainter map;
    map.update_passability();
    // The stamp works on the marks of the search that ran before it, so the order of these calls
    // matters: another search in between would change what gets stamped.
    map_search.find_free_tile_near(0, 200, 200);  // answers at once: only the start is reached
    EXPECT_EQ(map_search.stamp_nearby_tiles(200, 200, 100, 30), 1);
    EXPECT_EQ(world_map.step_distance_layer[size_t(tile_at(200, 200))], 100);
    // The answer is 1 here too, so the count alone does not tell an off-map start from a stamp of
    // the start tile only.
    EXPECT_EQ(map_search.stamp_nearby_tiles(-1, 0, 100, 30), 1) << "off the map";
    // No tile here has region 999, so the search does not answer early and leaves its full reach
    // behind. Six steps each way cover up to 13 by 13 = 169 tiles, far more than the cap of 30
    // passed to the stamp.
    map_search.find_region_tile_near(999, 200, 200);  // floods 6 steps
    const int32_t written = map_search.stamp_nearby_tiles(200, 200, 100, 30);
    EXPECT_GT(written, 8);
    EXPECT_LE(written, 30);
}

TEST_F(TileSearchesTest, FlatOpenSpotAndFlaggedTile) {
    MapPainter map;
    map.update_passability();
    const int32_t spot = map_search.find_flat_open_3x3_spot(12, 200, 200, 0, 1);
    ASSERT_NE(spot, 0);
    // The row has to be found first, because the x of a tile is worked out within its row.
    const int32_t sy = map_rows.tile_row[size_t(spot)], sx = map_rows.tile_x_in_row(spot, sy);
    EXPECT_EQ(std::max(std::abs(sx - 200), std::abs(sy - 200)), 5)
        << "the first tile entered from a parent more than 4 steps out";
    put_chimp(3, sx + 1, sy, 2);
    EXPECT_NE(map_search.find_flat_open_3x3_spot(12, 200, 200, 0, 1), spot)
        << "a neighbour holds a chimp";
    world_map.attack_point_map[size_t(tile_at(203, 200))] = 0x10;
    EXPECT_TRUE(map_search.find_flagged_tile_near(10, 200, 200, 0x10));
    EXPECT_EQ(map_search.result_c_x, 202) << "the tile beside the flagged one";
    // The tiles (202, 199), (202, 200) and (202, 201) all touch the flagged one, so y may be off
    // by one.
    EXPECT_LE(std::abs(map_search.result_c_y - 200), 1);
    EXPECT_FALSE(map_search.find_flagged_tile_near(10, 200, 200, 0x40));
}

TEST_F(TileSearchesTest, StationFindersOfferFreeSlotsBeyondFourSteps) {
    MapPainter map;
    map.update_passability();
    // Slot 1 lies three steps out (entered from step 3), slots 2 and 3 six steps out.
    struct Station {
        int32_t slot, x, y;
    };
    // Slots 2 and 3 are equally far, and east is reached before south, so slot 2 wins while it is
    // free and slot 3 is the answer once slot 2 is refused.
    const Station stations[] = {{1, 203, 200}, {2, 206, 200}, {3, 200, 206}};
    for (const Station& s : stations) {
        const int32_t tile = tile_at(s.x, s.y);
        // All three flag bits are set so that the same tiles can serve the archer, support and
        // tent finders.
        world_map.attack_point_map[size_t(tile)] = 0x10 | 0x40 | 0x80;
        for (auto* list : {&siege_ai.archer_stations.slots, &siege_ai.support_stations.slots})
            (*list)[size_t(s.slot)] = {s.x, s.y, tile, 0, 0, 0, 0};
        // The zeros after the tile leave the slot unbooked, as in the two lists above.
        siege_ai.tent_stations.slots[size_t(s.slot)] = {s.x, s.y, tile, 0, 0, 0, 0};
    }
    put_tribe(5);
    EXPECT_EQ(map_search.find_free_archer_point_near(20, 200, 200, 5), 2)
        << "slot 1 is entered from 4 or fewer steps out";
    // With a limit of 5, slots 2 and 3 are out of reach and slot 1 is still too near, which leaves
    // 0 for none.
    EXPECT_EQ(map_search.find_free_archer_point_near(5, 200, 200, 5), 0) << "beyond the limit";
    // What the tribe holds (its current and previous slot of a kind) and what others booked.
    struct Case {
        const char* what;
        size_t word;  // tribe record offset
        int16_t slot;
        // The slots expected from the three finders: 3 where the held slot 2 is refused, 2 where
        // the finder does not mind it.
        int32_t archer, support, tent;
    };
    // Each word affects only the finder of its own kind. The previous support slot is the
    // exception to the pattern: the support finder still offers it, while the archer and tent
    // finders refuse their previous slots.
    for (const Case& c :
         {Case{"current archer", 1530, 2, 3, 2, 2}, Case{"previous archer", 1532, 2, 3, 2, 2},
          Case{"current support", 1534, 2, 2, 3, 2}, Case{"previous support", 1536, 2, 2, 2, 2},
          Case{"current tent", 1540, 2, 2, 2, 3}, Case{"previous tent", 1542, 2, 2, 2, 3}}) {
        // Putting the tribe afresh drops the word set by the case before, which would otherwise go
        // on holding slot 2.
        put_tribe(5);
        set_tribe_word(5, c.word, c.slot);
        EXPECT_EQ(map_search.find_free_archer_point_near(20, 200, 200, 5), c.archer) << c.what;
        EXPECT_EQ(map_search.find_free_support_point_near(20, 200, 200, 5), c.support) << c.what;
        EXPECT_EQ(map_search.find_free_tent_point_near(20, 200, 200, 5), c.tent) << c.what;
    }
    put_tribe(5);
    siege_ai.archer_stations.slots[2].serial = 9;   // half booked is booked
    siege_ai.support_stations.slots[2].serial = 9;  // one booking word: the tribe
    EXPECT_EQ(map_search.find_free_archer_point_near(20, 200, 200, 5), 3);
    EXPECT_EQ(map_search.find_free_support_point_near(20, 200, 200, 5), 2);
    // With both far slots booked by another tribe only slot 1 remains, and it is too near.
    siege_ai.tent_stations.slots[2].tribe = siege_ai.tent_stations.slots[3].tribe = 8;
    EXPECT_EQ(map_search.find_free_tent_point_near(20, 200, 200, 5), 0);
}

TEST_F(TileSearchesTest, PlayerUnitNearTileSeesOnlyEnemyUnitsInTheOpen) {
    MapPainter map;
    struct Case {
        const char* what;
        int32_t x, y, player;
        // Applied after the chimp is placed, so that a case can spoil a single condition of a unit
        // that would otherwise count.
        void (*change)(Chimp&);
        bool near;
    };
    const auto none = [](Chimp&) {};
    for (const Case& c : {
             // 3 * 3 + 3 * 3 = 18 is below 5 * 5 = 25 and counts; the next case gives exactly 25
             // and does not.
             Case{"inside the circle", 203, 203, 2, none, true},
             Case{"on the circle: not strictly inside", 205, 200, 2, none, false},
             Case{"nobody's", 201, 200, 0, none, false},
             Case{"dying", 201, 200, 2, [](Chimp& u) { u.dying = 1; }, false},
             Case{"inside a building", 201, 200, 2, [](Chimp& u) { u.inside_building = 1; }, false},
             Case{"held by its tribe", 201, 200, 2, [](Chimp& u) { u.tribe_hold = 1; }, false},
             Case{"excluded", 201, 200, 2, [](Chimp& u) { u.on_rope = 1; }, false},
             Case{"a free row", 201, 200, 2, [](Chimp& u) { u.status = CHIMP_STATUS_FREE; }, false},
         }) {
        chimp_table.clear();
        put_chimp(7, c.x, c.y, c.player);
        c.change(chimp_table[7]);
        // The list is filled by hand, and the count says how many of its entries are in use. Being
        // listed is not enough: the cases expecting false are listed as well.
        players[1].enemy_list[0] = 7;
        players[1].enemy_count = 1;
        EXPECT_EQ(map_search.player_unit_near_tile(1, 200, 200, 5), c.near) << c.what;
    }
    // Units outside the enemy list do not count, the player's own included.
    players[1].enemy_count = 0;
    EXPECT_FALSE(map_search.player_unit_near_tile(1, 200, 200, 5)) << "not in the list";
    EXPECT_FALSE(map_search.player_unit_near_tile(0, 200, 200, 5)) << "nobody's list";
}

TEST_F(TileSearchesTest, TileClearOfKeepsHalvesTheDistanceForAllies) {
    struct Case {
        int32_t ally_distance;
        bool clear;
    };
    for (const Case& c : {Case{5, false}, Case{6, true}}) {
        reset_game_state();
        world_map.reset_world();
        // Players 1 and 2 share team 1, which makes 2 the ally; the others stand alone.
        players.game_state.team_of_player = {0, 1, 1, 3, 4, 5, 6, 7, 8};
        KeyStructureSlot& ally = players[2].key_structures[0];
        // The ally's keep lies on a diagonal and the limit of 10 is halved to 5. An offset of (5,
        // -5) is refused and (6, -6) is clear, so the larger of the two axes counts, and a
        // distance equal to the limit is still too near.
        ally.structure = 3, ally.x = 200 + c.ally_distance, ally.y = 200 - c.ally_distance;
        // Zeroed before the call because the field is checked after it: it becomes 18 when the
        // tile is clear and stays 0 when it is not.
        world_map.site_refusal = 0;
        EXPECT_EQ(map_search.tile_clear_of_keeps(1, 200, 200, 10), c.clear) << c.ally_distance;
        EXPECT_EQ(world_map.site_refusal, c.clear ? 18 : 0);
    }
    // The ally's keep left by the last case is 6 away and was clear, so the refusal comes from the
    // player's own keep, at exactly the full distance of 10.
    KeyStructureSlot& own = players[1].key_structures[0];
    own.structure = 4, own.x = 210, own.y = 200;
    EXPECT_FALSE(map_search.tile_clear_of_keeps(1, 200, 200, 10)) << "own keep within 10";
}

TEST_F(TileSearchesTest, NthFloodTileKeepsToItsOwnQueue) {
    MapPainter map;
    map.update_passability();
    EXPECT_EQ(map_search.nth_flood_tile(1, 200, 200), tile_at(200, 199)) << "north first";
    // The number is far larger than the count of tiles a map search can queue, and must give 0
    // instead of an entry from outside this flood.
    EXPECT_EQ(map_search.nth_flood_tile(1000000, 200, 200), 0) << "beyond its queue: nothing";
}

// A stored big veg row of a type on a tile.
void put_veg(int32_t row, int32_t x, int32_t y, int16_t type) {
    // Both halves are needed: the tile holds only the row number, and the type is looked up in
    // that row.
    veg_table.rows[size_t(row)].type = type;
    world_map.veg_layer[size_t(tile_at(x, y))] = int16_t(row);
}

TEST_F(TileSearchesTest, TreesNeedRoom) {
    struct Case {
        const char* name;
        int32_t x;          // of the thing placed on row 200, the start at (200, 200)
        int16_t veg_type;   // 0: a structure instead
        int32_t structure;  // its type
        bool room;
    };
    // Trees at 2 tiles take the room and at 5 they no longer do. Next to the start the kind
    // decides: veg type 10 and structure type 30 leave room, structure type 12 does not.
    for (const Case& c :
         {Case{"a tree two out", 202, 2, 0, false}, Case{"a tree five out", 205, 4, 0, true},
          Case{"a rock, not a tree", 201, 10, 0, true}, Case{"a farm's field", 201, 0, 30, true},
          Case{"a workshop", 201, 0, 12, false}}) {
        MapPainter map;
        map.update_passability();
        if (c.veg_type) {
            put_veg(7, c.x, 200, c.veg_type);
        } else {
            put_structure(7, c.x, 200, c.structure, 1, 0);
        }
        EXPECT_EQ(map_search.tree_has_room(3, 1, 200, 200), c.room) << c.name;
    }
    EXPECT_FALSE(map_search.tree_has_room(3, 0, 200, 200)) << "no fertile ground to spread on";
}

}  // namespace
