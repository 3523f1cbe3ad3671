// The players' key-structure slots and the map's signposts.
#include <gtest/gtest.h>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

using KeyStructuresTest = StructureTest;

TEST_F(KeyStructuresTest, TheFirstStoreKeepsItsSlotUntilItGoes) {
    const int32_t first = place(1, STRUCT_GRANARY, 200, 200, 4);
    const KeyStructureSlot point = players[1].key_structures[2];
    ASSERT_EQ(point.structure, first);
    EXPECT_EQ(point.tile, map_rows.tile_index(point.x, point.y));
    const int32_t second = place(1, STRUCT_GRANARY, 210, 200, 4);
    EXPECT_EQ(players[1].key_structures[2].structure, first);
    structure_table[second].state = STRUCT_STATE_FINISHED;
    structure_table.remove_structure(first);
    EXPECT_EQ(players[1].key_structures[2].structure, second);
    EXPECT_EQ(players[1].key_structures[2].x, point.x);  // the point stays
}

TEST_F(KeyStructuresTest, ASecondKeepOrBarracksReplacesTheFirst) {
    const struct {
        int32_t type, size, slot;
    } cases[] = {{STRUCT_KEEP1, 7, 0}, {STRUCT_BARRACKS2, 5, 5}, {STRUCT_TRADEPOST, 3, 7}};
    int32_t x = 150;
    for (auto c : cases) {
        const int32_t first = place(2, c.type, x, 200, c.size);
        const int32_t second = place(2, c.type, x, 220, c.size);
        EXPECT_EQ(players[2].key_structures[size_t(c.slot)].structure, second) << c.type;
        EXPECT_EQ(structure_table[first].state, STRUCT_STATE_REMOVING) << c.type;
        x += 20;
    }
}

TEST_F(KeyStructuresTest, StandingPointsComeFromTheFacingOrTheAccessTile) {
    const struct {
        int32_t type, size, facing, x, y;
    } cases[] = {{STRUCT_KEEP1, 7, 4, 203, 199},
                 {STRUCT_KEEP1, 7, 0, 203, 207},
                 {STRUCT_CAMPGROUND, 7, 2, 200, 203},
                 {STRUCT_CAMPGROUND, 7, 6, 206, 203}};
    for (auto c : cases) {
        const int32_t row = place(3, c.type, 200, 200, c.size);
        structure_table[row].facing = int16_t(c.facing);
        const int32_t slot = c.type == STRUCT_KEEP1 ? 0 : 8;
        players.set_key_structure(row, 3, slot);
        EXPECT_EQ(players[3].key_structures[size_t(slot)].x, c.x) << c.type << " " << c.facing;
        EXPECT_EQ(players[3].key_structures[size_t(slot)].y, c.y) << c.type << " " << c.facing;
        structure_table.remove_structure(row);
    }
}

TEST_F(KeyStructuresTest, ACampgroundWhosePointIsOffTheMapIsNotStored) {
    // Row 100 runs from x 99 to 300: the point three tiles east of (298, 100) lies beyond it.
    const int32_t row = place(4, STRUCT_CAMPGROUND, 298, 100, 1);
    EXPECT_EQ(players[4].key_structures[8].structure, 0);
    structure_table[row].tile_x = 200;
    players.set_key_structure(row, 4, 8);
    EXPECT_EQ(players[4].key_structures[8].structure, row);
}

TEST_F(KeyStructuresTest, ValidationClearsSlotsThatNoLongerHoldTheirStructure) {
    const int32_t yard = place(1, STRUCT_GOODS_YARD, 200, 200, 2);
    ASSERT_EQ(players[1].key_structures[1].structure, yard);
    players.validate_key_structure(1, 1);
    EXPECT_EQ(players[1].key_structures[1].structure, yard);
    world_map.structure_layer[size_t(structure_table[yard].tile_index)] = 0;
    players.validate_key_structure(1, 1);
    EXPECT_EQ(players[1].key_structures[1].structure, 0);
}

TEST_F(KeyStructuresTest, ANinthSignpostTakesTheLastSlot) {
    int32_t rows[9];
    for (int32_t i = 0; i < 9; ++i)
        rows[i] = place(0, STRUCT_SIGNPOST, 150 + 10 * i, 200, 1);
    EXPECT_EQ(players.count_signposts(), 8);
    EXPECT_EQ(players.game_state.signpost_slots[7], rows[8]);
    EXPECT_EQ(structure_table[rows[7]].state, STRUCT_STATE_FREE);
    structure_table.mark_structure_removed(rows[2]);
    EXPECT_EQ(players.game_state.signpost_slots[2], 0);
    players.rebuild_signposts();
    EXPECT_EQ(players.game_state.signpost_slots[2], rows[3]);
    EXPECT_EQ(players.game_state.signpost_slots[6], rows[8]);
    EXPECT_EQ(players.game_state.signpost_slots[7], 0);
    EXPECT_NE(players.game_state.signpost_points[2 * 4], 0);
}

// A signpost the map holds without a slot (a file's rows copied in) is registered at map start;
// pulling one down clears its slot's four point words with the slot.
TEST_F(KeyStructuresTest, MapStartRegistersEverySignpostAndRemovalClearsItsPoints) {
    const int32_t first = place(0, STRUCT_SIGNPOST, 150, 200, 1);
    const int32_t second = place(0, STRUCT_SIGNPOST, 170, 200, 1);
    players.game_state.signpost_slots.fill(0);
    players.game_state.signpost_points.fill(0);
    players.prepare_map_start();
    EXPECT_EQ(players.game_state.signpost_slots[0], first);
    EXPECT_EQ(players.game_state.signpost_slots[1], second);
    EXPECT_EQ(players.count_signposts(), 2);
    ASSERT_NE(players.game_state.signpost_points[4], 0);
    structure_table.mark_structure_removed(second);
    EXPECT_EQ(players.game_state.signpost_slots[1], 0);
    for (int32_t i = 4; i < 8; ++i)
        EXPECT_EQ(players.game_state.signpost_points[size_t(i)], 0) << i;
}

}  // namespace

namespace {

// Where two homes lie, as the region layer has them now; the slots keep the region of the day they
// were set (1 for both), which walls and moats cut and relabelling renumbers since.
void set_home_regions(int32_t region1, int32_t region2) {
    const int32_t tile1 = map_rows.tile_index(100, 200), tile2 = map_rows.tile_index(300, 200);
    players[1].key_structures[8].tile = tile1;
    players[2].key_structures[8].tile = tile2;
    players[1].key_structures[8].region = players[2].key_structures[8].region = 1;
    world_map.region_layer[size_t(tile1)] = int16_t(region1);
    world_map.region_layer[size_t(tile2)] = int16_t(region2);
}

TEST_F(KeyStructuresTest, PlayersInOneRegionReachEachOtherWithoutARoute) {
    const struct {
        int32_t keep1, keep2, region1, region2;
        bool reach;
    } cases[] = {{1, 1, 4, 4, true},
                 {0, 1, 4, 9, true},
                 {1, 1, 0, 4, false},
                 {1, 1, 4, 9, false}};  // no route joins two separate regions on an empty map
    for (auto c : cases) {
        players[1].key_structures[0].structure = c.keep1;
        players[2].key_structures[0].structure = c.keep2;
        set_home_regions(c.region1, c.region2);
        EXPECT_EQ(players.can_reach_player(1, 2), c.reach) << c.region1 << " " << c.region2;
        EXPECT_EQ(players.can_reach_player_home(2, 1), c.reach) << c.region1 << " " << c.region2;
    }
}

// A home is sealed off when its region is a pocket of the map that no living enemy's camp shares.
TEST_F(KeyStructuresTest, AHomeIsSealedOnlyInAPocketNoLivingEnemyShares) {
    constexpr int32_t kHome = 5, kElsewhere = 6;
    const struct {
        int32_t map_size, home_tiles, passable, enemy_region;
        bool enemy_lord_dead, ally, sealed;
    } cases[] = {
        {200, 5000, 40000, kElsewhere, false, false, true},
        {200, 299, 40000, kElsewhere, false, false, false},  // too small to be a home
        {200, 300, 40000, kElsewhere, false, false, true},
        {200, 5000, 6000, kElsewhere, false, false, false},    // most of the passable land
        {200, 10001, 40000, kElsewhere, false, false, false},  // past the size's limit
        {400, 25001, 90000, kElsewhere, false, false, false},
        {400, 25000, 90000, kElsewhere, false, false, true},
        {200, 5000, 40000, kHome, false, false, false},  // an enemy camps in it
        {200, 5000, 40000, kHome, true, false, true},    // whose lord is dead
        {200, 5000, 40000, kHome, false, true, true},    // an ally shares it
    };
    net_session.computer_slots[2] = 1;
    for (auto c : cases) {
        world_map.map_size = c.map_size;
        map_search.region_tile_counts[kHome] = c.home_tiles;
        map_search.labelled_tiles = c.passable;
        players[1].key_structures[8].structure = 11;
        players[2].key_structures[8].structure = 12;
        set_home_regions(kHome, c.enemy_region);
        players[2].lord_killed = c.enemy_lord_dead;
        players.game_state.team_of_player[2] = c.ally ? players.game_state.team_of_player[1] : 2;
        EXPECT_EQ(players.is_sealed_from_enemies(1), c.sealed)
            << c.map_size << " " << c.home_tiles << " " << c.enemy_region;
    }
    players[1].key_structures[8].structure = 0;
    EXPECT_FALSE(players.is_sealed_from_enemies(1)) << "no campground";
}

using FootprintCellsTest = StructureTest;

// The computer lords' clearing goes through removal: group mates go with a gatherer, and the
// refund goes to the lord only for his own.
TEST_F(FootprintCellsTest, ClearingASiteRemovesGatherersThroughTheTable) {
    storage(5, STRUCT_GOODS_YARD);
    const int32_t hut = place(5, STRUCT_WOODCUTTERS_HUT, 200, 200, 3);
    const int32_t mate = place(5, STRUCT_WELL, 220, 220, 3);
    const int32_t well = place(5, STRUCT_WELL, 210, 200, 3);
    structure_table[hut].group = structure_table[mate].group = 3;
    EXPECT_EQ(world_map.check_footprint_cells(5, 209, 199, 51, 3), 0);  // only a well there
    EXPECT_EQ(structure_table[well].state, STRUCT_STATE_NEW);
    EXPECT_EQ(world_map.check_footprint_cells(5, 0, 0, 51, 3), 0);  // off the map
    EXPECT_EQ(world_map.check_footprint_cells(5, 199, 199, 51, 3), 1);
    EXPECT_EQ(structure_table[hut].state, STRUCT_STATE_FREE);
    EXPECT_EQ(structure_table[mate].state, STRUCT_STATE_FREE);
    EXPECT_EQ(world_map.structure_layer[size_t(map_rows.tile_index(201, 201))], 0);
    EXPECT_EQ(players[5].goods[GOODS_WOOD], 1);  // half of the hut's 3 wood
}

// An orchard's trees stand beyond its farm's footprint: a site over one of them clears the farm
// that works it, and a finished farm only; a site over the ground beside it clears nothing.
TEST_F(FootprintCellsTest, ASiteOverAnOrchardClearsTheFarmThatWorksIt) {
    storage(5, STRUCT_GOODS_YARD);
    const int32_t farm = place(5, STRUCT_APPLEFARM, 200, 200, 3);
    Structure& s = structure_table[farm];
    const int32_t orchard = map_rows.tile_index(209, 201);
    s.work_tiles[0] = orchard;
    world_map.logic_layer[size_t(orchard)] |= LOGIC_APPLEFARM_FIELD;
    EXPECT_EQ(world_map.check_footprint_cells(5, 212, 200, 80, 4), 0);  // beside the orchard
    s.state = STRUCT_STATE_NEW;
    EXPECT_EQ(world_map.check_footprint_cells(5, 208, 200, 80, 4), 0);  // not worked yet
    s.state = STRUCT_STATE_FINISHED;
    EXPECT_EQ(world_map.check_footprint_cells(5, 208, 200, 80, 4), 1);
    EXPECT_EQ(s.state, STRUCT_STATE_FREE);
    EXPECT_EQ(world_map.structure_layer[size_t(map_rows.tile_index(201, 201))], 0);
}

// An oxen base cleared from a site takes its ox with it, as any removal does.
TEST_F(FootprintCellsTest, AClearedOxenBaseTakesItsOx) {
    const int32_t base = place(5, STRUCT_OXEN_BASE, 200, 200, 3);
    Chimp& ox = chimp_table.rows[7];
    ox.serial = 4321;
    structure_table[base].animal = 7;
    structure_table[base].animal_serial = 4321;
    EXPECT_EQ(world_map.check_footprint_cells(5, 199, 199, 51, 3), 1);
    EXPECT_EQ(structure_table[base].state, STRUCT_STATE_FREE);
    EXPECT_EQ(ox.status, CHIMP_STATUS_REMOVE);
}

}  // namespace
