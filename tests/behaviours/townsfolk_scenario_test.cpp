// The families of the houses and the townsfolk of church, hut and inn on a painted map.
#include <gtest/gtest.h>

#include <vector>

#include "behaviours/behaviour_table.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/core/random_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/scenario.h"
#include "world/fly_table.h"

namespace townsfolk_scenario_test {

namespace {

// Places chimps in a chosen step of their routine, moves them on, and checks the step, reference
// or counter that results. A test drives a chimp either with run, a single direct call of its
// type's behaviour, or with tick and tick_until, which advance the game. Most set-ups go through
// belonging, which ties the chimp to a structure by row and serial. The step numbers mean
// something only together with a type: 5 is an unhappy child, a healer on his way to a cloud and a
// serving innkeeper.
constexpr int32_t kBuildKeep = 61;
constexpr int16_t kChoosing = 0, kResting = 1;
constexpr int16_t kChildUnhappy = 5, kChildFollowing = 15, kChildGathering = 16;
constexpr int16_t kChildCallingA = 8, kChildPlayingA = 6, kChildPartnerA = 9;
constexpr int16_t kMotherChatting = 4;
constexpr int16_t kPriestToChurch = 1, kPriestInChurch = 2, kPriestToBless = 8, kBlessing = 9;
constexpr int16_t kHealerInHut = 2, kHealerToCloud = 5;
constexpr int16_t kInnkeeperIdle = 1, kInnkeeperServing = 5;
constexpr int16_t kStaggering = 1, kSwaying = 3;

class TownScenario : public ScenarioTest {
protected:
    // Each test starts with player 1's keep standing. A failed ASSERT here keeps the test body
    // from running, so no test goes on without it.
    void SetUp() override {
        ScenarioTest::SetUp();
        ASSERT_NE(build(1, kBuildKeep, kMiddle - 12, kMiddle - 12), 0);
    }
    static int32_t build_type(int32_t type, int32_t x, int32_t y) {
        return build(1, structure_type_to_build_kind(type), x, y);
    }
    // A chimp of the type belonging to the structure, standing at its door in the step.
    static int32_t belonging(int32_t type, int32_t structure, int16_t step) {
        const Structure& s = structure_table[structure];
        const int32_t row = chimp(1, type, s.access_x, s.access_y, step);
        Chimp& c = chimp_table[row];
        c.work_structure = int16_t(structure);
        // Row and serial together make up the reference to the structure, so both must come from
        // the same structure row.
        c.work_serial = s.serial;
        c.work_x = s.access_x;
        c.work_y = s.access_y;
        return row;
    }
    // The behaviours take no argument and find their chimp through current_chimp, so it has to be
    // set before the call. The table entry is picked by the row's present type, and no tick passes
    // for the other chimps.
    static void run(int32_t row) {
        current_chimp = row;
        chimp_behaviour_table[size_t(chimp_table[row].type)]();
    }
    // The steps a chimp goes through, each once in a row, leaving out its door passes.
    std::vector<int16_t> steps_until(int32_t row, int16_t last, int32_t limit) {
        // Holds one entry for each change of step, not for each tick: 5, 5, 6, 5 is kept as 5, 6,
        // 5.
        std::vector<int16_t> seen;
        const Chimp& c = chimp_table[row];
        tick_until(
            [&] {
                // A door pass is skipped without touching the last entry, so a step that is the
                // same before and after a door stays a single entry.
                if (c.ai_status != AI_STATUS_CHANGE_TYPE &&
                    (seen.empty() || seen.back() != c.ai_status))
                    seen.push_back(c.ai_status);
                // If the step is not reached within the limit, the trail so far is returned and
                // the caller's comparison shows where the chimp got to.
                return c.ai_status == last;
            },
            limit);
        return seen;
    }
};

// ---- Families ----

// A player keeps at most 75 mothers and children: those in later rows vanish on their first tick.
TEST_F(TownScenario, SeventyFiveFamiliesAreKeptAndTheSeventySixthVanishes) {
    const int32_t house = build_type(STRUCT_HOUSE1, kMiddle + 10, kMiddle + 10);
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 76; ++i)
        rows.push_back(belonging(i % 2 ? CHIMP_CHILD : CHIMP_MOTHER, house, kResting));
    tick();
    // The rows were filled in order with mothers at even and children at odd places, 38 of each,
    // so the limit holds for both types together. Only the last one made, at index 75, may be
    // dead.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(chimp_table[rows[i]].ai_status == AI_STATUS_DEAD, i == 75) << i;
    // The one over the limit is still counted in the tick in which it vanishes, hence 76 and not
    // 75.
    EXPECT_EQ(players[1].mothers + players[1].children, 76);
}

TEST_F(TownScenario, UnpopularRuleSendsChildrenHomeButNotMothers) {
    const int32_t house = build_type(STRUCT_HOUSE1, kMiddle + 10, kMiddle + 10);
    struct Case {
        int32_t popular, type;
        bool home;
    };
    // The limit lies between 4999 and 5000: a child at exactly 5000 stays out. The mother at 4999
    // shows that the rule asks for the type as well.
    for (const Case& k : {Case{4999, CHIMP_CHILD, true}, Case{5000, CHIMP_CHILD, false},
                          Case{4999, CHIMP_MOTHER, false}}) {
        players[1].popular = k.popular;
        const int32_t row = belonging(k.type, house, kChoosing);
        run(row);
        EXPECT_EQ(chimp_table[row].ai_status == kChildUnhappy, k.home)
            << k.popular << " " << k.type;
        chimp_table.remove_chimp(row);
    }
}

// A second child choosing a chase while the first gathers one joins it as a follower.
TEST_F(TownScenario, ASecondChaseChooserFollowsTheChaseBeingGathered) {
    const int32_t house = build_type(STRUCT_HOUSE1, kMiddle + 10, kMiddle + 10);
    const int32_t leader = belonging(CHIMP_CHILD, house, kChildGathering);
    const int32_t idle = belonging(CHIMP_CHILD, house, kResting);
    chimp_table[leader].rest_mode = 1;
    run(leader);
    // A single run of the leader does both things: it enters him as the player's chase leader and
    // turns the resting child into a follower, with no tick in between.
    EXPECT_EQ(players[1].chase_leader.row, leader);
    EXPECT_EQ(chimp_table[idle].ai_status, kChildFollowing);
    const int32_t second = belonging(CHIMP_CHILD, house, kChildGathering);
    chimp_table[second].rest_mode = 1;
    run(second);
    EXPECT_EQ(chimp_table[second].ai_status, kChildFollowing);
    // The follower holds the leader's row as its target, taken from the chase already entered for
    // the player.
    EXPECT_EQ(chimp_table[second].target_chimp, leader);
    EXPECT_EQ(players[1].chase_leader.row, leader) << "the leader stays";

    // A leader who finds nobody idle gives up at once.
    players[1].chase_leader = {0, 0};
    // With the entry cleared this child cannot join the earlier chase as the second one did. The
    // only resting child was drawn into that chase, so nobody is left to recruit.
    const int32_t lonely = belonging(CHIMP_CHILD, house, kChildGathering);
    chimp_table[lonely].rest_mode = 1;
    run(lonely);
    EXPECT_EQ(chimp_table[lonely].ai_status, kChoosing);
}

// Two children play pair game A: the caller and the partner play opposite halves, swap each
// round, and both choose again when the rounds run out.
TEST_F(TownScenario, TwoChildrenPlayAPairGameRoundByRound) {
    const int32_t house = build_type(STRUCT_HOUSE1, kMiddle + 10, kMiddle + 10);
    const int32_t caller = belonging(CHIMP_CHILD, house, kChildCallingA);
    // Set up by hand and not through belonging, because the partner must stand away from the door.
    // It is resting, and so free to be called to a game.
    const int32_t partner = chimp(1, CHIMP_CHILD, kMiddle + 20, kMiddle + 14, kResting);
    chimp_table[partner].work_structure = int16_t(house);
    chimp_table[partner].work_serial = structure_table[house].serial;
    chimp_table[caller].rest_mode = 1;
    // Well above the 5000 below which children go home unhappy, so neither child leaves the game
    // for that reason.
    players[1].popular = 10000;
    tick();
    ASSERT_EQ(chimp_table[partner].target_chimp, caller);
    // The caller's counter holds the number of rounds, read right after the tick that paired the
    // children, before play can change it.
    const int16_t rounds = chimp_table[caller].state_counter;
    EXPECT_GE(rounds, 1);
    EXPECT_LE(rounds, 5);
    std::vector<std::pair<int16_t, int16_t>> pairs;
    tick_until(
        [&] {
            const std::pair<int16_t, int16_t> p = {chimp_table[caller].ai_status,
                                                   chimp_table[partner].ai_status};
            // Pairs are kept only while the caller is in one of the two halves, and a pair held
            // over many ticks is kept once. A first round and its swap give (6, 9) and (9, 6).
            if (p.first == kChildPlayingA || p.first == kChildPartnerA)
                if (pairs.empty() || pairs.back() != p) pairs.push_back(p);
            return chimp_table[caller].ai_status == kChoosing ||
                   chimp_table[caller].ai_status == kResting;
        },
        3000);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.front(), std::make_pair(kChildPlayingA, kChildPartnerA));
    for (const auto& p : pairs)
        EXPECT_NE(p.first, p.second) << "they always play opposite halves";
}

// Alarmed during a chat with its counter at 300, a mother runs home and vanishes on the tick
// after she arrives: the corpse counter goes on from 300.
TEST_F(TownScenario, AnAlarmedMotherAtTimerThreeHundredVanishesTheTickAfterReachingHome) {
    const int32_t house = build_type(STRUCT_HOUSE1, kMiddle + 10, kMiddle + 10);
    const Structure& h = structure_table[house];
    const int32_t mother = chimp(1, CHIMP_MOTHER, h.access_x + 6, h.access_y, kMotherChatting);
    Chimp& c = chimp_table[mother];
    c.work_structure = int16_t(house);
    c.work_serial = h.serial;
    // The dead step goes on counting in the same counter as the chat. A chimp that dies with 32 on
    // it is removed at its next run, as the test of the child leaving its house shows, so 300 is
    // already past the end of the fade.
    c.state_counter = 300;
    players[1].enemies_near = 1;
    ASSERT_GT(tick_until([&] { return c.ai_status == AI_STATUS_DEAD; }, 2000), 0);
    EXPECT_LE(std::abs(c.tile_x - h.access_x) + std::abs(c.tile_y - h.access_y), 1);
    tick();
    EXPECT_NE(c.status, CHIMP_STATUS_ALIVE) << "gone without the 33-tick fade";
}

// A child taken off its house: the later children move down only when it is found there, and the
// count never goes below 0.
TEST_F(TownScenario, AChildLeavingItsHouseMovesTheOthersDownOnlyWhenFound) {
    const int32_t house = build_type(STRUCT_HOUSE1, kMiddle + 10, kMiddle + 10);
    Structure& h = structure_table[house];
    const int32_t a = belonging(CHIMP_CHILD, house, AI_STATUS_DEAD);
    const int32_t b = belonging(CHIMP_CHILD, house, AI_STATUS_DEAD);
    const int32_t stray = belonging(CHIMP_CHILD, house, AI_STATUS_DEAD);
    // Only a and b are listed in the house. The stray names the house as its own but has no place
    // in the list.
    h.attached = {int16_t(a), int16_t(b), 0, 0};
    h.attached_serial = {chimp_table[a].serial, chimp_table[b].serial, 0, 0};
    // Starts at 0 although two children are listed, so that taking one off would bring it to -1 if
    // nothing held it.
    h.attached_count = 0;
    // The stray goes first and must leave the list as {a, b}. Then a is found in place 0, b moves
    // down with its serial, and place 1 is cleared. Had the stray moved anyone, b would not end in
    // place 0 with an empty place behind it.
    for (const int32_t row : {stray, a}) {
        // One short of the 33 ticks of the fade, so the next run is the one that removes the
        // child.
        chimp_table[row].state_counter = 32;
        run(row);
        EXPECT_EQ(chimp_table[row].status, CHIMP_STATUS_REMOVE);
    }
    EXPECT_EQ(h.attached[0], b);
    EXPECT_EQ(h.attached_serial[0], chimp_table[b].serial);
    EXPECT_EQ(h.attached[1], 0);
    EXPECT_EQ(h.attached_count, 0);
}

// ---- Priest ----

// Nobody to bless, r = 0 and an open inn: he drinks (5, 6, 7) before returning to his church.
TEST_F(TownScenario, APriestWithNobodyToBlessDrinksAtTheInnThenComesBack) {
    const int32_t church = build_type(STRUCT_CHURCH1, kMiddle + 10, kMiddle - 10);
    const int32_t inn = build_type(STRUCT_INN, kMiddle + 14, kMiddle + 10);
    ASSERT_NE(inn, 0);
    structure_table[inn].counter = 200;  // it has ale: it is open
    const int32_t priest = belonging(CHIMP_PRIEST, church, kPriestInChurch);
    // Every row is marked as blessed, the priest's own included, so his search finds nobody
    // whatever other chimps the keep has brought.
    for (int32_t row = 1; row < kChimpRows; ++row)
        chimp_table[row].bless = 8000;
    Chimp& c = chimp_table[priest];
    c.state_counter = 300;
    // Fixes the random value at 0, which makes the choice of the inn certain. It must be set just
    // before the run, as other draws could change it.
    random_table.secondary_value = 0;
    run(priest);
    ASSERT_EQ(c.ai_status, AI_STATUS_CHANGE_TYPE);
    // During a door pass the status says only that he is passing, and the step that follows is
    // kept in resume_status.
    EXPECT_EQ(c.resume_status, 5);
    EXPECT_EQ(steps_until(priest, kPriestInChurch, 4000),
              (std::vector<int16_t>{5, 6, 7, kPriestToChurch, kPriestInChurch}));
}

// The blessing is given on approach, within 4 tiles, before the gesture plays.
TEST_F(TownScenario, APriestBlessesWithinFourTilesBeforeHisGesture) {
    const int32_t church = build_type(STRUCT_CHURCH1, kMiddle + 10, kMiddle - 10);
    const int32_t priest = belonging(CHIMP_PRIEST, church, kPriestToBless);
    Chimp& c = chimp_table[priest];
    // He starts 12 tiles off by the larger of the two distances, well outside the 4 tiles, so he
    // has to walk before he can bless.
    const int32_t worker = chimp(1, CHIMP_PEASANT, c.tile_x + 12, c.tile_y + 3, 108);
    c.target_chimp = int16_t(worker);
    c.target_serial = chimp_table[worker].serial;
    c.rest_mode = 1;
    ASSERT_GT(tick_until([&] { return chimp_table[worker].bless > 0; }, 1000), 0);
    const Chimp& w = chimp_table[worker];
    EXPECT_EQ(c.ai_status, kBlessing);
    EXPECT_LE(std::max(std::abs(c.tile_x - w.tile_x), std::abs(c.tile_y - w.tile_y)), 4);
    // The lower bound shows that he blesses as soon as he comes into reach and does not walk right
    // up to the worker first.
    EXPECT_GE(std::max(std::abs(c.tile_x - w.tile_x), std::abs(c.tile_y - w.tile_y)), 3);
    EXPECT_LE(c.anim_frame_no, 1) << "the gesture has only begun";
}

// ---- Healer ----

TEST_F(TownScenario, AHealerInHisHutLeavesWithinTenTicksOfANewCloud) {
    const int32_t hut = build_type(STRUCT_HEALER, kMiddle + 10, kMiddle - 10);
    const int32_t healer = belonging(CHIMP_HEALER, hut, kHealerInHut);
    chimp_table.chimp_enter_building(healer);
    tick(3);
    // A tile is 8 units wide here, and the 4 puts the cloud in its middle.
    const int32_t x = (kMiddle + 16) * 8 + 4, y = (kMiddle - 4) * 8 + 4;
    const int32_t cloud = fly_table.spawn_fly(0, 2, 0, x, y, 20, x, y, 20, FLY_DISEASE, 0);
    ASSERT_NE(cloud, 0);
    const Chimp& c = chimp_table[healer];
    const int32_t ticks = tick_until(
        [&] { return c.ai_status == kHealerToCloud || c.resume_status == kHealerToCloud; }, 50);
    EXPECT_GT(ticks, 0);
    EXPECT_LE(ticks, 10);
    EXPECT_EQ(fly_table.rows[size_t(cloud)].healer, healer) << "the cloud is his";
}

// ---- Innkeeper ----

TEST_F(TownScenario, AFullInnKeepsItsInnkeeperInsideAndAnEmptyOneLetsHimOut) {
    const int32_t inn = build_type(STRUCT_INN, kMiddle + 14, kMiddle + 10);
    struct Case {
        int16_t level;
        int16_t step;
        bool inside;
    };
    for (const Case& k : {Case{400, kInnkeeperServing, true}, Case{0, kInnkeeperIdle, false}}) {
        const int32_t keeper = belonging(CHIMP_INNKEEPER, inn, kInnkeeperServing);
        // He is put inside in both cases, so being outside at the end of the second one shows that
        // this run let him out.
        chimp_table.chimp_enter_building(keeper);
        structure_table[inn].counter = k.level;
        run(keeper);
        EXPECT_EQ(chimp_table[keeper].ai_status, k.step) << k.level;
        EXPECT_EQ(chimp_table[keeper].inside_building != 0, k.inside) << k.level;
        EXPECT_EQ(structure_table[inn].inn_word, 300) << k.level;
        chimp_table.remove_chimp(keeper);
    }
}

// ---- Drunkard ----

TEST_F(TownScenario, ADrunkardVanishesAfterSixSwaysOrAtOnceWithoutAWanderRoute) {
    const int32_t drunkard = chimp(1, CHIMP_DRUNKARD, kMiddle + 20, kMiddle + 20, kStaggering);
    Chimp& c = chimp_table[drunkard];
    c.rest_mode = 1;
    int32_t sways = 0;
    int16_t last = c.ai_status;
    ASSERT_GT(tick_until(
                  [&] {
                      // Counts entries into the sway, not the ticks spent in it. This works only
                      // because last is updated after the comparison.
                      if (c.ai_status == kSwaying && last != kSwaying) ++sways;
                      last = c.ai_status;
                      return c.ai_status == AI_STATUS_DEAD;
                  },
                  20000),
              0);
    EXPECT_EQ(sways, 6);

    // Walled in by water: no wander route, and he is gone at once.
    map().paint(kMiddle - 31, kMiddle - 31, {"~~~", "~.~", "~~~"}).update_passability();
    // The painted patch is 3 by 3 tiles from kMiddle - 31, so its one dry tile is kMiddle - 30,
    // where this drunkard stands.
    const int32_t boxed = chimp(1, CHIMP_DRUNKARD, kMiddle - 30, kMiddle - 30, kStaggering);
    chimp_table[boxed].rest_mode = 1;
    tick();
    EXPECT_EQ(chimp_table[boxed].ai_status, AI_STATUS_DEAD);
}

}  // namespace

}  // namespace townsfolk_scenario_test
