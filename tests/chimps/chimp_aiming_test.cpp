// Shooting: keeping, dropping and choosing targets, leading and scattering shots, the siege
// engines' choice of wall and building, and the step to a better tile of a tower.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random_table.h"
#include "net/chore_services.h"
#include "net/net_session.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/chimp_fixture.h"
#include "tests/support/chore_recorder.h"
#include "world/logic_bits.h"
#include "world/world_map.h"

namespace {

// Puts each player on a team of its own, so a chimp of player 2 is an enemy of player 1's
// shooters. The helpers set up the three things the tests vary: who owns the shooter, whether its
// line of fire is clear, and which chimp it already aims at.
class AimingTest : public ChimpTest {
protected:
    void SetUp() override {
        ChimpTest::SetUp();
        players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    }
    // Player 1's slot held by a human at a machine of a network game, or by the computer.
    static void network_game(bool human_owner) {
        net_session.net_mode = NET_MODE_NETWORK;
        // All slots are emptied first, so player 1's slot holds an id only when a human is asked
        // for. Slot 3 is filled either way, which leaves another player in the game when slot 1 is
        // the computer's.
        net_session.slot_player_ids.fill(kNoPlayerId);
        if (human_owner) net_session.slot_player_ids[1] = 1;
        net_session.slot_player_ids[3] = 3;
        net_session.computer_slots[1] = human_owner ? 0 : 1;
    }
    // A rock between (x, y) and the tile beyond it, too high for a missile to pass.
    void rock(int32_t x, int32_t y) {
        // Three tiles across the line of fire are raised, not one, so a shot along row y meets
        // high ground on its own row and on both rows beside it.
        map().fill(x, y - 1, x, y + 1, 'r');
        for (int32_t dy = -1; dy <= 1; ++dy)
            map().set_height(x, y + dy, 200).add_logic(x, y + dy, LOGIC_SMALL_VEG);
    }
    // Aims a chimp target of the shooter at the other.
    static void target(int32_t shooter, int32_t other) {
        Chimp& c = chimp_table[shooter];
        c.target_type = 4;
        c.target_chimp = int16_t(other);
        // The serial ties the target to this very chimp and not just to its row; a differing
        // serial makes the target stale and it is dropped.
        c.target_serial = chimp_table[other].serial;
    }
};

// ---- Keeping and dropping a chimp target --------------------------------------------------------

TEST_F(AimingTest, AnOutOfRangeTargetIsKeptOnlyForANetworkHuman) {
    // The shooter already holds a target beyond its range. A network human's shooter keeps it and
    // does not shoot. The others fall back to target type 3, then walk to their guard point if
    // they have one, which counts as result 1, or search and find nothing, which gives 0.
    struct Case {
        const char* name;
        int32_t net;  // 0 single player, 1 network game with a human owner, 2 computer owner
        bool guard;
        int32_t result, target_type, ai_status;
    };
    for (const Case& k : {
             Case{"network human", 1, true, 0, 4, 0},
             Case{"network computer, guard", 2, true, 1, 3, AI_STATUS_WALK},
             Case{"single player, guard", 0, true, 1, 3, AI_STATUS_WALK},
             Case{"no guard point: searches, finds nothing", 0, false, 0, 3, 0},
         }) {
        SCOPED_TRACE(k.name);
        chimp_table.clear();
        // The table and the network mode outlast a case, so both are put back before the next one;
        // otherwise a single player case would run as a network game.
        net_session.net_mode = NET_MODE_SINGLE;
        if (k.net) network_game(k.net == 1);
        const int32_t xbow = place(CHIMP_XBOWMAN, kX, kY);
        const int32_t far = place(CHIMP_SPEARMAN, kX + 40, kY + 40, 2);  // 56.6 tiles off
        tick();
        chimp_table.rebuild_player_enemy_list(1);
        target(xbow, far);
        Chimp& c = chimp_table[xbow];
        c.ai_status = 0;
        // A guard point of 0, 0 stands for none.
        c.guard_x = int16_t(k.guard ? kX - 3 : 0), c.guard_y = int16_t(k.guard ? kY : 0);
        EXPECT_EQ(chimp_table.chimp_ranged_attack(xbow), k.result);
        EXPECT_EQ(c.target_type, k.target_type);
        EXPECT_EQ(c.target_chimp, k.target_type == 4 ? far : 0);
        EXPECT_EQ(c.ai_status, k.ai_status);
        if (k.ai_status == AI_STATUS_WALK) {
            // The guard point is used up by the walk: it moves into the destination and is
            // cleared, so the shooter is not sent back a second time.
            EXPECT_EQ(c.guard_x, 0);
            EXPECT_EQ(c.destination_x, kX - 3);
        }
    }
}

TEST_F(AimingTest, ATargetInRangeIsShotLedOrAtItsPlace) {
    // An expected shot_target of 1 is swapped for the target's row below. The value -2 means the
    // shot goes at the place where the target stands, so the target is not counted as targeted. A
    // blocked archer still shoots that way, while a blocked hunter holds its shot but keeps the
    // target.
    struct Case {
        const char* name;
        int32_t shooter;
        bool blocked;
        int32_t result, shot_target;  // 1 for the target's row
    };
    for (const Case& k : {
             Case{"crossbowman, clear", CHIMP_XBOWMAN, false, 1, 1},
             Case{"mangonel never leads", CHIMP_MANGONEL, false, 1, -2},
             Case{"ballista neither", CHIMP_BALLISTA, false, 1, -2},
             Case{"archer, blocked", CHIMP_ARCHER, true, 1, -2},
             Case{"hunter, blocked", CHIMP_HUNTER, true, 0, 0},
         }) {
        SCOPED_TRACE(k.name);
        chimp_table.clear();
        // The rock stands halfway along the ten tiles between shooter and target.
        if (k.blocked) rock(kX + 5, kY);
        const int32_t s = place(k.shooter, kX, kY);
        const int32_t t = place(CHIMP_SPEARMAN, kX + 10, kY, 2);
        tick();
        target(s, t);
        Chimp& c = chimp_table[s];
        c.shot_target = 0;
        EXPECT_EQ(chimp_table.chimp_ranged_attack(s), k.result);
        EXPECT_EQ(c.shot_target, k.shot_target == 1 ? t : k.shot_target);
        EXPECT_EQ(c.target_type, 4);
        EXPECT_EQ(chimp_table[t].targeted, k.shot_target == 1 ? 1 : 0);
        if (k.result) {
            EXPECT_EQ(c.aim_x, chimp_table[t].pixel_x);
            EXPECT_EQ(c.aim_y, chimp_table[t].pixel_y);
        }
        if (k.shot_target == 1) {
            // Lengths are in eighths of a tile: ten tiles times 8 is 80.
            EXPECT_EQ(c.shot_length, 80);
        }
    }
}

TEST_F(AimingTest, AStaleOrFriendlyTargetIsDropped) {
    const int32_t s = place(CHIMP_ARCHER, kX, kY);
    const int32_t t = place(CHIMP_SPEARMAN, kX + 5, kY, 2);
    const int32_t friend_ = place(CHIMP_SPEARMAN, kX + 5, kY + 1, 1);
    tick();
    // Each case spoils one thing about the target: its serial, its row number, its life or its
    // team. All must end the same way, with no shot and target type 3, the value left when a
    // target is dropped.
    struct Case {
        const char* name;
        int32_t row, serial_offset;
        int32_t ai_status;
        int16_t dying;
    };
    for (const Case& k : {
             Case{"another chimp in the row", t, 1, 0, 0},
             Case{"row past the table", 12000, 0, 0, 0},
             Case{"negative row", -4, 0, 0, 0},
             Case{"dying", t, 0, 0, 1},
             Case{"in a death animation", t, 0, 113, 0},
             Case{"on the shooter's team", friend_, 0, 0, 0},
         }) {
        SCOPED_TRACE(k.name);
        Chimp& c = chimp_table[s];
        c.target_type = 4;
        c.target_chimp = int16_t(k.row);
        // The serial is looked up even for the rows outside the table, so in those cases the
        // offset is 0 and the bad row number alone has to cause the drop.
        c.target_serial = chimp_table.serial(k.row) + k.serial_offset;
        // The spearman is shared by all cases, so its status and dying flag are written each time;
        // that also undoes what the case before did to it.
        chimp_table[t].ai_status = int16_t(k.ai_status);
        chimp_table[t].dying = k.dying;
        EXPECT_EQ(chimp_table.chimp_ranged_attack(s), 0);
        EXPECT_EQ(c.target_type, 3);
    }
}

// ---- Place targets ------------------------------------------------------------------------------

TEST_F(AimingTest, StoneThrowersWithoutShotsAimOnlyAtLoadedPoints) {
    // With no stones a catapult keeps a target of type 22 but loses one of type 5, and with three
    // stones it aims at type 5 as well. An ammunition of -1 counts as none. The archer's row shows
    // that the rule does not reach ordinary shooters.
    struct Case {
        int32_t shooter, ammunition, target_type, result, target_type_after;
    };
    for (const Case& k : {
             Case{CHIMP_CATAPULT, 0, 22, 1, 22},
             Case{CHIMP_CATAPULT, 0, 5, 0, 3},
             Case{CHIMP_TREBUCHET, -1, 9, 0, 3},
             Case{CHIMP_CATAPULT, 3, 5, 1, 5},
             Case{CHIMP_CATAPULT, 3, 3, 0, 3},  // they never search
             Case{CHIMP_ARCHER, 0, 5, 1, 5},
         }) {
        SCOPED_TRACE(testing::Message() << k.shooter << " ammunition " << k.ammunition
                                        << " target type " << k.target_type);
        chimp_table.clear();
        const int32_t s = place(k.shooter, kX, kY);
        tick();
        Chimp& c = chimp_table[s];
        c.ammunition = int16_t(k.ammunition);
        c.target_type = int16_t(k.target_type);
        c.target_x = kX + 20, c.target_y = kY + 3;
        EXPECT_EQ(chimp_table.chimp_ranged_attack(s), k.result);
        EXPECT_EQ(c.target_type, k.target_type_after);
        if (k.result) {
            // A shot at a point has no chimp behind it and is marked -1, unlike the -2 of a shot
            // at a chimp's place. The aim is the tile times 8, without the 4 that would move it to
            // the tile's middle.
            EXPECT_EQ(c.shot_target, -1);
            EXPECT_EQ(c.shot_height, -1);
            EXPECT_EQ(c.aim_x, (kX + 20) * 8);
            EXPECT_EQ(c.aim_y, (kY + 3) * 8);
        }
    }
}

TEST_F(AimingTest, PlaceTargetsAreCheckedBeforeTheyAreAimedAt) {
    const int32_t s = place(CHIMP_ARCHER, kX, kY);
    tick();
    const int32_t h = world_map.height_layer[size_t(map_rows.tile_index(kX + 6, kY))];
    const int32_t hut = structure_table.create_structure(2, kX + 6, kY, h, STRUCT_TOWER1, 3, 0, 0);
    ASSERT_NE(hut, 0);
    // The wall's base is 10 and its top 70, and the shot must go at the middle: (10 + 70) / 2 =
    // 40, the aim_z of the wall case. The tile one row south has no wall and must be refused.
    const int32_t wall = map_rows.tile_index(kX + 4, kY + 4);
    world_map.logic_layer[size_t(wall)] |= LOGIC_WALL;
    world_map.base_height_layer[size_t(wall)] = 10;
    world_map.height_layer[size_t(wall)] = 70;
    struct Case {
        const char* name;
        int32_t type, object, serial, x, y;
        int32_t result, aim_x, aim_y, aim_z;
    };
    // The structure's aim point lies 12 eighths, one and a half tiles, in from its corner tile on
    // both axes. A serial one too high means that the row now holds something else, so that target
    // is dropped.
    const int32_t hs = structure_table.serial(hut);
    for (const Case& k : {
             Case{"structure", 9, hut, hs, 0, 0, 1, (kX + 6) * 8 + 12, kY * 8 + 12, h},
             Case{"structure, stale", 9, hut, hs + 1, 0, 0, 0, 0, 0, 0},
             Case{"structure row past the table", 9, 30000, 0, 0, 0, 0, 0, 0, 0},
             Case{"wall tile", 23, 0, 0, kX + 4, kY + 4, 1, (kX + 4) * 8, (kY + 4) * 8, 40},
             Case{"wall tile, no wall", 23, 0, 0, kX + 4, kY + 5, 0, 0, 0, 0},
             Case{"point off the map", 5, 0, 0, -3, 9000, 0, 0, 0, 0},
             Case{"pitch ditch row past the table", 34, 4000, 0, 0, 0, 0, 0, 0, 0},
         }) {
        SCOPED_TRACE(k.name);
        Chimp& c = chimp_table[s];
        c.target_type = int16_t(k.type);
        c.target_object = int16_t(k.object);
        c.target_serial = k.serial;
        c.target_x = int16_t(k.x), c.target_y = int16_t(k.y);
        // Zeroed so that the refused cases also show that no aim was written before the target was
        // found to be bad.
        c.aim_x = c.aim_y = c.aim_z = 0;
        EXPECT_EQ(chimp_table.chimp_ranged_attack(s), k.result);
        EXPECT_EQ(c.target_type, k.result ? k.type : 3);
        EXPECT_EQ(c.aim_x, k.aim_x);
        EXPECT_EQ(c.aim_y, k.aim_y);
        EXPECT_EQ(c.aim_z, k.aim_z);
    }
}

// ---- The enemy-list search ----------------------------------------------------------------------

TEST_F(AimingTest, ASecondArcherAvoidsAMarkedEnemyUnlessOneAndAHalfTimesWorse) {
    // The lower score wins, and the limit is 610 x 3 / 2 = 915. At 17 tiles the other enemy scores
    // 5 x 136 + 200 = 880 and is taken; at 18 it scores 5 x 144 + 200 = 920, and the second archer
    // joins the first on the marked enemy.
    struct Case {
        int32_t other_x;  // tiles east of the archers; the first enemy stands 4 east
        bool second_takes_other;
    };
    // The second archer scores the marked enemy (32 + 50) x 5 + 200 = 610; the other
    // 5 x 8 x other_x + 200 wins while below 3 / 2 of the best.
    for (const Case& k : {Case{10, true}, Case{17, true}, Case{18, false}}) {
        SCOPED_TRACE(k.other_x);
        chimp_table.clear();
        const int32_t a = place(CHIMP_ARCHER, kX, kY);
        const int32_t b = place(CHIMP_ARCHER, kX, kY + 1);
        const int32_t near = place(CHIMP_SPEARMAN, kX + 4, kY, 2);
        const int32_t other = place(CHIMP_SPEARMAN, kX + k.other_x, kY, 2);
        tick();
        // The search reads player 1's stored enemy list, so the list must be built again after the
        // chimps of the last case were cleared and new ones placed.
        chimp_table.rebuild_player_enemy_list(1);
        ASSERT_EQ(chimp_table.chimp_ranged_attack(a), 1);
        EXPECT_EQ(chimp_table[a].shot_target, near);
        EXPECT_EQ(chimp_table[a].marked_target, near);
        ASSERT_EQ(chimp_table.chimp_ranged_attack(b), 1);
        EXPECT_EQ(chimp_table[b].shot_target, k.second_takes_other ? other : near);
        // The mark is a count: 1 while only the first archer aims at the near enemy, 2 once the
        // second has joined in.
        EXPECT_EQ(chimp_table[near].marked_by, k.second_takes_other ? 1 : 2);
        EXPECT_EQ(chimp_table[other].targeted, k.second_takes_other ? 1 : 0);
    }
}

TEST_F(AimingTest, TheWeightsDecideBetweenANearAndAFarEnemy) {
    // The lowest score wins. Distances are in eighths, so 10 tiles is 80 and 25 tiles is 200, and
    // a shooter's own weights decide whether a better kind of target makes up for being further
    // off. For the ballista the keep changes nothing: 5 x 80 + 200 = 600 beats 5 x 200 + 200 =
    // 1200, so the near spearman is picked.
    struct Case {
        const char* name;
        int32_t shooter;
        bool network_human;
        int32_t near_type, near_x, far_type, far_x;
        int32_t pick;         // 1 near, 2 far, 0 none
        int32_t shot_target;  // -2 the place of the pick, 1 the pick's row
        bool far_on_keep = false;
    };
    for (const Case& k : {
             // 5 x 80 + 200 = 600 against 320 + 75 = 395: archers first.
             Case{"archer: the far archer", CHIMP_ARCHER, false, CHIMP_SPEARMAN, 10, CHIMP_ARCHER,
                  40, 2, 1},
             // 5 x 80 + 200 = 600 against 5 x (200 / 3) + 200 = 530 on a keep.
             Case{"archer: the keep's defender", CHIMP_ARCHER, false, CHIMP_SPEARMAN, 10,
                  CHIMP_SPEARMAN, 25, 2, 1, true},
             Case{"ballista: no keep bonus", CHIMP_BALLISTA, false, CHIMP_SPEARMAN, 10,
                  CHIMP_SPEARMAN, 25, 1, 1, true},
             // 10 x 80 + 400 = 1200 against 5 x 160 + 200 = 1000: troops first.
             Case{"ballista: the far spearman", CHIMP_BALLISTA, false, CHIMP_PEASANT, 10,
                  CHIMP_SPEARMAN, 20, 2, 1},
             Case{"Arab ballista: never a peasant", CHIMP_ARAB_BALLISTA, false, CHIMP_PEASANT, 5, 0,
                  0, 0, 0},
             Case{"Arab ballista: the lord for a network human", CHIMP_ARAB_BALLISTA, true,
                  CHIMP_LORD, 5, 0, 0, 1, 1},
             Case{"Arab ballista: no lord otherwise", CHIMP_ARAB_BALLISTA, false, CHIMP_LORD, 5, 0,
                  0, 0, 0},
             Case{"mangonel: troops unless a network human's", CHIMP_MANGONEL, false,
                  CHIMP_SPEARMAN, 5, 0, 0, 1, -2},
             Case{"mangonel of a network human", CHIMP_MANGONEL, true, CHIMP_SPEARMAN, 5, 0, 0, 0,
                  0},
             // 3 x 40 + 100 = 220 against a plain 200: engines first.
             Case{"mangonel: the far catapult", CHIMP_MANGONEL, false, CHIMP_SPEARMAN, 5,
                  CHIMP_CATAPULT, 25, 2, -2},
         }) {
        SCOPED_TRACE(k.name);
        chimp_table.clear();
        net_session.net_mode = NET_MODE_SINGLE;
        if (k.network_human) network_game(true);
        const int32_t s = place(k.shooter, kX, kY);
        const int32_t near = place(k.near_type, kX + k.near_x, kY, 2);
        // A far type of 0 means that the near enemy stands alone, so the case asks only whether
        // this shooter accepts it at all.
        const int32_t far = k.far_type ? place(k.far_type, kX + k.far_x, kY, 2) : 0;
        chimp_table[near].fighter = k.near_type == CHIMP_SPEARMAN;
        if (far) {
            chimp_table[far].crew = 2;  // an engine without its crew is not listed
            chimp_table[far].on_keep = k.far_on_keep;
        }
        tick();
        // Cleared first, so that a 0 afterwards shows that the search left the shot alone.
        chimp_table[s].shot_target = 0;
        chimp_table.rebuild_player_enemy_list(1);
        const int32_t pick = k.pick == 1 ? near : k.pick == 2 ? far : 0;
        EXPECT_EQ(chimp_table.chimp_ranged_attack(s), pick ? 1 : 0);
        // Ballistas and archers name the chimp they shoot at, while the mangonel gets -2 and aims
        // at the place of its pick; the aim_x check below holds for both.
        EXPECT_EQ(chimp_table[s].shot_target, k.shot_target == 1 ? pick : k.shot_target);
        if (pick) {
            EXPECT_EQ(chimp_table[s].aim_x, chimp_table[pick].pixel_x);
        }
    }
}

// The list is saved state, so its rows and its count may hold anything. Bad entries must be passed
// over one by one, and the count must be cut to the list's size before it is used as a loop limit.
TEST_F(AimingTest, StoredEnemyListEntriesOutsideTheTableAreSkipped) {
    const int32_t s = place(CHIMP_ARCHER, kX, kY);
    const int32_t e = place(CHIMP_SPEARMAN, kX + 6, kY, 2);
    tick();
    chimp_table.rebuild_player_enemy_list(1);
    PlayerRecord& rec = players[1];
    ASSERT_EQ(rec.enemy_count, 1);
    rec.enemy_list[2] = rec.enemy_list[0];
    rec.enemy_list[0] = 20000;
    rec.enemy_list[1] = -7;
    rec.enemy_count = 3;
    // Entry 2 carries no serial of its own: skipped as stale, like the rows past the table.
    EXPECT_EQ(chimp_table.chimp_ranged_attack(s), 0);
    // Entry 0 gets its own row back and so matches the serial still stored for it. The count of
    // 40000 must not stop this entry from being found.
    rec.enemy_list[0] = int16_t(e);
    rec.enemy_count = 40000;  // read back clamped to the list
    EXPECT_EQ(chimp_table.chimp_ranged_attack(s), 1);
    EXPECT_EQ(chimp_table[s].shot_target, e);
}

// ---- Leading and scattering -------------------------------------------------------------------

TEST_F(AimingTest, AWalkerIsLedAlongItsFacing) {
    const int32_t s = place(CHIMP_ARCHER, kX, kY);
    const int32_t t = place(CHIMP_SPEARMAN, kX + 8, kY + 3, 2);
    tick();
    // Facing 0 is towards smaller y and the numbers go round clockwise, so 2 is east and 4 is
    // south. The division drops its remainder: 159 / 16 gives 9 and 159 / 8 gives 19. A move delay
    // of 1 leaves the 9 as it is, a delay of 3 cuts it to 3. In step states 0 and 4 there is no
    // lead.
    struct Case {
        int32_t facing, step_state, extra_steps, move_delay;
        int32_t dx, dy;
    };
    // A flight of 120 eighths: lead 159, over 16 = 9 tiles' eighths walking, over 8 running.
    for (const Case& k : {
             Case{0, 2, 0, 0, 0, -9},
             Case{1, 2, 0, 0, 9, -9},
             Case{2, 2, 0, 1, 9, 0},
             Case{3, 2, 0, 0, 9, 9},
             Case{4, 2, 0, 0, 0, 9},
             Case{5, 2, 0, 0, -9, 9},
             Case{6, 2, 0, 0, -9, 0},
             Case{7, 2, 0, 0, -9, -9},
             Case{2, 2, 1, 0, 19, 0},
             Case{2, 2, 0, 3, 3, 0},
             Case{2, 0, 0, 0, 0, 0},
             Case{2, 4, 0, 0, 0, 0},
         }) {
        SCOPED_TRACE(testing::Message()
                     << "facing " << k.facing << " step " << k.step_state << " running "
                     << k.extra_steps << " delay " << k.move_delay);
        Chimp& v = chimp_table[t];
        v.facing = int16_t(k.facing), v.step_state = int16_t(k.step_state);
        v.extra_steps = int16_t(k.extra_steps), v.move_delay = int16_t(k.move_delay);
        chimp_table[s].z = int16_t(v.z + v.jump + 1);  // shooting down: no error
        // The cursor moves on with each draw, so an unchanged cursor proves that no random number
        // was used, which an aim without error could not prove alone.
        const int32_t cursor = random_table.secondary_cursor;
        chimp_table.aim_chimp_shot(s, t, 120);
        // The 4 is half a tile in eighths: a chimp is aimed at in the middle of its tile, and the
        // lead is added to that.
        EXPECT_EQ(chimp_table[s].aim_x, (kX + 8) * 8 + 4 + k.dx);
        EXPECT_EQ(chimp_table[s].aim_y, (kY + 3) * 8 + 4 + k.dy);
        EXPECT_EQ(chimp_table[s].aim_z, v.z + v.jump);
        EXPECT_EQ(random_table.secondary_cursor, cursor);
    }
}

TEST_F(AimingTest, TheAimErrorGrowsWithTheRiseAndSparesSomeShooters) {
    const int32_t t = place(CHIMP_SPEARMAN, kX + 8, kY, 2);
    tick();
    // The target's random word, and later the shooter's, are fixed at 0 so that only the drawn
    // value g changes the result.
    chimp_table[t].random = 0;
    const int32_t z = chimp_table[t].z + chimp_table[t].jump;
    ASSERT_LT(z, 20) << "low ground: a shot short or long goes up";
    // On level ground a catapult has f 40, so f / 6 is 6 and f / 4 is 10. A g of 2 falls short or
    // long by 2 mod 6 + 20 = 22. A g of 1 goes sideways, with dy at 1 mod 10 - 5 = -4. A g of 7
    // goes over by 7 mod 6 + 40 = 41. For the capped trebuchet 280 / 6 is 46, and 278 mod 46 + 40
    // = 42.
    struct Case {
        int32_t shooter, rise;  // the target's height above the shooter
        int32_t g;              // the random value drawn
        int32_t dx, dy, dz;
        bool drawn;
    };
    // Both random words 0: short or long by g mod (f / 6) + 20; sideways by g mod (f / 4) less
    // half of f / 4; over by g mod (f / 6) + 40.
    for (const Case& k : {
             Case{CHIMP_ARAB_BALLISTA, 30, 2, 0, 0, 0, false},   // upward: never
             Case{CHIMP_ARAB_BALLISTA, -30, 2, 0, 0, 20, true},  // downward: f 10
             Case{CHIMP_ARCHER, -30, 2, 0, 0, 0, false},         // ordinary types never shoot low
             Case{CHIMP_ARCHER, 0, 2, 0, 0, 0, false}, Case{CHIMP_ARCHER, 30, 2, 0, 0, 22, true},
             Case{CHIMP_MANGONEL, -30, 2, 0, 0, 22, true},     // f 60
             Case{CHIMP_CATAPULT, 0, 2, 0, 0, 22, true},       // f 40 on level ground
             Case{CHIMP_CATAPULT, 0, 1, -5, -4, 0, true},      // sideways
             Case{CHIMP_CATAPULT, 0, 7, 0, 0, 41, true},       // over
             Case{CHIMP_CATAPULT, 0, 299, 0, 0, 0, true},      // drawn, but no error
             Case{CHIMP_TREBUCHET, 200, 290, 0, 0, 0, true},   // 360 capped at 280
             Case{CHIMP_TREBUCHET, 200, 278, 0, 0, 42, true},  // over by 278 mod (280 / 6) + 40
         }) {
        SCOPED_TRACE(testing::Message() << k.shooter << " rise " << k.rise << " g " << k.g);
        const int32_t s = place(k.shooter, kX, kY);
        Chimp& c = chimp_table[s];
        // The height is set by hand, counted down from the target's top including its jump, so the
        // rise is exact whatever the ground under the shooter.
        c.z = int16_t(z - k.rise);
        c.random = 0;
        random_table.secondary_value = uint16_t(k.g);
        const int32_t cursor = random_table.secondary_cursor;
        chimp_table.aim_chimp_shot(s, t, 60);
        EXPECT_EQ(c.aim_x, (kX + 8) * 8 + 4 + k.dx);
        EXPECT_EQ(c.aim_y, kY * 8 + 4 + k.dy);
        EXPECT_EQ(c.aim_z, z + k.dz);
        // Whether a number was drawn is checked apart from the error, since a draw may end in a
        // straight shot, as with 299.
        EXPECT_EQ(random_table.secondary_cursor != cursor, k.drawn);
        // Only the shooter goes; the target is shared by all cases and has to stay in its row.
        chimp_table.remove_chimp(s);
    }
}

// ---- Siege engines ------------------------------------------------------------------------------

TEST_F(AimingTest, OnlyCatapultAndArabBallistaGiveUpAfterSixteenFailedSearches) {
    // Nothing stands on the map for the engine to hit, so each search fails. In a network game a
    // catapult gives up only in the case with ai_role 21; without a role it goes on searching.
    struct Case {
        int32_t type;
        bool network;
        int32_t ai_role;
        bool gives_up;
    };
    for (const Case& k : {
             Case{CHIMP_CATAPULT, false, 0, true},
             Case{CHIMP_ARAB_BALLISTA, false, 0, true},
             Case{CHIMP_TREBUCHET, false, 0, false},
             Case{CHIMP_MANGONEL, false, 0, false},
             Case{CHIMP_BALLISTA, false, 0, false},
             Case{CHIMP_CATAPULT, true, 0, false},
             Case{CHIMP_CATAPULT, true, 21, true},
         }) {
        SCOPED_TRACE(testing::Message()
                     << k.type << " network " << k.network << " role " << k.ai_role);
        chimp_table.clear();
        net_session.net_mode = k.network ? NET_MODE_NETWORK : NET_MODE_SINGLE;
        const int32_t s = place(k.type, kX, kY);
        tick();
        Chimp& c = chimp_table[s];
        // The engine gets stones so that its searches fail for want of a target and not for want
        // of ammunition.
        c.ammunition = 10, c.ai_role = int16_t(k.ai_role), c.ai_status = 0;
        c.ai_target_player = 2;
        for (int32_t i = 0; i < 15; ++i)
            ASSERT_EQ(chimp_table.aim_siege_engine(s), 0);
        EXPECT_EQ(c.ai_status, 0) << "still searching after 15";
        // The value -50 stands for no tile, which a real tile index, being at least 0, cannot be
        // mistaken for.
        EXPECT_EQ(c.siege_aim_tile, -50);
        EXPECT_EQ(chimp_table.aim_siege_engine(s), 0);
        // The tries are counted for the engines that never give up too; only the change of status
        // and rest mode on the sixteenth differs between types.
        EXPECT_EQ(c.search_tries, 16);
        EXPECT_EQ(c.ai_status, k.gives_up ? 9 : 0);
        EXPECT_EQ(c.rest_mode, k.gives_up ? 1 : 0);
    }
}

TEST_F(AimingTest, AnEngineFindsAWallThenKeepsBatteringIt) {
    const int32_t s = place(CHIMP_CATAPULT, kX, kY);
    tick();
    const int32_t wall = map_rows.tile_index(kX + 10, kY);
    world_map.logic_layer[size_t(wall)] |= LOGIC_WALL;
    // Owners on the map are stored one below the player number: 1 is player 2, and the 0 written
    // further down is player 1, the engine's own side.
    world_map.owner_layer[size_t(wall)] = 1;  // player 2's
    world_map.base_height_layer[size_t(wall)] = 0;
    world_map.height_layer[size_t(wall)] = 60;
    world_map.view_rotation = 6;
    Chimp& c = chimp_table[s];
    c.ammunition = 10, c.ai_target_player = 2, c.facing = 2;
    // Outside network games a long search takes every tile of the target castle.
    c.search_tries = 8;
    EXPECT_EQ(chimp_table.aim_siege_engine(s), 1);
    EXPECT_EQ(c.siege_aim_tile, wall);
    // Finding a wall sets the count of tries from 8 back to 0, so earlier failures do not bring
    // the engine closer to giving up.
    EXPECT_EQ(c.search_tries, 0);
    EXPECT_EQ(c.facing, 2);
    // The drawn facing is the real one less the view's rotation, round a circle of eight: 2 - 6 =
    // -4, which is 4. The real facing must stay at 2, or turning the view would change the game.
    EXPECT_EQ(c.draw_facing, 4) << "the view's own turn, drawn only";
    // The next shot goes at the wall's middle height without a search.
    c.search_tries = 3;
    EXPECT_EQ(chimp_table.aim_siege_engine(s), 1);
    // The 3 is still there, so no search ran: one that found a wall would have set it to 0, and
    // one that failed would have raised it to 4.
    EXPECT_EQ(c.search_tries, 3);
    // A wall of the engine's own team is never battered on.
    world_map.owner_layer[size_t(wall)] = 0;
    EXPECT_EQ(chimp_table.aim_siege_engine(s), 0);
    // Nor one a stored word points past the map.
    c.siege_aim_tile = kTileCount + 5;
    c.search_tries = 0;
    EXPECT_EQ(chimp_table.aim_siege_engine(s), 0);
    // The bad tile is not only passed over but replaced by the value for no tile, so it is not met
    // again on the next call. The wall is the engine's own by now, so the new search finds nothing
    // either.
    EXPECT_EQ(c.siege_aim_tile, -50);
}

TEST_F(AimingTest, AComputerEngineOutOfStonesAsksForMoreInANetworkGame) {
    // The services are global. They are swapped for recording ones here and put back at the end;
    // the checks in between do not leave the test early, so the last line is reached even when one
    // fails.
    const ChoreServices saved = chore_services;
    record_chore_services();
    struct Case {
        int32_t type;
        bool network, computer;
        bool asks;
    };
    for (const Case& k : {
             Case{CHIMP_CATAPULT, true, true, true},
             Case{CHIMP_TREBUCHET, true, true, true},
             Case{CHIMP_CATAPULT, true, false, false},
             Case{CHIMP_CATAPULT, false, true, false},
         }) {
        chimp_table.clear();
        service_calls.clear();
        network_game(!k.computer);
        // The slot keeps its computer mark and only the mode is taken back, so this case differs
        // from the asking one in the mode alone.
        if (!k.network) net_session.net_mode = NET_MODE_SINGLE;
        const int32_t s = place(k.type, kX, kY);
        chimp_table[s].ammunition = 0;
        // The call returns 0 whether or not it asks: the request goes out as a chore with the
        // player and the engine's row, and the engine does not shoot in this call.
        EXPECT_EQ(chimp_table.aim_siege_engine(s), 0);
        const std::vector<ServiceCall> asked = {{"resupply_siege_engine", {1, s}}};
        EXPECT_EQ(calls_named("resupply_siege_engine"),
                  k.asks ? asked : std::vector<ServiceCall>{});
    }
    chore_services = saved;
}

// ---- Firing positions ---------------------------------------------------------------------------

TEST_F(AimingTest, AShooterOnATowerStepsToItsTileNearestTheTarget) {
    const int32_t h = world_map.height_layer[size_t(map_rows.tile_index(kX, kY))];
    const int32_t tower = structure_table.create_structure(1, kX, kY, h, STRUCT_TOWER1, 3, 0, 0);
    const int32_t hut =
        structure_table.create_structure(1, kX, kY + 4, h, STRUCT_WOODCUTTERS_HUT, 3, 0, 0);
    // Both 3 by 3 footprints are written into the structure layer by hand. The hut gets the same
    // shape as the tower, so the refusal in its case comes from the structure's type and not from
    // a lack of tiles.
    for (int32_t dy = 0; dy < 3; ++dy) {
        for (int32_t dx = 0; dx < 3; ++dx) {
            world_map.structure_layer[size_t(map_rows.tile_index(kX + dx, kY + dy))] =
                int16_t(tower);
            world_map.structure_layer[size_t(map_rows.tile_index(kX + dx, kY + 4 + dy))] =
                int16_t(hut);
        }
    }
    // The enemy is to the south-east, so the tower's nearest tile is its corner at kX + 2, kY + 2.
    // The aim point set below is to the south-west, nearest to kX, kY + 2. The two answers differ,
    // which shows which of them the search went by.
    const int32_t enemy = place(CHIMP_SPEARMAN, kX + 20, kY + 20, 2);
    struct Case {
        const char* name;
        int32_t y, target_type, shot_target;
        int32_t result, to_x, to_y;
    };
    for (const Case& k : {
             Case{"chimp target", kY, 4, enemy, 1, kX + 2, kY + 2},
             Case{"shot at a place", kY, 4, -2, 1, kX, kY + 2},  // the aim point
             Case{"point target", kY, 5, 0, 1, kX, kY + 2},
             Case{"stale shot target", kY, 4, 15000, 0, 0, 0},
             Case{"not a tower", kY + 4, 4, enemy, 0, 0, 0},
         }) {
        SCOPED_TRACE(k.name);
        const int32_t s = place(CHIMP_ARCHER, kX, k.y);
        Chimp& c = chimp_table[s];
        c.target_type = int16_t(k.target_type);
        c.shot_target = int16_t(k.shot_target);
        c.aim_x = (kX - 20) * 8, c.aim_y = (kY + 22) * 8;
        c.ai_status = 0;
        // Success only gives an order: the status and the destination are set and the walk itself
        // comes later. A row of 15000 is past the table and must leave the status untouched.
        EXPECT_EQ(chimp_table.find_firing_position(s), k.result);
        EXPECT_EQ(c.ai_status, k.result ? AI_STATUS_TO_FIRING_POSITION : 0);
        if (k.result) {
            EXPECT_EQ(c.destination_x, k.to_x);
            EXPECT_EQ(c.destination_y, k.to_y);
        }
        chimp_table.remove_chimp(s);
    }
    // Already on the best tile: stays.
    const int32_t s = place(CHIMP_ARCHER, kX + 2, kY + 2);
    chimp_table[s].target_type = 4;
    chimp_table[s].shot_target = int16_t(enemy);
    // Result 0 here keeps a shooter in its best place from being sent on a walk to the tile it
    // stands on.
    EXPECT_EQ(chimp_table.find_firing_position(s), 0);
}

}  // namespace
