// The troops at work on a painted map with walls, a ladder and a moat site, played tick by tick
// through the whole game tick: its enemy lists, missiles and region labels as a game keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_types.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_folder.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int32_t kX = kMiddle, kY = kMiddle;

class SoldierScenario : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        // Players 1 and 2 play against each other, each at a machine of his own.
        players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        net_session.slot_player_ids[1] = 1;
        net_session.slot_player_ids[2] = 2;
    }
    // A unit standing in the step with no enemy seen yet, as a troop stands when it is made; the
    // tick's own look round finds its enemies.
    static int32_t troop(int32_t type, int32_t x, int32_t y, int32_t player, int16_t step = 0) {
        const int32_t row = chimp(player, type, x, y, step);
        Chimp& c = chimp_table[row];
        c.order_pending = 0;
        c.enemyD = int16_t(kMaxEnemyDistance);
        c.target_type = 3;
        return row;
    }
    static void own_wall(int32_t x, int32_t y, int32_t owner) {
        world_map.owner_layer[size_t(map_rows.tile_index(x, y))] = uint8_t(owner - 1);
    }
    static int32_t flies_in_flight() {
        int32_t n = 0;
        for (int32_t r = kReservedFlyRows; r < kFlyRows; ++r)
            n += fly_table.rows[size_t(r)].state != 0 &&
                 fly_table.rows[size_t(r)].type != FLY_BRAZIER;
        return n;
    }
    // The ladderman's ladder stands from his own tile with its head on the next tile in the
    // direction he faces (north unless said), as the tick keeps a standing ladderman's link: its
    // ends follow him and the regions under them.
    static void stand_ladder(int32_t ladderman, int16_t facing = 0) {
        const Chimp& c = chimp_table[ladderman];
        RegionLink& l = map_search.links[1];
        l = {};
        l.active = 1;
        l.kind = REGION_LINK_LADDER;
        l.chimp = ladderman;
        l.holder_serial = c.serial;
        l.entry_x = c.tile_x, l.entry_y = c.tile_y;
        l.entry_tile = c.tile_index;
        chimp_table[ladderman].facing = facing;  // up the ladder
    }
    // Ticks until the chimp has walked its route out and stands; false when the limit ran out.
    bool walk_until_there(int32_t row, int32_t limit) {
        return tick_until(
                   [&] {
                       const Chimp& c = chimp_table[row];
                       return c.route_index >= c.route_length && chimp_table.chimp_is_settled(row);
                   },
                   limit) > 0;
    }
};

// Four archers shoot a band of three enemy spearmen down from 12 tiles: missiles fly, every
// death is credited to the archers' player, and each corpse is gone 33 ticks after it fell.
TEST_F(SoldierScenario, ArchersShootAnEnemyBandDown) {
    std::array<int32_t, 4> archers{};
    for (int32_t i = 0; i < 4; ++i)
        archers[size_t(i)] = troop(CHIMP_ARCHER, kX, kY + i, 1);
    std::array<int32_t, 3> band{};
    for (int32_t i = 0; i < 3; ++i)
        band[size_t(i)] = troop(CHIMP_SPEARMAN, kX + 12, kY + i, 2, 1);
    std::array<int32_t, 3> fell{-1, -1, -1}, gone{-1, -1, -1};
    int32_t most_flies = 0;

    tick_until(
        [&] {
            most_flies = std::max(most_flies, flies_in_flight());
            for (size_t i = 0; i < band.size(); ++i) {
                const Chimp& e = chimp_table[band[i]];
                if (fell[i] < 0 && e.ai_status == AI_STATUS_DEAD) fell[i] = turn();
                if (gone[i] < 0 && e.status == CHIMP_STATUS_REMOVE) gone[i] = turn();
            }
            return gone[0] >= 0 && gone[1] >= 0 && gone[2] >= 0;
        },
        4000);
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
TEST_F(SoldierScenario, MacemenBreakAWallTileAndWalkThroughTheBreach) {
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
    int32_t hitting = -1;
    const int32_t wall = map_rows.tile_index(kX, kY - 2);
    ASSERT_GT(tick_until(
                  [&] {
                      if (hitting < 0 && c.ai_status == AI_STATUS_ATTACK_TILE) hitting = turn();
                      return !(world_map.logic_layer[size_t(wall)] & LOGIC_WALL);
                  },
                  3000),
              0);
    ASSERT_GE(hitting, 0);
    ASSERT_GT(turn(), hitting);
    // Once the regions are labelled afresh, a move order takes him out through the gap.
    tick(220);
    c.target_tile = 0;
    ASSERT_NE(chimp_table.chimp_move_to(m, kX, kY - 5, 0), 0);
    c.ai_status = AI_STATUS_WALK;
    ASSERT_TRUE(walk_until_there(m, 200));
    EXPECT_EQ(c.tile_x, kX);
    EXPECT_EQ(c.tile_y, kY - 5);
}

// A soldier hacking at a wall and a soldier falling are drawn from different pictures: no sprite
// his blows show is one of his deaths (each death plays its 24 pictures from its own base).
TEST_F(SoldierScenario, ASoldiersBlowsAtAWallAreNoneOfHisDeaths) {
    map().fill(kX - 2, kY - 1, kX + 2, kY - 1, '#');
    map().update_passability();
    for (const int32_t type : {CHIMP_SPEARMAN, CHIMP_PIKEMAN, CHIMP_MACEMAN, CHIMP_SWORDSMAN}) {
        const int32_t m = troop(type, kX, kY, 1);
        Chimp& c = chimp_table[m];
        c.target_tile = map_rows.tile_index(kX, kY - 1);
        c.target_x = kX, c.target_y = int16_t(kY - 1);
        c.ai_status = AI_STATUS_ATTACK_TILE;
        std::set<int32_t> blows;
        for (int32_t i = 0; i < 200 && c.ai_status == AI_STATUS_ATTACK_TILE; ++i) {
            tick();
            blows.insert(c.gfx_no);
        }
        ASSERT_GE(blows.size(), 4u) << type;  // a whole blow or more was played
        for (const int16_t death :
             {int16_t(AI_STATUS_DYING), int16_t(AI_STATUS_DYING + 2), int16_t(AI_STATUS_KILLED)}) {
            c.ai_status = death;
            c.anim_frame_no = 0;
            std::set<int32_t> shown;
            for (int32_t i = 0; i < 400 && c.ai_status == death; ++i) {
                tick();
                shown.insert(c.gfx_no);
            }
            EXPECT_EQ(c.ai_status, AI_STATUS_DEAD) << type << " " << death;
            for (const int32_t sprite : shown)
                EXPECT_FALSE(blows.count(sprite))
                    << "type " << type << " death " << death << " shows blow sprite " << sprite;
        }
        c.status = CHIMP_STATUS_REMOVE;
        tick();
    }
}

// Two spearmen sent to dig take the moat site, stand beside it and dig it out; with no site
// left they give up the moat order.
TEST_F(SoldierScenario, SpearmenDigAMoatSiteOut) {
    const int32_t site = world_map.add_moat_site(1, kX + 4, kY, 0);
    ASSERT_NE(site, 0);
    const int32_t tile = world_map.moat_sites[size_t(site)].tile;
    world_map.logic_layer[size_t(tile)] |= LOGIC_MOAT_SITE;
    world_map.recount_moat_site_limit();
    const int32_t a = troop(CHIMP_SPEARMAN, kX, kY, 1), b = troop(CHIMP_SPEARMAN, kX, kY + 2, 1);
    chimp_table[a].target_type = chimp_table[b].target_type = 6;
    tick();
    EXPECT_EQ(world_map.moat_sites[size_t(site)].assigned, 40);
    ASSERT_GT(
        tick_until([&] { return (world_map.logic_layer[size_t(tile)] & LOGIC_MOAT) != 0; }, 2000),
        0);
    EXPECT_EQ(world_map.moat_sites[size_t(site)].state, 2);
    tick(3);
    for (const int32_t s : {a, b}) {
        EXPECT_NE(chimp_table[s].ai_status, AI_STATUS_DIG_MOAT);
        EXPECT_EQ(chimp_table[s].target_type, 3);
    }
}

// A spearman on the wall near an enemy ladder walks to it and throws it down. The ladder leans
// to the north-east, its head on the wall there; he pushes from the first tile beside the
// ladderman that is on his wall, the one straight north of him.
TEST_F(SoldierScenario, ASpearmanOnTheWallPushesALadderDown) {
    map().fill(kX - 6, kY, kX + 6, kY, '#');
    map().update_passability();
    const int32_t ladder = troop(CHIMP_LADDERMAN, kX + 3, kY + 1, 2, kLadderStanding);
    stand_ladder(ladder, 1);
    const int32_t s = troop(CHIMP_SPEARMAN, kX - 2, kY, 1);
    Chimp& c = chimp_table[s];
    bool pushing = false;
    tick_until(
        [&] {
            pushing = pushing || c.ai_status == 3;
            return chimp_table[ladder].dying != 0;
        },
        800);
    ASSERT_TRUE(pushing);
    EXPECT_EQ(c.tile_x, kX + 3);
    EXPECT_EQ(chimp_table[ladder].dying, 1);
    EXPECT_EQ(chimp_table[ladder].ai_status, AI_STATUS_PUSHED_OFF);
    // The push played out, he decides afresh.
    EXPECT_GT(tick_until([&] { return c.ai_status != 3; }, 200), 0);
}

// An archer ordered at a spearman behind a tower shoots at the point where the spearman stands.
// A game saved in that state loads, and the arrow he is loosing flies.
TEST_F(SoldierScenario, AnArcherShootingAtAPointIsSavedLoadedAndShootsOn) {
    ASSERT_NE(build(1, structure_type_to_build_kind(STRUCT_TOWER3), kX + 2, kY - 1), 0);
    const int32_t a = troop(CHIMP_ARCHER, kX, kY, 1);
    const int32_t e = troop(CHIMP_SPEARMAN, kX + 9, kY, 2, 1);
    chimp_table[a].shared_selection = 1;
    chimp_table[a].selected = 1;
    const int32_t tribe = tribe_table.form_selection_tribe(1, tribe_table.reserve_tribe_row(1));
    ASSERT_EQ(
        tribe_table.order_tribe({tribe, TRIBE_ORDER_ATTACK_CHIMP, e, chimp_table.serial(e), 0}), 1);
    const Chimp& c = chimp_table[a];
    ASSERT_GT(tick_until([&] { return c.shot_target == -2 && c.ai_status == 6; }, 400), 0);
    TempFolder folder;
    ASSERT_TRUE(MapPainter::save(folder / "aiming.sav"));
    chimp_table.clear();
    ASSERT_EQ(MapPainter::load(folder / "aiming.sav"), SectionError::none);
    ASSERT_EQ(c.shot_target, -2);
    ASSERT_EQ(c.ai_status, 6);
    sounds().clear();
    EXPECT_GT(tick_until([&] { return sounds().count(5) > 0; }, 100), 0) << "the arrow leaves";
}

}  // namespace
