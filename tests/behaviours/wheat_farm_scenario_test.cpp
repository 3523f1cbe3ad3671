#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/scenario.h"
#include "world/world_map.h"

namespace wheat_farm_scenario_test {

namespace {

constexpr int32_t kBuildKeep = 61, kBuildWheatFarm = 70, kBuildYard = 52;
constexpr int32_t kFieldTiles = 36;
constexpr uint8_t kBare = 0, kPloughed = 1, kSown = 2, kRipe = 11, kCut = 120, kSheaf = 121;
constexpr int16_t kPloughing = 4, kSowing = 5, kHarvesting = 7, kGathering = 8;
constexpr int32_t kSoundHoe = 191;

class WheatFarmScenario : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        build(1, kBuildKeep, kMiddle - 30, kMiddle - 30);
        farm_ = build(1, kBuildWheatFarm, kMiddle, kMiddle);
        build(1, kBuildYard, kMiddle + 14, kMiddle);
        ASSERT_NE(farm_, 0);
        for (int32_t i = 0; i < kFieldTiles; ++i)
            if (const int32_t t = structure_table[farm_].work_tiles[size_t(i)]; t > 0)
                fields_.push_back(t);
        ASSERT_EQ(fields_.size(), size_t(kFieldTiles));
        farmer_ = worker(CHIMP_FARMER_WHEAT, farm_);
        ASSERT_NE(farmer_, 0);
    }
    int32_t count(uint8_t crop) const {
        return int32_t(std::count_if(fields_.begin(), fields_.end(),
                                     [&](int32_t t) { return world_map.crop_byte(t) == crop; }));
    }
    int32_t count_at_least(uint8_t crop) const {
        return int32_t(std::count_if(fields_.begin(), fields_.end(),
                                     [&](int32_t t) { return world_map.crop_byte(t) >= crop; }));
    }
    int16_t step() const { return chimp_table[farmer_].ai_status; }
    int32_t farm_ = 0, farmer_ = 0;
    std::vector<int32_t> fields_;
};

// A new farm's bare fields: the farmer ploughs every tile, one hoe sound a tile, before he sows
// any; he sows them all, and the farm's looks grow the crops a step at a time until they are
// ripe. He harvests them, leaving every third tile a sheaf, gathers each sheaf back to a cut
// tile and takes 2 wheat for it to the yard.
TEST_F(WheatFarmScenario, AFarmerPloughsSowsHarvestsAndGathersHisFields) {
    EXPECT_EQ(count(kBare), kFieldTiles);
    ASSERT_GT(tick_until([&] { return step() == kPloughing; }, 2000), 0);
    ASSERT_GT(tick_until([&] { return count(kPloughed) > 0; }, 100), 0);
    EXPECT_EQ(count(kPloughed), 1);
    EXPECT_EQ(world_map.crop_byte(chimp_table[farmer_].target_tile), kPloughed);

    // Ploughing ends with the last bare tile; only then does the first seed go in.
    ASSERT_GT(tick_until([&] { return count(kSown) > 0; }, 20000), 0);
    EXPECT_EQ(step(), kSowing);
    EXPECT_EQ(count(kBare), 0);
    EXPECT_EQ(count(kPloughed) + count(kSown), kFieldTiles);
    EXPECT_EQ(sounds().count(kSoundHoe), kFieldTiles);

    ASSERT_GT(tick_until([&] { return count(kPloughed) == 0; }, 5000), 0);
    EXPECT_EQ(count_at_least(kSown), kFieldTiles);
    // Each look of the farm grows every sown tile one step.
    std::vector<uint8_t> before;
    for (const int32_t t : fields_)
        before.push_back(world_map.crop_byte(t));
    ASSERT_GT(tick_until([&] { return world_map.crop_byte(fields_[0]) != before[0]; }, 200), 0);
    for (size_t i = 0; i < fields_.size(); ++i)
        EXPECT_EQ(world_map.crop_byte(fields_[i]), before[i] + 1) << i;

    // Harvesting starts once the crops stand ripe.
    ASSERT_GT(tick_until([&] { return step() == kHarvesting; }, 20000), 0);
    EXPECT_GT(count_at_least(kRipe), 11);
    ASSERT_GT(tick_until([&] { return count(kSheaf) > 0; }, 2000), 0);
    EXPECT_EQ(count(kCut), 2);  // the third cut tile is the sheaf

    // Gathering: each sheaf becomes a cut tile again and 2 wheat reach the yard.
    const int32_t wheat_before = players[1].goods[GOODS_WHEAT];
    ASSERT_GT(tick_until([&] { return step() == kGathering; }, 20000), 0);
    const int32_t sheaves = count(kSheaf);
    ASSERT_GT(tick_until([&] { return count(kSheaf) == sheaves - 1; }, 2000), 0);
    ASSERT_GT(tick_until([&] { return players[1].goods[GOODS_WHEAT] == wheat_before + 2; }, 3000),
              0);
}

}  // namespace

}  // namespace wheat_farm_scenario_test
