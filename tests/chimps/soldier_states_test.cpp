// The troops' shared states and their own steps: what the decision step chooses, the fire
// cycle's release, blows at walls and structures, moat diggers' counts, the corpse's credit and
// the tribe leader's call to attack.
#include <gtest/gtest.h>

#include "ai/siege_ai.h"
#include "behaviours/soldier_states.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/soldier_fixture.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/map_search.h"
#include "world/world_map.h"

namespace soldier_states_test {

namespace {

constexpr int16_t kReady = 4, kAim = 5, kShoot = 6;
constexpr int16_t TARGET_SEARCH = 3, TARGET_CHIMP = 4, TARGET_POINT = 5, TARGET_DIG_MOAT = 6,
                  TARGET_PITCH_DITCH = 34;

void remove_all() {
    for (int32_t r = 1; r < kChimpRows; ++r)
        if (chimp_table[r].status != CHIMP_STATUS_FREE) chimp_table.remove_chimp(r);
}

// The decision step of the shooters: within 400 pixels they shoot what is in range or stand
// alert; beyond it they idle, whatever is in range.
TEST_F(SoldierTest, ShootersDecideBySightThenRange) {
    struct Case {
        int16_t type;
        int16_t enemy_distance;
        bool enemy_in_range;
        int16_t expected;
    };
    for (const Case k :
         {Case{CHIMP_ARCHER, 400, false, 8}, Case{CHIMP_ARCHER, 400, true, kReady},
          Case{CHIMP_ARCHER, 401, true, 11}, Case{CHIMP_XBOWMAN, 400, false, 2},
          Case{CHIMP_XBOWMAN, 400, true, kReady}, Case{CHIMP_XBOWMAN, 401, true, 1}}) {
        const int32_t s = troop(k.type, kX, kY, 1);
        if (k.enemy_in_range) troop(CHIMP_SPEARMAN, kX + 20, kY, 2, 1);
        chimp_table.rebuild_player_enemy_list(1);
        chimp_table[s].enemyD = k.enemy_distance;
        tick();
        EXPECT_EQ(chimp_table[s].ai_status, k.expected)
            << k.type << " at " << k.enemy_distance << (k.enemy_in_range ? " with" : " without");
        remove_all();
        tick();
    }
}

// A spearman near an enemy looks for ladders only from a wall and only within 12 tiles.
TEST_F(SoldierTest, ASpearmanGoesForALadderOnlyFromAWallAndWithin96) {
    map().fill(kX - 6, kY, kX + 6, kY, '#');
    map().update_passability();
    const int32_t ladder = troop(CHIMP_LADDERMAN, kX + 2, kY + 1, 2, kLadderStanding);
    stand_ladder(ladder, kX + 2, kY);
    struct Case {
        int32_t y;
        int16_t enemy_distance;
        int16_t expected;
    };
    for (const Case k : {Case{kY, 96, 3}, Case{kY, 97, 2}, Case{kY + 3, 96, 2}}) {
        const int32_t s = troop(CHIMP_SPEARMAN, kX, k.y, 1);
        chimp_table.rebuild_player_enemy_list(1);
        chimp_table[s].enemyD = k.enemy_distance;
        chimp_table[ladder].countdown_682 = 0;
        tick();
        EXPECT_EQ(chimp_table[s].ai_status, k.expected) << k.y << " at " << k.enemy_distance;
        chimp_table.remove_chimp(s);
        tick();
    }
}

// A postponed attack keeps every waiting type in its waiting step with enemies all round, while
// the chimp tick still makes one strike at an enemy beside it; the crossbowman never waits.
TEST_F(SoldierTest, APostponedAttackKeepsUnitsWaitingButAnEnemyBesideIsStruck) {
    players[1].invasion_countdown = 100000;
    struct Case {
        int16_t type;
        int16_t expected;
    };
    for (const Case k :
         {Case{CHIMP_ARCHER, 7}, Case{CHIMP_SPEARMAN, 6}, Case{CHIMP_PIKEMAN, 3},
          Case{CHIMP_MACEMAN, 3}, Case{CHIMP_SWORDSMAN, 3}, Case{CHIMP_XBOWMAN, kReady}}) {
        const int32_t waiting = troop(k.type, kX, kY, 1);
        const int32_t striking = troop(k.type, kX + 10, kY, 1);
        troop(CHIMP_SWORDSMAN, kX + 11, kY, 2, 1);
        chimp_table.rebuild_player_enemy_list(1);
        chimp_table[waiting].enemyD = 80;
        chimp_table[striking].enemyD = 8;
        tick();
        EXPECT_EQ(chimp_table[waiting].ai_status, k.expected) << k.type;
        EXPECT_EQ(chimp_table[striking].ai_status, AI_STATUS_STRIKE) << k.type;
        remove_all();
        tick();
    }
}

// The fire cycle looses one arrow per pass through the shoot table, on the tick the release
// frame is reached; told to shoot now, it looses at once and forgets the word.
TEST_F(SoldierTest, OneArrowPerShootPassAndShootNowAtOnce) {
    const int32_t a = troop(CHIMP_ARCHER, kX, kY, 1, kShoot);
    Chimp& c = chimp_table[a];
    c.target_type = TARGET_POINT;
    c.target_x = kX + 10, c.target_y = kY;
    c.shot_target = -2;
    c.aim_x = int16_t((kX + 10) * 8 + 4), c.aim_y = int16_t(kY * 8 + 4);
    c.aim_z = 8;
    int32_t ticks = 0;
    while (c.ai_status == kShoot && ticks++ < 200)
        tick();
    EXPECT_EQ(flies_in_flight(), 1);
    EXPECT_EQ(sounds_of(5), 1);

    c.ai_status = kShoot;
    c.anim_frame_no = 0;
    soldier::shoot_now(c) = 1;
    tick();
    EXPECT_EQ(flies_in_flight(), 2);
    EXPECT_EQ(soldier::shoot_now(c), 0);
}

// A target that steps behind a wall between aim and release is not shot at: the archer takes
// aim again, at the place where it was seen.
TEST_F(SoldierTest, ATargetBehindAWallAtReleaseGetsNoArrow) {
    const int32_t a = troop(CHIMP_ARCHER, kX, kY, 1, kShoot);
    const int32_t e = troop(CHIMP_SPEARMAN, kX + 6, kY, 2, 1);
    chimp_table.rebuild_player_enemy_list(1);
    Chimp& c = chimp_table[a];
    c.shot_target = int16_t(e);
    c.shot_target_serial = chimp_table[e].serial;
    c.target_type = TARGET_SEARCH;
    const int32_t tower = structure(2, STRUCT_TOWER1, kX + 3, kY - 1, 3, 1000);
    for (int32_t y = kY - 1; y <= kY + 1; ++y)
        for (int32_t x = kX + 3; x <= kX + 5; ++x)
            world_map.height_layer[size_t(map_rows.tile_index(x, y))] = 200;
    ASSERT_NE(tower, 0);
    int32_t ticks = 0;
    while (c.ai_status == kShoot && ticks++ < 200)
        tick();
    EXPECT_EQ(flies_in_flight(), 0);
    EXPECT_TRUE(c.ai_status == kAim || c.ai_status == 0) << c.ai_status;
}

// Within 3 tiles and 45 height units of a burning brazier arrows are lit: 91 at a chimp, 92 at
// anything else, 93 at a pitch ditch, with the flame-arrow sounds; without one, 1 and 24.
TEST_F(SoldierTest, ABrazierNearLightsTheArrows) {
    const int32_t ditch = world_map.add_pitch_ditch(2, kX + 8, kY + 2);
    ASSERT_NE(ditch, 0);
    // In flight every arrow is an arrow: the kind shows in whether it follows a chimp and in
    // the lit kind it keeps (1 for 91 and 92, 2 for 93).
    struct Case {
        int16_t target_type;
        bool brazier;
        bool at_chimp;
        int32_t lit;
        int32_t sound;
    };
    for (const Case k :
         {Case{TARGET_CHIMP, false, true, 0, 5}, Case{TARGET_CHIMP, true, true, 1, 172},
          Case{TARGET_POINT, false, false, 0, 5}, Case{TARGET_POINT, true, false, 1, 172},
          Case{TARGET_PITCH_DITCH, true, false, 2, 172}}) {
        Fly& brazier = fly_table.rows[size_t(kReservedFlyRows)];
        brazier = {};
        if (k.brazier) {
            brazier.state = FLY_STATE_ACTIVE;
            brazier.type = FLY_BRAZIER;
            brazier.tile_x = kX + 3, brazier.tile_y = kY;
            brazier.z = 40;
        }
        const int32_t a = troop(CHIMP_ARCHER, kX, kY, 1, kShoot);
        const int32_t e = troop(CHIMP_SPEARMAN, kX + 8, kY, 2, 1);
        Chimp& c = chimp_table[a];
        c.target_type = k.target_type;
        c.shot_target = k.target_type == TARGET_CHIMP ? int16_t(e) : int16_t(-1);
        c.shot_target_serial = chimp_table[e].serial;
        c.target_object = int16_t(ditch);
        c.aim_x = int16_t((kX + 8) * 8 + 4), c.aim_y = int16_t(kY * 8 + 4);
        const int32_t sounds = sounds_of(k.sound);
        for (int32_t t = 0; t < 200 && flies_in_flight() == 0; ++t)
            tick();
        const Fly* f = last_fly();
        ASSERT_NE(f, nullptr) << k.target_type;
        EXPECT_EQ(f->type, FLY_ARROW);
        EXPECT_EQ(f->target > 0, k.at_chimp) << k.target_type << (k.brazier ? " lit" : "");
        EXPECT_EQ(f->sub_kind, k.lit) << k.target_type << (k.brazier ? " lit" : "");
        EXPECT_EQ(sounds_of(k.sound), sounds + 1) << k.target_type;
        remove_all();
        fly_table.clear_flies();
        tick();
    }
}

// One blow's damage by type, on a wall tile in a straight run (every second blow is dealt to
// walls), on a gate or tower, and on any other structure.
TEST_F(SoldierTest, EachTypeHitsWallsGatesAndOtherStructuresByItsOwnTable) {
    struct Case {
        int16_t type;
        int32_t wall, gate, other;
    };
    const int32_t wall_tile = map_rows.tile_index(kX, kY - 1);
    const int32_t gate = structure(2, STRUCT_GATE_MAIN, kX + 20, kY - 1, 1, 1000);
    const int32_t hut = structure(2, STRUCT_STABLES, kX + 40, kY - 1, 1, 1000);
    for (const Case k :
         {Case{CHIMP_ARCHER, 2, 1, 4}, Case{CHIMP_XBOWMAN, 2, 2, 4}, Case{CHIMP_SPEARMAN, 4, 3, 8},
          Case{CHIMP_PIKEMAN, 6, 4, 20}, Case{CHIMP_MACEMAN, 6, 4, 35},
          Case{CHIMP_SWORDSMAN, 10, 6, 70}, Case{CHIMP_KNIGHT, 10, 6, 70},
          Case{CHIMP_TUNNELER, 6, 4, 20}, Case{CHIMP_MONK, 4, 3, 20}}) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const size_t t = size_t(map_rows.tile_index(kX + dx, kY - 1));
            world_map.logic_layer[t] = LOGIC_WALL;
            world_map.base_height_layer[t] = 8;
            world_map.height_layer[t] = 60;
            world_map.owner_layer[t] = 1;  // player 2
            world_map.damage_layer[t] = 1;
        }
        const auto blows = [&](int32_t x, int32_t target_tile, int32_t n) {
            const int32_t u = troop(k.type, x, kY, 1, AI_STATUS_ATTACK_TILE);
            Chimp& c = chimp_table[u];
            c.target_tile = target_tile;
            c.target_x = int16_t(x), c.target_y = int16_t(kY - 1);
            for (int32_t done = 0, t = 0; done < n && t < 400; ++t) {
                const uint8_t before = soldier::blow_count(c);
                tick();
                done += soldier::blow_count(c) != before;
            }
            chimp_table.remove_chimp(u);
        };
        blows(kX, wall_tile, 2);
        EXPECT_EQ(60 - world_map.height_layer[size_t(wall_tile)], k.wall) << k.type;
        structure_table[gate].hit_points = 1000;
        blows(kX + 20, map_rows.tile_index(kX + 20, kY - 1), 1);
        EXPECT_EQ(1000 - structure_table[gate].hit_points, k.gate) << k.type;
        structure_table[hut].hit_points = 1000;
        blows(kX + 40, map_rows.tile_index(kX + 40, kY - 1), 1);
        EXPECT_EQ(1000 - structure_table[hut].hit_points, k.other) << k.type;
        tick();
    }
}

// A computer's unit hitting a wall tile far inside the castle it attacks (its castle-distance
// value more than 15 above the attack's limit), with no other target and no gate to go round by:
// the archer and those the archer's rule covers keep hitting, the others stop.
TEST_F(SoldierTest, DeepInTheCastleOnlyArcherLikeUnitsKeepHittingAWall) {
    make_player_2_computer();
    siege_ai.sets[1].target_player = 1;
    siege_ai.sets[1].hack_min = 0;
    // A lone wall tile with a man of the attacker's own on it: no other wall to go on to, no
    // free place beside it to hit it from.
    const int32_t wall = map_rows.tile_index(kX, kY - 1);
    world_map.logic_layer[size_t(wall)] = LOGIC_WALL;
    world_map.base_height_layer[size_t(wall)] = 8;
    world_map.height_layer[size_t(wall)] = 200;
    world_map.damage_layer[size_t(wall)] = 1;
    place(CHIMP_PEASANT, kX, kY - 1, 2);
    struct Case {
        int16_t type;
        bool keeps_hitting;
    };
    const Case cases[] = {
        {CHIMP_ARCHER, true},       {CHIMP_XBOWMAN, true},
        {CHIMP_KNIGHT, true},       {CHIMP_TUNNELER, true},
        {CHIMP_MONK, true},         {CHIMP_ARAB_ARCHER, true},
        {CHIMP_SLINGER, true},      {CHIMP_GRENADIER, true},
        {CHIMP_HORSE_ARCHER, true}, {CHIMP_SPEARMAN, false},
        {CHIMP_PIKEMAN, false},     {CHIMP_MACEMAN, false},
        {CHIMP_SWORDSMAN, false},   {CHIMP_ARAB_SWORDSMAN, false},
        {CHIMP_ASSASSIN, false},
    };
    for (const int32_t value : {15, 16}) {
        world_map.player_tile_maps[1][size_t(wall)] = uint8_t(value);
        for (const Case& k : cases) {
            const int32_t u = troop(k.type, kX, kY, 2, AI_STATUS_ATTACK_TILE);
            Chimp& c = chimp_table[u];
            c.target_tile = wall;
            c.target_x = kX, c.target_y = int16_t(kY - 1);
            const uint8_t before = soldier::blow_count(c);
            for (int32_t t = 0; t < 400 && soldier::blow_count(c) == before; ++t)
                tick();
            ASSERT_NE(soldier::blow_count(c), before) << k.type;
            ASSERT_NE(world_map.logic_layer[size_t(wall)] & LOGIC_WALL, 0u) << "still standing";
            const bool keeps = value <= 15 || k.keeps_hitting;
            EXPECT_EQ(c.ai_status == AI_STATUS_ATTACK_TILE, keeps) << k.type << " at " << value;
            chimp_table.remove_chimp(u);
            tick();
        }
    }
}

// A computer's unit hitting a structure deep inside the castle it attacks: a gate or tower more
// than 10 above the attack's limit is left (no other target, so the unit stops); any other
// building is hit on however deep it stands.
TEST_F(SoldierTest, DeepInTheCastleAComputersUnitLeavesAGateOrTowerButNotOtherBuildings) {
    make_player_2_computer();
    siege_ai.sets[1].target_player = 1;
    siege_ai.sets[1].hack_min = 0;
    struct Case {
        int32_t type, value;
        bool keeps_hitting;
    };
    const Case cases[] = {
        {STRUCT_GATE_MAIN, 10, true}, {STRUCT_GATE_MAIN, 11, false}, {STRUCT_TOWER1, 11, false},
        {STRUCT_STABLES, 11, true},   {STRUCT_HOUSE1, 200, true},
    };
    int32_t x = kX;
    for (const Case& k : cases) {
        x += 10;
        const int32_t building = structure(1, k.type, x, kY - 1, 1, 1000);
        const int32_t tile = map_rows.tile_index(x, kY - 1);
        world_map.player_tile_maps[1][size_t(tile)] = uint8_t(k.value);
        const int32_t u = troop(CHIMP_MACEMAN, x, kY, 2, AI_STATUS_ATTACK_TILE);
        Chimp& c = chimp_table[u];
        c.target_tile = tile;
        c.target_x = int16_t(x), c.target_y = int16_t(kY - 1);
        const uint8_t before = soldier::blow_count(c);
        for (int32_t t = 0; t < 400 && soldier::blow_count(c) == before; ++t)
            tick();
        ASSERT_NE(soldier::blow_count(c), before) << k.type;
        ASSERT_GT(structure_table[building].hit_points, 0) << "still standing";
        EXPECT_EQ(c.ai_status == AI_STATUS_ATTACK_TILE, k.keeps_hitting)
            << "type " << k.type << " at " << k.value;
        chimp_table.remove_chimp(u);
        tick();
    }
}

// On the way to their gathering spot the troops hired for gold walk slower, the horse archer
// slowest; the foot fighters and the horse archer hold their tribe's stance there.
TEST_F(SoldierTest, TroopsWalkToTheirGatheringSpotAtTheirOwnPace) {
    struct Case {
        int16_t type;
        int16_t penalty;
        bool stance;
    };
    for (const Case k : {Case{CHIMP_ARCHER, 0, false}, Case{CHIMP_SPEARMAN, 0, true},
                         Case{CHIMP_ARAB_ARCHER, 1, false}, Case{CHIMP_SLINGER, 1, false},
                         Case{CHIMP_GRENADIER, 1, false}, Case{CHIMP_HORSE_ARCHER, 2, true},
                         Case{CHIMP_SLAVE, 1, true}, Case{CHIMP_ASSASSIN, 1, true},
                         Case{CHIMP_ARAB_SWORDSMAN, 0, true}}) {
        const int32_t u = troop(k.type, kX, kY, 1, AI_STATUS_GATHER);
        Chimp& c = chimp_table[u];
        ASSERT_NE(chimp_table.chimp_move_to(u, kX + 10, kY, 0), 0);
        c.extra_steps = 5;
        tick();
        EXPECT_EQ(c.ai_status, AI_STATUS_GATHER) << k.type;
        EXPECT_EQ(c.extra_steps, k.penalty) << k.type;
        EXPECT_EQ(soldier::stance_active(c) != 0, k.stance) << k.type;
        remove_all();
        tick();
    }
}

// Two diggers on one site count 20 each; the one who gives up takes only his own 20 off. A wall
// met under the moat-filling task adds its 20 too, and the byte stops at its top.
TEST_F(SoldierTest, DiggersCountTwentyEachOnTheirSite) {
    const int32_t site = world_map.add_moat_site(1, kX + 4, kY, 0);
    ASSERT_NE(site, 0);
    world_map.logic_layer[size_t(world_map.moat_sites[size_t(site)].tile)] |= LOGIC_MOAT_SITE;
    world_map.recount_moat_site_limit();
    const int32_t a = troop(CHIMP_SPEARMAN, kX, kY, 1);
    const int32_t b = troop(CHIMP_SPEARMAN, kX, kY + 2, 1);
    chimp_table[a].target_type = chimp_table[b].target_type = TARGET_DIG_MOAT;
    tick();
    const MoatSite& m = world_map.moat_sites[size_t(site)];
    EXPECT_EQ(chimp_table[a].ai_status, AI_STATUS_DIG_MOAT);
    EXPECT_EQ(chimp_table[b].ai_status, AI_STATUS_DIG_MOAT);
    EXPECT_EQ(m.assigned, 40);
    // b gives up when his dig tile turns out to lie off the play area.
    walk_until_idle(b);
    ASSERT_EQ(chimp_table[b].ai_status, AI_STATUS_DIG_MOAT);
    chimp_table[b].target_type = TARGET_SEARCH;
    soldier::dig_tile_x(chimp_table[b]) = 0;
    soldier::dig_tile_y(chimp_table[b]) = 0;
    tick();
    EXPECT_NE(chimp_table[b].ai_status, AI_STATUS_DIG_MOAT);
    EXPECT_EQ(m.assigned, 20);

    world_map.moat_sites[size_t(site)].assigned = 120;
    Chimp& c = chimp_table[b];
    c.target_tile = m.tile;
    enter_moat_filling_on_task(b);
    EXPECT_EQ(c.ai_status, AI_STATUS_FILL_MOAT);
    EXPECT_EQ(c.moat_site, site);
    EXPECT_EQ(m.assigned, 127);
}

// A corpse is removed 33 ticks after death; the loss is credited to the statistics and the
// tallies unless the unit was disbanded.
TEST_F(SoldierTest, ACorpseCreditsItsLossUnlessDisbanded) {
    for (const bool disbanded : {false, true}) {
        const int32_t u = troop(CHIMP_MACEMAN, kX, kY, 1, AI_STATUS_DEAD);
        Chimp& c = chimp_table[u];
        c.killer_player = 2;
        c.cast_out = disbanded ? 1 : 0;
        const int32_t lost = players[1].units_lost;
        const int32_t tally = players.game_state.unit_loss_counters[2];
        tick(32);
        EXPECT_EQ(c.status, CHIMP_STATUS_ALIVE);
        tick();
        EXPECT_EQ(c.status, CHIMP_STATUS_REMOVE);
        EXPECT_EQ(players[1].units_lost - lost, disbanded ? 0 : 1);
        EXPECT_EQ(players.game_state.unit_loss_counters[2] - tally, disbanded ? 0 : 1);
        tick();
    }
    // A killer word out of range from a saved row counts as nobody's.
    const int32_t u = troop(CHIMP_MACEMAN, kX, kY, 1, AI_STATUS_DEAD);
    chimp_table[u].killer_player = 300;
    tick(33);
    EXPECT_EQ(players.game_state.unit_loss_counters[0], 1);
}

// A unit whose tribe withdraws off the map (task 1024) becomes a corpse where it arrives.
TEST_F(SoldierTest, AWithdrawingUnitVanishesOnArrival) {
    const int32_t u = troop(CHIMP_SPEARMAN, kX, kY, 1);
    const int32_t t = tribe_table.alloc_tribe(1);
    tribe_table.add_chimp_to_tribe(u, t);
    tribe_table.rows[size_t(t)].task = 1024;
    ASSERT_TRUE(chimp_table.chimp_move_to(u, kX + 2, kY, 0));
    chimp_table[u].ai_status = AI_STATUS_WALK;
    walk_until_idle(u);
    tick();
    EXPECT_EQ(chimp_table[u].ai_status, AI_STATUS_DEAD);
    tick(33);
    EXPECT_EQ(chimp_table[u].status, CHIMP_STATUS_REMOVE);
}

// A ranged leader on a route calls its tribe at the first enemy it can shoot, at most once in
// 32 ticks and never under stance 0.
TEST_F(SoldierTest, ARangedLeaderCallsItsTribeToAttackByStance) {
    for (const int16_t stance : {0, 1, 2}) {
        const int32_t leader = troop(CHIMP_ARCHER, kX - 40, kY, 1);
        const int32_t enemy = troop(CHIMP_SWORDSMAN, kX - 10, kY + 30, 2, 1);
        const int32_t t = tribe_table.alloc_tribe(1);
        tribe_table.add_chimp_to_tribe(leader, t);
        Tribe& tribe = tribe_table.rows[size_t(t)];
        tribe.stance = stance;
        tribe.route_mode = 1;
        chimp_table.rebuild_player_enemy_list(1);
        int32_t calls = 0;
        for (int32_t i = 0; i < 64; ++i) {
            Chimp& c = chimp_table[leader];
            c.ai_status = AI_STATUS_WALK;
            c.target_type = TARGET_SEARCH;
            if (c.route_index >= c.route_length)
                chimp_table.chimp_move_to(leader, kX + 40, kY - 30, 0);
            tick();
            calls += c.target_type == TARGET_CHIMP && c.target_chimp == enemy;
        }
        EXPECT_EQ(calls, stance == 0 ? 0 : 2) << stance;
        remove_all();
        tick();
    }
}

// A crossbowman told to shoot at a pitch ditch follows his own sightings; his bolt at a point
// leaves for the aim height itself, an archer's arrow for 30 above it.
TEST_F(SoldierTest, CrossbowsLeaveDitchesAloneAndShootPointsAtAimHeight) {
    const int32_t x = troop(CHIMP_XBOWMAN, kX, kY, 1, 1);
    chimp_table[x].target_type = TARGET_PITCH_DITCH;
    tick();
    EXPECT_EQ(chimp_table[x].target_type, TARGET_SEARCH);
    chimp_table.remove_chimp(x);
    tick();
    for (const int16_t type : {CHIMP_XBOWMAN, CHIMP_ARCHER}) {
        const int32_t u = troop(type, kX, kY, 1, kShoot);
        Chimp& c = chimp_table[u];
        c.target_type = TARGET_POINT;
        c.shot_target = -2;
        c.aim_x = int16_t((kX + 10) * 8 + 4), c.aim_y = int16_t(kY * 8 + 4);
        c.aim_z = 40;
        for (int32_t t = 0; t < 200 && flies_in_flight() == 0; ++t) {
            c.aim_z = 40;  // the spread of the shot moves the point, not what the test reads
            tick();
        }
        ASSERT_NE(last_fly(), nullptr) << type;
        EXPECT_EQ(last_fly()->target_z - c.aim_z, type == CHIMP_XBOWMAN ? 0 : 30) << type;
        remove_all();
        fly_table.clear_flies();
        tick();
    }
}

// An order to set a pitch ditch alight: the bowmen keep it until the ditch burns, the slinger,
// the fire thrower and the horse archer keep it whatever the ditch does (their shot finds out),
// the crossbowman and the foot soldiers drop it at once.
TEST_F(SoldierTest, APitchDitchOrderIsKeptByThoseWhoShootAtDitches) {
    constexpr int32_t kDitch = 5;
    struct Case {
        int16_t type, step, ditch_state;
        bool kept;
    };
    const Case cases[] = {
        {CHIMP_ARCHER, 8, 1, true},      {CHIMP_ARCHER, 8, 2, false},
        {CHIMP_ARAB_ARCHER, 8, 1, true}, {CHIMP_ARAB_ARCHER, 8, 3, false},
        {CHIMP_SLINGER, 8, 1, true},     {CHIMP_SLINGER, 8, 2, true},
        {CHIMP_GRENADIER, 8, 1, true},   {CHIMP_HORSE_ARCHER, 1, 1, true},
        {CHIMP_XBOWMAN, 2, 1, false},    {CHIMP_SPEARMAN, 2, 1, false},
    };
    for (const Case& k : cases) {
        PitchDitch& d = world_map.pitch_ditches[kDitch];
        d = {map_rows.tile_index(kX + 8, kY),
             7,
             2,
             int16_t(kX + 8),
             int16_t(kY),
             0,
             k.ditch_state,
             0};
        const int32_t u = troop(k.type, kX, kY, 1, k.step);
        Chimp& c = chimp_table[u];
        c.target_type = TARGET_PITCH_DITCH;
        c.target_object = kDitch;
        c.target_serial = d.serial;
        tick();
        EXPECT_EQ(c.target_type, k.kept ? TARGET_PITCH_DITCH : TARGET_SEARCH)
            << k.type << " at a ditch in state " << k.ditch_state;
        remove_all();
        tick();
    }
}

// A bowman never sits on a wall or a tower's top; one seated there stands up at the end of
// his animation. Selected outside network games, a seated one stands up at once. The Arab
// archer sits by the archer's rules, on his own animations.
TEST_F(SoldierTest, BowmenSitOnlyOnOpenGround) {
    struct Case {
        bool on_wall;
        bool seated;
        bool selected;
        int16_t selector;
    };
    for (const auto& [type, seated_selector] :
         {std::pair<int16_t, int16_t>{CHIMP_ARCHER, 107}, {CHIMP_ARAB_ARCHER, 106}}) {
        for (const Case k : {Case{false, false, false, 101}, Case{true, false, false, 102},
                             Case{true, true, false, 100}, Case{false, true, true, 100}}) {
            const size_t t = size_t(map_rows.tile_index(kX, kY));
            world_map.logic_layer[t] = k.on_wall ? LOGIC_WALL : 0;
            const int32_t a = troop(type, kX, kY, 1, 11);
            Chimp& c = chimp_table[a];
            c.seated = k.seated;
            c.selected = k.selected;
            c.idle_anim = k.seated ? seated_selector : 102;
            c.anim_frame_no = 400;  // at the end of whichever animation
            tick();
            EXPECT_EQ(c.idle_anim, k.selector) << type << k.on_wall << k.seated << k.selected;
            EXPECT_EQ(c.ai_status, 11) << type;
            remove_all();
            world_map.logic_layer[t] = 0;
            tick();
        }
    }
}

// Bowmen idling on one tile spread out at the end of an animation.
TEST_F(SoldierTest, IdleBowmenOnOneTileSpreadOut) {
    for (const int16_t type : {CHIMP_ARCHER, CHIMP_ARAB_ARCHER}) {
        const int32_t a = troop(type, kX, kY, 1, 11), b = troop(type, kX, kY, 1, 11);
        for (const int32_t r : {a, b}) {
            chimp_table[r].idle_anim = 102;
            chimp_table[r].anim_frame_no = 400;
        }
        tick();
        EXPECT_TRUE(chimp_table[a].ai_status == AI_STATUS_WALK ||
                    chimp_table[b].ai_status == AI_STATUS_WALK)
            << type;
        remove_all();
        tick();
    }
}

// A swordsman's blade clangs on armed soldiers and not on a peasant; a maceman's swing swishes
// only at someone, and a swing with nobody to hit is silent.
TEST_F(SoldierTest, AStrikeSoundsOnlyOnWhatItHits) {
    struct Case {
        int16_t striker, victim;
        bool at_someone;
        int32_t sound, heard;
    };
    for (const Case& k : {Case{CHIMP_SWORDSMAN, CHIMP_KNIGHT, true, 65, 1},
                          Case{CHIMP_SWORDSMAN, CHIMP_PEASANT, true, 65, 0},
                          Case{CHIMP_MACEMAN, CHIMP_PEASANT, true, 145, 1},
                          Case{CHIMP_MACEMAN, CHIMP_PEASANT, false, 145, 0}}) {
        const int32_t s = troop(k.striker, kX, kY, 1, AI_STATUS_STRIKE);
        const int32_t v = troop(k.victim, kX + 1, kY, 2);
        Chimp& c = chimp_table[s];
        c.idle_anim = 0;
        const int32_t before = sounds_of(k.sound);
        for (int32_t t = 0; t < 20; ++t) {
            c.fight_target = int16_t(k.at_someone ? v : 0);
            c.ai_status = AI_STATUS_STRIKE;
            tick();
        }
        EXPECT_EQ(sounds_of(k.sound) - before, k.heard)
            << k.striker << " " << k.victim << " " << k.at_someone;
        remove_all();
        tick();
    }
}

// Laddermen and tunnelers wear their owner's colour, whatever they were drawn in before.
TEST_F(SoldierTest, LaddermenAndTunnelersWearTheirOwnersColour) {
    for (const int16_t type : {CHIMP_LADDERMAN, CHIMP_TUNNELER}) {
        const int32_t u = troop(type, kX, kY, 2, 0);
        chimp_table[u].colour = 0;
        tick();
        EXPECT_EQ(chimp_table[u].colour, 2) << type;
        remove_all();
        tick();
    }
}

}  // namespace

}  // namespace soldier_states_test
