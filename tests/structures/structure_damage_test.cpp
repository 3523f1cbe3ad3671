// Hits on walls and structures: how far a wall comes down, when it falls, who is spared, and
// what a destroyed structure leaves behind.
#include <gtest/gtest.h>

#include "ai/siege_ai.h"
#include "net/net_session.h"
#include "tests/structures/structure_fixture.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"

namespace structure_damage_test {

namespace {

// The target of most hits sits at this tile, far enough from the map's edge for neighbours,
// drawbridges and 3x3 blows to fit around it.
constexpr int32_t kX = 200, kY = 200;
// Ground height under every test wall. Heights are stored in a byte as base plus rise, so the
// 90-high walls below are stored as 98.
constexpr int32_t kBase = 8;

// Fixture for hits on a single spot: a test puts either a wall cell or a building at (kX, kY),
// then strikes it through hit(), which goes to the map's damage_tile just as a game hit on that
// tile would. Results are read back from the map layers, the structure rows and the players'
// records.
class StructureDamageTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        // Each player starts on a team of their own, so nobody is spared as an ally unless a test
        // changes an entry.
        players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    }

    static int32_t tile(int32_t x, int32_t y) { return map_rows.tile_index(x, y); }

    // A wall cell of player 1, `above` over its base, with `neighbours` orthogonal wall cells
    // (north, east, south, west in that order).
    static int32_t wall(int32_t above, int32_t neighbours, uint32_t extra = 0) {
        WorldMap& w = world_map;
        const int32_t t = tile(kX, kY);
        // Owners in this layer are stored one below the player number, which is why 0 here shows
        // up as player 1 in the defence records. The damage layer is cleared too, because the
        // extra loss of a first hit depends on the wall being undamaged.
        const auto make = [&](int32_t at) {
            w.logic_layer[size_t(at)] = LOGIC_WALL | extra;
            w.base_height_layer[size_t(at)] = kBase;
            w.height_layer[size_t(at)] = uint8_t(kBase + above);
            w.owner_layer[size_t(at)] = 0;  // player 1
            w.damage_layer[size_t(at)] = 0;
        };
        make(t);
        static constexpr int32_t kDirs[] = {0, 2, 4, 6};
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t n = w.neighbour(t, kY, kDirs[i]);
            // Cells beyond the wanted count are wiped, or a neighbour left by an earlier case
            // would still strengthen the wall.
            if (i < neighbours)
                make(n);
            else
                w.logic_layer[size_t(n)] = 0;
        }
        return t;
    }

    // In these tests the result is 1 when a wall or building falls or nothing is there to hit, and
    // 0 when the target still stands, is spared, or is replaced by a ruin. A negative attacker
    // selects the rule that spares allies.
    static int32_t hit(int32_t damage, int32_t attacker = 2, int32_t no_wall_damage = 0,
                       int32_t melee = 0) {
        return world_map.damage_tile(tile(kX, kY), kX, kY, damage, no_wall_damage, attacker, melee,
                                     0);
    }

    // Height above the base, so 0 means a wall worn down to its foundation rather than one that is
    // gone.
    static int32_t height() { return world_map.height_layer[size_t(tile(kX, kY))] - kBase; }

    // A finished structure of the player with the hit points, its origin at (kX, kY).
    static int32_t building(int32_t owner, int32_t type, int32_t side, int32_t hp) {
        const int32_t row = place(owner, type, kX, kY, side);
        Structure& s = structure_table[row];
        s.state = STRUCT_STATE_FINISHED;
        s.hit_points = s.max_hit_points = int16_t(hp);
        return row;
    }
};

// The loss is the damage scaled by the wall's support: one and a half times with no neighbour or
// one, unchanged with two, and half with three or four. A hit of 10 thus takes 15, 10 or 5, and a
// hit of 5 at a junction takes 2. An undamaged stone wall 90 high loses 30 to the same hit of 10,
// while one 60 high or made of wood gets the plain 10.
TEST_F(StructureDamageTest, WallsCrumbleByTheirNeighboursAndTheFirstHitOnAHighWall) {
    struct Case {
        const char* what;
        int32_t above, neighbours;
        uint32_t extra;
        int32_t damage, no_wall_damage, lost;
    };
    for (const Case& k : {
             Case{"a lone wall end", 40, 0, 0, 10, 0, 15},
             Case{"a wall end with one neighbour", 40, 1, 0, 10, 0, 15},
             Case{"a straight run", 40, 2, 0, 10, 0, 10},
             Case{"a junction of three", 40, 3, 0, 10, 0, 5},
             Case{"a crossing", 40, 4, 0, 10, 0, 5},
             Case{"an odd point rounds down", 40, 3, 0, 5, 0, 2},
             Case{"the first hit on a high wall", 90, 2, 0, 10, 0, 30},
             Case{"not on a low wall", 90, 2, LOGIC_WOODEN_WALL, 10, 0, 10},
             Case{"not at 60 above the base", 60, 2, 0, 10, 0, 10},
             Case{"a hit that only counts", 90, 2, 0, 10, 1, 0},
         }) {
        SCOPED_TRACE(k.what);
        wall(k.above, k.neighbours, k.extra);
        // The hit counter runs on across cases, so each one compares against the value just before
        // its own hit. It rises even when no_wall_damage leaves the height alone.
        const int32_t hits = siege_ai.wall_hits;
        EXPECT_EQ(hit(k.damage, 2, k.no_wall_damage), 0);
        EXPECT_EQ(height(), k.above - k.lost);
        EXPECT_EQ(siege_ai.wall_hits, hits + 1);
        EXPECT_EQ(players[1].last_defence_attacker, 2);
    }
    // Once damaged, a high wall takes no more chip.
    wall(90, 2);
    hit(10);
    hit(10);
    EXPECT_EQ(height(), 90 - 30 - 10);
}

// Falling takes two steps. The hit of 10 brings a wall 10 high to height 0 but keeps its wall flag
// and stores the damage; only the next hit, of any size, clears the flag and the damage.
TEST_F(StructureDamageTest, AWallBroughtToItsBaseStandsUntilTheNextHit) {
    const int32_t t = wall(10, 2);
    // Cleared first so the test can tell which hit marks paths for renewal: the one that removes
    // the wall, not the one that lowers it, since a wall at its base still blocks.
    map_search.passability_dirty = 0;
    EXPECT_EQ(hit(10), 0);
    EXPECT_EQ(height(), 0);
    EXPECT_NE(world_map.logic_layer[size_t(t)] & LOGIC_WALL, 0u);
    EXPECT_EQ(world_map.damage_layer[size_t(t)], 10);
    EXPECT_EQ(map_search.passability_dirty, 0);
    EXPECT_EQ(hit(1), 1);
    EXPECT_EQ(world_map.logic_layer[size_t(t)] & LOGIC_WALL, 0u);
    EXPECT_EQ(world_map.damage_layer[size_t(t)], 0);
    EXPECT_EQ(map_search.passability_dirty, 1);
    EXPECT_EQ(hit(1), 1) << "nothing left to hit";
}

// The sign of the attacker decides: -3 leaves an ally's wall and granary untouched, while plain 3
// hurts both, and -2 hurts because player 2 is on another team.
TEST_F(StructureDamageTest, AComputerSparesItsOwnTeam) {
    players.game_state.team_of_player[3] = 1;  // player 3 is player 1's ally
    // No network player holds slot 3, which leaves it to the computer.
    net_session.slot_player_ids[3] = kNoPlayerId;
    const int32_t row = place(1, STRUCT_GRANARY, kX + 10, kY, 3);
    structure_table[row].state = STRUCT_STATE_FINISHED;
    // The middle cell of the 3x3 granary, which stands ten tiles east, clear of the wall and its
    // neighbours.
    const int32_t middle = tile(kX + 11, kY + 1);
    struct Case {
        const char* what;
        int32_t attacker;
        bool hurts;
    };
    for (const Case& k : {Case{"negated ally", -3, false}, Case{"plain ally", 3, true},
                          Case{"negated enemy", -2, true}}) {
        SCOPED_TRACE(k.what);
        // Wall and granary are restored in every case, as a hit that hurts leaves both 10 points
        // lower.
        wall(40, 2);
        structure_table[row].hit_points = 100;
        EXPECT_EQ(hit(10, k.attacker), 0);
        EXPECT_EQ(height(), k.hurts ? 30 : 40);
        EXPECT_EQ(world_map.damage_tile(middle, kX + 11, kY + 1, 10, 0, k.attacker, 0, 0), 0);
        EXPECT_EQ(structure_table[row].hit_points, k.hurts ? 90 : 100);
    }
}

TEST_F(StructureDamageTest, AMeleeBlowOnAGateFellsItsDrawbridges) {
    const int32_t gate = building(1, STRUCT_GATE_MAIN, 5, 1000);
    // The bridge's footprint starts right where the 5-tile gate ends, so the two touch.
    const int32_t bridge = place(1, STRUCT_DRAWBRIDGE, kX, kY + 5, 5);
    structure_table[bridge].state = STRUCT_STATE_FINISHED;
    EXPECT_EQ(hit(10, 2, 0, 0), 0);
    EXPECT_EQ(structure_table[bridge].state, STRUCT_STATE_FINISHED) << "a missile does not";
    EXPECT_EQ(hit(10, 2, 0, 1), 0);
    EXPECT_EQ(structure_table[gate].state, STRUCT_STATE_FINISHED);
    // Both hits cost the gate 10, from 1000 to 980; the melee flag changes what happens to the
    // bridge, not the loss. The bridge goes while the gate still stands.
    EXPECT_EQ(structure_table[gate].hit_points, 980);
    EXPECT_EQ(structure_table[bridge].state, STRUCT_STATE_REMOVING);
    EXPECT_EQ(players[1].last_defence_attacker, 2);
}

// Each of the nine cells strikes on its own, so a building takes the damage once for every cell it
// shares with the area: 9 x 5 = 45 leaves 55 of 100.
TEST_F(StructureDamageTest, AnAreaHitOnABuildingsMiddleHitsItNineTimes) {
    const int32_t row = building(1, STRUCT_GRANARY, 3, 100);
    world_map.damage_area_3x3(tile(kX + 1, kY + 1), kX + 1, kY + 1, 5, 2, 0);
    EXPECT_EQ(structure_table[row].hit_points, 55);
    // Centred on its corner it covers four of the cells, beyond the corner one.
    world_map.damage_area_3x3(tile(kX + 2, kY + 2), kX + 2, kY + 2, 5, 2, 0);
    EXPECT_EQ(structure_table[row].hit_points, 55 - 5 * 4);
    // Now only the building's far corner cell lies in the area, so a single hit of 5 brings it
    // from 35 to 30.
    world_map.damage_area_3x3(tile(kX + 3, kY + 3), kX + 3, kY + 3, 5, 2, 0);
    EXPECT_EQ(structure_table[row].hit_points, 55 - 5 * 5);
}

TEST_F(StructureDamageTest, ADestroyedTowerLeavesItsRuinFreeOfCharge) {
    // The tower's owner is the local player, the one whose gold and undo state a normal placement
    // could touch.
    net_session.local_slot = 1;
    players[1].goods[GOODS_GOLD] = 500;
    const int32_t tower = building(1, STRUCT_TOWER3, 5, 10);
    EXPECT_EQ(hit(10), 0);
    // The ruin may reuse the tower's row, so a free row and a row of another type both count as
    // the tower being gone.
    EXPECT_EQ(structure_table[tower].state == STRUCT_STATE_FREE ||
                  structure_table[tower].type != STRUCT_TOWER3,
              true);
    // The ruin is looked up through the map because its row number is not fixed.
    const int32_t ruin = world_map.structure_layer[size_t(tile(kX, kY))];
    ASSERT_TRUE(structure_table.is_row(ruin));
    EXPECT_EQ(structure_table[ruin].type, build_kind_to_structure_type(117));
    EXPECT_EQ(structure_table[ruin].tile_x, kX);
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 500);
    // Putting up the ruin must not leave the player a placement to undo.
    EXPECT_EQ(placement_undo.countdown, 0);
    EXPECT_EQ(net_session.structures_destroyed[2], 1);
    EXPECT_EQ(net_session.destroy_score[2], 5);
}

// An empty smelter is merely marked for removal. With pitch inside, its row is freed at once and
// fires break out; 3 units bring fire alone, 5 bring smoke as well.
TEST_F(StructureDamageTest, AnOilSmelterBlastsByThePitchItHolds) {
    struct Case {
        int32_t pitch;
        int32_t state;
        bool smoke;
    };
    for (const Case& k : {Case{0, STRUCT_STATE_REMOVING, false}, Case{3, STRUCT_STATE_FREE, false},
                          Case{5, STRUCT_STATE_FREE, true}}) {
        SCOPED_TRACE(k.pitch);
        // Fires and smoke of the previous case would spoil the counts.
        fly_table.clear_flies();
        const int32_t row = building(1, STRUCT_OIL_SMELTER, 4, 5);
        structure_table[row].goods[GOODS_PITCH] = k.pitch;
        EXPECT_EQ(hit(10), 1);
        EXPECT_EQ(structure_table[row].state, k.state);
        int32_t fires = 0, smoke = 0;
        for (const Fly& f : fly_table.rows) {
            if (f.state == FLY_STATE_FREE) continue;
            fires += f.type == FLY_FIRE;
            smoke += f.type == FLY_SMOKE;
        }
        EXPECT_EQ(fires > 0, k.pitch > 0);
        EXPECT_EQ(smoke > 0, k.smoke);
        // An unpitched smelter still holds its row and tiles after the hit, and the next case
        // builds on the same ground.
        if (structure_table[row].state != STRUCT_STATE_FREE) structure_table.remove_structure(row);
    }
}

// Destruction is counted for the attacker, the owner and the owner's record of that attacker
// together, while the score comes from the type. An area hit counts the building but gives no
// score, and a ruin counts for nothing.
TEST_F(StructureDamageTest, TheWarStatisticsCountByTheScoreTable) {
    struct Case {
        int32_t type;
        bool area;
        int32_t destroyed, score;
    };
    for (const Case& k :
         {Case{STRUCT_GRANARY, false, 1, 10}, Case{STRUCT_HOUSE1, false, 1, 1},
          Case{STRUCT_GRANARY, true, 1, 0}, Case{STRUCT_TOWER3_RUIN, false, 0, 0}}) {
        SCOPED_TRACE(k.type);
        net_session.structures_destroyed.fill(0);
        net_session.destroy_score.fill(0);
        net_session.structures_lost.fill(0);
        players[1].losses_by_player[2].losses_by_attacker = 0;
        const int32_t row = building(1, k.type, 3, 5);
        // Ten damage against 5 hit points fells the granary at the first cell, and the count of 1
        // shows that the other cells do not count it again.
        if (k.area)
            world_map.damage_area_3x3(tile(kX + 1, kY + 1), kX + 1, kY + 1, 10, 2, 0);
        else
            EXPECT_EQ(hit(10), 1);
        EXPECT_EQ(net_session.structures_destroyed[2], k.destroyed);
        EXPECT_EQ(net_session.structures_lost[1], k.destroyed);
        EXPECT_EQ(players[1].losses_by_player[2].losses_by_attacker, k.destroyed);
        EXPECT_EQ(net_session.destroy_score[2], k.score);
        structure_table.remove_structure(row);
    }
    EXPECT_EQ(structure_destroy_score(106), 20);
    EXPECT_EQ(structure_destroy_score(49), 3);
    EXPECT_EQ(structure_destroy_score(79), 0);
}

}  // namespace

}  // namespace structure_damage_test
