#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "behaviours/animal_states.h"
#include "behaviours/behaviour_table.h"
#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/scenario.h"

namespace {

constexpr int16_t TRICK = 2, BURNING_DOWN = 116;
constexpr int16_t FIREMAN_HOME = 1, FIREMAN_WAITING = 2, FIREMAN_TO_FIRE = 3, FIREMAN_THROWS = 4;
constexpr int16_t GHOST_HAUNTING = 1, GHOST_VANISHING = 2;
constexpr int32_t SOUND_GHOST = 60;

class TownsfolkRoutines : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        ghost_sound_pause = {};
    }
    static void run(int32_t row) {
        current_chimp = row;
        chimp_anim_done = 0;
        chimp_behaviour_table[size_t(chimp_table[row].type)]();
    }
    static int32_t build_type(int32_t player, int32_t type, int32_t x, int32_t y) {
        return build(player, structure_type_to_build_kind(type), x, y);
    }
    // Water all round the structure: nobody reaches its door.
    void flood_round(int32_t row) {
        const Structure& s = structure_table[row];
        for (int32_t y = s.tile_y - 3; y < s.tile_y + s.size + 3; ++y)
            for (int32_t x = s.tile_x - 3; x < s.tile_x + s.size + 3; ++x) {
                const bool inside = x >= s.tile_x && x < s.tile_x + s.size && y >= s.tile_y &&
                                    y < s.tile_y + s.size;
                if (!inside) map().paint(x, y, {"~"});
            }
        map().update_passability();
    }
    static int32_t count_type(int32_t type) { return chimp_table.count_chimps_of_type(type); }
};

// ---- The fair ----

// A performer counts its age in every state and goes at its first choice past 1999 ticks.
TEST_F(TownsfolkRoutines, APerformerVanishesAtItsFirstChoiceAfter2000Ticks) {
    struct Case {
        int32_t type;
        int16_t age, state;
        bool gone_at_once;
    };
    const Case cases[] = {
        {CHIMP_JUGGLER, 1998, 0, false},       {CHIMP_JUGGLER, 1999, 0, true},
        {CHIMP_FIREEATER, 1999, 0, true},      {CHIMP_JUGGLER, 1990, TRICK, false},
        {CHIMP_FIREEATER, 1990, TRICK, false},
    };
    for (const Case& k : cases) {
        const int32_t row = chimp(1, k.type, kMiddle, kMiddle, k.state);
        Chimp& c = chimp_table[row];
        c.shot_height = k.age;
        tick();
        EXPECT_EQ(c.ai_status == AI_STATUS_DEAD, k.gone_at_once) << k.type << " " << k.age;
        std::vector<int16_t> trail;
        if (k.state == TRICK) {
            // Held in its trick past its time, it goes the moment the trick ends.
            int16_t before = c.ai_status;
            tick_until([&] {
                const bool dead = c.ai_status == AI_STATUS_DEAD;
                trail.push_back(c.ai_status);
                if (!dead) before = c.ai_status;
                return dead;
            });
            EXPECT_EQ(before, 0) << ::testing::PrintToString(
                std::vector<int16_t>(trail.end() - std::min<size_t>(trail.size(), 8), trail.end()));
            EXPECT_GT(c.shot_height, 2000);
        }
        // Past its time, it goes at its next choice whatever it was doing.
        tick_until([&] { return c.ai_status == AI_STATUS_DEAD; });
        EXPECT_EQ(c.ai_status, AI_STATUS_DEAD);
        tick_until([&] { return c.status == CHIMP_STATUS_FREE; }, 40);
        EXPECT_EQ(c.status, CHIMP_STATUS_FREE) << "faded away";
    }
}

// A wandering performer is drawn walking: the juggler through his 18 walk frames, the fire
// eater through her 16, a step at a time.
TEST_F(TownsfolkRoutines, WanderingPerformersStepThroughTheirWalkFrames) {
    for (const auto& [type, cycle] : {std::pair{CHIMP_JUGGLER, 18}, {CHIMP_FIREEATER, 16}}) {
        const int32_t row = chimp(1, type, kMiddle, kMiddle);
        const Chimp& c = chimp_table[row];
        ASSERT_GT(tick_until([&] { return c.ai_status == AI_STATUS_WANDER && c.route_length > 4; }),
                  0);
        std::set<int32_t> frames;
        int32_t steps = 0;
        for (int32_t t = 0; t < 80 && c.ai_status == AI_STATUS_WANDER; ++t) {
            const int32_t tile = c.tile_index;
            tick();
            steps += c.tile_index != tile;
            frames.insert((c.gfx_no - 1 - c.draw_facing) / 8);
            EXPECT_EQ((c.gfx_no - 1 - c.draw_facing) % 8, 0) << type;
        }
        EXPECT_GT(steps, 2) << type;
        EXPECT_GT(frames.size(), 4u) << type;
        EXPECT_LT(*frames.rbegin(), cycle) << type;
        chimp_table.remove_chimp(row);
    }
}

TEST_F(TownsfolkRoutines, TheFairRunsExactlyWhileAPerformerRanThisTick) {
    tick();
    EXPECT_EQ(players[1].entertained, 0);
    const int32_t juggler = chimp(1, CHIMP_JUGGLER, kMiddle, kMiddle);
    tick();
    EXPECT_EQ(players[1].entertained, 1);
    EXPECT_EQ(players[2].entertained, 0);
    chimp_table[juggler].status = CHIMP_STATUS_REMOVE;
    tick();
    EXPECT_EQ(players[1].entertained, 0);
}

// Poses held for a while are drawn as their own sprite in the chimp's facing: the lord
// standing guard (sprite 169) and the drunkard's strike (sprite 1).
TEST_F(TownsfolkRoutines, HeldPosesAreDrawnAsTheirSpriteInTheFacing) {
    struct Case {
        int32_t type;
        int16_t state;
        int32_t sprite;
    };
    for (const Case& k : {Case{CHIMP_LORD, 13, 169}, Case{CHIMP_DRUNKARD, AI_STATUS_STRIKE, 1}}) {
        const int32_t row = chimp(1, k.type, kMiddle, kMiddle, k.state);
        Chimp& c = chimp_table[row];
        for (const int16_t facing : {0, 5}) {
            c.draw_facing = facing;
            c.anim_frame_no = 3;
            c.ai_status = k.state;
            run(row);
            EXPECT_EQ(c.gfx_no, k.sprite + facing) << k.type;
        }
        chimp_table.remove_chimp(row);
    }
}

// ---- The trader ----

class TraderTest : public TownsfolkRoutines {
protected:
    void SetUp() override {
        TownsfolkRoutines::SetUp();
        build(1, 61, kMiddle - 30, kMiddle + 20);  // a keep: without one the calendar stands
        post_ = build_type(1, STRUCT_TRADEPOST, kMiddle, kMiddle);
        ASSERT_NE(post_, 0);
        players.trader_entry_x() = kMiddle - 30;
        players.trader_entry_y() = kMiddle;
        auto& w = players.game_state.trader_words;
        w = {0, 0, 2, 2, 0, 0, 0};  // waits of two steps
    }
    // Ticks until a trader is on the map; the ticks taken.
    int32_t until_trader(int32_t limit = 2000) {
        return tick_until([] { return count_type(CHIMP_TRADER) > 0; }, limit);
    }
    int32_t post_ = 0;
};

TEST_F(TraderTest, ATraderForAPostWithoutADoorIsGoneOnHisFirstTickAndTheNextComesAfterTheWait) {
    flood_round(post_);
    // The key slots are checked now and then; this one keeps naming the post.
    const auto visit_begins = [&] {
        players[1].key_structures[7].structure = post_;
        return players.trader_state() == 1;
    };
    ASSERT_GT(tick_until(visit_begins), 0);
    const int32_t first = turn();
    tick();
    EXPECT_EQ(count_type(CHIMP_TRADER), 0) << "gone on his first tick";
    tick_until([] { return players.trader_state() == 0; }, 5);
    EXPECT_EQ(players.trader_state(), 0) << "the cycle waits again";
    EXPECT_EQ(count_type(CHIMP_TRADER_HORSE), 0);
    ASSERT_GT(tick_until(visit_begins), 0);
    // Two steps of the player update, 200 ticks each.
    EXPECT_GE(turn() - first, 2 * 200);
    EXPECT_LE(turn() - first, 3 * 200);
}

// However trader or horse leave the map short of its edge, the cycle waits again and another
// trader comes.
TEST_F(TraderTest, AVisitCutShortLetsTheCycleWaitAgainAndAnotherTraderCome) {
    for (const int32_t victim : {CHIMP_TRADER, CHIMP_TRADER_HORSE}) {
        ASSERT_GT(until_trader(), 0);
        tick(30);  // on his way to the post
        for (int32_t row = 1; row < kChimpRows; ++row)
            if (chimp_table[row].status == CHIMP_STATUS_ALIVE && chimp_table[row].type == victim)
                chimp_table[row].dying = 1;
        tick_until([] { return players.trader_state() == 0; }, 400);
        EXPECT_EQ(players.trader_state(), 0) << victim;
        tick_until([] { return count_type(CHIMP_TRADER) + count_type(CHIMP_TRADER_HORSE) == 0; });
    }
    EXPECT_GT(until_trader(), 0);
}

TEST_F(TraderTest, TheTraderVisitsThePostAndTheHorseEndsTheVisitAtTheEdge) {
    ASSERT_GT(until_trader(), 0);
    tick_until([] { return players.trader_state() == 2; }, 1500);
    ASSERT_EQ(players.trader_state(), 2) << "he reached the post";
    tick_until([] { return players.trader_state() == 0; }, 3000);
    EXPECT_EQ(players.trader_state(), 0);
    EXPECT_EQ(count_type(CHIMP_TRADER_HORSE), 0);
}

// ---- The burning man ----

// He runs, then burns down for 65 frames at a frame every four ticks; with nowhere to run he
// burns where he stands.
TEST_F(TownsfolkRoutines, ABurningManRunsThenBurnsSixtyFiveFramesOrBurnsWhereHeStands) {
    for (const bool hemmed_in : {false, true}) {
        const int32_t x = hemmed_in ? kMiddle + 40 : kMiddle;
        if (hemmed_in) {
            map().fill(x - 2, kMiddle - 2, x + 2, kMiddle + 2, '~').paint(x, kMiddle, {"."});
            map().update_passability();
        }
        const int32_t row = chimp(1, CHIMP_BURNING_MAN, x, kMiddle);
        Chimp& c = chimp_table[row];
        tick();
        EXPECT_EQ(c.ai_status, hemmed_in ? BURNING_DOWN : AI_STATUS_WANDER);
        EXPECT_EQ(c.player, 0) << "he belongs to nobody";
        tick_until([&] { return c.ai_status == BURNING_DOWN; });
        const int32_t burnt = tick_until([&] { return c.ai_status == AI_STATUS_DEAD; });
        EXPECT_GE(burnt, 64 * 4);
        EXPECT_LE(burnt, 65 * 4 + 1);
        if (hemmed_in) {
            EXPECT_EQ(c.tile_x, x);
        }
        tick_until([&] { return c.status == CHIMP_STATUS_FREE; }, 40);
        EXPECT_EQ(c.status, CHIMP_STATUS_FREE);
    }
}

// ---- The fireman ----

class FiremanTest : public TownsfolkRoutines {
protected:
    void SetUp() override {
        TownsfolkRoutines::SetUp();
        well_ = build_type(1, STRUCT_WELL, kMiddle, kMiddle);
        ASSERT_NE(well_, 0);
        fireman_ = worker(CHIMP_FIREMAN, well_);
        ASSERT_NE(fireman_, 0);
    }
    // A new building is safe from fire a while; these burn at once.
    static void burn(int32_t row) {
        structure_table[row].fire_guard = 0;
        ASSERT_EQ(structure_table.set_structure_on_fire(row, 0, 0), 1);
    }
    int32_t well_ = 0, fireman_ = 0;
};

TEST_F(FiremanTest, OneThrowPutsOutEveryStructureOfAGroup) {
    const int32_t a = build_type(1, STRUCT_HOUSE1, kMiddle + 12, kMiddle);
    const int32_t b = build_type(1, STRUCT_HOUSE1, kMiddle + 16, kMiddle);
    const int32_t other = build_type(1, STRUCT_HOUSE1, kMiddle + 12, kMiddle + 8);
    structure_table[a].group = structure_table[b].group = 77;
    structure_table[other].group = 78;
    for (const int32_t s : {a, b, other})
        burn(s);
    Chimp& f = chimp_table[fireman_];
    f.ai_status = FIREMAN_THROWS;
    f.anim_frame_no = 0;
    f.target_chimp = int16_t(b);
    f.target_serial = structure_table[b].serial;
    tick_until([&] { return f.ai_status != FIREMAN_THROWS; });
    EXPECT_FALSE(structure_table.is_burning(a));
    EXPECT_FALSE(structure_table.is_burning(b));
    EXPECT_TRUE(structure_table.is_burning(other));
    EXPECT_EQ(sounds().count(220), 1);
}

TEST_F(FiremanTest, AFiremanWhoseFireGoesOutMidWalkStopsAndWalksHome) {
    const int32_t house = build_type(1, STRUCT_HOUSE1, kMiddle + 30, kMiddle);
    Chimp& f = chimp_table[fireman_];
    tick_until([&] { return f.ai_status == FIREMAN_WAITING; });
    burn(house);
    tick_until([&] { return f.ai_status == FIREMAN_TO_FIRE && f.route_length > 0; });
    tick(10);
    ASSERT_EQ(f.ai_status, FIREMAN_TO_FIRE);
    structure_table.extinguish_structure(house);
    tick();
    EXPECT_EQ(f.route_length, 0) << "he stops where he is";
    tick_until([&] { return f.ai_status == FIREMAN_WAITING; }, 600);
    EXPECT_EQ(f.ai_status, FIREMAN_WAITING);
    EXPECT_EQ(f.tile_x, f.work_x);
    EXPECT_EQ(f.tile_y, f.work_y);
}

TEST_F(FiremanTest, AFiremanRunsToAFireOfHisTeamAndPutsItOut) {
    const int32_t house = build_type(1, STRUCT_HOUSE1, kMiddle + 14, kMiddle + 4);
    Chimp& f = chimp_table[fireman_];
    tick_until([&] { return f.ai_status == FIREMAN_WAITING; });
    burn(house);
    ASSERT_GT(tick_until([&] { return !structure_table.is_burning(house); }, 1500), 0);
    EXPECT_EQ(f.ai_status, FIREMAN_HOME);
    EXPECT_EQ(f.braves_fire, 1) << "he braves fire";
}

// ---- The ghost ----

TEST_F(TownsfolkRoutines, NoGhostBelowFortyPeopleNorInANetworkGame) {
    build(1, 61, kMiddle - 30, kMiddle - 30);  // a keep
    build_type(1, STRUCT_SHRINE, kMiddle, kMiddle);
    struct Case {
        int32_t pop, net_mode;
        bool ghost;
    };
    for (const Case& k : {Case{39, 0, false}, Case{40, 1, false}, Case{40, 0, true}}) {
        players[1].pop = k.pop;
        net_session.net_mode = k.net_mode;
        players[1].ghost_chimp = {0, 0};
        structure_table.spawn_keep_household(1);
        EXPECT_EQ(players[1].ghost_chimp.row != 0, k.ghost) << k.pop << " " << k.net_mode;
    }
    net_session.net_mode = 0;
}

TEST_F(TownsfolkRoutines, AGhostMadeToStrikeVanishes) {
    const int32_t ghost = chimp(1, CHIMP_GHOST, kMiddle, kMiddle, AI_STATUS_STRIKE);
    Chimp& g = chimp_table[ghost];
    g.shade = 24;
    tick();
    EXPECT_EQ(g.ai_status, GHOST_VANISHING);
    EXPECT_GT(tick_until([&] { return g.status == CHIMP_STATUS_FREE; }, 20), 0);
}

// However quickly it reaches its defences, the ghost is heard at most once in 30 seconds.
TEST_F(TownsfolkRoutines, TheGhostSoundsAtMostOncePerThirtySeconds) {
    build(1, 61, kMiddle - 10, kMiddle - 10);  // a keep to haunt
    tick(5);                                   // it marks the tile before its door
    const int32_t ghost = chimp(1, CHIMP_GHOST, kMiddle, kMiddle, GHOST_HAUNTING);
    Chimp& g = chimp_table[ghost];
    std::vector<int32_t> heard_at_s;
    for (int32_t s = 0; s < 70; s += 5) {
        g.rest_mode = 1;  // on to the next defence
        run(ghost);
        sounds().collect(s);
        advance_ms(5000);
    }
    EXPECT_EQ(sounds().turns_of(SOUND_GHOST), (std::vector<int32_t>{0, 35}));
    // Its flicker keeps to its table whatever counter a save left it.
    g.state_counter = 32000;
    run(ghost);
    EXPECT_GE(g.shade, 22);
    EXPECT_LE(g.shade, 26);
}

}  // namespace
