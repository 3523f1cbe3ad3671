// Moving a tribe on painted maps: the targets it refuses, the leader's region and moat, the
// grid its members take, who moves and who stays, the rally, and the tiles a unit can stand on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "chimps/tribe_table.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace tribe_moves_test {

namespace {

using Tile = std::pair<int32_t, int32_t>;

class TribeMoveTest : public ChimpTest {
protected:
    // Live chimps of the types in a row from (x, y), player 1's.
    static std::vector<int32_t> troops(std::vector<int32_t> types, int32_t x = kX, int32_t y = kY) {
        std::vector<int32_t> rows;
        for (int32_t type : types) {
            const int32_t r = place(type, x++, y);
            chimp_table[r].status = CHIMP_STATUS_ALIVE;
            rows.push_back(r);
        }
        return rows;
    }
    static std::vector<int32_t> archers(int32_t n, int32_t x = kX, int32_t y = kY) {
        return troops(std::vector<int32_t>(size_t(n), CHIMP_ARCHER), x, y);
    }
    // The chimps as player 1's selection tribe.
    static int32_t tribe_of(const std::vector<int32_t>& rows) {
        for (int32_t r : rows)
            chimp_table[r].shared_selection = 1;
        const int32_t tribe = tribe_table.reserve_tribe_row(1);
        tribe_table.form_selection_tribe(1, tribe);
        return tribe;
    }
    static Tile stand(int32_t row) { return {chimp_table[row].stand_x, chimp_table[row].stand_y}; }
    static Tile at(int32_t row) { return {chimp_table[row].tile_x, chimp_table[row].tile_y}; }
    static bool sent(int32_t row) {
        return chimp_table[row].ai_status == AI_STATUS_WALK && chimp_table[row].route_length > 0;
    }
};

int32_t grid_distance(Tile t, int32_t x, int32_t y) {
    return std::abs(t.first - x) + std::abs(t.second - y);
}

TEST_F(TribeMoveTest, RefusedTargetsLeaveTheMembersAsTheyWere) {
    map().add_logic(kX + 20, kY, LOGIC_BORDER);
    map().paint(kX + 10, kY + 10, {"ss", "ss"});  // sea: no region
    map().update_passability();
    const struct {
        int32_t x, y;
        const char* what;
    } cases[] = {
        {0, 0, "the origin"},           {400, kY, "past the map's edge"},
        {kX, -1, "above the map"},      {30, 30, "outside the play area"},
        {kX + 20, kY, "a border tile"}, {kX + 10, kY + 10, "a tile of region 0"},
    };
    const auto rows = archers(3);
    const int32_t tribe = tribe_of(rows);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tribe_table.move_tribe_to(tribe, c.x, c.y, 0, 1, 1), 0);
        for (int32_t r : rows) {
            EXPECT_EQ(chimp_table[r].ai_status, 0);
            EXPECT_EQ(chimp_table[r].route_length, 0);
            EXPECT_EQ(chimp_table[r].countdown, 0);
        }
        EXPECT_EQ(tribe_table.rows[size_t(tribe)].route_length, 0);
    }
}

// A leader on a tile of region 0 has no region route to work out: every member walks straight
// to the target itself.
TEST_F(TribeMoveTest, ALeaderInRegionZeroSendsEveryMemberStraightToTheTarget) {
    const auto rows = archers(4);
    const int32_t tribe = tribe_of(rows);
    world_map.region_layer[size_t(map_rows.tile_index(kX, kY))] = 0;
    EXPECT_EQ(tribe_table.move_tribe_to(tribe, kX + 12, kY + 5, 0, 0, 0), 1);
    for (int32_t r : rows) {
        EXPECT_EQ(stand(r), Tile(kX + 12, kY + 5));
        EXPECT_TRUE(sent(r));
        EXPECT_EQ(chimp_table[r].destination_x, kX + 12);
    }
}

// The spacing of the grid: 2 by default, 3 for a wide tribe, 4 for engines, 1 onto a wall or
// out of a moat. Every member stands on a tile of its own whose |dx| + |dy| to the target is a
// multiple of it.
TEST_F(TribeMoveTest, MembersTakeDistinctTilesOnTheGridOfTheirSpacing) {
    enum Setup { plain, wide, engines, onto_wall, from_moat };
    const struct {
        Setup setup;
        int32_t spacing;
    } cases[] = {{plain, 2}, {wide, 3}, {engines, 4}, {onto_wall, 1}, {from_moat, 1}};
    const int32_t tx = kX + 15, ty = kY;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spacing);
        SetUp();
        // Archers on a broad wall, sent along it.
        if (c.setup == onto_wall) map().fill(kX - 2, kY - 2, tx + 6, kY + 2, '#');
        if (c.setup == from_moat) map().fill(kX - 1, kY - 1, kX + 8, kY + 1, 'm');
        map().update_passability();
        std::vector<int32_t> rows;
        if (c.setup == engines) {
            for (int32_t i = 0; i < 6; ++i) {
                rows.push_back(troops({CHIMP_CATAPULT}, kX + 3 * i, kY)[0]);
                chimp_table[rows.back()].crew = 2;
            }
        } else {
            rows = archers(8);
        }
        const int32_t tribe = tribe_of(rows);
        if (c.setup == wide) tribe_table.rows[size_t(tribe)].wide_spacing = 1;
        ASSERT_EQ(tribe_table.move_tribe_to(tribe, tx, ty, 0, 0, 0), 1);
        std::set<Tile> tiles;
        for (int32_t r : rows) {
            tiles.insert(stand(r));
            EXPECT_EQ(grid_distance(stand(r), tx, ty) % c.spacing, 0);
            EXPECT_LE(grid_distance(stand(r), tx, ty), 4 * c.spacing);
        }
        EXPECT_EQ(tiles.size(), rows.size());
    }
}

// A band of assassins is sent like any other, each to a tile of its own; a band whose troops
// were all made this tick (not alive until their first tick) is moved with nobody sent.
TEST_F(TribeMoveTest, AssassinsAreSentAndTroopsNotYetAliveStay) {
    const auto assassins = troops(std::vector<int32_t>(4, CHIMP_ASSASSIN));
    ASSERT_EQ(tribe_table.move_tribe_to(tribe_of(assassins), kX + 12, kY + 4, 0, 0, 0), 1);
    std::set<Tile> tiles;
    for (int32_t r : assassins) {
        EXPECT_TRUE(sent(r));
        tiles.insert(stand(r));
    }
    EXPECT_EQ(tiles.size(), assassins.size());

    const auto made = archers(3, kX, kY + 6);
    const int32_t band = tribe_of(made);
    for (int32_t r : made)
        chimp_table[r].status = CHIMP_STATUS_CREATED;
    EXPECT_EQ(tribe_table.move_tribe_to(band, kX + 12, kY + 4, 0, 0, 0), 1);
    for (int32_t r : made) {
        EXPECT_EQ(chimp_table[r].ai_status, 0);
        EXPECT_EQ(chimp_table[r].route_length, 0);
    }
}

TEST_F(TribeMoveTest, EnginesMoveOnlyWithTheirCrewAndTheBigOnesNever) {
    const struct {
        int32_t type, crew;
        bool moves;
    } cases[] = {
        {CHIMP_TREBUCHET, 3, false},       {CHIMP_MANGONEL, 2, false},
        {CHIMP_BALLISTA, 2, false},        {CHIMP_CATAPULT, 1, false},
        {CHIMP_CATAPULT, 2, true},         {CHIMP_ARAB_BALLISTA, 2, true},
        {CHIMP_SIEGE_TOWER, 3, false},     {CHIMP_SIEGE_TOWER, 4, true},
        {CHIMP_BATTERING_RAM, 4, true},    {CHIMP_PORTABLE_SHIELD, 1, true},
        {CHIMP_PORTABLE_SHIELD, 0, false},
    };
    std::vector<int32_t> rows;
    int32_t x = kX - 40;
    for (const auto& c : cases) {
        rows.push_back(troops({c.type}, x, kY)[0]);
        chimp_table[rows.back()].crew = int16_t(c.crew);
        chimp_table[rows.back()].obeys_tribe_moves = 1;  // as if every type took tribe moves
        x += 4;
    }
    const int32_t tribe = tribe_of(rows);
    ASSERT_EQ(tribe_table.move_tribe_to(tribe, kX + 20, kY + 20, 0, 0, 0), 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].type << " crew " << cases[i].crew);
        EXPECT_EQ(sent(rows[i]), cases[i].moves);
        EXPECT_EQ(chimp_table[rows[i]].target_type, cases[i].moves ? 3 : 0);
    }
}

// Members that are held, busy, in a teleport, chasing prey or underground keep their state and
// their targets; the others go.
TEST_F(TribeMoveTest, HeldOrBusyMembersAreLeftAsTheyAre) {
    const auto rows = archers(6);
    chimp_table[rows[0]].tribe_hold = 1;
    chimp_table[rows[1]].on_rope = 1;
    chimp_table[rows[2]].using_teleport = 1;
    chimp_table[rows[3]].ai_status = AI_STATUS_CHASE_PREY;
    chimp_table[rows[4]].underground = 1;
    for (int32_t r : rows) {
        chimp_table[r].prey = 77;
        chimp_table[r].target_tile = 1234;
    }
    const int32_t tribe = tribe_of(rows);
    ASSERT_EQ(tribe_table.move_tribe_to(tribe, kX + 10, kY + 10, 0, 0, 1), 1);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Chimp& c = chimp_table[rows[i]];
        EXPECT_EQ(c.route_length, 0);
        EXPECT_EQ(c.prey, 77);
        EXPECT_EQ(c.target_tile, 1234);
        EXPECT_EQ(c.countdown, 0);
        EXPECT_EQ(c.stand_x, 0);
    }
    const Chimp& free = chimp_table[rows[5]];
    EXPECT_TRUE(sent(rows[5]));
    EXPECT_EQ(free.prey, 0);
    EXPECT_EQ(free.target_tile, 0);
    EXPECT_EQ(free.countdown, 16);  // its destination marker
}

TEST_F(TribeMoveTest, ARallyMovesOnlyTheMembersBeyondFourTiles) {
    const auto rows = archers(3, kX, kY);
    const int32_t tribe = tribe_of(rows);
    for (int32_t r : rows)
        chimp_table[r].fighter = 1;
    // kX .. kX + 2 all lie within 4 tiles (larger axis) of kX + 4.
    EXPECT_EQ(tribe_table.rally_tribe_to(tribe, kX + 4, kY - 4, 1), 0);
    for (int32_t r : rows)
        EXPECT_FALSE(sent(r));
    EXPECT_EQ(tribe_table.rally_tribe_to(tribe, kX + 5, kY, 1), 1);
    EXPECT_TRUE(sent(rows[0]));
    EXPECT_FALSE(sent(rows[1]));
    EXPECT_FALSE(sent(rows[2]));
}

// The move chore's group: thirty archers sent to one tile end on thirty tiles of a loose grid,
// and the move becomes the tribe's route.
TEST_F(TribeMoveTest, ThirtyUnitsSentToATileStandOnThirtyTiles) {
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t r : archers(10, kX - 20, kY - 10 + i))
            rows.push_back(r);
    const int32_t tribe = tribe_of(rows);
    ASSERT_EQ(tribe_table.move_tribe_to(tribe, kX + 10, kY + 5, 5, 1, 1), 1);
    const Tribe& t = tribe_table.rows[size_t(tribe)];
    EXPECT_EQ(t.route_mode, 5);
    EXPECT_EQ(t.route_length, 2);
    EXPECT_EQ(t.waypoints[1].x, kX + 10);
    EXPECT_EQ(t.waypoints[0].x, chimp_table[rows[0]].tile_x);
    EXPECT_EQ(tribe_table.move_orders, 1);
    for (int32_t r : rows)
        walk_until_idle(r);
    std::set<Tile> tiles;
    for (int32_t r : rows) {
        EXPECT_EQ(at(r), stand(r));
        EXPECT_EQ(grid_distance(at(r), kX + 10, kY + 5) % 2, 0);
        tiles.insert(at(r));
    }
    EXPECT_EQ(tiles.size(), 30u);
}

// A group sent onto a woodcutter's hut, and beside it, never stands on the hut's cells.
TEST_F(TribeMoveTest, NoMemberIsSentOntoABuilding) {
    structure_table.load_cost_table();
    const int32_t hx = kX + 10, hy = kY;
    world_map.skip_site_check = 1;
    world_map.place_structure(1, hx, hy, 51, footprint_size_of_build_kind(51), 0);
    map().update_passability();
    const int32_t hut = world_map.structure_layer[size_t(map_rows.tile_index(hx, hy))];
    ASSERT_NE(hut, 0);
    const auto rows = archers(12, kX - 10, kY);
    const int32_t tribe = tribe_of(rows);
    // Beside the hut the group goes; onto it, it goes nowhere.
    for (const Tile& target : {Tile(hx - 1, hy), Tile(hx + 1, hy + 1)}) {
        SCOPED_TRACE(target.first - hx);
        const bool on_hut = target.first != hx - 1;
        ASSERT_EQ(tribe_table.move_tribe_to(tribe, target.first, target.second, 0, 0, 0), !on_hut);
        if (on_hut) continue;
        for (int32_t r : rows)
            EXPECT_NE(
                world_map
                    .structure_layer[size_t(map_rows.tile_index(stand(r).first, stand(r).second))],
                hut);
        for (int32_t r : rows)
            walk_until_idle(r);
        for (int32_t r : rows)
            EXPECT_NE(world_map.structure_layer[size_t(chimp_table[r].tile_index)], hut);
    }
}

}  // namespace

}  // namespace tribe_moves_test
