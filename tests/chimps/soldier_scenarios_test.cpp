// The troops at work on a painted map with walls, a ladder and a moat site, played tick by tick
// with the enemy lists, the missiles and the region labels kept as the game tick keeps them.
#include <gtest/gtest.h>

#include <array>

#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "tests/chimps/soldier_fixture.h"
#include "world/fly_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

class SoldierScenarioTest : public SoldierTest {
protected:
    // One game tick of what the troops need: the enemy lists, the chimps, the missiles, the
    // region labels after a wall fell.
    static void play(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) {
            chimp_table.rebuild_player_enemy_list(1);
            chimp_table.rebuild_player_enemy_list(2);
            tick();
            fly_table.update_flies();
            map_search.relabel_regions(0);
        }
    }
    static void own_wall(int32_t x, int32_t y, int32_t owner) {
        world_map.owner_layer[size_t(map_rows.tile_index(x, y))] = uint8_t(owner - 1);
    }
};

// Four archers shoot a band of three enemy spearmen down from 12 tiles: missiles fly, every
// death is credited to the archers' player, and each corpse is gone 33 ticks after it fell.
TEST_F(SoldierScenarioTest, ArchersShootAnEnemyBandDown) {
    std::array<int32_t, 4> archers{};
    for (int32_t i = 0; i < 4; ++i)
        archers[size_t(i)] = troop(CHIMP_ARCHER, kX, kY + i, 1);
    std::array<int32_t, 3> band{};
    for (int32_t i = 0; i < 3; ++i)
        band[size_t(i)] = troop(CHIMP_SPEARMAN, kX + 12, kY + i, 2, 1);
    for (const int32_t a : archers)
        chimp_table[a].enemyD = 96;
    std::array<int32_t, 3> fell{-1, -1, -1}, gone{-1, -1, -1};
    int32_t most_flies = 0;
    const auto all_gone = [&] { return gone[0] >= 0 && gone[1] >= 0 && gone[2] >= 0; };
    for (int32_t t = 0; t < 4000 && !all_gone(); ++t) {
        play();
        most_flies = std::max(most_flies, flies_in_flight());
        for (size_t i = 0; i < band.size(); ++i) {
            const Chimp& e = chimp_table[band[i]];
            if (fell[i] < 0 && e.ai_status == AI_STATUS_DEAD) fell[i] = t;
            if (gone[i] < 0 && e.status == CHIMP_STATUS_REMOVE) gone[i] = t;
        }
    }
    EXPECT_GT(most_flies, 0);
    for (size_t i = 0; i < band.size(); ++i) {
        ASSERT_GE(fell[i], 0) << i;
        EXPECT_EQ(gone[i] - fell[i], 33) << i;
    }
    EXPECT_EQ(players[2].units_lost, 3);
    EXPECT_EQ(players.game_state.unit_kill_counters[2], 3);  // the local player's kills
    for (const int32_t a : archers)
        EXPECT_EQ(chimp_table[a].status, CHIMP_STATUS_ALIVE);
}

// Macemen shut in by an enemy wall break a wall tile and walk out through the breach.
TEST_F(SoldierScenarioTest, MacemenBreakAWallTileAndWalkThroughTheBreach) {
    map().paint(kX - 2, kY - 2, {"#####", "#...#", "#...#", "#...#", "#####"});
    map().update_passability();
    for (int32_t y = kY - 2; y <= kY + 2; ++y)
        for (int32_t x = kX - 2; x <= kX + 2; ++x)
            own_wall(x, y, 2);
    const int32_t m = troop(CHIMP_MACEMAN, kX, kY, 1);
    ASSERT_EQ(chimp_table.chimp_move_to(m, kX, kY - 5, 0), 0);  // no way out
    Chimp& c = chimp_table[m];
    c.target_tile = map_rows.tile_index(kX, kY - 2);
    c.target_x = kX, c.target_y = int16_t(kY - 2);
    ASSERT_NE(chimp_table.chimp_move_to(m, kX, kY - 1, 0), 0);
    c.ai_status = AI_STATUS_WALK;
    int32_t hitting = -1, fell = -1;
    for (int32_t t = 0; t < 3000 && fell < 0; ++t) {
        play();
        if (hitting < 0 && c.ai_status == AI_STATUS_ATTACK_TILE) hitting = t;
        if (!(world_map.logic_layer[size_t(map_rows.tile_index(kX, kY - 2))] & LOGIC_WALL))
            fell = t;
    }
    ASSERT_GE(hitting, 0);
    ASSERT_GT(fell, hitting);
    // Once the regions are labelled afresh, a move order takes him out through the gap.
    play(220);
    c.target_tile = 0;
    ASSERT_NE(chimp_table.chimp_move_to(m, kX, kY - 5, 0), 0);
    c.ai_status = AI_STATUS_WALK;
    walk_until_idle(m, 200);
    EXPECT_EQ(c.tile_x, kX);
    EXPECT_EQ(c.tile_y, kY - 5);
}

// Two spearmen sent to dig take the moat site, stand beside it and dig it out; with no site
// left they give up the moat order.
TEST_F(SoldierScenarioTest, SpearmenDigAMoatSiteOut) {
    const int32_t site = world_map.add_moat_site(1, kX + 4, kY, 0);
    ASSERT_NE(site, 0);
    const int32_t tile = world_map.moat_sites[size_t(site)].tile;
    world_map.logic_layer[size_t(tile)] |= LOGIC_MOAT_SITE;
    world_map.recount_moat_site_limit();
    const int32_t a = troop(CHIMP_SPEARMAN, kX, kY, 1), b = troop(CHIMP_SPEARMAN, kX, kY + 2, 1);
    chimp_table[a].target_type = chimp_table[b].target_type = 6;
    play();
    EXPECT_EQ(world_map.moat_sites[size_t(site)].assigned, 40);
    int32_t dug = -1;
    for (int32_t t = 0; t < 2000 && dug < 0; ++t) {
        play();
        if (world_map.logic_layer[size_t(tile)] & LOGIC_MOAT) dug = t;
    }
    ASSERT_GE(dug, 0);
    EXPECT_EQ(world_map.moat_sites[size_t(site)].state, 2);
    play(3);
    for (const int32_t s : {a, b}) {
        EXPECT_NE(chimp_table[s].ai_status, AI_STATUS_DIG_MOAT);
        EXPECT_EQ(chimp_table[s].target_type, 3);
    }
}

// A spearman on the wall near an enemy ladder walks to its head and throws it down.
TEST_F(SoldierScenarioTest, ASpearmanOnTheWallPushesALadderDown) {
    map().fill(kX - 6, kY, kX + 6, kY, '#');
    map().update_passability();
    const int32_t ladder = troop(CHIMP_LADDERMAN, kX + 3, kY + 1, 2, kLadderStanding);
    stand_ladder(ladder, kX + 3, kY);
    const int32_t s = troop(CHIMP_SPEARMAN, kX - 2, kY, 1);
    Chimp& c = chimp_table[s];
    c.enemyD = 40;
    int32_t pushing = -1;
    for (int32_t t = 0; t < 400 && !chimp_table[ladder].dying; ++t) {
        // The ladder stays put however the tick relabels the regions.
        stand_ladder(ladder, kX + 3, kY);
        play();
        if (pushing < 0 && c.ai_status == 3) pushing = t;
    }
    ASSERT_GE(pushing, 0);
    EXPECT_EQ(c.tile_x, kX + 3);
    EXPECT_EQ(chimp_table[ladder].dying, 1);
    EXPECT_EQ(chimp_table[ladder].ai_status, AI_STATUS_PUSHED_OFF);
    tick(30);
    EXPECT_EQ(c.ai_status == 3, false);
}

}  // namespace
