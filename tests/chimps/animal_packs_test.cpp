// The animal packs on a painted map: what the brush and the spawners create, how packs breed
// under their bounds, the culling of an oversized herd, the bears of mission 38, the rabbit cap,
// and network games.
#include <gtest/gtest.h>

#include <initializer_list>

#include "chimps/sector_map.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "tests/chimps/chimp_fixture.h"
#include "world/world_map.h"

namespace {

// Fixture for tests that set up a pack by hand, fix the random draws and then call one tribe_table
// method directly, so that each size, birth or arrival can be worked out from the numbers in the
// test. Hand-made packs bypass the spawners, so they use up no draws, and a test that depends on
// pack_min, pack_max or a counter sets it itself.
class AnimalPacksTest : public ChimpTest {
protected:
    // The draws of the secondary cursor from now on, in order.
    static void script_draws(std::initializer_list<uint16_t> draws) {
        // The generator holds its next value in secondary_value and refills it from the table, so
        // the first draw goes there and the rest into values from entry 0. The list must hold at
        // least one draw. Table entries past the list keep their old contents, so a test that
        // cares about later draws fills the table before calling this.
        auto it = draws.begin();
        random_table.secondary_value = *it++;
        random_table.secondary_cursor = 0;
        for (size_t i = 0; it != draws.end(); ++it, ++i)
            random_table.values[i] = *it;
    }
    // A tribe of player 0 of n live animals of the type on (x, y).
    static int32_t pack(int16_t kind, int32_t type, int32_t n, int32_t x = kX, int32_t y = kY) {
        // The result is not checked, so a test must leave a tribe row free.
        const int32_t t = tribe_table.alloc_tribe(0);
        tribe_table.rows[size_t(t)].kind = kind;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t c = place(type, x, y, 0);
            chimp_table[c].status = CHIMP_STATUS_ALIVE;
            chimp_table.put_chimp_on_tile(c, x, y, chimp_table[c].z);
            tribe_table.add_chimp_to_tribe(c, t);
        }
        return t;
    }
    static Tribe& row(int32_t t) { return tribe_table.rows[size_t(t)]; }
    // Counts tribes in use even when they have no members; the scan starts at row 1, as 0 is what
    // the spawners return for no tribe.
    static int32_t tribes_of_kind(int32_t kind) {
        int32_t n = 0;
        for (int32_t t = 1; t < kTribeRows; ++t)
            n += tribe_table.in_use(t) && row(t).kind == kind;
        return n;
    }
    // Goes by status rather than member_count, so an animal that is still linked to its tribe but
    // no longer alive is left out.
    static int32_t live_members(int32_t t) {
        int32_t n = 0;
        row(t).for_each_member([&](int32_t m) {
            n += chimp_table[m].status == CHIMP_STATUS_ALIVE;
            return true;
        });
        return n;
    }
};

TEST_F(AnimalPacksTest, TheBrushCodesMakePacksOfTheirKindAndSize) {
    struct Case {
        int32_t code;
        uint16_t draw;
        int16_t kind;
        int32_t members, pack_min, pack_max;
    };
    // The lower bound is half the starting size, rounded down, and the upper bound is double it: 9
    // deer give 4 and 18. Wolves differ, as their upper bound is the starting size itself, so a
    // fresh wolf pack is already full.
    const Case cases[] = {
        {220, 0x0100, TRIBE_KIND_DEER, 9, 4, 18},      {220, 0x0007, TRIBE_KIND_DEER, 12, 6, 24},
        {221, 0x0002, TRIBE_KIND_WOLVES, 3, 1, 3},     {221, 0x0001, TRIBE_KIND_WOLVES, 4, 2, 4},
        {222, 0x00ff, TRIBE_KIND_RABBITS, 21, 10, 42}, {223, 0x0006, TRIBE_KIND_BEARS, 4, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh fixture for each case, since tribes, chimps and the random cursor would
        // otherwise carry over.
        TearDown();
        SetUp();
        random_table.values.fill(0);
        script_draws({c.draw});
        const int32_t t = tribe_table.spawn_animal_pack(c.code, kX, kY, 8);
        ASSERT_GT(t, 0);
        EXPECT_EQ(row(t).kind, c.kind);
        EXPECT_EQ(row(t).member_count, c.members);
        EXPECT_EQ(row(t).pack_min, c.pack_min);
        EXPECT_EQ(row(t).pack_max, c.pack_max);
        const Chimp& first = chimp_table[tribe_table.tribe_member_at(t, 0)];
        // Every table entry is 0 while the scripted draw is not, so a 0 here shows that the first
        // animal did not reuse the draw that set the pack's size.
        EXPECT_EQ(first.random, 0) << "the size's draw moved the cursor on";
        EXPECT_EQ(first.shade, 32);
        EXPECT_EQ(first.player, 0);
    }
}

TEST_F(AnimalPacksTest, AHerdStartsWithAStagTwoDoesAndTheRestByTheirRandomWord) {
    struct Case {
        uint16_t every_draw;
        int32_t members;
        uint8_t later;  // the age class of the fourth deer on
    };
    // With the same word at every draw, the low two bits settle everything: they add to a base of
    // 9 deer, and for the later deer 0 gives class 0, 1 and 3 give class 1, and 2 gives class 2.
    // For example 0x0006 has low bits 2, so 11 deer, with class 2 from the fourth on.
    const Case cases[] = {{0x0010, 9, 0}, {0x0003, 12, 1}, {0x0005, 10, 1}, {0x0006, 11, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.every_draw);
        TearDown();
        SetUp();
        random_table.values.fill(c.every_draw);
        script_draws({c.every_draw});
        const int32_t t = tribe_table.spawn_animal_pack(220, kX, kY, 8);
        ASSERT_EQ(row(t).member_count, c.members);
        for (int32_t i = 0; i < c.members; ++i) {
            const Chimp& deer = chimp_table[tribe_table.tribe_member_at(t, i)];
            EXPECT_EQ(deer.behaviour_113, i == 0 ? 0 : i < 3 ? 1 : c.later) << i;
            EXPECT_EQ(deer.idle_anim, c.every_draw & 3);
        }
    }
}

TEST_F(AnimalPacksTest, ABlockedTileLeavesAnEmptyTribeForThePrune) {
    map().fill(kX, kY, kX, kY, '~');
    for (int32_t code : {220, 221, 222, 223}) {
        // The spawner returns 0 but has already taken a tribe row, which stays in use without
        // members until prune_tribes frees it. Pruning inside the loop is what lets every code
        // find its tribe in row 1 again.
        EXPECT_EQ(tribe_table.spawn_animal_pack(code, kX, kY, 8), 0);
        EXPECT_EQ(tribe_table.in_use(1)->member_count, 0);
        tribe_table.prune_tribes();
        EXPECT_EQ(tribe_table.rows[1].state, TRIBE_STATE_FREE);
    }
    EXPECT_EQ(tribe_table.spawn_animal_pack(220, -3, 4000, 8), 0) << "off the map";
    // One tile to the side of the water, so the code and not the ground is the reason for the 0.
    EXPECT_EQ(tribe_table.spawn_animal_pack(226, kX + 1, kY, 8), 0) << "no such code";
    EXPECT_EQ(chimp_table.count_chimps_of_type(CHIMP_DEER), 0);
}

TEST_F(AnimalPacksTest, APackBreedsByItsSizeAgainstItsBounds) {
    struct Case {
        const char* what;
        int32_t members, pack_min, pack_max;
        bool boosted;
        int32_t tries_at;  // the call on which the counter is due
        uint16_t draw;     // its low seven bits decide
        bool born;
    };
    // Two separate rules are tested at their edges. A pack at or below pack_min is due after a
    // quarter of the period, 25 calls instead of 100. The low seven bits of the draw must then
    // reach 25 below pack_min, 100 from pack_min up, or 110 when scenario_tribe_word is set; that
    // is 103, 28 or 18 of the 128 values. At pack_max nothing is born whatever the draw.
    const Case cases[] = {
        {"at the upper bound", 8, 4, 8, false, 100, 127, false},
        {"in bounds, 99", 6, 3, 12, false, 100, 99, false},
        {"in bounds, 100", 6, 3, 12, false, 100, 100, true},
        {"in bounds, high bit ignored", 6, 3, 12, false, 100, 0x80 | 99, false},
        {"below the lower bound, 24", 2, 3, 12, false, 25, 24, false},
        {"below the lower bound, 25", 2, 3, 12, false, 25, 25, true},
        {"at the lower bound, short period, 99", 3, 3, 12, false, 25, 99, false},
        {"at the lower bound, short period, 100", 3, 3, 12, false, 25, 100, true},
        {"rabbit boost, 109", 6, 3, 12, true, 100, 109, false},
        {"rabbit boost, 110", 6, 3, 12, true, 100, 110, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const int32_t t = pack(TRIBE_KIND_RABBITS, CHIMP_RABBIT, c.members);
        row(t).pack_min = int16_t(c.pack_min);
        row(t).pack_max = int16_t(c.pack_max);
        players.game_state.scenario_tribe_word = c.boosted ? 1200 : 0;
        script_draws({c.draw, 0});
        // These calls only advance the counter; the one after the loop is due and takes the draw.
        for (int32_t i = 1; i < c.tries_at; ++i)
            ASSERT_EQ(tribe_table.breed_animal_pack(t, 100, CHIMP_RABBIT), 0) << i;
        EXPECT_EQ(random_table.secondary_cursor, 0) << "no draw before the counter is due";
        EXPECT_EQ(tribe_table.breed_animal_pack(t, 100, CHIMP_RABBIT), c.born ? 1 : 0);
        EXPECT_EQ(row(t).member_count, c.members + (c.born ? 1 : 0));
        // The counter starts again even when the try fails, so a pack waits a full period before
        // its next chance.
        EXPECT_EQ(row(t).breed_counter, 0);
    }
}

TEST_F(AnimalPacksTest, ABornFawnJoinsTheDoeAndTheAlarmStopsBreeding) {
    const int32_t t = pack(TRIBE_KIND_DEER, CHIMP_DEER, 4);
    const int32_t doe = tribe_table.tribe_member_at(t, 2);
    chimp_table.put_chimp_on_tile(doe, kX + 3, kY, chimp_table[doe].z);
    chimp_table[doe].behaviour_113 = 1;
    row(t).pack_min = 2;
    row(t).pack_max = 8;
    // One call short of the period of 100. With the alarm set the counter must stand still at 99,
    // so the first call after the alarm clears is the due one.
    row(t).breed_counter = 99;
    row(t).alarm = 1;
    EXPECT_EQ(tribe_table.breed_animal_pack(t, 100, CHIMP_DEER), 0);
    EXPECT_EQ(row(t).breed_counter, 99);
    row(t).alarm = 0;
    // 127 passes the threshold of 100 that applies to 4 deer between bounds of 2 and 8.
    script_draws({127, 7, 7});
    ASSERT_EQ(tribe_table.breed_animal_pack(t, 100, CHIMP_DEER), 1);
    // A newborn is added at the end, so after members 0 to 3 it is member 4.
    const Chimp& fawn = chimp_table[tribe_table.tribe_member_at(t, 4)];
    EXPECT_EQ(fawn.tile_x, kX + 3) << "born where the doe stands";
    EXPECT_EQ(fawn.behaviour_113, 2);
}

TEST_F(AnimalPacksTest, AnOversizedHerdIsCulledToTwentyNine) {
    const int32_t t = pack(TRIBE_KIND_DEER, CHIMP_DEER, 35);
    tribe_table.update_deer_herd(t);
    EXPECT_EQ(live_members(t), 29);
    // These bounds are half and double of 30, which is neither the 35 before the cull nor the 29
    // left after it. The herd of 11 below is not culled and gets 5 and 22 from its own size.
    EXPECT_EQ(row(t).pack_min, 15);
    EXPECT_EQ(row(t).pack_max, 60);
    const int32_t small = pack(TRIBE_KIND_DEER, CHIMP_DEER, 11, kX + 20);
    tribe_table.update_deer_herd(small);
    EXPECT_EQ(row(small).pack_min, 5);
    EXPECT_EQ(row(small).pack_max, 22);
}

TEST_F(AnimalPacksTest, NoNewBearPacksInMissionThirtyEight) {
    for (int32_t mission : {38, 37}) {
        SCOPED_TRACE(mission);
        TearDown();
        SetUp();
        game_session.current_mission = mission;
        const int32_t t = pack(TRIBE_KIND_BEARS, CHIMP_BEAR, 2);
        // One short of the period of 1000, so the very next call is due; mission 37 shows that the
        // same setup does bring a second pack.
        row(t).spawn_counter = 999;
        script_draws({127, 0, 0, 0, 0, 0, 0});
        const int32_t due = tribe_table.animal_pack_spawn_due(t, 1000, 10, CHIMP_BEAR);
        EXPECT_EQ(due, mission == 38 ? 0 : 1);
        EXPECT_EQ(tribes_of_kind(TRIBE_KIND_BEARS), mission == 38 ? 1 : 2);
    }
}

TEST_F(AnimalPacksTest, RabbitsStopComingAtTheCap) {
    players.game_state.rabbit_markers[1] = {int16_t(kX + 5), int16_t(kY)};
    // The capped count has to come first: the fixture is not reset between passes, so a pack made
    // at 159 would still be counted at 160.
    for (int32_t counted : {160, 159}) {
        SCOPED_TRACE(counted);
        players.game_state.rabbit_tick_count = counted;
        EXPECT_EQ(tribe_table.animal_marker_present(), counted < 160 ? 1 : 0);
        tribe_table.spawn_rabbits_at_marker();
        EXPECT_EQ(tribes_of_kind(TRIBE_KIND_RABBITS), counted < 160 ? 1 : 0);
    }
    EXPECT_EQ(tribe_table.rabbit_spawn_x, kX + 5);
    EXPECT_EQ(players.game_state.rabbit_markers[0].x, kX + 5) << "the newest tile goes first";
}

TEST_F(AnimalPacksTest, SpawnersDoNothingInNetworkGamesButPacksStillRun) {
    for (int32_t mode : {NET_MODE_NETWORK, NET_MODE_SINGLE}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        // Stands for a herd that came with the map; it is made before the mode is set and is the
        // one deer tribe expected in a network game.
        const int32_t loaded = pack(TRIBE_KIND_DEER, CHIMP_DEER, 3, kX - 20);
        net_session.net_mode = mode;
        game_session.game_mode = GAME_MODE_COMBAT_CAMPAIGN;
        GameStateArea& g = players.game_state;
        // Without a counted deer the deer spawner would do nothing in either mode, and the network
        // case would prove nothing.
        g.deer_count = 3;
        g.deer_markers[0] = {int16_t(kX), int16_t(kY)};
        g.rabbit_markers[0] = {int16_t(kX + 10), int16_t(kY)};
        tribe_table.spawn_deer_at_entry();
        tribe_table.spawn_rabbits_at_marker();
        const int32_t spawned = mode == NET_MODE_SINGLE ? 1 : 0;
        EXPECT_EQ(tribes_of_kind(TRIBE_KIND_DEER), 1 + spawned);
        EXPECT_EQ(tribes_of_kind(TRIBE_KIND_RABBITS), spawned);
        tribe_table.update_tribes();
        EXPECT_EQ(row(loaded).pack_started, 1) << "the loaded herd's controller ran";
    }
}

TEST_F(AnimalPacksTest, DeerComeInOnlyWhileFewAreMoving) {
    struct Case {
        const char* what;
        int32_t game_mode, moving, counted;
        bool comes;
    };
    // The first case meets every condition, with 5 moving deer as the highest count still allowed;
    // each later case breaks just one of them.
    const Case cases[] = {
        {"campaign", GAME_MODE_COMBAT_CAMPAIGN, 5, 3, true},
        {"six deer moved this tick", GAME_MODE_COMBAT_CAMPAIGN, 6, 3, false},
        {"no deer counted", GAME_MODE_COMBAT_CAMPAIGN, 0, 0, false},
        {"map editor", GAME_MODE_MAP_EDITOR, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        game_session.game_mode = c.game_mode;
        GameStateArea& g = players.game_state;
        g.deer_tick_count = c.moving;
        g.deer_count = c.counted;
        g.edge_points[0] = kX, g.edge_points[1] = kY;  // the traders' entry, no marker set
        tribe_table.spawn_deer_at_entry();
        EXPECT_EQ(tribes_of_kind(TRIBE_KIND_DEER), c.comes ? 1 : 0);
    }
}

}  // namespace
