#include <gtest/gtest.h>

#include <vector>

#include "behaviours/animal_states.h"
#include "behaviours/behaviour_table.h"
#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/scenario.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace animal_routines_test {

namespace {

constexpr int16_t GRAZE = 203, WATCH = 204, REST = 205, CHASE = 207, SCATTERED = 209;
constexpr int16_t IN_PEN = 210, FLAPPING = 2, PECKING = 1;

class AnimalRoutines : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        wolf_warning_pause = {};
    }
    // One run of the chimp's routine, as the chimp tick would call it.
    static void run(int32_t row) {
        current_chimp = row;
        chimp_anim_done = 0;
        chimp_behaviour_table[size_t(chimp_table[row].type)]();
    }
    // A pack of player 0 with the animals of the type on the tiles given.
    static int32_t pack(int32_t kind, int32_t type, std::initializer_list<int32_t> xs,
                        std::vector<int32_t>* rows = nullptr) {
        const int32_t t = tribe_table.alloc_tribe(0);
        tribe_table.rows[size_t(t)].kind = int16_t(kind);
        for (const int32_t x : xs) {
            const int32_t c = chimp(0, type, x, kMiddle);
            tribe_table.add_chimp_to_tribe(c, t);
            if (rows) rows->push_back(c);
        }
        return t;
    }
    static Tribe& tribe(int32_t t) { return tribe_table.rows[size_t(t)]; }
};

// ---- Deer and rabbits ----

TEST_F(AnimalRoutines, InANetworkGameNoDeerEverBecomesAlert) {
    net_session.net_mode = 1;
    const int32_t deer = chimp(0, CHIMP_DEER, kMiddle, kMiddle);
    chimp(1, CHIMP_SPEARMAN, kMiddle + 2, kMiddle);
    tick(700);  // the deer has measured its distance and watched to the end once
    std::vector<int16_t> seen;
    for (int32_t i = 0; i < 1500; ++i) {
        tick();
        seen.push_back(chimp_table[deer].ai_status);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), WATCH), 0);
    EXPECT_GT(std::count(seen.begin(), seen.end(), GRAZE), 0);
    net_session.net_mode = 0;
}

// Ten alert looks in a row are borne; the eleventh scatters the herd. Any other state between
// two looks starts the count again.
TEST_F(AnimalRoutines, TheEleventhAlertLookScattersTheHerdAndAnotherStateResetsIt) {
    struct Case {
        int16_t looks_before;
        int16_t state;
        bool scattered;
        int16_t looks_after;
    };
    const Case cases[] = {
        {9, 0, false, 10},
        {10, 0, true, 11},
        {10, GRAZE, false, 0},
        {10, REST, false, 0},
    };
    for (const Case& k : cases) {
        std::vector<int32_t> herd;
        const int32_t t = pack(13, CHIMP_DEER, {kMiddle, kMiddle + 1, kMiddle + 2}, &herd);
        Chimp& d = chimp_table[herd[0]];
        d.enemyD = 50;
        d.job_word = k.looks_before;
        d.ai_status = k.state;
        run(herd[0]);
        EXPECT_EQ(d.job_word, k.looks_after) << k.looks_before << " " << k.state;
        EXPECT_EQ(chimp_table[herd[2]].ai_status == SCATTERED, k.scattered);
        for (const int32_t c : herd)
            chimp_table[c].status = CHIMP_STATUS_REMOVE;
        tick();
        tribe_table.prune_tribes();
        (void)t;
    }
}

// A scattered deer waits for its own tick in 128, then walks to the tile it was given.
TEST_F(AnimalRoutines, AScatteredAnimalLeavesOnlyOnItsOwnTickSlot) {
    for (const int32_t type : {CHIMP_DEER, CHIMP_RABBIT}) {
        const int32_t row = chimp(0, type, kMiddle, kMiddle, SCATTERED);
        Chimp& c = chimp_table[row];
        c.home_x = int16_t(kMiddle + 6);
        c.home_y = int16_t(kMiddle);
        const int32_t ticks = tick_until([&] { return c.ai_status != SCATTERED; }, 200);
        ASSERT_GT(ticks, 0);
        EXPECT_EQ(((c.random ^ (turn() - 1)) & 127) == 0 || ((c.random ^ turn()) & 127) == 0, true);
        EXPECT_EQ(c.ai_status, AI_STATUS_WALK);
        EXPECT_EQ(c.destination_x, kMiddle + 6);
        c.status = CHIMP_STATUS_REMOVE;
        tick();
    }
}

// A rabbit eats at a wheat or hops field beside it; other ground keeps its byte.
TEST_F(AnimalRoutines, ARabbitClearsTheCropBytesOfTheFieldTilesBesideIt) {
    map().add_logic(kMiddle + 1, kMiddle, LOGIC_WHEATFARM_FIELD);
    map().add_logic(kMiddle, kMiddle + 1, LOGIC_HOPSFARM_FIELD);
    const int32_t field_a = map().tile(kMiddle + 1, kMiddle);
    const int32_t field_b = map().tile(kMiddle, kMiddle + 1);
    const int32_t plain = map().tile(kMiddle - 1, kMiddle);
    const int32_t far_field = map().tile(kMiddle + 3, kMiddle);
    map().add_logic(kMiddle + 3, kMiddle, LOGIC_WHEATFARM_FIELD);
    for (const int32_t t : {field_a, field_b, plain, far_field})
        world_map.set_crop_byte(t, 5);
    run(chimp(0, CHIMP_RABBIT, kMiddle, kMiddle));
    EXPECT_EQ(world_map.crop_byte(field_a), 0);
    EXPECT_EQ(world_map.crop_byte(field_b), 0);
    EXPECT_EQ(world_map.crop_byte(plain), 5);
    EXPECT_EQ(world_map.crop_byte(far_field), 5);
}

// ---- Chickens ----

// A pecking chicken flaps away at once from a beast that hunts beside it, and from anyone else
// only on one look in sixteen.
TEST_F(AnimalRoutines, AChickenFleesAtOnceFromADogAndOneInSixteenFromOthers) {
    struct Case {
        int32_t neighbour;
        uint16_t random;
        bool flees;
    };
    const Case cases[] = {
        {CHIMP_DOG, 1, true},      {CHIMP_WOLF, 7, true},     {CHIMP_RELEASED_BEAST, 3, true},
        {CHIMP_PEASANT, 16, true}, {CHIMP_PEASANT, 5, false}, {CHIMP_CHICKEN, 16, false},
    };
    for (const Case& k : cases) {
        const int32_t hen = chimp(1, CHIMP_CHICKEN, kMiddle, kMiddle, PECKING);
        const int32_t other = chimp(0, k.neighbour, kMiddle + 1, kMiddle);
        random_table.secondary_value = k.random;
        run(hen);
        EXPECT_EQ(chimp_table[hen].ai_status == FLAPPING, k.flees)
            << k.neighbour << " " << k.random;
        chimp_table[hen].status = chimp_table[other].status = CHIMP_STATUS_REMOVE;
        tick();
    }
}

// ---- Wolves ----

// A fresh pack's wolves find nothing for nine choices, then hunt animals within 25 tiles; from
// the 3000th choice people within 50. A bite empties the whole pack's hunger.
TEST_F(AnimalRoutines, AHungryPackWidensItsHuntAndABiteResetsIt) {
    struct Case {
        int16_t hunger;
        int32_t prey_type, prey_dx;
        bool hunts;
    };
    const Case cases[] = {
        {0, CHIMP_DEER, 5, false},        {8, CHIMP_DEER, 5, false},
        {9, CHIMP_DEER, 5, true},         {9, CHIMP_DEER, 30, false},
        {9, CHIMP_PEASANT, 5, false},     {2999, CHIMP_PEASANT, 40, true},
        {2998, CHIMP_PEASANT, 40, false}, {2999, CHIMP_PEASANT, 60, false},
    };
    for (const Case& k : cases) {
        std::vector<int32_t> wolves;
        const int32_t t = pack(14, CHIMP_WOLF, {kMiddle}, &wolves);
        tribe(t).pack_clock = k.hunger;
        const int32_t prey =
            chimp(k.prey_type == CHIMP_PEASANT ? 1 : 0, k.prey_type, kMiddle + k.prey_dx, kMiddle);
        Chimp& w = chimp_table[wolves[0]];
        w.word_980 = 0;
        run(wolves[0]);
        EXPECT_EQ(w.ai_status == CHASE, k.hunts) << k.hunger << " " << k.prey_dx;
        EXPECT_EQ(tribe(t).pack_clock, k.hunger + 1);
        if (k.hunts) {
            EXPECT_EQ(w.target_chimp, prey);
        }
        // The bite, however it was met, leaves the pack without hunger and the wolf resting.
        w.ai_status = AI_STATUS_STRIKE;
        w.anim_frame_no = 20;
        run(wolves[0]);
        EXPECT_EQ(tribe(t).pack_clock, 0);
        EXPECT_EQ(w.word_980, 1000);
        w.status = chimp_table[prey].status = CHIMP_STATUS_REMOVE;
        tick();
        tribe_table.prune_tribes();
    }
}

// A released pack goes for people at once, hungry or not, cooldown or not, as far as 200 tiles
// off and no further. The scenario's map is too small for that reach: these wolves get the
// whole map.
TEST_F(AnimalRoutines, AReleasedPackTakesPeopleWithinTwoHundredAtOnce) {
    struct Case {
        int32_t distance;
        bool taken;
    };
    for (const Case k : {Case{45, true}, Case{200, true}, Case{201, false}}) {
        SCOPED_TRACE(k.distance);
        MapPainter whole_map(400);
        whole_map.update_passability();
        constexpr int32_t kWolfX = 100;
        ASSERT_TRUE(map_rows.is_tile_in_play_area(kWolfX + k.distance, kMiddle));
        std::vector<int32_t> wolves;
        const int32_t t = tribe_table.alloc_tribe(0);
        tribe(t).kind = 14;
        tribe(t).released = 1;
        tribe(t).release_request = 1;
        wolves.push_back(chimp(0, CHIMP_WOLF, kWolfX, kMiddle));
        tribe_table.add_chimp_to_tribe(wolves[0], t);
        const int32_t man = chimp(1, CHIMP_PEASANT, kWolfX + k.distance, kMiddle);
        Chimp& w = chimp_table[wolves[0]];
        w.word_980 = 700;
        run(wolves[0]);
        EXPECT_EQ(w.ai_status == CHASE && w.target_chimp == man, k.taken);
        EXPECT_EQ(tribe(t).release_request, 0);
        TearDown();
        SetUp();
    }
}

// The warning is spoken when a wolf bites one of this machine's people, at most once in 90 s.
TEST_F(AnimalRoutines, TheBiteWarningSoundsOncePerNinetySecondsForLocalPeopleOnly) {
    platform::fake_clock_set(200000);
    struct Case {
        int32_t bitten_owner;
        uint32_t at_ms;
        bool spoken;
    };
    const Case cases[] = {
        {2, 200000, false},
        {1, 200000, true},
        {1, 250000, false},
        {1, 291000, true},
    };
    std::vector<int32_t> wolves;
    pack(14, CHIMP_WOLF, {kMiddle}, &wolves);
    Chimp& w = chimp_table[wolves[0]];
    for (const Case& k : cases) {
        platform::fake_clock_set(k.at_ms);
        const int32_t bitten = chimp(k.bitten_owner, CHIMP_PEASANT, kMiddle + 1, kMiddle);
        fx_manager.remembered_speech.clear();
        w.ai_status = AI_STATUS_STRIKE;
        w.fight_target = int16_t(bitten);
        w.anim_frame_no = 20;
        run(wolves[0]);
        EXPECT_EQ(fx_manager.remembered_speech == "General_Warning17.wav", k.spoken)
            << k.bitten_owner << " at " << k.at_ms;
        chimp_table[bitten].status = CHIMP_STATUS_REMOVE;
    }
}

// ---- Bears, dogs and caged beasts ----

TEST_F(AnimalRoutines, ABearToldToStrikeGoesBackToItsChoice) {
    const int32_t bear = chimp(0, CHIMP_BEAR, kMiddle, kMiddle, AI_STATUS_STRIKE);
    run(bear);
    EXPECT_EQ(chimp_table[bear].ai_status, 0);
}

// Where in its fall each beast cries: on the second frame, the bear's other deaths a frame later.
TEST_F(AnimalRoutines, ABeastsDeathCryComesOnItsFrame) {
    struct Case {
        int32_t type;
        int16_t state;
        int32_t group, index;
    };
    const Case cases[] = {
        {CHIMP_WOLF, AI_STATUS_DYING, 95, 1},      {CHIMP_WOLF, AI_STATUS_DYING + 2, 95, 1},
        {CHIMP_BEAR, AI_STATUS_DYING, 245, 1},     {CHIMP_BEAR, AI_STATUS_DYING + 2, 245, 2},
        {CHIMP_BEAR, AI_STATUS_DYING + 3, 245, 2},
    };
    for (const Case& k : cases) {
        const int32_t row = chimp(0, k.type, kMiddle, kMiddle, k.state);
        Chimp& c = chimp_table[row];
        c.dying = 1;
        sounds().clear();
        int32_t cried_at = -1;
        for (int32_t t = 0; t < 30 && cried_at < 0; ++t) {
            tick();
            if (sounds().count(k.group) > 0) cried_at = c.anim_frame_no;
        }
        EXPECT_EQ(cried_at, k.index) << k.type << " " << k.state;
        chimp_table.remove_chimp(row);
        tick();
    }
}

TEST_F(AnimalRoutines, ADogRefusedABurningTileIsACorpseAtOnce) {
    const int32_t hut =
        build(1, structure_type_to_build_kind(STRUCT_HUNTERS_HUT), kMiddle, kMiddle);
    ASSERT_NE(hut, 0);
    const int32_t hunter = worker(CHIMP_HUNTER, hut);
    ASSERT_NE(hunter, 0);
    const int32_t dog = chimp(1, CHIMP_DOG, kMiddle + 4, kMiddle + 4);
    Chimp& d = chimp_table[dog];
    d.work_structure = int16_t(hut);
    d.work_serial = structure_table[hut].serial;
    run(dog);
    EXPECT_NE(d.ai_status, AI_STATUS_DEAD) << "a dog at its hut lives on";
    d.route_wait = 40;  // a route wait alone is no refusal
    run(dog);
    EXPECT_NE(d.ai_status, AI_STATUS_DEAD);
    chimp_table.refuse_step_for_fire(dog);  // the step test refused it a burning tile
    run(dog);
    EXPECT_EQ(d.ai_status, AI_STATUS_DEAD);
    // Without its hut's hunter the dog goes at once.
    structure_table[hut].worker[0] = 0;
    run(dog);
    EXPECT_EQ(d.status, CHIMP_STATUS_REMOVE);
}

// Each beast in its pen looks every 33 ticks, the four pens 8 ticks apart; six enemies, or
// enemies worth 25 points, within 16 steps bring it out.
TEST_F(AnimalRoutines, CagedBeastsLookEvery33TicksPensApartAndComeOutBeforeEnough) {
    players.init_teams();
    const int32_t beast = chimp(1, CHIMP_RELEASED_BEAST, kMiddle, kMiddle, IN_PEN);
    Chimp& b = chimp_table[beast];
    struct Pen {
        int16_t pen;
        int32_t first_look;  // ticks until the first look
    };
    for (const Pen& p : {Pen{0, 33}, Pen{1, 41}, Pen{3, 57}}) {
        b.behaviour_1100 = p.pen;
        b.state_counter = 0;
        int32_t looks = 0;
        std::vector<int32_t> at;
        for (int32_t t = 1; t <= p.first_look + 66; ++t) {
            const int16_t before = b.state_counter;
            run(beast);
            if (b.state_counter < before) at.push_back(t);
        }
        looks = int32_t(at.size());
        ASSERT_EQ(looks, 3) << "pen " << p.pen;
        EXPECT_EQ(at[0], p.first_look);
        EXPECT_EQ(at[1] - at[0], 33);
    }
    struct Crowd {
        int32_t type, count;
        bool out;
    };
    for (const Crowd& k : {Crowd{CHIMP_PEASANT, 5, false}, Crowd{CHIMP_PEASANT, 6, true},
                           Crowd{CHIMP_MACEMAN, 2, false}, Crowd{CHIMP_MACEMAN, 3, true}}) {
        std::vector<int32_t> enemies;
        for (int32_t i = 0; i < k.count; ++i)
            enemies.push_back(chimp(2, k.type, kMiddle + 3 + i, kMiddle + 2));
        b.ai_status = IN_PEN;
        b.behaviour_1100 = 0;
        b.state_counter = 33;
        run(beast);
        EXPECT_EQ(b.ai_status != IN_PEN, k.out) << k.type << " x" << k.count;
        for (const int32_t e : enemies)
            chimp_table[e].status = CHIMP_STATUS_REMOVE;
        tick();
    }
}

}  // namespace

}  // namespace animal_routines_test
