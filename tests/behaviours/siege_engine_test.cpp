#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "behaviours/behaviour_table.h"
#include "behaviours/siege_engines.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/behaviours/siege_fixture.h"
#include "world/fly_table.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// A catapult needs two: one engineer beside it, even ordered to it, leaves it unmanned; it shows
// no crew and never throws.
TEST_F(SiegeEngineTest, OneEngineerLeavesACatapultUnmanned) {
    human(1);
    const int32_t e = engine(1, CHIMP_CATAPULT, kMiddle, kMiddle, 0, ENGINE_UNMANNED);
    const int32_t man = ordered_engineer(1, e);
    chimp_table[e].target_type = ENGINE_TARGET_POINT;
    chimp_table[e].target_x = kMiddle + 20;
    chimp_table[e].target_y = kMiddle;
    tick(64);
    EXPECT_EQ(chimp_table[e].ai_status, ENGINE_UNMANNED);
    EXPECT_EQ(chimp_table[e].crew, 0);
    EXPECT_EQ(chimp_table[e].gfx_layer2, 0);
    EXPECT_EQ(chimp_table[man].ai_status, 0);
    EXPECT_TRUE(flies_from(e).empty());
}

// Who mans an unmanned engine on its crew search: its own owner's full crew first, else the
// first player with a full crew beside it, who captures it into a tribe of his own.
TEST_F(SiegeEngineTest, FullCrewsManOrCaptureAnEngine) {
    struct Case {
        int32_t type;
        int16_t own, enemy;  // engineers of the owner (2) and of player 3 ordered to it
        int32_t owner_after;
        int16_t crew_after;
        bool no_tribe_rows = false;
        bool search_tick = true;
    };
    const Case cases[] = {
        {CHIMP_CATAPULT, 0, 2, 3, 2},
        {CHIMP_CATAPULT, 2, 2, 2, 2},
        {CHIMP_CATAPULT, 1, 2, 3, 2},
        {CHIMP_CATAPULT, 0, 1, 2, 0},
        {CHIMP_TREBUCHET, 0, 3, 3, 3},
        {CHIMP_BATTERING_RAM, 0, 4, 3, 4},
        {CHIMP_SIEGE_TOWER, 0, 3, 2, 0},
        // Tower engines are manned only by their own side.
        {CHIMP_MANGONEL, 0, 2, 2, 0},
        {CHIMP_BALLISTA, 2, 0, 2, 2},
        // With no tribe row left the captured engine stays without a tribe.
        {CHIMP_CATAPULT, 0, 2, 3, 2, true},
        // Off its one tick in sixteen nobody is looked for.
        {CHIMP_CATAPULT, 0, 2, 2, 0, false, false},
        // The shield is manned by one: its owner's man beats an enemy's.
        {CHIMP_PORTABLE_SHIELD, 1, 1, 2, 1},
        {CHIMP_PORTABLE_SHIELD, 0, 1, 3, 1},
        {CHIMP_PORTABLE_SHIELD, 0, 1, 3, 1, true},
    };
    for (const Case& k : cases) {
        const int32_t e = engine(2, k.type, kMiddle, kMiddle, 0, ENGINE_UNMANNED);
        std::vector<int32_t> men;
        for (int16_t i = 0; i < k.own; ++i)
            men.push_back(ordered_engineer(2, e));
        for (int16_t i = 0; i < k.enemy; ++i)
            men.push_back(ordered_engineer(3, e));
        if (k.no_tribe_rows)
            for (Tribe& t : tribe_table.rows)
                t.state = TRIBE_STATE_IN_USE;
        // This tick is the engine's one in sixteen for its crew search.
        chimp_table[e].random = (game_session.turn & 15) ^ (k.search_tick ? 8 : 9);
        run(e);
        const Chimp& c = chimp_table[e];
        EXPECT_EQ(c.player, k.owner_after) << k.type << " " << k.own << " " << k.enemy;
        EXPECT_EQ(c.crew, k.crew_after) << k.type;
        if (k.crew_after == 0) {
            EXPECT_EQ(c.ai_status, ENGINE_UNMANNED) << k.type;
        } else {
            for (int16_t i = 0; i < k.crew_after; ++i) {
                const Chimp& m = chimp_table[c.crew_rows[size_t(i)]];
                EXPECT_EQ(m.player, k.owner_after) << k.type;
                EXPECT_EQ(m.ai_status, AI_STATUS_CHANGE_TYPE) << k.type;
                EXPECT_EQ(m.resume_status, ENGINE_CREW_HIDDEN) << k.type;
                EXPECT_EQ(m.serial, c.crew_serials[size_t(i)]);
            }
        }
        if (k.owner_after == 3) {
            if (k.no_tribe_rows) {
                EXPECT_EQ(c.tribe, 0);
            } else {
                ASSERT_NE(tribe_table.in_use(c.tribe), nullptr) << k.type;
                EXPECT_EQ(tribe_table.owner(c.tribe), 3) << k.type;
            }
        }
        TearDown();
        SetUp();
    }
}

// The engines' shots at their release frame: stones while they last, a cow while the owner has
// one, seven stones at once from a mangonel.
TEST_F(SiegeEngineTest, AShotThrowsWhatTheEngineHas) {
    struct Case {
        const char* what;
        int32_t type;
        bool human;
        int16_t target_type;
        int16_t stones;
        int32_t cows;
        int32_t flies, fly_type;
        int16_t stones_after;
        bool cow_taken;
    };
    const Case cases[] = {
        {"computer stone", CHIMP_CATAPULT, false, ENGINE_TARGET_SEARCH, 1, 0, 1, FLY_CATAPULT_STONE,
         0, false},
        {"computer 41st shot", CHIMP_CATAPULT, false, ENGINE_TARGET_SEARCH, 0, 0, 0, 0, 0, false},
        {"cow order, one cow", CHIMP_CATAPULT, true, ENGINE_TARGET_COW, 5, 1, 1, FLY_COW, 5, true},
        {"cow order, no cow", CHIMP_CATAPULT, true, ENGINE_TARGET_COW, 5, 0, 1, FLY_CATAPULT_STONE,
         4, false},
        {"trebuchet", CHIMP_TREBUCHET, false, ENGINE_TARGET_SEARCH, 3, 0, 1, FLY_TREBUCHET_STONE, 2,
         false},
        {"mangonel", CHIMP_MANGONEL, true, ENGINE_TARGET_POINT, 0, 0, 7, FLY_MANGONEL_STONE, 0,
         false},
    };
    for (const Case& k : cases) {
        if (k.human) human(1);
        const int32_t e = engine(1, k.type, kMiddle, kMiddle, 3, ENGINE_RELEASE);
        Chimp& c = chimp_table[e];
        // A new thrower holds 20 stones, a computer's 40 outside network and skirmish games.
        if (k.type != CHIMP_MANGONEL) {
            EXPECT_EQ(c.ammunition, k.human ? 20 : 40) << k.what;
        }
        c.ammunition = k.stones;
        c.target_type = k.target_type;
        c.aim_x = int16_t((kMiddle + 20) * 8);
        c.aim_y = int16_t(kMiddle * 8);
        c.aim_z = 8;
        // The release frame that throws: body 23, layer 2's 27, body 22.
        c.anim_frame_no = k.type == CHIMP_CATAPULT ? 9 : k.type == CHIMP_TREBUCHET ? 3 : 7;
        players[1].cow_shots = k.cows;
        const int32_t cow = chimp(1, CHIMP_COW, kMiddle + 5, kMiddle);
        run(e);
        const auto flies = flies_from(e);
        ASSERT_EQ(int32_t(flies.size()), k.flies) << k.what;
        for (const Fly* f : flies)
            EXPECT_EQ(f->type, k.fly_type) << k.what;
        EXPECT_EQ(c.ammunition, k.stones_after) << k.what;
        EXPECT_EQ(chimp_table[cow].status == CHIMP_STATUS_REMOVE, k.cow_taken) << k.what;
        if (k.target_type == ENGINE_TARGET_COW) {
            EXPECT_EQ(players[1].cow_shots, 0) << k.what;
            EXPECT_EQ(c.target_type, ENGINE_TARGET_SEARCH) << k.what;
        }
        TearDown();
        SetUp();
    }
}

// Seven stones leave a mangonel on one tick, each with its own scatter.
TEST_F(SiegeEngineTest, AMangonelScattersItsSevenStones) {
    human(1);
    const int32_t e = engine(1, CHIMP_MANGONEL, kMiddle, kMiddle, 2, ENGINE_RELEASE);
    Chimp& c = chimp_table[e];
    c.target_type = ENGINE_TARGET_POINT;
    c.aim_x = int16_t((kMiddle + 30) * 8);
    c.aim_y = int16_t(kMiddle * 8);
    c.aim_z = 8;
    c.anim_frame_no = 7;
    run(e);
    const auto flies = flies_from(e);
    ASSERT_EQ(flies.size(), 7u);
    int32_t distinct = 0;
    for (size_t i = 1; i < flies.size(); ++i)
        if (flies[i]->target_x != flies[0]->target_x || flies[i]->target_y != flies[0]->target_y)
            ++distinct;
    EXPECT_GT(distinct, 0);
}

// Turning to a point order: beyond its reach an engine gives up for 40 ticks.
TEST_F(SiegeEngineTest, ATargetOutOfReachIsGivenUp) {
    struct Case {
        int32_t type;
        int32_t distance;
        bool gives_up;
    };
    for (const Case k : {Case{CHIMP_CATAPULT, 75, false}, Case{CHIMP_CATAPULT, 76, true},
                         Case{CHIMP_TREBUCHET, 85, false}, Case{CHIMP_TREBUCHET, 86, true}}) {
        human(1);
        const int32_t e = engine(1, k.type, kMiddle - 40, kMiddle, 3, ENGINE_TURN);
        Chimp& c = chimp_table[e];
        c.target_type = ENGINE_TARGET_POINT;
        c.target_x = int16_t(kMiddle - 40 + k.distance);
        c.target_y = kMiddle;
        run(e);
        EXPECT_EQ(c.ai_status == ENGINE_READY, k.gives_up) << k.type << " " << k.distance;
        EXPECT_EQ(engine::wait_ticks(c), k.gives_up ? -40 : 0) << k.type << " " << k.distance;
        TearDown();
        SetUp();
    }
}

// A computer siege's catapult whose stones keep falling on open ground (or on its own side's
// walls) moves, at the end of its release, to the nearest better tile of its siege map.
TEST_F(SiegeEngineTest, MissesMoveAComputerSiegeCatapult) {
    struct Case {
        bool human;
        int16_t misses, own_hits;
        bool moves;
    };
    for (const Case k : {Case{false, 6, 0, true}, Case{false, 5, 0, false}, Case{false, 0, 5, true},
                         Case{true, 6, 0, false}}) {
        if (k.human) human(2);
        const int32_t e = engine(2, CHIMP_CATAPULT, kMiddle, kMiddle, 2, ENGINE_RELEASE);
        Chimp& c = chimp_table[e];
        c.tent_mark = engine::kSiegeTentOrigin;
        c.anim_frame_no = 15;  // past the release table's end
        for (int16_t i = 0; i < k.misses; ++i)
            chimp_table.count_landed_shot(e);
        c.friendly_hits = k.own_hits;
        run(e);
        ASSERT_EQ(c.ai_status == ENGINE_RELOCATE, k.moves) << k.misses << " " << k.own_hits;
        if (k.moves) {
            EXPECT_EQ(c.missed_shots, 0);
            EXPECT_EQ(c.friendly_hits, 0);
            auto& map = world_map.player_tile_maps[1];
            map.fill(40);
            map[size_t(map_rows.tile_index(kMiddle + 4, kMiddle))] = 20;
            engine::siege_map_player(c) = 1;
            run(e);
            EXPECT_EQ(c.destination_x, kMiddle + 4);
            EXPECT_EQ(c.destination_y, kMiddle);
        }
        TearDown();
        SetUp();
    }
}

// A ballista's bolt flies at the aim point itself at a structure or a point, 26 higher at a
// chimp; the Arab ballista's fire bolt (a bolt that burns) 30 higher at a chimp.
TEST_F(SiegeEngineTest, BoltsAreLaunchedAtTheTargetsHeight) {
    struct Case {
        int32_t type;
        bool at_chimp;
        int32_t lift, fly_type;
    };
    for (const Case k : {Case{CHIMP_BALLISTA, true, 26, FLY_BALLISTA_BOLT},
                         Case{CHIMP_BALLISTA, false, 0, FLY_BALLISTA_BOLT},
                         Case{CHIMP_ARAB_BALLISTA, true, 30, FLY_BALLISTA_BOLT},
                         Case{CHIMP_ARAB_BALLISTA, false, 0, FLY_BALLISTA_BOLT}}) {
        human(1);
        const int32_t e = engine(1, k.type, kMiddle, kMiddle, 2, ENGINE_RELEASE);
        const int32_t target = chimp(3, CHIMP_ARCHER, kMiddle + 20, kMiddle);
        Chimp& c = chimp_table[e];
        c.shot_target = int16_t(k.at_chimp ? target : -1);
        c.target_type = k.at_chimp ? ENGINE_TARGET_CHIMP : ENGINE_TARGET_POINT;
        c.aim_x = int16_t((kMiddle + 20) * 8 + 4);
        c.aim_y = int16_t(kMiddle * 8 + 4);
        c.aim_z = 8;
        c.anim_frame_no = 4;  // the bolt leaves at body 12 (ballista) and 13 (Arab ballista)
        run(e);
        const auto flies = flies_from(e);
        ASSERT_EQ(flies.size(), 1u) << k.type << " " << k.at_chimp;
        EXPECT_EQ(flies[0]->type, k.fly_type);
        EXPECT_EQ(flies[0]->target_z - c.aim_z, k.lift) << k.type << " " << k.at_chimp;
        TearDown();
        SetUp();
    }
}

// A human's ballista with no order stays still while the nearest enemy is farther than 680
// pixels, even with one in its reach; an order or a nearer enemy sets it turning.
TEST_F(SiegeEngineTest, AHumansBallistaWaitsForNearEnemiesOrOrders) {
    struct Case {
        int16_t enemy_distance;
        int16_t target_type;
        bool turns;
    };
    for (const Case k :
         {Case{700, ENGINE_TARGET_SEARCH, false}, Case{600, ENGINE_TARGET_SEARCH, true},
          Case{700, ENGINE_TARGET_POINT, true}}) {
        human(1);
        const int32_t e = engine(1, CHIMP_BALLISTA, kMiddle, kMiddle, 2);
        const int32_t enemy = chimp(3, CHIMP_ARCHER, kMiddle + 20, kMiddle);
        chimp_table[enemy].fighter = 1;
        chimp_table.rebuild_player_enemy_list(1);
        Chimp& c = chimp_table[e];
        c.enemyD = k.enemy_distance;
        c.target_type = k.target_type;
        c.target_x = kMiddle + 20;
        c.target_y = kMiddle;
        run(e);
        EXPECT_EQ(c.ai_status == ENGINE_TURN, k.turns) << k.enemy_distance << " " << k.target_type;
        if (!k.turns) {
            EXPECT_EQ(engine::wait_ticks(c), -40);
        }
        TearDown();
        SetUp();
    }
}

// A computer Arab ballista with no enemy near takes the nearest enemy building that burns
// within 52 tiles.
TEST_F(SiegeEngineTest, AnArabBallistaPicksABuildingToBurn) {
    constexpr int32_t kBuildWoodcutter = 51;
    for (const int32_t distance : {50, 55}) {
        const int32_t e = engine(2, CHIMP_ARAB_BALLISTA, kMiddle - 30, kMiddle, 2);
        const int32_t hut = build(3, kBuildWoodcutter, kMiddle - 30 + distance, kMiddle);
        ASSERT_NE(hut, 0);
        structure_table.build_enemy_target_list(2);
        Chimp& c = chimp_table[e];
        c.enemyD = 10000;
        run(e);
        if (distance <= 52) {
            EXPECT_EQ(c.target_type, ENGINE_TARGET_STRUCTURE);
            EXPECT_EQ(c.target_object, hut);
            EXPECT_EQ(c.ai_status, ENGINE_TURN);
        } else {
            EXPECT_NE(c.target_object, hut);
            EXPECT_EQ(c.ai_status, ENGINE_READY);
        }
        TearDown();
        SetUp();
    }
}

// A destroyed engine leaves its wreck a while: a ballista's about 675 ticks, as its frame clock
// also runs, the others' 200; its hidden crew dies with it.
TEST_F(SiegeEngineTest, WrecksStayTheirTime) {
    struct Case {
        int32_t type;
        int32_t low, high;
    };
    for (const Case k : {Case{CHIMP_BALLISTA, 670, 680}, Case{CHIMP_ARAB_BALLISTA, 199, 202},
                         Case{CHIMP_CATAPULT, 199, 202}, Case{CHIMP_BATTERING_RAM, 199, 202},
                         Case{CHIMP_SIEGE_TOWER, 19, 22}, Case{CHIMP_PORTABLE_SHIELD, 199, 202}}) {
        const int32_t e = engine(2, k.type, kMiddle, kMiddle, 2);
        const int32_t man = chimp_table[e].crew_rows[0];
        chimp_table[e].dying = 1;
        const int32_t ticks =
            tick_until([&] { return chimp_table[e].status != CHIMP_STATUS_ALIVE; }, 2000);
        EXPECT_GE(ticks, k.low) << k.type;
        EXPECT_LE(ticks, k.high) << k.type;
        EXPECT_NE(chimp_table[man].status, CHIMP_STATUS_ALIVE) << k.type;
        TearDown();
        SetUp();
    }
}

// Words of a saved row that point nowhere are passed over: crew lists past their four entries,
// crew rows and platforms outside their tables, a siege map that is not one of the nine, a
// killer who is no player.
TEST_F(SiegeEngineTest, SavedWordsOutOfRangeArePassedOver) {
    struct Case {
        int32_t type;
        int16_t step;
    };
    for (const Case k :
         {Case{CHIMP_CATAPULT, ENGINE_UNMANNED}, Case{CHIMP_CATAPULT, AI_STATUS_DYING},
          Case{CHIMP_CATAPULT, ENGINE_RELOCATE}, Case{CHIMP_SIEGE_TOWER, TOWER_DOCKED},
          Case{CHIMP_MANGONEL, ENGINE_REMOVED}, Case{CHIMP_BALLISTA, ENGINE_RELEASE},
          Case{CHIMP_CATAPULT, AI_STATUS_CHANGE_TYPE}}) {
        human(1);
        const int32_t e = engine(1, k.type, kMiddle, kMiddle, 0, k.step);
        Chimp& c = chimp_table[e];
        c.crew = 900;
        c.crew_rows = {-5, 30000, int16_t(kChimpRows - 1), 0};
        c.crew_serials = {1, 2, 3, 4};
        c.killer_player = 77;
        c.work_structure = 30000;
        c.target_object = -3;
        c.target_type = ENGINE_TARGET_STRUCTURE;
        c.shot_target = 30000;
        c.tent_mark = engine::kSiegeTentOrigin;
        engine::relocate(c) = 1;
        engine::siege_map_player(c) = 99;
        c.anim_frame_no = 4;
        c.max_hps = 0;
        for (int32_t i = 0; i < 3; ++i)
            run(e);
        SUCCEED();
        TearDown();
        SetUp();
    }
}

}  // namespace
