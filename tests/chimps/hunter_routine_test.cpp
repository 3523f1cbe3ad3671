#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chimps/chimp_types.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/chimps/worker_fixture.h"

namespace {

enum : int16_t {
    AT_HUT = 0,
    STALKING = 1,
    CARRYING_CARCASS = 2,
    LEAVING_WITH_MEAT = 4,
    DELIVERING = 5,
    WALKING_BACK = 6,
    IDLE_ALONE = 7,
    IDLE_WITH_DOG = 8,
    TURNING = 9,
    SHOOTING = 10,
    TO_THE_KILL = 11,
};

class HunterRoutineTest : public WorkerTest {
protected:
    void SetUp() override {
        WorkerTest::SetUp();
        hut_ = build(STRUCT_HUNTERS_HUT, kX, kY);
        ASSERT_NE(hut_, 0);
    }
    // The hut's dog, alive or dead.
    void give_dog(bool alive) {
        const Structure& s = structure_table[hut_];
        const int32_t dog = place(CHIMP_DOG, s.access_x + 1, s.access_y + 1);
        chimp_table[dog].target_object = int16_t(hut_);
        // Until dogs have their routine, this one only reports in at its hut each tick, so that
        // the hut keeps it and makes no other.
        chimp_behaviour_table[CHIMP_DOG] = [] {
            const Chimp& d = chimp_table[current_chimp];
            if (structure_table.is_row(d.target_object))
                ++structure_table[d.target_object].animals_seen;
        };
        structure_table[hut_].worker[1] = int16_t(dog);
        structure_table[hut_].worker_serial[1] = chimp_table[dog].serial;
        if (!alive) chimp_table[dog].status = CHIMP_STATUS_REMOVE;
    }
    int32_t hunter(int16_t step) { return worker_at(CHIMP_HUNTER, hut_, step); }
    int32_t deer_at(int32_t dx, int32_t dy = 0) {
        const Chimp& h = chimp_table[structure_table[hut_].worker[0]];
        return alive(place(CHIMP_DEER, h.tile_x + dx, h.tile_y + dy, 0));
    }
    static int32_t alive(int32_t row) {
        chimp_table[row].status = CHIMP_STATUS_ALIVE;
        return row;
    }
    int32_t hut_ = 0;
};

// He hunts the nearest deer more than 20 tiles off before a nearer one, never one within 5, and
// only while his hut's dog lives; without it he idles alone even with deer about.
TEST_F(HunterRoutineTest, TheDeerHeStalksAndWhetherHeHuntsAtAll) {
    struct Case {
        std::vector<int32_t> deer;  // tiles east of his door
        bool dog;
        int16_t step;
        int32_t stalked;  // index into deer, -1 none
    };
    const Case cases[] = {
        {{10, 25}, true, STALKING, 1},
        {{10}, true, STALKING, 0},
        {{4}, true, IDLE_WITH_DOG, -1},
        {{10, 25}, false, IDLE_ALONE, -1},
    };
    for (const Case& k : cases) {
        give_dog(k.dog);
        const int32_t row = hunter(AT_HUT);
        std::vector<int32_t> deer;
        for (const int32_t d : k.deer)
            deer.push_back(deer_at(d));
        tick();
        const Chimp& c = chimp_table[row];
        EXPECT_EQ(c.ai_status, k.step) << k.deer.size() << " dog " << k.dog;
        if (k.stalked >= 0) {
            EXPECT_EQ(c.target_chimp, deer[size_t(k.stalked)]);
            EXPECT_EQ(c.target_serial, chimp_table[deer[size_t(k.stalked)]].serial);
            EXPECT_EQ(c.object_serial, c.target_serial);
        }
        for (const int32_t d : deer)
            chimp_table.remove_chimp(d);
        chimp_table.remove_chimp(row);
        chimp_table.remove_chimp(structure_table[hut_].worker[1]);
        structure_table[hut_].worker.fill(0);
        tick();
    }
}

// Closing in he slows down: move delay 3 at 36 tiles, 8 at 29; from 28 tiles he stops to aim.
TEST_F(HunterRoutineTest, AStalkingHunterSlowsAsHeClosesInAndAimsFromTwentyEightTiles) {
    give_dog(true);
    struct Case {
        int32_t tiles;
        int16_t delay;
        int16_t step;
    };
    for (const Case k : {Case{45, 1, STALKING}, Case{36, 3, STALKING}, Case{33, 4, STALKING},
                         Case{29, 8, STALKING}, Case{28, 10, TURNING}}) {
        const int32_t row = hunter(STALKING);
        const int32_t deer = deer_at(k.tiles);
        Chimp& c = chimp_table[row];
        c.target_chimp = int16_t(deer);
        c.target_serial = chimp_table[deer].serial;
        // Far off he is on his way, or he would plan a new route; near, he stands to aim.
        if (k.tiles > 30) chimp_table.chimp_move_to(row, c.tile_x + 2, c.tile_y, 0);
        tick();
        EXPECT_EQ(c.ai_status, k.step) << k.tiles;
        EXPECT_EQ(c.base_move_delay, k.delay) << k.tiles;
        if (k.step == TURNING) {
            EXPECT_EQ(c.shot_target, deer);
            EXPECT_EQ(c.target_type, 4);
        }
        chimp_table.remove_chimp(deer);
        chimp_table.remove_chimp(row);
        structure_table[hut_].worker.fill(0);
        tick();
    }
}

// With no deer about he shoots at an enemy who comes near, but never in network and skirmish
// games.
TEST_F(HunterRoutineTest, WithNoDeerHeShootsAtEnemiesOnlyOutsideNetworkGames) {
    give_dog(true);
    const int32_t row = hunter(AT_HUT);
    const Chimp& c = chimp_table[row];
    const int32_t enemy = alive(place(CHIMP_SPEARMAN, c.tile_x + 8, c.tile_y, 2));
    for (const int32_t mode : {NET_MODE_SINGLE, NET_MODE_NETWORK, NET_MODE_SKIRMISH_SETUP}) {
        net_session.net_mode = mode;
        chimp_table.rebuild_player_enemy_list(1);
        chimp_table[row].ai_status = AT_HUT;
        chimp_table[row].enemyD = 64;
        chimp_table[row].shot_target = 0;
        tick();
        EXPECT_EQ(c.ai_status, mode == NET_MODE_SINGLE ? TURNING : IDLE_WITH_DOG) << mode;
        if (mode == NET_MODE_SINGLE) {
            EXPECT_EQ(c.shot_target, enemy);
        }
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

// A trip of meat is 6 units whatever the hut held, 9 with the network bonus, all of it handed
// into the granary.
TEST_F(HunterRoutineTest, ATripOfMeatIsSixUnitsAndNineInANetworkGame) {
    const int32_t granary = build(STRUCT_GRANARY, kX + 10, kY);
    ASSERT_NE(granary, 0);
    for (const int32_t mode : {NET_MODE_SINGLE, NET_MODE_NETWORK}) {
        net_session.net_mode = mode;
        const int32_t before = structure_table[granary].goods[GOODS_MEAT];
        const int32_t row = hunter(LEAVING_WITH_MEAT);
        Chimp& c = chimp_table[row];
        c.state_counter = 20;
        tick();
        ASSERT_EQ(c.ai_status, DELIVERING) << mode;
        const int32_t expected = mode == NET_MODE_SINGLE ? 6 : 9;
        EXPECT_EQ(c.load, expected);
        ASSERT_GT(tick_until([&] { return c.load == 0; }, 1500), 0);
        EXPECT_EQ(c.ai_status, WALKING_BACK);
        EXPECT_EQ(structure_table[granary].goods[GOODS_MEAT] - before, expected) << mode;
        chimp_table.remove_chimp(row);
        structure_table[hut_].worker.fill(0);
        tick();
    }
    net_session.net_mode = NET_MODE_SINGLE;
}

// The whole hunt on the painted map: he stalks a deer, shoots until it is dying, walks to the
// kill, carries it home, butchers it inside the hut into six meat and takes them to the granary.
TEST_F(HunterRoutineTest, AHunterStalksShootsCarriesButchersAndDelivers) {
    const int32_t granary = build(STRUCT_GRANARY, kX - 12, kY);
    ASSERT_NE(granary, 0);
    give_dog(true);
    const int32_t row = hunter(AT_HUT);
    const int32_t deer = deer_at(26);
    const Chimp& c = chimp_table[row];
    std::vector<int16_t> steps = {c.ai_status};
    int32_t shots = 0;
    const int32_t took = tick_until(
        [&] {
            if (c.ai_status != steps.back()) {
                steps.push_back(c.ai_status);
                if (c.ai_status == SHOOTING) ++shots;
            }
            return c.ai_status == WALKING_BACK && c.load == 0 && steps.size() > 8;
        },
        20000);
    ASSERT_GT(took, 0) << "steps seen " << steps.size();
    EXPECT_GE(shots, 1);
    EXPECT_NE(chimp_table.dying(deer), 0);
    const auto seen = [&](int16_t s) {
        return std::find(steps.begin(), steps.end(), s) != steps.end();
    };
    for (const int16_t s :
         {int16_t(STALKING), int16_t(TURNING), int16_t(SHOOTING), int16_t(TO_THE_KILL),
          int16_t(CARRYING_CARCASS), int16_t(AI_STATUS_CHANGE_TYPE), int16_t(3),
          int16_t(LEAVING_WITH_MEAT), int16_t(DELIVERING)})
        EXPECT_TRUE(seen(s)) << s;
    EXPECT_EQ(structure_table[granary].goods[GOODS_MEAT], 6);
    EXPECT_EQ(structure_table[hut_].goods[GOODS_MEAT], 0);
}

}  // namespace
