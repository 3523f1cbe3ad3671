// The sector map on painted maps: what a slice counts, how values spread, the castle marks and
// the attack points, the routes a tribe's searches build, the farmland climb, network games and
// the stored cells.
#include "chimps/sector_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "ai/siege_ai.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/files/file_manager.h"
#include "net/net_session.h"
#include "rules/player_update.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/veg_table.h"
#include "world/world_map.h"

namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// The helpers write straight into the global tables the sector map counts from, so a test paints
// the world first and then calls rebuild_sector_slice or refresh_all. A recount overwrites cells,
// so tests that set a cell's value by hand do it after refresh_all.
class SectorMapTest : public ChimpTest {
protected:
    // Takes sector indexes, not tiles: a sector is 10 tiles on a side, so tile (205, 195) belongs
    // to cell (20, 19). The reference lets tests set values as well as read them.
    static Sector& cell(int32_t sx, int32_t sy) { return sector_map.at(sx, sy); }
    // A live chimp standing on (x, y), in the tile's list.
    static int32_t stand(int32_t type, int32_t x, int32_t y, int32_t player = 1) {
        const int32_t c = place(type, x, y, player);
        chimp_table[c].status = CHIMP_STATUS_ALIVE;
        chimp_table.put_chimp_on_tile(c, x, y, chimp_table[c].z);
        return c;
    }
    // A tribe of player 0 of the kind with one member of the type on (x, y).
    static int32_t pack(int32_t kind, int32_t type, int32_t x, int32_t y) {
        // The single member is also the tribe's leader, so its tile decides the sector a route
        // search starts from.
        const int32_t t = tribe_table.alloc_tribe(0);
        tribe_table.rows[size_t(t)].kind = int16_t(kind);
        const int32_t c = stand(type, x, y, 0);
        tribe_table.add_chimp_to_tribe(c, t);
        return t;
    }
    static Points route(int32_t t) {
        const Tribe& r = tribe_table.rows[size_t(t)];
        Points points;
        // Only the first route_length waypoints belong to the route; whatever lies in the array
        // after them is ignored.
        for (int32_t i = 0; i < r.route_length; ++i)
            points.emplace_back(r.waypoints[size_t(i)].x, r.waypoints[size_t(i)].y);
        return points;
    }
    // Every draw of the primary cursor yields the direction.
    static void first_direction(int32_t d) {
        // Both the current value and the whole table are set, so the result stays the same however
        // far earlier draws have moved the cursor.
        random_table.primary_value = uint16_t(d);
        random_table.values.fill(uint16_t(d));
    }
};

TEST_F(SectorMapTest, ASliceCountsWhatStandsOnEachSector) {
    // Sector (20, 20) holds tiles 200..209 by 200..209.
    const auto tile = [](int32_t x, int32_t y) { return size_t(map_rows.tile_index(x, y)); };
    WorldMap& w = world_map;
    for (int32_t x = 200; x < 203; ++x)
        w.logic_layer[tile(x, 200)] |= LOGIC_WALL;
    w.logic_layer[tile(204, 204)] |= LOGIC_STONE | LOGIC_ROCKS | LOGIC_DARK_GROUND;
    // Farmland counts flags rather than tiles: this one tile carries two field flags and gives the
    // 2 expected below.
    w.logic_layer[tile(205, 205)] |= LOGIC_WHEATFARM_FIELD | LOGIC_HOPSFARM_FIELD;
    const int32_t tree = 7, shrub = 8;
    veg_table.rows[tree].type = 2;
    // A second plant of another type checks that trees does not count every plant: two tiles hold
    // plants, yet 1 is expected.
    veg_table.rows[shrub].type = 9;
    w.veg_layer[tile(206, 201)] = tree;
    w.veg_layer[tile(206, 202)] = shrub;
    const int32_t keep = 5, gate = 6, signpost = 9;
    structure_table[keep].type = STRUCT_KEEP2;
    structure_table[gate].type = STRUCT_GATE_WOOD;
    structure_table[signpost].type = STRUCT_SIGNPOST;
    w.structure_layer[tile(207, 207)] = w.structure_layer[tile(207, 208)] = int16_t(keep);
    w.structure_layer[tile(208, 207)] = int16_t(gate);
    w.structure_layer[tile(209, 209)] = int16_t(signpost);
    const int32_t calm = pack(TRIBE_KIND_DEER, CHIMP_DEER, 201, 203);
    const int32_t alarmed = pack(TRIBE_KIND_DEER, CHIMP_DEER, 202, 203);
    tribe_table.rows[size_t(alarmed)].alarm = 1;
    (void)calm;
    pack(TRIBE_KIND_WOLVES, CHIMP_WOLF, 203, 203);
    pack(TRIBE_KIND_RABBITS, CHIMP_RABBIT, 204, 203);
    stand(CHIMP_PEASANT, 205, 203);
    stand(CHIMP_PEASANT, 205, 203);        // the second on a tile counts nothing more
    // Before ageing, height is a plain sum over the tiles: 99 tiles at 8 and one at 108 make 900.
    w.height_layer[tile(209, 208)] = 108;  // 8 elsewhere

    sector_map.clear();
    // A slice is one row of sectors, numbered by the sector's y. Slice 20 therefore fills (21, 20)
    // as well, while (20, 21) keeps its cleared zeros.
    sector_map.rebuild_sector_slice(20);
    const Sector& c = cell(20, 20);
    struct Want {
        const char* word;
        int32_t got, want;
    };
    const Want wants[] = {
        {"tiles", c.tiles, 100},
        {"no_region_tiles", c.no_region_tiles, 0},
        {"structures", c.structures, 3},
        {"keep_tiles", c.keep_tiles, 2},
        {"wall_tiles", c.wall_tiles, 3},
        {"defence_tiles", c.defence_tiles, 4},
        {"trees", c.trees, 1},
        {"chimp_tiles", c.chimp_tiles, 5},
        {"animals", c.animals, 4},
        {"deer", c.deer, 2},
        {"wolves", c.wolves, 1},
        {"rabbits", c.rabbits, 1},
        {"bears", c.bears, 0},
        {"people", c.people, 1},
        {"panic", c.panic, 2},
        {"flag29_tiles", c.flag29_tiles, 1},
        {"flag_count_a", c.flag_count_a, 2},
        {"farmland", c.farmland, 2},
        {"height", c.height, 99 * 8 + 108},
        {"home_tiles", c.home_tiles, 0},
    };
    for (const Want& x : wants)
        EXPECT_EQ(x.got, x.want) << x.word;
    EXPECT_EQ(c.region, map().region(205, 205));
    EXPECT_EQ(cell(21, 20).chimp_tiles, 0) << "the next sector of the slice is its own";
    EXPECT_EQ(cell(20, 21).tiles, 0) << "other slices wait for their turn";
    sector_map.rebuild_sector_slice(0);
    EXPECT_EQ(cell(0, 0).tiles, 0) << "a corner outside the play area";
}

TEST_F(SectorMapTest, TheMajorityRegionNamesTheSectorAndHumansMarkTheirHome) {
    // Water cuts the map: 60 tiles of the sector west of it, 30 east, 10 of water (region 0).
    map().fill(206, 0, 206, 399, '~').fill(220, 200, 229, 209, '~').update_passability();
    net_session.slot_player_ids[2] = 102;
    // This tile is on the eastern bank, so only the 30 tiles there are home land, although the
    // sector takes its name from the larger western region.
    players[2].key_structures[8].tile = map_rows.tile_index(208, 204);
    // Were this slot counted too, the western 60 tiles would raise home_tiles to 90.
    players[3].key_structures[8].tile = map_rows.tile_index(201, 204);  // no human holds slot 3
    sector_map.rebuild_sector_slice(20);
    const Sector& c = cell(20, 20);
    EXPECT_EQ(c.region, map().region(200, 200));
    EXPECT_EQ(c.no_region_tiles, 10);
    EXPECT_EQ(c.home_tiles, 30);
    // Sectors whose rows are each all of one region: wholly home land, wholly water.
    EXPECT_EQ(cell(21, 20).home_tiles, 100);
    EXPECT_EQ(cell(21, 20).no_region_tiles, 0);
    EXPECT_EQ(cell(22, 20).no_region_tiles, 100);
    EXPECT_EQ(cell(22, 20).home_tiles, 0);
    EXPECT_EQ(cell(22, 20).region, 0);
}

TEST_F(SectorMapTest, ASpreadGivesOneLessToEachRingUntilOne) {
    sector_map.refresh_all();
    sector_map.spread_sector_value(20, 20, 2);
    EXPECT_EQ(cell(20, 20).threat, 2);
    for (int32_t sx = 18; sx <= 22; ++sx) {
        for (int32_t sy = 18; sy <= 22; ++sy) {
            // Distance is the larger of the two offsets, so a diagonal neighbour such as (21, 21)
            // is in ring 1 just like (21, 20).
            const int32_t ring = std::max(std::abs(sx - 20), std::abs(sy - 20));
            EXPECT_EQ(cell(sx, sy).threat, ring == 0 ? 2 : ring == 1 ? 1 : 0) << sx << "," << sy;
        }
    }
    sector_map.spread_farm_pull(20, 20, 6);
    // Five rings out, 6 has dropped to 1; one ring further nothing is left.
    EXPECT_EQ(cell(25, 20).farm_pull, 1);
    EXPECT_EQ(cell(26, 20).farm_pull, 0);
    EXPECT_EQ(cell(5, 5).farm_pull, 0) << "a sector without tiles takes nothing";
}

TEST_F(SectorMapTest, AgeingSpreadsThreatFromPeopleAndWolvesAndPullFromFarmland) {
    stand(CHIMP_PEASANT, 185, 185);                    // sector (18, 18)
    pack(TRIBE_KIND_WOLVES, CHIMP_WOLF, 225, 225);     // sector (22, 22)
    map().add_logic(205, 215, LOGIC_WHEATFARM_FIELD);  // sector (20, 21)
    sector_map.refresh_all();
    EXPECT_EQ(cell(18, 18).threat, 2);
    EXPECT_EQ(cell(22, 22).threat, 3);
    // The peasant is two rings away as well, but his 2 has run out by then; the wolves' 3 still
    // leaves 1.
    EXPECT_EQ(cell(20, 20).threat, 1) << "two rings from the wolves";
    EXPECT_EQ(cell(20, 21).farm_pull, 6);
    EXPECT_EQ(cell(20, 16).farm_pull, 1);
    // The 100 tiles at height 8 sum to 800, which ageing brings down to 8. A height read after
    // refresh_all is thus on another scale than one read after rebuild_sector_slice alone.
    EXPECT_EQ(cell(20, 20).height, 8) << "the ageing scales the height sum";
}

TEST_F(SectorMapTest, AHumanCastleDrawsItsPullAndCampSitesRoundIt) {
    // The keep in sector (15, 20), a wall in the next one east; sectors 13..26 of row 20 lie
    // wholly on the painted map.
    net_session.slot_player_ids[1] = 101;
    players[1].key_structures[8].tile = map_rows.tile_index(155, 205);
    const int32_t keep = 5;
    structure_table[keep].type = STRUCT_KEEP1;
    // The keep is entered twice: the player's record says whose home it is, and the structure
    // layer is what the sector count reads.
    world_map.structure_layer[size_t(map_rows.tile_index(155, 205))] = int16_t(keep);
    map().add_logic(165, 205, LOGIC_WALL);
    sector_map.refresh_all();
    EXPECT_EQ(cell(15, 20).castle, 1);
    EXPECT_EQ(cell(16, 20).castle, 1) << "the walled sector is home ground too";
    EXPECT_EQ(cell(16, 20).castle_walls, 20) << "joined to the keep in every pass";
    EXPECT_EQ(cell(17, 20).castle_walls, 0);
    EXPECT_EQ(cell(15, 20).target_pull, 6);
    // The walled sector (16, 20) is a source of pull too. Four rings from it, 6 has fallen to 2,
    // whereas the keep's sector alone, five rings away, would give only 1.
    EXPECT_EQ(cell(20, 20).target_pull, 2);
    EXPECT_EQ(cell(21, 20).target_pull, 1);
    EXPECT_EQ(cell(21, 20).camp_site, 0);
    EXPECT_EQ(cell(22, 20).camp_site, 1) << "the first calm sector outside the pull";
    // Corners count as neighbours: (14, 19) touches the keep's sector only diagonally, while (18,
    // 20) is two sectors from the wall.
    EXPECT_TRUE(sector_map.sector_has_marked_neighbour(14, 19));
    EXPECT_FALSE(sector_map.sector_has_marked_neighbour(18, 20));
    EXPECT_EQ(sector_map.sector_steps_from_invasion_start(255, 205), 4);
    EXPECT_EQ(sector_map.sector_steps_from_invasion_start(0, 0), 0);
}

TEST_F(SectorMapTest, MoreThanAHundredCampSitesGiveTheHundredFirstSortedByScore) {
    sector_map.refresh_all();
    int32_t sites = 0;
    for (int32_t sy = 0; sy < kSectorsPerSide; ++sy) {
        for (int32_t sx = 0; sx < kSectorsPerSide; ++sx) {
            Sector& c = cell(sx, sy);
            if (c.tiles == 0) continue;
            c.camp_site = 1;
            // Uneven heights from 0 to 199 keep the scores from simply following the distance, so
            // the order check below really tests the sort.
            c.height = (sx * 37 + sy * 11) % 200;
            ++sites;
        }
    }
    // With fewer sites than the list can hold, the cap would not be tested at all.
    ASSERT_GT(sites, kAttackFpoints);
    AttackFpointList list{};
    sector_map.build_attack_fpoints(200, 200, list);
    ASSERT_EQ(list.count, kAttackFpoints);
    for (int32_t i = 0; i < list.count; ++i) {
        const AttackFpoint& p = list.points[size_t(i)];
        const Sector& c = cell(p.x / 10, p.y / 10);
        EXPECT_EQ(p.steps, c.search);
        // A lower score is better. Each step costs 50 and height is taken off, so 5 steps at
        // height 199 score 251 and beat 2 steps at height 0, which score 300.
        EXPECT_EQ(p.score, (p.steps + 4) * 50 - c.height);
        EXPECT_EQ(c.slink, p.x / 10 == 20 && p.y / 10 == 20 ? 0 : 1);
        if (i > 0) {
            EXPECT_LE(list.points[size_t(i - 1)].score, p.score);
        }
    }
    AttackFpointList off{};
    // A count set beforehand shows that the list is not even reset.
    off.count = 7;
    sector_map.build_attack_fpoints(0, 0, off);
    EXPECT_EQ(off.count, 7) << "an entry off the map builds nothing";
}

// Step 152 of the player update builds the current invasion's attack points from its entry's
// signpost into the siege AI's list, and the invaders' approach then starts from the best one.
TEST_F(SectorMapTest, ThePlayerUpdateHandsTheInvasionItsAttackPoints) {
    ASSERT_EQ(staggered_job_at(152).job, JOB_BUILD_ATTACK_FPOINTS);
    sector_map.refresh_all();
    // The sites are marked after refresh_all, which would otherwise work them out again. Sector
    // (22, 21) is both nearer to the entry and higher than (23, 20), so it must come first.
    cell(23, 20).camp_site = 1;
    cell(22, 21).camp_site = 1;
    cell(22, 21).height = 300;  // higher ground scores better
    siege_ai.current_entry = 2;
    // Entry 2 has its signpost's coordinate pair at indexes 8 and 9; tile (205, 205) puts the
    // entry in sector (20, 20).
    players.game_state.signpost_points[8] = 205;
    players.game_state.signpost_points[9] = 205;
    default_player_update_jobs().staggered[JOB_BUILD_ATTACK_FPOINTS].run(0);
    const AttackFpointList& list = siege_ai.attack_fpoints;
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.points[0].x, 225);
    EXPECT_EQ(list.points[0].y, 215);
    EXPECT_EQ(list.points[1].x, 235);

    // This reads the list the job has just filled, so the job has to run first.
    players.spread_points_from_siege_start();
    ASSERT_GT(siege_ai.approach_count, 0);
    EXPECT_EQ(siege_ai.approach_tiles[0].x, 225) << "the approach starts at the best point";
    EXPECT_EQ(siege_ai.approach_tiles[0].y, 215);
}

TEST_F(SectorMapTest, ARouteLeadsOutwardFromTheLeaderWhereTheDrawPoints) {
    struct Case {
        const char* what;
        int32_t direction;
        bool threat_north, avoid_people;
        Points want;
    };
    const Case cases[] = {
        {"north", 0, false, false, {{205, 195}, {205, 185}, {205, 175}, {205, 165}}},
        {"east", 2, false, false, {{215, 205}, {225, 205}, {235, 205}, {245, 205}}},
        {"threat to the north", 0, true, false, {{215, 195}, {215, 185}, {215, 175}, {215, 165}}},
        {"threat ignored when avoiding people",
         0,
         true,
         true,
         {{205, 195}, {205, 185}, {205, 175}, {205, 165}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework sets the fixture up once per test, so it is renewed by hand here;
        // otherwise a threat or tribe from one case would affect the next.
        TearDown();
        SetUp();
        sector_map.refresh_all();
        if (c.threat_north) cell(20, 19).threat = 1;
        const int32_t t = pack(TRIBE_KIND_WOLVES, CHIMP_WOLF, 205, 205);
        first_direction(c.direction);
        // A count of 5 gives four waypoints, each the middle of a sector; the leader's own sector
        // is not among them.
        sector_map.search_sectors_from_tribe(t, 5, c.avoid_people);
        EXPECT_EQ(route(t), c.want);
        EXPECT_EQ(tribe_table.rows[size_t(t)].route_index, 0);
        EXPECT_EQ(cell(20, 20).visited, 1);
    }
}

TEST_F(SectorMapTest, AHerdKeepsOffSectorsWithDeerOrWolves) {
    sector_map.refresh_all();
    cell(20, 19).deer = 3;
    const int32_t t = pack(TRIBE_KIND_DEER, CHIMP_DEER, 205, 205);
    first_direction(0);
    sector_map.search_sectors_from_tribe(t, 2, false);
    EXPECT_EQ(route(t), (Points{{215, 195}}));
    // The sector with deer is not merely left out of the route: the search never enters it.
    EXPECT_EQ(cell(20, 19).search, 0);
}

TEST_F(SectorMapTest, RabbitsClimbTheFarmlandPullToItsSource) {
    map().add_logic(225, 205, LOGIC_WHEATFARM_FIELD);  // sector (22, 20)
    sector_map.refresh_all();
    const int32_t t = pack(TRIBE_KIND_RABBITS, CHIMP_RABBIT, 205, 205);
    first_direction(0);
    EXPECT_EQ(sector_map.follow_farm_pull(t, 4), 1);
    // The pull is 4 at the start, 5 in each of the three sectors to the east and 6 at the field.
    // The draw of 0 settles the tie for the north-eastern one, and the climb ends at the field
    // although more steps were allowed.
    EXPECT_EQ(route(t), (Points{{215, 195}, {225, 205}}));

    const int32_t far = pack(TRIBE_KIND_RABBITS, CHIMP_RABBIT, 165, 205);  // pull 0 there
    // A made-up length shows that a failed climb leaves the tribe's old route alone.
    tribe_table.rows[size_t(far)].route_length = 3;
    EXPECT_EQ(sector_map.follow_farm_pull(far, 4), 0);
    EXPECT_EQ(tribe_table.rows[size_t(far)].route_length, 3);
}

// A loaded game goes on with the cells it was saved with, as the unbroken game would; a game
// that starts on a map counts them afresh.
TEST_F(SectorMapTest, ALoadKeepsTheCellsAndTheMapStartRefreshesThem) {
    section_file.file_version = kSectionFileVersion;
    stand(CHIMP_PEASANT, 205, 205);
    sector_map.clear();
    // These values contradict the world on purpose: a peasant stands in (20, 20), and nothing
    // accounts for a threat of 4. Only a recount can put them right, so they show which kind of
    // load makes one.
    cell(20, 20).people = 0;
    cell(21, 20).threat = 4;
    world_map.prepare_saved_game_after_load();
    EXPECT_EQ(cell(20, 20).people, 0);
    EXPECT_EQ(cell(21, 20).threat, 4);
    world_map.prepare_world_after_load();
    EXPECT_EQ(cell(20, 20).people, 1);
    // The peasant's threat of 2 in the sector next door arrives here as 1.
    EXPECT_EQ(cell(21, 20).threat, 1);
}

TEST_F(SectorMapTest, InANetworkGameTheCellsKeepTheirLoadedValues) {
    for (Sector& c : sector_map.cells)
        c.threat = c.people = c.tiles = c.castle = 7;
    stand(CHIMP_PEASANT, 205, 205);
    net_session.net_mode = NET_MODE_NETWORK;
    const auto before = sector_map.cells;
    sector_map.refresh_all();
    AttackFpointList list{};
    sector_map.build_attack_fpoints(200, 200, list);
    // Comparing whole cells byte by byte also catches a change in a field the test never set.
    EXPECT_TRUE(std::memcmp(&before, &sector_map.cells, sizeof before) == 0);
    EXPECT_EQ(list.count, 0);
}

TEST_F(SectorMapTest, TheCellsRoundTripAndImpossibleCountsAreRefused) {
    const SectionRow rows[] = {
        {&sector_map.cells, 0, int32_t(sizeof sector_map.cells), 1034u << 16 | 1},
        {nullptr, 0, 0, 0}};
    for (size_t i = 0; i < sector_map.cells.size(); ++i) {
        Sector& c = sector_map.cells[i];
        // A sector has 100 tiles, so the remainder keeps the count within 0 to 100 and the file is
        // accepted.
        c.tiles = int32_t(i % 101);
        c.threat = int32_t(i % 7);
        // The index makes every cell different, so cells read back in the wrong order would show.
        c.reserved_120[9] = int32_t(i);
    }
    const auto saved = sector_map.cells;
    ASSERT_TRUE(MapPainter::save(path("sectors.map")));
    // Without clearing, the comparison would pass even if the read stored nothing.
    sector_map.clear();
    ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, path("sectors.map").c_str()));
    ASSERT_EQ(section_file.read_all(rows), SectionError::none);
    EXPECT_TRUE(std::memcmp(&saved, &sector_map.cells, sizeof saved) == 0);

    // One bad field in one cell is enough to refuse the section, and the refusal names the
    // section, row and field.
    sector_map.cells[77].region = 1000;
    ASSERT_TRUE(MapPainter::save(path("bad.map")));
    sector_map.clear();
    ASSERT_TRUE(file_manager.set_path(FILE_TYPE_NONE, path("bad.map").c_str()));
    EXPECT_EQ(section_file.read_all(rows), SectionError::bad_values);
    EXPECT_EQ(section_file.refusal.section, 1034);
    EXPECT_EQ(section_file.refusal.row, 77);
    EXPECT_STREQ(section_file.refusal.field, "region");
    EXPECT_EQ(sector_map.cells[0].tiles, 0) << "nothing of a refused file is taken";
}

}  // namespace
