// The troops hired for gold on the soldiers' steps: the bowmen's, slingers' and fire throwers'
// pace and reach, the horse archer's shots from the saddle and his coat, the slaves' torches and
// moat warnings, the Arab swordsmen's point and sheath, the assassin's rope, warning, stillness
// and after-images, and the fire pots' heights.
#include <gtest/gtest.h>

#include <vector>

#include "behaviours/behaviour_table.h"
#include "behaviours/soldier_states.h"
#include "engine/core/math_helper.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/soldier_fixture.h"
#include "world/fly_table.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace arab_troops_test {

namespace {

constexpr int16_t kReady = 4, kAim = 5, kShoot = 6;
constexpr int16_t TARGET_CHIMP = 4, TARGET_POINT = 5;

void remove_all() {
    for (int32_t r = 1; r < kChimpRows; ++r)
        if (chimp_table[r].status != CHIMP_STATUS_FREE) chimp_table.remove_chimp(r);
}

class ArabTroopTest : public SoldierTest {
protected:
    // The unit aims at an enemy chimp standing (dx, dy) tiles away.
    static int32_t aim_at_enemy(int32_t unit, int32_t dx, int32_t dy) {
        const int32_t e = troop(CHIMP_SPEARMAN, kX + dx, kY + dy, 2, 1);
        chimp_table.rebuild_player_enemy_list(1);
        Chimp& c = chimp_table[unit];
        c.target_type = TARGET_CHIMP;
        c.shot_target = int16_t(e);
        c.shot_target_serial = chimp_table[e].serial;
        return e;
    }

    // The unit shoots at a point (dx, dy) tiles away.
    static void aim_at_point(Chimp& c, int32_t dx, int32_t dy) {
        c.target_type = TARGET_POINT;
        c.shot_target = -2;
        c.aim_x = int16_t((kX + dx) * 8 + 4), c.aim_y = int16_t((kY + dy) * 8 + 4);
        c.aim_z = 8;
    }
};

// ---- The fire cycles ------------------------------------------------------------------------

// The phases of the cycle, each timed from its first tick: readying, aiming, and from the
// shoot step to the release; and the whole cycle back to the decision step. The Arab archer's
// 30 frames at one every three ticks take about 90 ticks, his arrow leaving on the 22nd frame;
// the slinger readies in 21 ticks, aims in 32 and looses on his next step; the fire thrower
// readies slowly and throws on the seventh frame of his long throw.
TEST_F(ArabTroopTest, EachMissileTroopKeepsItsPace) {
    struct Case {
        int16_t type;
        int32_t ready_delay;
        int32_t ready, aim, release, cycle;
    };
    for (const Case k :
         {Case{CHIMP_ARAB_ARCHER, 2, 30, 6, 27, 90}, Case{CHIMP_SLINGER, 2, 21, 32, 2, 55},
          Case{CHIMP_GRENADIER, 6, 14, 30, 18, 143}}) {
        const int32_t u = troop(k.type, kX, kY, 1, kReady);
        Chimp& c = chimp_table[u];
        c.frame_delay = k.ready_delay;
        aim_at_point(c, 6, 0);
        int32_t aim_from = 0, shoot_from = 0, release_at = 0, done_at = 0;
        for (int32_t t = 1; t <= 200 && done_at == 0; ++t) {
            tick();
            if (!aim_from && c.ai_status == kAim) aim_from = t;
            if (!shoot_from && c.ai_status == kShoot) shoot_from = t;
            if (!release_at && flies_in_flight() > 0) release_at = t;
            if (c.ai_status != kReady && c.ai_status != kAim && c.ai_status != kShoot) done_at = t;
        }
        EXPECT_NEAR(aim_from, k.ready, 2) << k.type;
        EXPECT_NEAR(shoot_from - aim_from, k.aim, 2) << k.type;
        EXPECT_NEAR(release_at - shoot_from, k.release, 2) << k.type;
        EXPECT_NEAR(done_at, k.cycle, 3) << k.type;
        EXPECT_EQ(flies_in_flight(), 1) << k.type;
        remove_all();
        fly_table.clear_flies();
        tick();
    }
}

// Once readied, a slinger drops a shot at 22 tiles or more (squared distance 485) and a fire
// thrower one beyond 11 tiles; within that they aim.
TEST_F(ArabTroopTest, SlingersAndFireThrowersDropShotsOutOfReach) {
    struct Case {
        int16_t type;
        int32_t dx, dy;
        int16_t after_ready;
    };
    for (const Case k : {Case{CHIMP_SLINGER, 22, 1, 0}, Case{CHIMP_SLINGER, 22, 0, kAim},
                         Case{CHIMP_GRENADIER, 12, 0, 0}, Case{CHIMP_GRENADIER, 11, 0, kAim}}) {
        const int32_t u = troop(k.type, kX, kY, 1, kReady);
        Chimp& c = chimp_table[u];
        aim_at_enemy(u, k.dx, k.dy);
        for (int32_t t = 0; t < 100 && c.ai_status == kReady; ++t)
            tick();
        EXPECT_EQ(c.ai_status, k.after_ready) << k.type << " at " << k.dx << ", " << k.dy;
        EXPECT_EQ(flies_in_flight(), 0);
        remove_all();
        tick();
    }
}

// A pot thrown at a man leaves at the aim height itself, one thrown at a place 30 higher.
// (Where it lands it sets the ground alight: the scenarios play the flies.)
TEST_F(ArabTroopTest, FirePotsFlyAtTheirHeights) {
    for (const bool at_chimp : {true, false}) {
        const int32_t g = troop(CHIMP_GRENADIER, kX, kY, 1, kShoot);
        Chimp& c = chimp_table[g];
        if (at_chimp) {
            aim_at_enemy(g, 6, 0);
        } else {
            aim_at_point(c, 6, 0);
        }
        for (int32_t t = 0; t < 100 && flies_in_flight() == 0; ++t)
            tick();
        const Fly* f = last_fly();
        ASSERT_NE(f, nullptr) << at_chimp;
        EXPECT_EQ(f->type, FLY_FIRE_POT);
        EXPECT_EQ(f->target_z - c.aim_z, at_chimp ? 0 : 30) << at_chimp;
        remove_all();
        fly_table.clear_flies();
        tick();
    }
}

// ---- The horse archer -----------------------------------------------------------------------

// Riding on with an enemy within 432 pixels he looks for a target within 100 ticks and shoots
// without stopping, the rider turned to the enemy while the horse runs along its route.
TEST_F(ArabTroopTest, AHorseArcherShootsAtTheGallop) {
    const int32_t h = troop(CHIMP_HORSE_ARCHER, kX - 30, kY, 1, AI_STATUS_WALK);
    const int32_t e = troop(CHIMP_SPEARMAN, kX - 20, kY + 12, 2, 1);
    chimp_table.rebuild_player_enemy_list(1);
    Chimp& c = chimp_table[h];
    c.enemyD = 160;
    ASSERT_TRUE(chimp_table.chimp_move_to(h, kX + 40, kY, 0));
    int32_t drawn_at = 0, shot_at = 0;
    int32_t rider = -1, horse = -1, toward = -2;
    for (int32_t t = 1; t <= 400 && shot_at == 0; ++t) {
        tick();
        ASSERT_EQ(c.ai_status, AI_STATUS_WALK) << t;
        if (!drawn_at && c.shoot_mode != 0) drawn_at = t;
        if (c.shoot_mode == 5 && rider < 0) {
            rider = c.rider_facing, horse = c.facing;
            toward = math_helper.direction_exact(c.tile_x, c.tile_y, chimp_table[e].tile_x,
                                                 chimp_table[e].tile_y);
        }
        if (flies_in_flight() > 0) shot_at = t;
    }
    EXPECT_GT(drawn_at, 0);
    EXPECT_LE(drawn_at, 101);
    EXPECT_GT(shot_at, drawn_at);
    EXPECT_EQ(last_fly()->target, e);
    EXPECT_EQ(horse, 2) << "east, along the route";
    EXPECT_EQ(rider, toward) << "toward the enemy";
}

// His horse's coat goes by his row modulo 8, his rider wears his owner's colour.
TEST_F(ArabTroopTest, HorseArchersCoatsGoByTheirRows) {
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 9; ++i)
        rows.push_back(troop(CHIMP_HORSE_ARCHER, kX + i, kY, 1 + (i & 1), 1));
    tick();
    EXPECT_EQ(chimp_table[rows[0]].colour, chimp_table[rows[8]].colour);
    for (const int32_t r : rows) {
        EXPECT_EQ(chimp_table[r].colour, r % 8);
        EXPECT_EQ(chimp_table[r].birth_colour, chimp_table[r].player);
        EXPECT_EQ(chimp_table[r].layer2_colour, chimp_table[r].player);
        EXPECT_EQ(chimp_table[r].default_sprite_set, 194);
    }
}

// At his gathering spot with an enemy in range he starts a standing shot, with its draw under
// way; an empty standing state would never end.
TEST_F(ArabTroopTest, AHorseArcherAtHisSpotStartsADrawnShot) {
    const int32_t h = troop(CHIMP_HORSE_ARCHER, kX, kY, 1, AI_STATUS_GATHER);
    troop(CHIMP_SPEARMAN, kX + 10, kY, 2, 1);
    chimp_table.rebuild_player_enemy_list(1);
    Chimp& c = chimp_table[h];
    c.enemyD = 80;
    for (int32_t t = 0; t < 41 && c.ai_status == AI_STATUS_GATHER; ++t)
        tick();
    ASSERT_EQ(c.ai_status, kReady);
    EXPECT_EQ(c.shoot_mode, 4);
    for (int32_t t = 0; t < 200 && flies_in_flight() == 0; ++t)
        tick();
    EXPECT_EQ(flies_in_flight(), 1);
}

// A horse archer on a tower's top, told of a better place there to shoot from, rides to it, or
// shoots from where he stands when there is no way there: he never stands in the footmen's walk
// to a firing place, which is none of his states.
TEST_F(ArabTroopTest, AHorseArcherOnATowerShootsAndNeverStandsInTheFootmensWalk) {
    structure(1, STRUCT_TOWER3, kX - 1, kY - 1, 3, 1000);
    const int32_t h = troop(CHIMP_HORSE_ARCHER, kX - 1, kY, 1, 0);
    aim_at_enemy(h, 10, 0);
    Chimp& c = chimp_table[h];
    c.enemyD = 80;
    tick();
    EXPECT_NE(c.ai_status, AI_STATUS_TO_FIRING_POSITION);
    for (int32_t t = 0; t < 300 && flies_in_flight() == 0; ++t)
        tick();
    EXPECT_EQ(flies_in_flight(), 1);
}

// ---- Slaves -------------------------------------------------------------------------------------

// A slave at a building that cannot burn chips 8 off it a blow and stays; at a flammable one with
// his count fresh he lights it on his first blow and leaves on the next, finding it burning.
TEST_F(ArabTroopTest, SlavesChipAtStoneAndTorchWood) {
    struct Case {
        int32_t type;
        bool burns;
    };
    for (const Case k : {Case{STRUCT_TOWER1, false}, Case{STRUCT_WOODCUTTERS_HUT, true}}) {
        ASSERT_EQ(structure_fire_class(k.type) != 0, k.burns) << k.type;
        const int32_t s = structure(2, k.type, kX + 1, kY - 1, 1, 1000);
        structure_table[s].fire_guard = 0;  // long since built
        const int32_t v = troop(CHIMP_SLAVE, kX, kY, 1, AI_STATUS_ATTACK_TILE);
        Chimp& c = chimp_table[v];
        c.target_tile = map_rows.tile_index(kX + 1, kY - 1);
        c.target_x = kX + 1, c.target_y = kY - 1;
        std::vector<int32_t> hit_points;
        int32_t lit_after = 0;
        for (int32_t blow = 1; blow <= 3 && c.ai_status == AI_STATUS_ATTACK_TILE; ++blow) {
            // A blow ends the torch's swing: it starts over, or he leaves.
            for (int32_t t = 0, swing = c.anim_frame_no; t < 200; ++t) {
                tick();
                if (c.ai_status != AI_STATUS_ATTACK_TILE || c.anim_frame_no < swing) break;
                swing = c.anim_frame_no;
            }
            hit_points.push_back(structure_table[s].hit_points);
            if (!lit_after && structure_table.is_burning(s)) lit_after = blow;
        }
        if (k.burns) {
            EXPECT_EQ(lit_after, 1);
            EXPECT_EQ(hit_points.size(), 2u);
            EXPECT_EQ(c.ai_status, 0) << "a human's slave stops once it burns";
        } else {
            EXPECT_EQ(lit_after, 0);
            EXPECT_EQ(hit_points, (std::vector<int32_t>{992, 984, 976}));
            EXPECT_EQ(c.ai_status, AI_STATUS_ATTACK_TILE);
        }
        remove_all();
        structure_table.mark_structure_removed(s);
        tick();
    }
}

// An enemy's slaves and spearmen filling the local player's moat each warn once in 180 s, by
// pauses of their own: one kind's warning does not silence the other's.
TEST_F(ArabTroopTest, SlavesAndSpearmenWarnOfFilledMoatsApart) {
    struct Step {
        int16_t type;
        bool warned;
    };
    int32_t x = kX;
    for (const Step k : {Step{CHIMP_SPEARMAN, true}, Step{CHIMP_SLAVE, true},
                         Step{CHIMP_SPEARMAN, false}, Step{CHIMP_SLAVE, false}}) {
        x += 4;
        const int32_t site = world_map.add_moat_site(1, x + 1, kY, 1);
        ASSERT_NE(site, 0);
        MoatSite& m = world_map.moat_sites[size_t(site)];
        world_map.logic_layer[size_t(m.tile)] |= LOGIC_MOAT;
        m.progress = 1;
        const int32_t u = troop(k.type, x, kY, 2, AI_STATUS_FILL_MOAT);
        Chimp& c = chimp_table[u];
        c.moat_site = site;
        soldier::dig_tile_x(c) = int16_t(x + 1);
        soldier::dig_tile_y(c) = int16_t(kY);
        fx_manager.remembered_speech.clear();
        for (int32_t t = 0; t < 100 && c.ai_status == AI_STATUS_FILL_MOAT; ++t)
            tick();
        EXPECT_EQ(world_map.logic_layer[size_t(map_rows.tile_index(x + 1, kY))] & LOGIC_MOAT, 0u)
            << k.type;
        EXPECT_EQ(fx_manager.remembered_speech == "General_Warning11.wav", k.warned) << k.type;
        remove_all();
        tick();
    }
}

// ---- Arab swordsmen ---------------------------------------------------------------------------

// They stand round the assassins' point: each gathering tick counts in their group and the
// assassins', an assassin only in his own.
TEST_F(ArabTroopTest, ArabSwordsmenCountAtTheAssassinsPointAndTheirOwn) {
    struct Case {
        int16_t type;
        int32_t assassins, swordsmen;
    };
    for (const Case k : {Case{CHIMP_ARAB_SWORDSMAN, 1, 1}, Case{CHIMP_ASSASSIN, 1, 0}}) {
        const int32_t u = troop(k.type, kX, kY, 1, AI_STATUS_GATHER);
        players.reset_tick_counters();
        tick();
        EXPECT_EQ(players[1].group_fill[13], k.assassins) << k.type;
        EXPECT_EQ(players[1].group_fill[16], k.swordsmen) << k.type;
        chimp_table.remove_chimp(u);
    }
}

// Only the fourth idle draws and sheathes the blade audibly, and then about half the times.
TEST_F(ArabTroopTest, ArabSwordsmenSheatheAudiblyOnlyInTheirFourthIdle) {
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 64; ++i)
        rows.push_back(troop(CHIMP_ARAB_SWORDSMAN, kX - 32 + i, kY, 1, 1));
    int32_t sheathes = 0;
    for (int32_t t = 0; t < 300; ++t)
        tick();
    sheathes = sounds_of(179) + sounds_of(180);
    int32_t fourth = 0;
    for (const int32_t r : rows)
        fourth += (r & 3) == 3;
    // Each fourth-idle man passes both sheath frames at least once in 300 ticks.
    EXPECT_GT(sheathes, fourth / 2);
    EXPECT_LT(sheathes, 3 * fourth);
    for (const int32_t r : rows)
        if ((r & 3) != 3) chimp_table.remove_chimp(r);
    remove_all();
    tick();
    const int32_t before = sounds_of(179) + sounds_of(180);
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t r = troop(CHIMP_ARAB_SWORDSMAN, kX - 8 + i, kY, 1, 1);
        if ((r & 3) == 3) chimp_table.remove_chimp(r);
    }
    for (int32_t t = 0; t < 300; ++t)
        tick();
    EXPECT_EQ(sounds_of(179) + sounds_of(180), before);
}

// ---- Assassins ---------------------------------------------------------------------------------

// A climb of 35 or less ends on its first tick, right after the hook catches; a slide below 31
// ends on its first tick too, with the landing sound. Both set him down on the far tile.
TEST_F(ArabTroopTest, ShortRopesEndOnTheirFirstTick) {
    struct Case {
        int16_t state;
        int16_t height;
        bool ends;
    };
    for (const Case k :
         {Case{127, 35, true}, Case{127, 37, false}, Case{129, 34, true}, Case{129, 35, false}}) {
        const int32_t a = troop(CHIMP_ASSASSIN, kX, kY, 1, k.state);
        Chimp& c = chimp_table[a];
        c.rope_height = k.height;
        c.on_rope = 1;
        c.next_tile_x = kX + 1, c.next_tile_y = kY;
        c.next_tile_index = map_rows.tile_index(kX + 1, kY);
        const int32_t landings = sounds_of(229);
        tick();
        EXPECT_EQ(c.ai_status == AI_STATUS_WALK, k.ends) << k.state << " " << k.height;
        EXPECT_EQ(c.on_rope == 0, k.ends);
        if (k.state == 129) {
            EXPECT_EQ(sounds_of(229) - landings, k.ends ? 1 : 0);
            EXPECT_EQ(c.tile_x, kX + 1) << "the slide starts on the lower tile";
        } else {
            EXPECT_EQ(c.tile_x, k.ends ? kX + 1 : kX);
        }
        remove_all();
        tick();
    }
}

// Enemy hooks caught on the local walls warn once in 30 s, however many; an ally's hook in a
// game of several players warns nobody but starts the 30 s over.
TEST_F(ArabTroopTest, HookWarningsComeOncePerThirtySeconds) {
    struct Step {
        int32_t mode;
        bool ally;
        uint32_t wait_ms;
        bool warned;
    };
    for (const Step k :
         {Step{NET_MODE_SINGLE, false, 0, true}, Step{NET_MODE_SINGLE, false, 0, false},
          Step{NET_MODE_SINGLE, false, 30001, true}, Step{NET_MODE_NETWORK, true, 30001, false},
          Step{NET_MODE_NETWORK, false, 20000, false},
          Step{NET_MODE_NETWORK, false, 10001, true}}) {
        net_session.net_mode = k.mode;
        players.game_state.team_of_player = {0, 1, k.ally ? 1 : 2, 3, 4, 5, 6, 7, 8};
        advance_ms(k.wait_ms);
        fx_manager.remembered_speech.clear();
        const int32_t a = troop(CHIMP_ASSASSIN, kX, kY, 2, 126);
        Chimp& c = chimp_table[a];
        c.rope_height = 40;
        c.rope_wall_owner = 1;
        for (int32_t t = 0; t < 200 && c.ai_status == 126; ++t)
            tick();
        EXPECT_EQ(fx_manager.remembered_speech == "General_Warning18.wav", k.warned)
            << k.mode << (k.ally ? " ally" : "") << " after " << k.wait_ms;
        remove_all();
        tick();
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

// He counts his ticks standing still in his decision, idle and gathering steps; any other step
// sets the count back to 0.
TEST_F(ArabTroopTest, AssassinsCountOnlyTheirStillTicks) {
    struct Case {
        int16_t state;
        bool counts;
    };
    for (const Case k :
         {Case{0, true}, Case{1, true}, Case{AI_STATUS_GATHER, true}, Case{AI_STATUS_WALK, false},
          Case{AI_STATUS_STRIKE, false}, Case{127, false}, Case{AI_STATUS_DYING, false}}) {
        const int32_t a = troop(CHIMP_ASSASSIN, kX, kY, 1, k.state);
        Chimp& c = chimp_table[a];
        c.still_ticks = 50;
        c.rope_height = 300;
        tick();
        EXPECT_EQ(c.still_ticks, k.counts ? 51 : 0) << k.state;
        remove_all();
        tick();
    }
}

// His blade leaves two after-images while he strikes, none while he hits a tile.
TEST_F(ArabTroopTest, AfterImagesOnlyWhileStriking) {
    for (const int16_t state : {AI_STATUS_STRIKE, AI_STATUS_ATTACK_TILE}) {
        structure(2, STRUCT_WOODCUTTERS_HUT, kX + 1, kY, 1, 1000);
        const int32_t a = troop(CHIMP_ASSASSIN, kX, kY, 1, state);
        Chimp& c = chimp_table[a];
        c.target_tile = map_rows.tile_index(kX + 1, kY);
        c.target_x = kX + 1, c.target_y = kY;
        bool images = false;
        for (int32_t t = 0; t < 12; ++t) {
            tick();
            images = images || (c.gfx_layer3 != 0 && assassin_trail_gfx(c) != 0);
        }
        EXPECT_EQ(images, state == AI_STATUS_STRIKE) << state;
        remove_all();
        tick();
    }
}

// Under the moat-filling task a wall met on arrival has the Arab archer and the assassin hit it:
// they have no moat steps to fill with.
TEST_F(ArabTroopTest, UnderTheMoatTaskArabArchersAndAssassinsHitTheWall) {
    map().fill(kX + 1, kY - 2, kX + 1, kY + 2, '#').update_passability();
    for (const int16_t type : {CHIMP_ARAB_ARCHER, CHIMP_ASSASSIN}) {
        const int32_t u = troop(type, kX, kY, 1, AI_STATUS_WALK);
        Chimp& c = chimp_table[u];
        soldier::task_code(c) = 1015;
        c.target_tile = map_rows.tile_index(kX + 1, kY);
        c.target_x = kX + 1, c.target_y = kY;
        tick();
        EXPECT_EQ(c.ai_status, AI_STATUS_ATTACK_TILE) << type;
        remove_all();
        tick();
    }
}

}  // namespace

}  // namespace arab_troops_test
