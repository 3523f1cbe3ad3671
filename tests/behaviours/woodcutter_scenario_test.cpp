#include <gtest/gtest.h>

#include <vector>

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/scenario.h"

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
                return now == 9;  // walking back from the yard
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
    const std::vector<int16_t> expected = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2,
                                           3, 4, 0, 6, 5, 6, 5, 6, 5, 6, 7, 8, 9};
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

}  // namespace
