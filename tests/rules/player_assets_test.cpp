// The hand-over bundles: which owners' operations run, for whom, and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/player_assets.h"
#include "rules/players.h"
#include "tests/support/game_fixture.h"

namespace player_assets_test {

namespace {

// Log shared by the stubs below: each entry is an owner's label and its arguments, in call order.
// It outlives a single test, so SetUp empties it.
std::vector<std::string> calls;

// The label is a template argument, so each instantiation is a separate function that needs no
// captured state.
template <const char* Name>
void record2(int32_t a, int32_t b) {
    calls.push_back(std::string(Name) + " " + std::to_string(a) + " " + std::to_string(b));
}
template <const char* Name>
void record1(int32_t a) {
    calls.push_back(std::string(Name) + " " + std::to_string(a));
}

// Named arrays, because a string literal itself cannot be passed as a template argument of pointer
// type.
constexpr char kChimps[] = "chimps", kStructures[] = "structures", kTribes[] = "tribes",
               kWalls[] = "walls", kMoats[] = "moats", kDitches[] = "ditches", kFlies[] = "flies";

class PlayerAssetsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The owner table is global, so the entries found here are kept and put back in TearDown.
        saved_ = player_asset_owners;
        PlayerAssetOwners& o = player_asset_owners;
        o.transfer_chimps = record2<kChimps>;
        o.transfer_structures = record2<kStructures>;
        o.move_tribes = record2<kTribes>;
        o.transfer_walls = record2<kWalls>;
        o.transfer_moat_sites = record2<kMoats>;
        o.transfer_flies = record2<kFlies>;
        // The swap hooks reuse the transfer labels; the tests tell the bundles apart by clearing
        // the log between calls.
        o.swap_chimps = record2<kChimps>;
        o.swap_structures = record2<kStructures>;
        o.swap_tribes = record2<kTribes>;
        o.swap_walls = record2<kWalls>;
        o.swap_moat_sites = record2<kMoats>;
        o.swap_pitch_ditches = record2<kDitches>;
        o.swap_flies = record2<kFlies>;
        o.kill_chimps = record1<kChimps>;
        o.remove_structures = record1<kStructures>;
        o.remove_walls = record1<kWalls>;
        o.remove_flies = record1<kFlies>;
        o.measure_home_area_player1 = [] { calls.push_back("home area"); };
        calls.clear();
    }
    void TearDown() override {
        player_asset_owners = saved_;
        GameTest::TearDown();
    }

private:
    PlayerAssetOwners saved_{};
};

using Calls = std::vector<std::string>;

TEST_F(PlayerAssetsTest, BundlesCallTheOwnersInOrder) {
    players.transfer_player_assets(2, 1);
    EXPECT_EQ(calls, (Calls{"chimps 2 1", "structures 2 1", "tribes 2 1", "walls 2 1", "moats 2 1",
                            "flies 2 1"}));
    calls.clear();
    players.swap_player_assets(3, 4);
    EXPECT_EQ(calls, (Calls{"chimps 3 4", "structures 3 4", "tribes 3 4", "walls 3 4", "moats 3 4",
                            "ditches 3 4", "flies 3 4"}));
    calls.clear();
    players.remove_player_assets(5);
    EXPECT_EQ(calls, (Calls{"chimps 5", "structures 5", "walls 5", "flies 5"}));
}

TEST_F(PlayerAssetsTest, GivingAllSkipsThePlayerHimselfAndMeasuresAfterwards) {
    players.give_all_to_player(3);
    Calls firsts;
    for (const std::string& c : calls) {
        // A transfer bundle starts with chimps, so that entry stands for a whole bundle. rfind
        // from position 0 is a prefix test.
        if (c.rfind("chimps", 0) == 0 || c == "home area") firsts.push_back(c);
    }
    EXPECT_EQ(firsts, (Calls{"chimps 1 3", "chimps 2 3", "chimps 4 3", "chimps 5 3", "chimps 6 3",
                             "chimps 7 3", "chimps 8 3", "home area"}));
    // Seven other players times the six owners of a transfer, plus one measurement, make 43
    // entries, so no bundle was cut short.
    EXPECT_EQ(calls.size(), 7u * 6u + 1u);
}

}  // namespace

}  // namespace player_assets_test
