// The siege planner: the castle read into points, the finders that hand them out, the stations,
// the census and hand-out of tasks, the tribes' tasks and the invasion slots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ai/siege_ai.h"
#include "ai/siege_load.h"
#include "app/section_table.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {

// The tile the scenes are laid round: the wall runs along row kY, and the soldiers stand at
// offsets from here.
constexpr int32_t kX = 200, kY = 200;
// SetUp gives the castle the local slot and leaves the invader's slot with no player id.
constexpr int32_t kCastle = 1, kInvader = 2;

// Gives each test a painted map and a reset planner, with helpers that lay a castle wall and place
// the invader's men. A test usually builds the wall, marks or targets tiles, and only then calls
// plan_attack, since the plan is made from what the map holds at that moment.
class SiegeAiTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        map_ = new MapPainter(160);
        map_->update_passability();
        // Each player is a team of his own, so the castle and the invader are never allies.
        players.game_state.team_of_player = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        net_session.slot_player_ids[1] = 1;
        net_session.slot_player_ids[2] = kNoPlayerId;
        net_session.local_slot = 1;
        siege_ai.reset();
    }
    void TearDown() override {
        // The planner is a global, so whatever a test wrote into it, damaged counts included, has
        // to be cleared before the next one runs.
        siege_ai.reset();
        delete map_;
        GameTest::TearDown();
    }

    static int32_t tile(int32_t x, int32_t y) { return map_rows.tile_index(x, y); }
    // The castle's wall along y = kY from x0 to x1, owned by the castle, every tile at the
    // distance value and the ground round it one further.
    void wall(int32_t x0, int32_t x1, int32_t rise = 40) {
        for (int32_t x = x0; x <= x1; ++x) {
            map_->paint(x, kY, {"#"});
            // The default rise gives height 48 over a base of 8, which is enough for hack and
            // scale points; a rise of 20 gives 28, which is too low for either.
            world_map.height_layer[size_t(tile(x, kY))] = uint8_t(8 + rise);
            world_map.base_height_layer[size_t(tile(x, kY))] = 8;
            world_map.owner_layer[size_t(tile(x, kY))] = kCastle - 1;  // the player less one
        }
        // Runs once the last tile is painted and before the region is read below.
        map_->update_passability();
        auto& marks = world_map.player_tile_maps[kCastle];
        for (int32_t y = kY - 6; y <= kY + 6; ++y)
            for (int32_t x = x0 - 6; x <= x1 + 6; ++x)
                marks[size_t(tile(x, y))] = uint8_t(5 + std::abs(y - kY));
        // The attackers come from the kY + 1 side, so the ground just beside the wall there names
        // their region.
        siege_ai.start_region = map_->region(x0, kY + 1);
        siege_ai.set_of(kInvader)->target_player = kCastle;
    }
    // Keeps the tiles from becoming wide points, so that a test can count hack and scale points
    // alone. The bit is added to the marks already there, and it has to be set before plan_attack.
    static void forbid_wide(int32_t x0, int32_t x1) {
        for (int32_t x = x0; x <= x1; ++x)
            world_map.attack_point_map[size_t(tile(x, kY))] |= SIEGE_MARK_NO_WIDE;
    }
    // Looks only in the invader's own set; points held in common are reached through shared_list
    // instead.
    static AttackPointList& list(AttackPointKind k) { return siege_ai.set_of(kInvader)->list(k); }
    // Stands the man at height 8, the same as the ground under the wall, and returns his row,
    // which the finders take as their argument.
    static int32_t soldier(int32_t type, int32_t x, int32_t y, int32_t player = kInvader) {
        const int32_t c = chimp_table.create_chimp(player, player, x * 8, y * 8, 8, type);
        chimp_table[c].status = CHIMP_STATUS_ALIVE;
        return c;
    }
    // The members are spearmen whatever kind is given, so what a test sees of ranking comes from
    // the tribe's kind and not from who is in it.
    static int32_t tribe_of(int32_t kind, int32_t members, int32_t slot = 1) {
        const int32_t t = tribe_table.alloc_tribe(kInvader);
        tribe_table.rows[size_t(t)].kind = int16_t(kind);
        tribe_table.rows[size_t(t)].attack_group = int16_t(slot);
        for (int32_t i = 0; i < members; ++i)
            tribe_table.add_chimp_to_tribe(soldier(CHIMP_SPEARMAN, kX - 30 + i, kY + 30), t);
        return t;
    }

    MapPainter* map_ = nullptr;
};

// Saved states depend on this layout: the stored part starts at slots, 12 bytes in, and a field
// added or resized would move or stretch it.
TEST_F(SiegeAiTest, TheStoredStateSpansItsSectionAfterTheFinderResult) {
    EXPECT_EQ(offsetof(SiegeAi, slots), 12u);
    EXPECT_EQ(SiegeAi::kStoredBytes, 1062748);
    siege_ai.invasion_count = 7;
    siege_ai.reset();
    // A reset planner is not all zeros: the count goes back to 1 and ai_troops to -1.
    EXPECT_EQ(siege_ai.invasion_count, 1);
    EXPECT_EQ(siege_ai.ai_troops, -1);
}

TEST_F(SiegeAiTest, RaisedWallTilesBecomeHackAndScalePointsOnTheAttackersSide) {
    wall(kX - 2, kX + 2);
    // With wide points barred, each of the five tiles from kX - 2 to kX + 2 is left to hacking and
    // scaling.
    forbid_wide(kX - 2, kX + 2);
    world_map.logic_layer[size_t(tile(kX + 2, kY))] |= LOGIC_MERLON;  // a crenel
    siege_ai.plan_attack(kInvader, kCastle);
    EXPECT_EQ(list(ATTACK_POINT_HACK).count, 5);
    EXPECT_EQ(list(ATTACK_POINT_SCALE).count, 4);  // the crenel is hacked, never scaled
    EXPECT_EQ(siege_ai.set_of(kInvader)->stone_count, 5);
    for (int32_t i = 0; i < list(ATTACK_POINT_HACK).count; ++i) {
        const AttackPoint& p = list(ATTACK_POINT_HACK).points[size_t(i)];
        // The stand is where the soldier works from, so it must be ground the attackers can reach
        // and not a piece of the wall.
        EXPECT_EQ(world_map.region_layer[size_t(p.stand)], siege_ai.start_region);
        EXPECT_EQ(world_map.logic_layer[size_t(p.stand)] & LOGIC_WALL, 0u);
    }
}

TEST_F(SiegeAiTest, LowWallsAndTilesTheAttackersAimAtGiveNoPoints) {
    wall(kX - 2, kX + 2, 20);
    forbid_wide(kX - 2, kX + 2);
    siege_ai.plan_attack(kInvader, kCastle);
    EXPECT_EQ(list(ATTACK_POINT_HACK).count + list(ATTACK_POINT_SCALE).count +
                  list(ATTACK_POINT_WIDE).count,
              0);

    // The same five tiles again, now at full height. They would give five hack points, but the one
    // the maceman aims at drops out and leaves four.
    wall(kX - 2, kX + 2);
    forbid_wide(kX - 2, kX + 2);
    const int32_t aiming = soldier(CHIMP_MACEMAN, kX, kY + 8);
    chimp_table[aiming].fighter = 1;
    chimp_table[aiming].target_tile = tile(kX, kY);
    // Comes before the plan, which leaves out the tiles gathered here.
    siege_ai.gather_targeted_tiles(kInvader);
    siege_ai.plan_attack(kInvader, kCastle);
    EXPECT_EQ(list(ATTACK_POINT_HACK).count, 4);
}

TEST_F(SiegeAiTest, AnOpenWallStretchGivesTowerPointsSpacedApartAndIsHackedBetween) {
    wall(kX - 6, kX + 6);
    siege_ai.plan_attack(kInvader, kCastle);
    // The flood round each wide tile bars its neighbours for towers; they are hacked instead.
    const AttackPointList& wide = list(ATTACK_POINT_WIDE);
    // The spacing loop below needs at least one pair, or it would pass without checking anything.
    ASSERT_GE(wide.count, 2);
    // The wall has 13 tiles, from kX - 6 to kX + 6, and each ends up in exactly one of the two
    // lists.
    EXPECT_EQ(wide.count + list(ATTACK_POINT_HACK).count, 13);
    for (int32_t i = 1; i < wide.count; ++i) {
        const int32_t a = wide.points[size_t(i - 1)].value, b = wide.points[size_t(i)].value;
        // The value is the wall tile itself, so its column can be read back within row kY;
        // neighbours in the list lie four or more columns apart.
        EXPECT_GE(std::abs(map_rows.tile_x_in_row(b, kY) - map_rows.tile_x_in_row(a, kY)), 4);
    }
}

TEST_F(SiegeAiTest, HackPointsFarBeyondTheNearestAreNeverHandedOut) {
    wall(kX - 2, kX + 2);
    forbid_wide(kX - 2, kX + 2);
    players.records[kCastle].key_structures[8].structure = 1;
    // One end of the wall gets distance 20 while the other four tiles stay at 5. The minimum is
    // then 5, and only four of the five points remain free.
    world_map.player_tile_maps[kCastle][size_t(tile(kX + 2, kY))] = 5 + 15;
    siege_ai.plan_attack(kInvader, kCastle);
    // Works on the points plan_attack has just listed, so it cannot come first.
    siege_ai.score_points(kCastle, kInvader);
    AttackPointList& hack = list(ATTACK_POINT_HACK);
    EXPECT_EQ(siege_ai.set_of(kInvader)->hack_min, 5);
    EXPECT_EQ(hack.free_count, 4);
    // Both men stand right below the barred tile, so it is the nearest to them, and it must be
    // withheld for its distance value alone.
    const int32_t near = soldier(CHIMP_MACEMAN, kX + 2, kY + 3);
    const int32_t other = soldier(CHIMP_MACEMAN, kX + 2, kY + 3);
    std::vector<int32_t> taken;
    for (const int32_t c : {near, other}) {
        ASSERT_GT(siege_ai.find_hack_point(c), 0);
        // The finder leaves the chosen tile here, and the next call writes over it, so it is
        // copied out at once.
        taken.push_back(siege_ai.finder_result[2]);
    }
    EXPECT_NE(taken[0], taken[1]);  // two soldiers, two points
    for (const int32_t t : taken)
        EXPECT_NE(t, tile(kX + 2, kY));
}

TEST_F(SiegeAiTest, ExhaustedGatesAndLordsAreSharedWithoutBooking) {
    AttackPointList& gates = list(ATTACK_POINT_GATE);
    siege_ai.set_of(kInvader)->target_player = kCastle;
    // The first tile is the target and the second the place to stand; the finder returns the
    // second.
    gates.add(tile(kX, kY), tile(kX, kY + 1));
    gates.add(tile(kX + 9, kY), tile(kX + 9, kY + 1));
    const int32_t a = soldier(CHIMP_MACEMAN, kX, kY + 4);
    const int32_t b = soldier(CHIMP_MACEMAN, kX, kY + 4);
    const int32_t c = soldier(CHIMP_MACEMAN, kX, kY + 4);
    EXPECT_EQ(siege_ai.find_gate_point(a), tile(kX, kY + 1));
    EXPECT_EQ(siege_ai.find_gate_point(b), tile(kX + 9, kY + 1));
    // All taken: the list starts over and the nearest goes out unbooked.
    EXPECT_EQ(siege_ai.find_gate_point(c), tile(kX, kY + 1));
    // The third man's visit cleared the bookings and made none, so the nearest gate is free again.
    EXPECT_EQ(gates.points[0].taken, 0);

    AttackPointList& lord = siege_ai.shared_list(ATTACK_POINT_LORD);
    lord.add(tile(kX + 30, kY), tile(kX + 30, kY + 1));
    EXPECT_EQ(siege_ai.find_lord_point(a), tile(kX + 30, kY + 1));
    EXPECT_EQ(siege_ai.find_lord_point(b), tile(kX + 30, kY + 1));
    // Both men are sent to the single lord point, but the booking stays with the first of them.
    EXPECT_EQ(lord.points[0].taken, a);
}

TEST_F(SiegeAiTest, TownPointsFartherOutInTheCastleAreTakenFirst) {
    siege_ai.set_of(kInvader)->target_player = kCastle;
    AttackPointList& town = list(ATTACK_POINT_TOWN);
    town.add(tile(kX, kY), tile(kX, kY + 1), 0);          // 1 step, score 0: 1 + 200
    town.add(tile(kX, kY + 20), tile(kX, kY + 21), 100);  // 20 steps, outside: 21
    const int32_t c = soldier(CHIMP_MACEMAN, kX, kY + 2);
    // The lowest sum wins, so the near point's 201 loses to the far one even though it is only a
    // step away.
    EXPECT_EQ(siege_ai.find_town_point(c), tile(kX, kY + 21));
}

TEST_F(SiegeAiTest, AnArcherBandTileYieldsOneStationAndStaleStationsLapse) {
    auto& map = world_map.attack_point_map;
    const int32_t t = tile(kX, kY);
    map[size_t(t)] = SIEGE_CLASS_ARCHER_BAND;
    // The band tile is given support tiles on two sides, above and to the right.
    for (const int32_t n : {tile(kX, kY - 1), tile(kX + 1, kY)}) {
        map[size_t(n)] = SIEGE_CLASS_SUPPORT_BAND;
        world_map.tile_random_layer[size_t(n)] = 4;  // low pair clear
    }
    siege_ai.round = 3;
    // Starts at a value no count can have, so the 1 checked below must have been written by the
    // build.
    siege_ai.last_archer_count = -1;
    siege_ai.build_archer_slots();
    EXPECT_EQ(siege_ai.archer_stations.count, 1);
    EXPECT_EQ(siege_ai.last_archer_count, 1);
    // The result is an index into the station slots, and only one above 0 counts as found.
    const int32_t s = siege_ai.find_archer_slot(t);
    ASSERT_GT(s, 0);
    // A booking by a tribe that is gone lapses; so does a station of an older round.
    siege_ai.archer_stations.slots[size_t(s)].tribe = 5;
    // This test makes no tribe, so nothing in row 5 can answer to serial 77, and the refresh wipes
    // the station's tile.
    siege_ai.archer_stations.slots[size_t(s)].serial = 77;
    siege_ai.refresh_archer_slots();
    EXPECT_EQ(siege_ai.archer_stations.slots[size_t(s)].tile, 0);
}

TEST_F(SiegeAiTest, QuotasFollowTheFightingTribes) {
    struct Case {
        int32_t fighting, spear_mace, melee, slaves;
        int32_t places, town, moat, people, gate;
    };
    // The first four numbers of a row are the tribe counts put in, the last five the quotas
    // expected. In these rows the people quota is half the melee tribes rounded up: 5 gives 3, 11
    // gives 6 and 0 gives none.
    for (const Case& c : std::vector<Case>{{3, 2, 1, 0, 2, 1, 1, 1, 1},
                                           {8, 3, 0, 0, 2, 1, 2, 0, 0},
                                           {12, 4, 5, 0, 3, 3, 3, 3, 2},
                                           {25, 8, 9, 0, 3, 4, 4, 5, 2},
                                           {35, 13, 11, 7, 4, 7, 8, 6, 3}}) {
        siege_ai.fighting_tribes = c.fighting;
        siege_ai.spear_mace_tribes = c.spear_mace;
        siege_ai.melee_tribes = c.melee;
        siege_ai.slave_tribes = c.slaves;
        siege_ai.compute_quotas();
        // The number of fighting tribes differs in each row, so printing it tells which case
        // failed.
        EXPECT_EQ(siege_ai.assault_place_quota, c.places) << c.fighting;
        EXPECT_EQ(siege_ai.town_quota, c.town) << c.fighting;
        EXPECT_EQ(siege_ai.moat_quota, c.moat) << c.fighting;
        EXPECT_EQ(siege_ai.people_quota, c.people) << c.fighting;
        EXPECT_EQ(siege_ai.gate_quota, c.gate) << c.fighting;
        // Stays at 3 however many tribes are fighting.
        EXPECT_EQ(siege_ai.lord_quota, 3);
    }
}

TEST_F(SiegeAiTest, AHandOutRanksByKindCapsByMembersAndSkipsTheRoundsTribes) {
    // The tribes are made in a different order from their ranking, so a hand-out that simply went
    // down the rows would give the task to the archers first.
    const int32_t archers = tribe_of(3, 4);  // 1010: sixth choice
    const int32_t spears = tribe_of(5, 4);   // first choice
    const int32_t maces = tribe_of(9, 4);    // second
    const int32_t monks = tribe_of(12, 4);   // not wanted for hacking
    siege_ai.round = 2;
    // Picks and ranks the tribes; the task itself is given by the call that follows. The cap of 5
    // is tested against the members already picked, so the maces at 4 still pass, while the
    // archers would come at 8.
    siege_ai.assign_task_to_tribes(1, 1000, 5, SIEGE_TASK_HACK);
    siege_ai.give_task_to_picked(SIEGE_TASK_HACK, 1, 0, 10);
    // Spears (0 members before them) and maces (4, not above 5) take it; the cap is crossed.
    EXPECT_EQ(tribe_table.rows[size_t(spears)].task, SIEGE_TASK_HACK);
    EXPECT_EQ(tribe_table.rows[size_t(maces)].task, SIEGE_TASK_HACK);
    EXPECT_EQ(task_delay(tribe_table.rows[size_t(maces)]), 20);
    EXPECT_EQ(tribe_table.rows[size_t(archers)].task, 1);
    EXPECT_EQ(tribe_table.rows[size_t(monks)].task, 1);
    EXPECT_EQ(siege_ai.handed_out, 2);
    // The same round's next hand-out passes over the two.
    siege_ai.assign_task_to_tribes(1, 1000, 10000, SIEGE_TASK_GATE);
    // Four tribes less the two served this round leaves the archers and the monks, and a cap of
    // 10000 cuts neither off.
    EXPECT_EQ(siege_ai.picked_count, 2);
}

TEST_F(SiegeAiTest, OneShotTasksWaitForTheirDelayAndCountUnderTheCurrentSlot) {
    // The tribe belongs to slot 3 while slot 5 is made current below, so the move between slots
    // can be seen.
    const int32_t t = tribe_of(9, 2, 3);
    Tribe& tribe = tribe_table.rows[size_t(t)];
    tribe.task = SIEGE_TASK_HIGH;
    task_delay(tribe) = 0;
    siege_ai.current_slot = 5;
    for (int32_t i = 0; i < 40; ++i)
        siege_ai.run_tribe_task(t);
    EXPECT_EQ(tribe.task, SIEGE_TASK_HIGH);
    EXPECT_EQ(task_step(tribe), 40);   // a delay of 0 never fires a one-shot task
    EXPECT_EQ(tribe.attack_group, 5);  // an older slot's tribe counts under the current one
    // The count goes up with each run and not with each tribe: one tribe run 40 times gives 40.
    EXPECT_EQ(invasion_active[5], 40);
    // A charge is not held back by the zero delay: a single run sets the stance and takes the step
    // from 40 back to 0.
    tribe.task = SIEGE_TASK_CHARGE;
    siege_ai.run_tribe_task(t);
    EXPECT_EQ(tribe.stance, 2);
    EXPECT_EQ(task_step(tribe), 0);
}

TEST_F(SiegeAiTest, ASlotThatIsNeverRunStaysAsItIsAndTheStateRoundTrips) {
    siege_ai.reset_invasion_slot(4, 0);
    invasion_player[4] = 1;
    invasion_active[4] = 3;
    siege_ai.slots.invasion_state[4] = INVASION_ASSAULT;
    players.records[1].key_structures[0].structure = 1;
    siege_ai.update_invasions();
    // The slot has a player, active tribes and an assault under way, yet the update leaves its
    // state alone, so the invasions as a whole are not done either.
    EXPECT_EQ(siege_ai.slots.invasion_state[4], INVASION_ASSAULT);
    EXPECT_FALSE(siege_ai.all_invasions_done());

    // The stored words are the section's, after the finder's result.
    const SectionRow* row = nullptr;
    for (const SectionRow& r : map_save_sections)
        if (r.id() == 1091) row = &r;
    // Stops the test if the section is missing, because the checks below read through the pointer.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->destination, static_cast<void*>(&siege_ai.slots));
    EXPECT_EQ(row->size, SiegeAi::kStoredBytes);
}

// Each case spoils one count or index and expects the check to turn the whole state down. The
// sound case shows that an untouched state passes, so a refusal comes from the damage.
TEST_F(SiegeAiTest, AStoredStateWithAnOutOfRangeCountOrIndexIsRefused) {
    struct Case {
        const char* name;
        void (*damage)(SiegeAi&);
        bool taken;
    };
    const Case cases[] = {
        {"sound", [](SiegeAi&) {}, true},
        {"list count", [](SiegeAi& s) { s.sets[3].lists[2].count = 1001; }, false},
        {"shared count", [](SiegeAi& s) { s.shared[1].count = -1; }, false},
        {"signpost", [](SiegeAi& s) { s.slots.slot_entry[9] = 8; }, false},
        {"station cursor", [](SiegeAi& s) { s.tent_stations.next = 2000; }, false},
        {"posts", [](SiegeAi& s) { s.wall_post_count = 201; }, false},
    };
    for (const Case& c : cases) {
        // Without this a case would inherit the damage of the one before and be refused for the
        // wrong reason.
        siege_ai.reset();
        c.damage(siege_ai);
        // Staged after the damage, so that the bytes checked carry it.
        const StagedSection staged{kSiegeSection,
                                   {siege_ai.stored_bytes(), size_t(SiegeAi::kStoredBytes)}};
        LoadRefusal refusal;
        EXPECT_EQ(check_siege_section({&staged, 1}, refusal), c.taken) << c.name;
        // The return value and the refusal must agree: a state is either taken with no refusal
        // recorded, or turned down with one.
        EXPECT_EQ(refusal.refused(), !c.taken) << c.name;
    }
}

TEST_F(SiegeAiTest, SortiesFormGroupsBySize) {
    game_session.game_mode = 0;
    // The 45 men are laid out in rows of twenty, so the last row holds five.
    for (int32_t i = 0; i < 45; ++i)
        soldier(CHIMP_MACEMAN, kX - 20 + i % 20, kY + 10 + i / 20, 3);
    players.records[3].key_structures[0].structure = 1;
    siege_ai.defender = 3;
    siege_ai.make_sortie_groups();
    EXPECT_EQ(siege_ai.mace_groups.count, 5);  // 45 / 10 + 1
    EXPECT_EQ(tribe_table.rows[size_t(siege_ai.mace_groups.tribes[0])].member_count, 10);
    // The first group is full at ten, and the last keeps the five left over: 4 x 10 + 5 = 45.
    EXPECT_EQ(tribe_table.rows[size_t(siege_ai.mace_groups.tribes[4])].member_count, 5);
    EXPECT_EQ(siege_ai.knight_groups.count, 0);
}

}  // namespace
