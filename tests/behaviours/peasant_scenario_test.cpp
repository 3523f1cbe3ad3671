#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "tests/support/scenario.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace peasant_scenario_test {

namespace {

constexpr int32_t kBuildKeep = 61, kBuildWoodcutter = 51;
constexpr int16_t kToKeepDoor = 4, kArriving = 5, kToPlace = 7, kAtPlace = 8;

class PeasantScenario : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        build(1, kBuildKeep, kMiddle - 12, kMiddle - 12);
    }
    // The peasant flow brings one new peasant to player 1.
    static int32_t newcomer() {
        PlayerRecord& r = players[1];
        r.popular = 10000;
        r.vclock = 3999;
        r.capacity = 30;
        players.update_peasant_flow();
        int32_t newest = 0;
        for (int32_t row = 1; row < kChimpRows; ++row)
            if (chimp_table[row].status != CHIMP_STATUS_FREE &&
                chimp_table[row].type == CHIMP_PEASANT)
                newest = row;
        return newest;
    }
    // n peasants by the campground, already arrived, all standing at their places.
    std::vector<int32_t> settled_peasants(int32_t n) {
        const KeyStructureSlot& camp = players[1].key_structures[kCampgroundSlot];
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < n; ++i)
            rows.push_back(chimp(1, CHIMP_PEASANT, camp.x, camp.y + 1));
        EXPECT_GT(tick_until([&] {
                      for (const int32_t r : rows)
                          if (chimp_table[r].ai_status != kAtPlace) return false;
                      return true;
                  }),
                  0);
        return rows;
    }
    static std::pair<int32_t, int32_t> place_tile(int32_t place) {
        structure_table.get_work_tile_position(campground_of(1), place - 1);
        return {structure_table.work_tile_x, structure_table.work_tile_y};
    }
    static std::pair<int32_t, int32_t> at(int32_t row) {
        return {chimp_table[row].tile_x, chimp_table[row].tile_y};
    }
    // The campground animations a peasant plays over the ticks, each once in a row.
    std::vector<int16_t> animations(int32_t row, int32_t ticks) {
        std::vector<int16_t> seen;
        for (int32_t t = 0; t < ticks; ++t) {
            tick();
            const int16_t a = chimp_table[row].idle_anim;
            if (seen.empty() || seen.back() != a) seen.push_back(a);
        }
        return seen;
    }
};

// A new peasant fades in for 33 ticks, walks to the keep door, plays his arrival there and only
// then goes to the campground; all that while he counts as arriving, so the population shown
// leaves him out.
TEST_F(PeasantScenario, ANewPeasantIsCountedArrivingUntilHisArrivalEnds) {
    const int32_t row = newcomer();
    ASSERT_NE(row, 0);
    const Chimp& c = chimp_table[row];
    std::vector<int16_t> steps = {c.ai_status};
    int32_t fading_ticks = 0, arriving_ticks = 0;
    bool arrival_over = false;
    std::pair<int32_t, int32_t> arrived_at{};
    tick_until([&] {
        const int16_t before = steps.back();
        if (c.ai_status != before) steps.push_back(c.ai_status);
        if (c.ai_status == AI_STATUS_CHANGE_TYPE) ++fading_ticks;
        if (c.ai_status == kArriving) arrived_at = at(row);
        const PlayerRecord& r = players[1];
        if (r.peasants_arriving == 1) ++arriving_ticks;
        // Counted on every tick up to and with the one his arrival ends on, never after.
        EXPECT_EQ(r.peasants_arriving, arrival_over ? 0 : 1) << "turn " << turn();
        EXPECT_EQ(r.peasants_waiting - r.peasants_arriving, arrival_over ? 1 : 0);
        if (before == kArriving && c.ai_status != kArriving) arrival_over = true;
        return c.ai_status == kAtPlace;
    });
    EXPECT_EQ(steps, (std::vector<int16_t>{0, AI_STATUS_CHANGE_TYPE, kToKeepDoor, kArriving, 0,
                                           kToPlace, kAtPlace}));
    EXPECT_EQ(fading_ticks, 33);
    EXPECT_EQ(c.shade, 0);
    EXPECT_EQ(c.fading, 0);
    const KeyStructureSlot& door = players[1].key_structures[kKeepSlot];
    EXPECT_EQ(arrived_at, std::make_pair(door.x, door.y));
    EXPECT_EQ(at(row), place_tile(1));
    EXPECT_GT(arriving_ticks, 33 + 51);
}

// With no keep there is no door to walk to: the new peasant plays his arrival where he stands.
TEST_F(PeasantScenario, WithoutAKeepTheNewPeasantArrivesWhereHeStands) {
    const int32_t row = newcomer();
    ASSERT_NE(row, 0);
    const std::pair<int32_t, int32_t> start = at(row);
    players[1].key_structures[kKeepSlot].structure = 0;
    ASSERT_GT(tick_until([&] { return chimp_table[row].ai_status == kArriving; }), 0);
    EXPECT_EQ(at(row), start);
}

// Five peasants hold places 1..5 in row order. When the first is recruited he keeps his place
// while he fades out; once he is gone the other four take places 1..4 and walk to them.
TEST_F(PeasantScenario, WhenTheFirstOfFiveIsRecruitedTheRestTakeNewPlaces) {
    const std::vector<int32_t> rows = settled_peasants(5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(chimp_table[rows[size_t(i)]].tribe_ordinal, i + 1);
        EXPECT_EQ(at(rows[size_t(i)]), place_tile(i + 1));
    }
    players[1].goods[GOODS_GOLD] = 100;
    players[1].goods[GOODS_BOWS] = 5;
    ASSERT_EQ(chimp_table.recruit_soldier(CHIMP_ARCHER, 0, 1, 0), rows[0]);
    ASSERT_GT(tick_until([&] { return chimp_table[rows[0]].type != CHIMP_PEASANT; }), 0);
    tick();
    EXPECT_EQ(players[1].peasants_waiting, 4);
    std::set<int32_t> walked;
    tick_until([&] {
        for (size_t i = 1; i < 5; ++i)
            if (chimp_table[rows[i]].ai_status == kToPlace) walked.insert(rows[i]);
        for (size_t i = 1; i < 5; ++i)
            if (at(rows[i]) != place_tile(int32_t(i)) || chimp_table[rows[i]].ai_status != kAtPlace)
                return false;
        return true;
    });
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(at(rows[i]), place_tile(int32_t(i))) << i;
        EXPECT_EQ(chimp_table[rows[i]].tribe_ordinal, int32_t(i)) << i;
    }
    EXPECT_EQ(walked.size(), 4u);
}

// A peasant fading into a soldier counts as enlisting on each of the 33 ticks of his fade; one
// a new hut hires, fading into a woodcutter, does not.
TEST_F(PeasantScenario, EnlistingIsCountedThirtyThreeTicksForAnArcherAndNotForAWoodcutter) {
    players[1].goods[GOODS_GOLD] = 100;
    players[1].goods[GOODS_BOWS] = 5;
    struct Case {
        int16_t type;
        int32_t counted;
    };
    for (const Case k : {Case{CHIMP_ARCHER, 33}, Case{CHIMP_WOODCUTTER, 0}}) {
        const int32_t row = settled_peasants(1)[0];
        if (k.type == CHIMP_ARCHER) {
            ASSERT_EQ(chimp_table.recruit_soldier(CHIMP_ARCHER, 0, 1, 0), row);
        } else {
            build(1, kBuildWoodcutter, kMiddle + 10, kMiddle + 10);
        }
        int32_t counted = 0;
        ASSERT_GT(tick_until([&] {
                      counted += players[1].troops_pending;
                      return chimp_table[row].type == k.type;
                  }),
                  0)
            << k.type;
        EXPECT_EQ(counted, k.counted) << k.type;
        chimp_table.remove_chimp(row);
    }
}

// The scene round the fire: one peasant stands alone and plays the plain standing over and
// over; three sit down and then alternate the two seated animations.
TEST_F(PeasantScenario, OnePeasantStandsAndThreeSitAndAlternate) {
    const int32_t alone = settled_peasants(1)[0];
    EXPECT_EQ(animations(alone, 600), (std::vector<int16_t>{102}));
    const std::vector<int32_t> rows = settled_peasants(2);
    std::vector<int16_t> seen = animations(rows[1], 1500);
    seen.erase(seen.begin(), std::find(seen.begin(), seen.end(), 101));
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(std::vector<int16_t>(seen.begin(), seen.begin() + 5),
              (std::vector<int16_t>{101, 106, 107, 106, 107}));
    EXPECT_EQ(chimp_table[rows[1]].seated, 1);
}

// In the rounds and the dance the ones chosen to perform stand and go through their four
// numbers in turn, while the others sit and watch; each change follows the scene's rule.
TEST_F(PeasantScenario, InTheRoundsThePerformersStandAndTheOthersSitAndWatch) {
    const std::vector<int32_t> rows = settled_peasants(6);
    const int32_t camp = campground_of(1);
    ASSERT_GT(tick_until([&] { return structure_table[camp].camp_words[2] == 5; }, 3000), 0);
    std::vector<int16_t> last(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        last[i] = chimp_table[rows[i]].idle_anim;
    const std::set<int16_t> performing = {100, 114, 115, 116, 117}, watching = {101, 106, 110, 111};
    std::set<int16_t> performed, watched;
    for (int32_t t = 0; t < 2500; ++t) {
        tick();
        for (size_t i = 0; i < rows.size(); ++i) {
            const Chimp& c = chimp_table[rows[i]];
            if (c.idle_anim == last[i]) continue;
            // The tribes may stand a peasant up or sit him down at the start of a round.
            if (c.idle_anim != 100 && c.idle_anim != 101) {
                const bool ok = c.camp_performer ? performing.count(c.idle_anim) > 0
                                                 : watching.count(c.idle_anim) > 0;
                EXPECT_TRUE(ok) << last[i] << " -> " << c.idle_anim << " turn " << turn();
                if (last[i] >= 114 && last[i] < 117 && c.camp_performer) {
                    EXPECT_EQ(c.idle_anim, last[i] + 1);
                }
            }
            (c.camp_performer ? performed : watched).insert(c.idle_anim);
            last[i] = c.idle_anim;
        }
    }
    for (const int16_t a : {114, 115})
        EXPECT_TRUE(performed.count(a)) << a;
    for (const int16_t a : {106, 110, 111})
        EXPECT_TRUE(watched.count(a)) << a;
}

// A place built over: the peasant standing there dies when his animation ends.
TEST_F(PeasantScenario, APeasantOnATileWithNoRegionDiesAtTheEndOfHisAnimation) {
    const int32_t row = settled_peasants(1)[0];
    const Chimp& c = chimp_table[row];
    map().paint(c.tile_x, c.tile_y, {"x"}).update_passability();
    ASSERT_EQ(map().region(c.tile_x, c.tile_y), 0);
    ASSERT_GT(tick_until([&] { return c.ai_status != kAtPlace; }, 1000), 0);
    EXPECT_EQ(c.ai_status, AI_STATUS_DEAD);
    EXPECT_EQ(c.anim_frame_no, 0);
}

}  // namespace

}  // namespace peasant_scenario_test
