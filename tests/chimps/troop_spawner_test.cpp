// Troops nobody recruits: a single map's invaders scaled by the difficulty and spread at the entry
// points, the spawners' refusal of points off the play area, the entry point picker and the
// campground's idle peasants.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/scenario.h"
#include "structures/structure_table.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace {

class TroopSpawnerTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        net_session.local_slot = 1;
        // The invasion entry points, ten tiles apart along a row.
        for (int32_t j = 0; j < kSpreadTiles; ++j)
            players.spread_tiles[0][size_t(j)] = {kX - 20 + j, kY};
    }
    // The tribes of the player in row order: their sizes, and the members' type.
    static std::vector<int32_t> tribe_sizes(int32_t player, int32_t type) {
        std::vector<int32_t> sizes;
        for (int32_t row = 1; row < kTribeRows; ++row) {
            const Tribe* t = tribe_table.in_use(row);
            if (!t || t->player != player) continue;
            if (chimp_table[tribe_table.tribe_leader(row)].type == type)
                sizes.push_back(t->member_count);
        }
        return sizes;
    }
    static int32_t tribes_in_use() {
        int32_t n = 0;
        for (int32_t row = 1; row < kTribeRows; ++row)
            n += tribe_table.in_use(row) != nullptr;
        return n;
    }
};

TEST_F(TroopSpawnerTest, ASingleMapsInvadersComeAtOnceScaledByTheDifficulty) {
    struct Case {
        int32_t difficulty, local, scaling;
        std::vector<int32_t> swordsmen;
    };
    const Case cases[] = {
        {3, 1, 0, {9, 7}},  // 167 %: 10 become 16
        {0, 1, 0, {6}},     // 67 %
        {3, 2, 1, {9, 1}},  // the map list holds them even
        {3, 2, 0, {5}},     // 50 % for another local player
        {0, 2, 0, {9, 7}},  // 167 %
        {2, 1, 0, {9, 4}},  // 133 %
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.difficulty << " " << k.local << " " << k.scaling);
        SetUp();
        players.game_state.difficulty = k.difficulty;
        net_session.local_slot = k.local;
        game_session.map_list_scaling = k.scaling;
        players.game_state.start_troops[5] = 10;
        tribe_table.spawn_starting_troops();
        EXPECT_EQ(tribe_sizes(2, CHIMP_SWORDSMAN), k.swordsmen);
        EXPECT_EQ(players.game_state.start_troop_spawn_counter, -1);
        TearDown();
    }
    SetUp();
}

TEST_F(TroopSpawnerTest, EachBatchTakesTheNextEntryPointAndTheTunnelersComeLast) {
    GameStateArea& g = players.game_state;
    g.difficulty = 1;
    g.start_troops[0] = 12;   // archers: 9 and 3
    g.start_troops[13] = 2;   // assassins
    g.start_troops[18] = 40;  // names no troop kind
    scenario.starting_siege.tunnelers = 4;
    tribe_table.spawn_starting_troops();
    struct Expect {
        int32_t type, count, point;
    };
    const Expect batches[] = {
        {CHIMP_ARCHER, 9, 0}, {CHIMP_ARCHER, 3, 1}, {CHIMP_ASSASSIN, 2, 2}, {CHIMP_TUNNELER, 4, 3}};
    int32_t b = 0;
    for (int32_t row = 1; row < kTribeRows; ++row) {
        const Tribe* t = tribe_table.in_use(row);
        if (!t) continue;
        ASSERT_LT(b, 4);
        const Expect& e = batches[b++];
        SCOPED_TRACE(b);
        const Chimp& leader = chimp_table[t->leader];
        EXPECT_EQ(t->player, 2);
        EXPECT_EQ(leader.type, e.type);
        EXPECT_EQ(t->member_count, e.count);
        EXPECT_EQ(t->origin, e.point);
        EXPECT_EQ(t->step, 50);
        // Spread round the point: on distinct tiles, the first on the point itself.
        std::set<std::pair<int32_t, int32_t>> tiles;
        t->for_each_member([&](int32_t m) {
            tiles.insert({chimp_table[m].tile_x, chimp_table[m].tile_y});
            return true;
        });
        EXPECT_EQ(int32_t(tiles.size()), e.count);
        EXPECT_TRUE(tiles.count({kX - 20 + e.point, kY}));
    }
    EXPECT_EQ(b, 4);
    // Spent: nothing more for the rest of the game.
    g.start_troop_spawn_counter = -1;
    g.start_troops[0] = 9;
    tribe_table.spawn_starting_troops();
    EXPECT_EQ(tribes_in_use(), 4);
}

TEST_F(TroopSpawnerTest, NetworkBatchesComeEvery201TicksUntilTheListsAreSpent) {
    net_session.net_mode = NET_MODE_NETWORK;
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    net_session.slot_player_ids[1] = 101;
    KeyStructureSlot& home = players[1].key_structures[kCampgroundSlot];
    home.x = kX, home.y = kY;
    GameStateArea& g = players.game_state;
    g.network_start_troops[20 + 0] = 12;  // player 1's archers: 9, then 3
    std::vector<int32_t> batch_ticks;
    for (int32_t tick = 1; tick <= 700 && g.start_troop_spawn_counter >= 0; ++tick) {
        const int32_t before = tribes_in_use();
        tribe_table.spawn_starting_troops();
        if (tribes_in_use() != before) batch_ticks.push_back(tick);
    }
    // The counter passes 200 on the 201st tick and starts again at 0; the round that finds
    // nothing left spends the counter.
    EXPECT_EQ(batch_ticks, (std::vector<int32_t>{201, 402}));
    EXPECT_EQ(tribe_sizes(1, CHIMP_ARCHER), (std::vector<int32_t>{9, 3}));
    EXPECT_EQ(g.start_troop_spawn_counter, -1);
}

TEST_F(TroopSpawnerTest, SpawnersRefuseAnyPointOffThePlayArea) {
    const std::pair<int32_t, int32_t> points[] = {{0, 0}, {-3, kY},  {kX, -1},  {5, 0},
                                                  {0, 5}, {400, kY}, {kX, 400}, {2, 2}};
    for (const auto& [x, y] : points) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(tribe_table.spawn_tribe(1, 3, x, y, 1, CHIMP_ARCHER, 0, 3, 0), 0);
        EXPECT_EQ(tribe_table.spawn_tribe_spread(1, 3, x, y, 1, CHIMP_ARCHER, 3), 0);
        EXPECT_EQ(tribe_table.spawn_tribe_spread_plain(3, x, y, 1, CHIMP_ARCHER, 3), 0);
        tribe_table.spawn_ai_troops(x, y, 3, CHIMP_ARCHER, 3, 3);
    }
    EXPECT_EQ(tribes_in_use(), 0);
    for (int32_t c = 1; c < kChimpRows; ++c)
        ASSERT_EQ(chimp_table[c].status, CHIMP_STATUS_FREE) << c;
}

TEST_F(TroopSpawnerTest, ASpreadTribeKeepsOffFire) {
    world_map.fire_layer[size_t(map_rows.tile_index(kX + 1, kY))] = 1;
    world_map.fire_layer[size_t(map_rows.tile_index(kX, kY + 1))] = 1;
    const int32_t t = tribe_table.spawn_tribe_spread(7, 3, kX, kY, 1, CHIMP_ARCHER, 6);
    ASSERT_GT(t, 0);
    EXPECT_EQ(tribe_table.rows[size_t(t)].origin, 7);
    EXPECT_EQ(tribe_table.rows[size_t(t)].fresh_spawn, 1);
    EXPECT_EQ(tribe_table.member_count(t), 6);
    tribe_table.rows[size_t(t)].for_each_member([&](int32_t m) {
        const Chimp& c = chimp_table[m];
        EXPECT_EQ(world_map.fire_layer[size_t(map_rows.tile_index(c.tile_x, c.tile_y))], 0) << m;
        return true;
    });
}

TEST_F(TroopSpawnerTest, TheEntryPointIsTheNextUsableWolfMarkerElseASignpostsEdge) {
    GameStateArea& g = players.game_state;
    auto& w = g.scenario_tribe_markers;  // the cursor, then four (x, y) markers
    const auto marker = [&](int32_t k, int32_t x, int32_t y) {
        w[size_t(1 + 2 * k)] = int16_t(x);
        w[size_t(2 + 2 * k)] = int16_t(y);
    };
    marker(0, kX, kY);
    marker(1, kX + 5, kY);  // blocked below
    marker(2, 1, 1);        // off the play area
    marker(3, kX + 9, kY);
    world_map.logic_layer[size_t(map_rows.tile_index(kX + 5, kY))] |= LOGIC_SEA;
    g.signpost_slots[3] = 55;
    g.edge_points[3 * 200] = 17;
    g.edge_points[3 * 200 + 1] = 203;

    int32_t x = 0, y = 0;
    const int32_t expect_x[] = {kX, kX + 9, kX, kX + 9};
    for (int32_t want : expect_x) {
        ASSERT_EQ(tribe_table.pick_invasion_entry_point(x, y), 1);
        EXPECT_EQ(x, want);
    }
    // No usable marker: the first signpost in use gives its first map-edge point.
    marker(0, 0, 0);
    marker(3, 0, 0);
    ASSERT_EQ(tribe_table.pick_invasion_entry_point(x, y), 1);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 203);
    g.signpost_slots[3] = 0;
    EXPECT_EQ(tribe_table.pick_invasion_entry_point(x, y), 0);
}

TEST_F(TroopSpawnerTest, OneIdlePeasantStandsAndTheOthersSit) {
    const int32_t camp = 5;
    structure_table[camp].owner = 1;
    std::vector<int32_t> idle;
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t r = place(CHIMP_PEASANT, kX + i, kY + 3);
        Chimp& c = chimp_table[r];
        c.status = CHIMP_STATUS_ALIVE;
        c.ai_status = 8;
        c.work_structure = int16_t(camp);
        idle.push_back(r);
    }
    chimp_table[idle[5]].ai_status = 3;       // busy: left alone
    chimp_table[idle[4]].camp_performer = 1;  // stood up before
    // Five peasants: the one who stands is 1..4, by the next random value.
    random_table.secondary_value = 6;  // 6 % 4 + 1 = 3
    tribe_table.arrange_idle_peasants(camp, 5, 0);
    const auto sit = [](int32_t r) { return chimp_table[r].behaviour_912; };
    const auto stand = [](int32_t r) { return chimp_table[r].camp_performer; };
    EXPECT_EQ(stand(idle[2]), 1);
    EXPECT_EQ(sit(idle[2]), 0);
    for (int32_t i : {0, 1, 3})
        EXPECT_EQ(sit(idle[size_t(i)]), 1) << i;
    EXPECT_EQ(sit(idle[4]), 0) << "one who stood keeps standing";
    EXPECT_EQ(sit(idle[5]), 0);
    EXPECT_NE(random_table.secondary_value, 6) << "the draw moves the random value on";
    // A reset clears the earlier stander too.
    random_table.secondary_value = 0;
    tribe_table.arrange_idle_peasants(camp, 5, 1);
    EXPECT_EQ(stand(idle[0]), 1);
    EXPECT_EQ(stand(idle[4]), 0);
    EXPECT_EQ(sit(idle[4]), 1);
}

}  // namespace
