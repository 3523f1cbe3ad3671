#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/scenario.h"

namespace woodcutter_scenario_test {

namespace {

constexpr int32_t kBuildKeep = 61, kBuildWoodcutter = 51, kBuildYard = 52;
constexpr int32_t kSoundChop = 2, kSoundLog = 161, kSoundPlank = 41;
constexpr int32_t GOODS_LOGS = 1;

class WoodcutterScenario : public ScenarioTest {
protected:
    // A keep, a woodcutter's hut with its man at the door, a goods yard and three trees; played
    // until the first wood is in the yard. The woodcutter's steps, in the order he took them.
    std::vector<int16_t> play_first_trip() {
        build(1, kBuildKeep, kMiddle - 30, kMiddle - 30);
        hut_ = build(1, kBuildWoodcutter, kMiddle, kMiddle);
        build(1, kBuildYard, kMiddle + 12, kMiddle);
        for (const int32_t dy : {6, 8, 10})
            tree(kMiddle - 6, kMiddle + dy);
        row_ = worker(CHIMP_WOODCUTTER, hut_);
        std::vector<int16_t> steps = {chimp_table[row_].ai_status};
        tick_until(
            [&] {
                const int16_t now = chimp_table[row_].ai_status;
                if (now != steps.back()) steps.push_back(now);
                return now == 9 && steps[steps.size() - 2] == 8;  // walking back from the yard
            },
            6000);
        return steps;
    }
    int32_t hut_ = 0, row_ = 0;
};

// For each log he fells a standing tree (a grown tree takes five blows), cuts a log off it in
// four sequences and carries it home; with three logs at the hut he saws them inside and takes
// the 12 units to the yard a unit at a time.
TEST_F(WoodcutterScenario, AWoodcutterFellsCutsCarriesSawsAndDeliversTwelveWood) {
    const std::vector<int16_t> steps = play_first_trip();
    // New to the hut he first walks to its door and idles there a while.
    const std::vector<int16_t> expected = {0, 9, 10, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1,
                                           2, 3, 4,  0, 6, 5, 6, 5, 6, 5, 6, 7, 8, 9};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(players[1].goods[GOODS_WOOD], 12);
    EXPECT_EQ(structure_table[hut_].goods[GOODS_LOGS], 0);

    // Each felling sequence chops once, and so does each cutting sequence: nine blows before
    // each log comes home.
    const std::vector<int32_t> logs = sounds().turns_of(kSoundLog);
    ASSERT_EQ(logs.size(), 3u);
    std::vector<int32_t> chops_before(3);
    for (const int32_t t : sounds().turns_of(kSoundChop))
        for (size_t i = 0; i < logs.size(); ++i)
            if (t < logs[i] && (i == 0 || t > logs[i - 1])) ++chops_before[i];
    EXPECT_EQ(chops_before, (std::vector<int32_t>{9, 9, 9}));
    EXPECT_EQ(sounds().count(kSoundPlank), 12);
}

// The same scenario played twice gives the same state, category by category.
TEST_F(WoodcutterScenario, TwoRunsGiveEqualChecksums) {
    play_first_trip();
    tick(50);
    const std::vector<uint32_t> first = checksums();
    const int32_t first_turn = turn();
    TearDown();
    SetUp();
    play_first_trip();
    tick(50);
    EXPECT_EQ(turn(), first_turn);
    EXPECT_EQ(checksums(), first);
}

// With no goods yard the wood waits at the hut door and he asks again every 21 ticks; the
// warning's clock starts at the first search, it is spoken at the next, and then at most once
// in 55 to 60 seconds of the clock, however often he asks.
TEST_F(WoodcutterScenario, WithNoYardTheWarningComesAgainAfterFiftyFiveToSixtySeconds) {
    const int32_t hut = build(1, kBuildWoodcutter, kMiddle, kMiddle);  // no keep, so no yard
    const int32_t row = worker(CHIMP_WOODCUTTER, hut, 7);
    const uint32_t& stamp = chimp_table.placement_warning_stamps[1];
    std::vector<int32_t> spoken;
    uint32_t last = stamp;
    for (int32_t t = 1; t <= 8000; ++t) {
        tick();
        if (stamp != last) spoken.push_back(t);
        last = stamp;
    }
    EXPECT_EQ(chimp_table[row].ai_status, 7);
    ASSERT_GE(spoken.size(), 4u);
    EXPECT_EQ(spoken[0], 21);
    EXPECT_EQ(spoken[1], 42);
    for (size_t i = 2; i < spoken.size(); ++i) {
        const int32_t gap_ms = (spoken[i] - spoken[i - 1]) * 25;
        EXPECT_GE(gap_ms, 55000) << i;
        EXPECT_LE(gap_ms, 60000 + 21 * 25) << i;  // the next search after the gap
    }
}

// A woodcutter who cannot plan his way back to his hut dies where he stands, and his corpse is
// cleared away on its 33rd tick.
TEST_F(WoodcutterScenario, WithNoWayHomeTheWoodcutterDiesThere) {
    hut_ = build(1, kBuildWoodcutter, kMiddle, kMiddle);
    map().paint(kMiddle + 19, kMiddle + 19, {"###", "#.#", "###"}).update_passability();
    row_ = worker_at(CHIMP_WOODCUTTER, hut_, kMiddle + 20, kMiddle + 20, 9);
    Chimp& c = chimp_table[row_];
    c.order_pending = 0;
    c.rest_mode = 1;  // a trip has ended: the walk home is due
    tick();
    EXPECT_EQ(c.ai_status, AI_STATUS_DEAD);
    tick(32);
    EXPECT_NE(c.status, CHIMP_STATUS_FREE);
    tick(2);
    EXPECT_EQ(c.status, CHIMP_STATUS_FREE);
}

}  // namespace

}  // namespace woodcutter_scenario_test
