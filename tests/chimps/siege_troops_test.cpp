// The knights, laddermen, engineers, tunnelers and monks on the soldiers' steps: where they
// gather and count, the ladder's tile and link, the engineer's tents, pots and crews' cap, the
// tunnel's end and collapse, the monk's hire, idle and blows.
#include <gtest/gtest.h>

#include <vector>

#include "behaviours/soldier_states.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/soldier_fixture.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace {

constexpr int16_t kLadderCarry = AI_STATUS_SIEGE_WALK;
constexpr int16_t kEngineerAtSmelter = 9, kEngineerPouring = 10, kEngineerToTent = 8,
                  kEngineerInTent = 7;
constexpr int16_t kTunnelerBringsDown = 4, kTunnelerSeeksEnd = 9;
constexpr int16_t kSearchFailed = -1;

void settle_counts() {
    players.reset_tick_counters();
}

// ---- Knights ---------------------------------------------------------------------------------

// Knights stand with the swordsmen: each gathering tick counts in both groups' fill, a
// swordsman only in his own.
TEST_F(SoldierTest, KnightsCountAtTheSwordsmensPointAndTheirOwn) {
    struct Case {
        int16_t type;
        int32_t swordsmen, knights;
    };
    for (const Case k : {Case{CHIMP_KNIGHT, 1, 1}, Case{CHIMP_SWORDSMAN, 1, 0}}) {
        const int32_t u = troop(k.type, kX, kY, 1, AI_STATUS_GATHER);
        settle_counts();
        tick();
        EXPECT_EQ(players[1].group_fill[5], k.swordsmen) << k.type;
        EXPECT_EQ(players[1].group_fill[6], k.knights) << k.type;
        chimp_table.remove_chimp(u);
    }
}

// A fallen knight frees his place in the stables only while that row is still his stables.
TEST_F(SoldierTest, AFallenKnightFreesHisStablePlaceOnlyWithAMatchingSerial) {
    for (const bool same_stables : {true, false}) {
        const int32_t stables = structure(1, STRUCT_STABLES, kX + 10, kY, 2, 500);
        const int32_t k = troop(CHIMP_KNIGHT, kX, kY, 1, AI_STATUS_DEAD);
        Chimp& c = chimp_table[k];
        Structure& s = structure_table[stables];
        s.attached[0] = int16_t(k);
        s.attached_serial[0] = c.serial;
        s.attached_count = 1;
        s.animals_seen = 1;
        c.stable = int16_t(stables);
        c.stable_serial = same_stables ? s.serial : s.serial + 1;
        c.shade = 32;
        tick();
        EXPECT_EQ(c.status, CHIMP_STATUS_REMOVE);
        EXPECT_EQ(s.attached[0], same_stables ? 0 : k) << same_stables;
        EXPECT_EQ(s.attached_count, same_stables ? 0 : 1) << same_stables;
        tick();
        structure_table.mark_structure_removed(stables);
    }
}

// ---- Laddermen ---------------------------------------------------------------------------------

// At the end of his carry the ladderman raises his ladder against a plain wall beside him; with
// none he idles where he stands.
TEST_F(SoldierTest, ALaddermanRaisesHisLadderOnlyBesideAPlainWall) {
    for (const bool wall : {false, true}) {
        if (wall) map().fill(kX - 2, kY - 1, kX + 2, kY - 1, '#').update_passability();
        const int32_t l = troop(CHIMP_LADDERMAN, kX, kY, 1, kLadderCarry);
        tick();
        const Chimp& c = chimp_table[l];
        const uint32_t logic = world_map.logic_layer[size_t(c.tile_index)];
        EXPECT_EQ(c.ai_status, wall ? kLadderStanding : 1) << wall;
        EXPECT_EQ(c.tile_blocked, wall ? 1 : 0) << wall;
        EXPECT_EQ((logic & LOGIC_LADDER) != 0, wall) << wall;
        EXPECT_EQ(c.held_link != 0, wall) << wall;
        if (wall) {
            EXPECT_EQ(c.facing, world_map.first_wall_neighbour_dir(kX, kY));
        }
        chimp_table.remove_chimp(l);
    }
}

// The standing ladder joins his region to the wall's; once he is killed his next tick frees the
// ladder tile and the link goes with it. A ladderman taken off the map without another tick (a
// wall built where he stands) frees them as he goes.
TEST_F(SoldierTest, AStandingLadderLinksTheRegionsUntilItsManFalls) {
    map().fill(kX - 2, kY - 1, kX + 2, kY - 1, '#').update_passability();
    for (const bool killed : {true, false}) {
        const int32_t l = troop(CHIMP_LADDERMAN, kX, kY, 1, kLadderCarry);
        tick();
        Chimp& c = chimp_table[l];
        const int32_t tile = c.tile_index;
        const int32_t slot = c.held_link;
        ASSERT_GT(slot, 0);
        map_search.update_region_links();
        const RegionLink& link = map_search.links[size_t(slot)];
        EXPECT_TRUE(link.active && link.open);
        EXPECT_EQ(link.region_a, world_map.region_layer[size_t(tile)]);
        EXPECT_EQ(link.region_b,
                  world_map.region_layer[size_t(map_rows.tile_index(link.exit_x, link.exit_y))]);
        EXPECT_NE(link.region_a, link.region_b);
        if (killed) {
            c.dying = 1;
            tick();
            EXPECT_EQ(c.tile_blocked, 0);
        } else {
            chimp_table.remove_chimp(l);
        }
        EXPECT_EQ(world_map.logic_layer[size_t(tile)] & LOGIC_LADDER, 0u) << killed;
        map_search.update_region_links();
        EXPECT_FALSE(map_search.links[size_t(slot)].active) << killed;
        if (killed) chimp_table.remove_chimp(l);
    }
}

// The ladderman stands alert only with an enemy from 97 to 400 pixels off.
TEST_F(SoldierTest, ALaddermanIsAlertFrom97To400) {
    struct Case {
        int16_t distance;
        int16_t expected;
    };
    for (const Case k : {Case{96, 1}, Case{97, 2}, Case{400, 2}, Case{401, 1}}) {
        const int32_t l = troop(CHIMP_LADDERMAN, kX, kY, 1);
        chimp_table[l].enemyD = k.distance;
        tick();
        EXPECT_EQ(chimp_table[l].ai_status, k.expected) << k.distance;
        chimp_table.remove_chimp(l);
    }
}

// ---- Engineers ---------------------------------------------------------------------------------

// At a finished tent with room he goes in; a tent with its full crew, or one gone since he was
// sent, leaves him standing idle outside.
TEST_F(SoldierTest, AnEngineerJoinsATentOnlyWhileItHasRoom) {
    enum class Tent { room, full, gone };
    for (const Tent k : {Tent::room, Tent::full, Tent::gone}) {
        const int32_t tent = structure(1, STRUCT_SIEGE_TENT, kX + 2, kY - 3, 2, 100);
        Structure& s = structure_table[tent];
        s.access_x = kX, s.access_y = kY;
        if (k == Tent::full)
            s.workers_present = int16_t(structure_table.engineers_for_siege_tent(tent));
        const int32_t e = troop(CHIMP_ENGINEER, kX, kY, 1, kEngineerToTent);
        Chimp& c = chimp_table[e];
        c.target_object = int16_t(tent);
        c.target_serial = k == Tent::gone ? s.serial + 1 : s.serial;
        tick();
        if (k == Tent::room) {
            EXPECT_EQ(c.ai_status, AI_STATUS_CHANGE_TYPE);
            EXPECT_EQ(s.worker[0], e);
            tick(33);
            EXPECT_EQ(c.ai_status, kEngineerInTent);
            EXPECT_EQ(c.inside_building, 1);
        } else {
            tick();
            EXPECT_EQ(c.ai_status, 1) << int(k);
        }
        chimp_table.remove_chimp(e);
        structure_table.mark_structure_removed(tent);
        tick();
    }
}

// The pot goes at the seventh frame: boiling oil flies at the pour tile carrying its pourer's
// random word, and he turns back to his smelter from where he stands.
TEST_F(SoldierTest, APourLaunchesBoilingOilAndSendsHimBackToHisTile) {
    const int32_t e = troop(CHIMP_ENGINEER, kX, kY, 1, kEngineerPouring);
    Chimp& c = chimp_table[e];
    c.load = 1;
    c.target_x = kX + 3, c.target_y = kY;
    c.random = 0x12345;
    for (int32_t t = 0; t < 200 && c.ai_status == kEngineerPouring; ++t)
        tick();
    ASSERT_NE(last_fly(), nullptr);
    EXPECT_EQ(last_fly()->type, FLY_BOILING_OIL);
    EXPECT_EQ(last_fly()->random, 0x12345);
    EXPECT_EQ(flies_in_flight(), 1);
    EXPECT_EQ(sounds_of(102), 1);
    EXPECT_EQ(c.load, 0);
    EXPECT_EQ(c.ai_status, kEngineerAtSmelter);
    EXPECT_EQ(c.target_x, kX);
    EXPECT_EQ(c.target_y, kY);
}

// A man with a pot walks at half the pace, on the pot-carrying walk.
TEST_F(SoldierTest, ALoadedEngineerWalksAtDelayTwo) {
    for (const int16_t load : {0, 1}) {
        const int32_t e = troop(CHIMP_ENGINEER, kX, kY, 1);
        Chimp& c = chimp_table[e];
        c.load = load;
        ASSERT_TRUE(chimp_table.chimp_move_to(e, kX + 20, kY, 0));
        c.ai_status = AI_STATUS_WALK;
        tick();
        EXPECT_EQ(c.base_move_delay, load ? 2 : 1);
        EXPECT_EQ(c.gfx_base, load ? 501 : 1);
        chimp_table.remove_chimp(e);
    }
}

// A lord's engine builders are capped at twenty a tick, in row order: the twenty-first goes.
TEST_F(SoldierTest, TheTwentyFirstEngineBuilderIsRemoved) {
    make_player_2_computer();
    std::vector<int32_t> crew;
    for (int32_t i = 0; i < 21; ++i) {
        crew.push_back(troop(CHIMP_ENGINEER, kX - 30 + 2 * i, kY + 10, 2));
        chimp_table[crew.back()].ai_role = 22;
    }
    settle_counts();
    tick();
    EXPECT_EQ(players[2].siege_crew_count, 21);
    for (size_t i = 0; i < crew.size(); ++i)
        EXPECT_EQ(chimp_table[crew[i]].status, i == 20 ? CHIMP_STATUS_REMOVE : CHIMP_STATUS_ALIVE)
            << i;
}

// ---- Tunnelers ---------------------------------------------------------------------------------

// A tunnel site that no tunneler of the tribe can get to is taken away at once.
TEST_F(SoldierTest, ATunnelSiteNoTunnelerCanReachIsRemoved) {
    for (const bool reachable : {true, false}) {
        const int32_t site = structure(1, STRUCT_TUNNEL_CONSTRUCTION, kX + 10, kY, 1, 10);
        Structure& s = structure_table[site];
        s.access_x = kX + 9, s.access_y = kY;
        const int32_t t = troop(CHIMP_TUNNELER, kX, kY, 1);
        if (!reachable) map().fill(kX - 1, kY - 1, kX + 1, kY + 1, '~').fill(kX, kY, kX, kY, '.');
        map().update_passability();
        const int32_t tribe = tribe_table.alloc_tribe(1);
        tribe_table.add_chimp_to_tribe(t, tribe);
        tribe_table.order_tribe({tribe, 21, site, s.serial, 0});
        EXPECT_EQ(s.state == STRUCT_STATE_FINISHED, reachable) << reachable;
        EXPECT_EQ(chimp_table[t].ai_status, reachable ? 7 : 0) << reachable;
        chimp_table.remove_chimp(t);
        structure_table.mark_structure_removed(site);
        tick();
    }
}

// Without a way on there is no tunnel: the entrance goes with the tunneler. The same when the
// entrance itself could not be placed: no row is taken for it.
TEST_F(SoldierTest, ATunnelWithoutAWayOnTakesItsEntranceAndTunneler) {
    const int32_t entrance = structure(1, STRUCT_TUNNEL_ENTRANCE, kX + 4, kY, 1, 100);
    const int32_t t = troop(CHIMP_TUNNELER, kX, kY, 1, kTunnelerSeeksEnd);
    Chimp& c = chimp_table[t];
    c.work_structure = int16_t(entrance);
    c.work_serial = structure_table[entrance].serial;
    structure_table[entrance].search_word = kSearchFailed;
    tick();
    EXPECT_EQ(c.status, CHIMP_STATUS_REMOVE);
    EXPECT_NE(structure_table[entrance].state, STRUCT_STATE_FINISHED);
    tick();

    // Half faded into the ground at a site on open water: the entrance is refused there.
    map().fill(kX + 8, kY - 2, kX + 12, kY + 2, '~').update_passability();
    const int32_t digger = troop(CHIMP_TUNNELER, kX, kY, 1, AI_STATUS_CHANGE_TYPE);
    Chimp& d = chimp_table[digger];
    d.shade = 0;
    d.fade_step = 1;
    d.resume_status = kTunnelerSeeksEnd;
    d.target_x = kX + 10, d.target_y = kY;
    const int32_t before = structure_table.row_limit;
    tick();
    EXPECT_EQ(d.status, CHIMP_STATUS_REMOVE);
    EXPECT_EQ(d.work_structure, 0);
    EXPECT_EQ(structure_table.row_limit, before);
}

// The building over the tunnel's end takes five rounds of 10 on its tile and the ground round
// it from the 60th tick, and is brought down outright at the 65th with the tunneler.
TEST_F(SoldierTest, ATunnelBringsItsBuildingDownAtTick65) {
    const int32_t hut = structure(2, STRUCT_STABLES, kX, kY, 1, 1000);
    const int32_t t = troop(CHIMP_TUNNELER, kX, kY, 1, kTunnelerBringsDown);
    tick(59);
    EXPECT_EQ(structure_table[hut].hit_points, 1000);
    EXPECT_EQ(sounds_of(160), 0);
    tick(5);
    EXPECT_EQ(sounds_of(160), 5);
    EXPECT_LT(structure_table[hut].hit_points, 1000);
    EXPECT_EQ(structure_table[hut].state, STRUCT_STATE_FINISHED);
    EXPECT_EQ(chimp_table[t].status, CHIMP_STATUS_ALIVE);
    tick();
    EXPECT_NE(structure_table[hut].state, STRUCT_STATE_FINISHED);
    EXPECT_EQ(chimp_table[t].status, CHIMP_STATUS_REMOVE);
}

// Underground the tunneler is out of every fight: an enemy beside him never strikes him, as he
// would strike him above ground.
TEST_F(SoldierTest, ATunnelerUndergroundIsNeverStruck) {
    for (const bool underground : {true, false}) {
        const int32_t t = troop(CHIMP_TUNNELER, kX, kY, 1, underground ? 3 : 0);
        chimp_table[t].underground = underground ? 1 : 0;
        chimp_table[t].step_state = underground ? 2 : 0;
        const int32_t s = troop(CHIMP_SWORDSMAN, kX + 1, kY, 2, 1);
        chimp_table.rebuild_player_enemy_list(2);
        chimp_table[s].enemyD = 8;
        const int32_t hps = chimp_table[t].hps;
        tick(20);
        EXPECT_EQ(chimp_table[t].hps == hps, underground) << underground;
        EXPECT_EQ(chimp_table[s].fight_target == t, !underground) << underground;
        chimp_table.remove_chimp(t);
        chimp_table.remove_chimp(s);
        tick();
    }
}

// ---- Monks ---------------------------------------------------------------------------------

// Only the cathedral sends its new monks to gather; any other hire decides on the next tick.
TEST_F(SoldierTest, AMonkGathersOnlyWhenTheCathedralHiredHim) {
    struct Case {
        int32_t hall;
        int16_t first, second;
    };
    for (const Case k :
         {Case{STRUCT_CHURCH3, AI_STATUS_GATHER, AI_STATUS_GATHER}, Case{STRUCT_CHURCH2, 0, 1}}) {
        const int32_t hall = structure(1, k.hall, kX + 10, kY, 2, 100);
        structure_table[hall].access_x = kX + 9, structure_table[hall].access_y = kY;
        const int32_t m = troop(CHIMP_MONK, kX, kY, 1);
        chimp_table[m].order_pending = 1;
        chimp_table[m].work_structure = int16_t(hall);
        settle_counts();
        tick();
        EXPECT_EQ(chimp_table[m].ai_status, k.first) << k.hall;
        EXPECT_EQ(chimp_table[m].order_pending, 0);
        EXPECT_EQ(players[1].monk_gather_count, k.hall == STRUCT_CHURCH3 ? 1 : 0);
        tick();
        EXPECT_EQ(chimp_table[m].ai_status, k.second) << k.hall;
        chimp_table.remove_chimp(m);
        structure_table.mark_structure_removed(hall);
    }
}

// Enemies below 192 pixels end the monk's idle at once; at 192 it plays on.
TEST_F(SoldierTest, AMonksIdleEndsForAnEnemyBelow192) {
    for (const int16_t distance : {191, 192}) {
        const int32_t m = troop(CHIMP_MONK, kX, kY, 1, 1);
        players[1].enemies = 1;
        chimp_table[m].enemyD = distance;
        tick();
        EXPECT_EQ(chimp_table[m].ai_status, distance < 192 ? 0 : 1) << distance;
        chimp_table.remove_chimp(m);
    }
}

// The monk's four blows come round as A, B, A and C; an odd stagger swings A for the C.
TEST_F(SoldierTest, AMonksFourthBlowIsLongOnlyForAnEvenStagger) {
    for (const int32_t stagger : {2, 3}) {
        const int32_t m = troop(CHIMP_MONK, kX, kY, 1, AI_STATUS_STRIKE);
        Chimp& c = chimp_table[m];
        c.random = stagger;
        c.idle_anim = 0;
        std::vector<int32_t> highest;
        for (int32_t blow = 0; blow < 4; ++blow) {
            c.ai_status = AI_STATUS_STRIKE;
            c.anim_frame_no = 0;
            int32_t top = 0;
            for (int32_t t = 0; t < 100 && c.ai_status == AI_STATUS_STRIKE && c.idle_anim == blow;
                 ++t) {
                tick();
                top = std::max<int32_t>(top, c.anim_frame);
            }
            highest.push_back(top);
        }
        const std::vector<int32_t> expected =
            stagger & 1 ? std::vector<int32_t>{4, 9, 4, 4} : std::vector<int32_t>{4, 9, 4, 16};
        EXPECT_EQ(highest, expected) << stagger;
        chimp_table.remove_chimp(m);
    }
}

}  // namespace
