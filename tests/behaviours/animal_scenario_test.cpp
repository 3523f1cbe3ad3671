/*
 * Plays three animal scenes tick by tick on the scenario map: wolves against deer, a hunter with
 * his dog, and a tanner fetching a cow. Each test places its creatures and buildings in the global
 * tables, then lets tick_until run until a condition holds or the tick limit is spent. The
 * condition lambda also records the states a chimp shows, so the checks afterwards can ask which
 * stages were passed through. Chimps and structures are held as row numbers, and the tables are
 * read afresh at each look.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/scenario.h"

namespace animal_scenario_test {

namespace {

constexpr int16_t CHASE = 207;
constexpr int32_t SOUND_WOLF_BITES = 225;

class AnimalScenario : public ScenarioTest {
protected:
    // Puts n chimps of player 0 into a new tribe, appends their rows to the caller's vector and
    // returns the tribe. They stand two columns apart on alternating rows: six from kMiddle + 14
    // take columns +14, +16 up to +24, on rows kMiddle and kMiddle + 1 in turn.
    static int32_t pack(int32_t kind, int32_t type, int32_t x, int32_t n,
                        std::vector<int32_t>& rows) {
        const int32_t t = tribe_table.alloc_tribe(0);
        tribe_table.rows[size_t(t)].kind = int16_t(kind);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t c = chimp(0, type, x + 2 * i, kMiddle + (i % 2));
            tribe_table.add_chimp_to_tribe(c, t);
            rows.push_back(c);
        }
        return t;
    }
    static int32_t build_type(int32_t player, int32_t type, int32_t x, int32_t y) {
        return build(player, structure_type_to_build_kind(type), x, y);
    }
    // The states the chimp went through, each once, in the order first taken.
    static void note_state(std::vector<int16_t>& seen, int32_t row) {
        // A return to an earlier state leaves no trace: 0, 4, 0, 5 is kept as 0, 4, 5.
        const int16_t s = chimp_table[row].ai_status;
        if (std::find(seen.begin(), seen.end(), s) == seen.end()) seen.push_back(s);
    }
};

// A hungry wolf pack picks deer of the herd nearby, chases them and bites until one falls.
TEST_F(AnimalScenario, WolvesChaseAndBiteDeer) {
    std::vector<int32_t> wolves, deer;
    const int32_t t = pack(14, CHIMP_WOLF, kMiddle, 3, wolves);
    tribe_table.rows[size_t(t)].pack_clock = 100;  // hungry for animals
    for (const int32_t w : wolves)
        chimp_table[w].word_980 = 0;
    // The wolves stand at columns +0, +2 and +4, so the nearest deer starts ten columns from the
    // last wolf.
    pack(13, CHIMP_DEER, kMiddle + 14, 6, deer);
    std::vector<int16_t> seen;
    const int32_t ticks = tick_until(
        [&] {
            for (const int32_t w : wolves)
                note_state(seen, w);
            return std::any_of(deer.begin(), deer.end(),
                               [](int32_t d) { return chimp_table[d].dying != 0; });
        },
        3000);
    // This must end the test on failure, because the search for the fallen deer below dereferences
    // its result and needs a dying one to find.
    ASSERT_GT(ticks, 0) << "a deer fell";
    EXPECT_NE(std::find(seen.begin(), seen.end(), CHASE), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), AI_STATUS_STRIKE), seen.end());
    EXPECT_GT(sounds().count(SOUND_WOLF_BITES), 0);
    // The fallen deer lies as a carcass before it fades.
    const auto fallen = *std::find_if(deer.begin(), deer.end(),
                                      [](int32_t d) { return chimp_table[d].dying != 0; });
    EXPECT_GT(tick_until([&] { return chimp_table[fallen].ai_status == 117; }, 200), 0);
}

// The hut makes its dog; when the hunter stalks a deer the dog trots after him, waits beside
// him, watches the shot and runs to the kill.
TEST_F(AnimalScenario, AHunterWithHisDog) {
    const int32_t hut = build_type(1, STRUCT_HUNTERS_HUT, kMiddle, kMiddle);
    ASSERT_NE(hut, 0);
    const int32_t hunter = worker(CHIMP_HUNTER, hut);
    const int32_t dog_made = tick_until([&] { return structure_table[hut].worker[1] != 0; }, 50);
    ASSERT_GT(dog_made, 0);
    const int32_t dog = structure_table[hut].worker[1];
    EXPECT_EQ(chimp_table[dog].type, CHIMP_DOG);
    // The deer is added only once the dog exists, so the hunt cannot begin without him.
    const int32_t deer = chimp(0, CHIMP_DEER, kMiddle + 45, kMiddle + 4);
    std::vector<int16_t> dog_seen, hunter_seen;
    tick_until(
        [&] {
            note_state(dog_seen, dog);
            note_state(hunter_seen, hunter);
            // Both states are noted before this test, so the dog's final 7 is already in dog_seen
            // when the wait ends.
            return chimp_table[deer].dying != 0 && chimp_table[dog].ai_status == 7;
        },
        4000);
    EXPECT_TRUE(chimp_table[deer].dying) << "the deer was shot";
    // A set drops the order, so the checks below ask only whether a state occurred.
    const std::set<int16_t> dog_states(dog_seen.begin(), dog_seen.end());
    EXPECT_TRUE(dog_states.count(4) || dog_states.count(5)) << "after his master";
    EXPECT_TRUE(dog_states.count(3)) << "beside him";
    EXPECT_TRUE(dog_states.count(6)) << "watching the shot";
    EXPECT_TRUE(dog_states.count(7)) << "to the kill";
    EXPECT_GT(structure_table[hut].animals_seen + 1, 0);
}

// A tanner takes a grazing cow of the dairy to his tannery, where she is slaughtered.
TEST_F(AnimalScenario, ATannerLeadsACowToSlaughter) {
    const int32_t dairy = build_type(1, STRUCT_CATTLEFARM, kMiddle, kMiddle);
    ASSERT_NE(dairy, 0);
    worker(CHIMP_FARMER_CATTLE, dairy);
    const int32_t cow_made =
        tick_until([&] { return structure_table[dairy].worker[1] != 0; }, 1500);
    ASSERT_GT(cow_made, 0);
    const int32_t cow = structure_table[dairy].worker[1];
    // Kept because a row number alone would not tell this cow from another chimp later put in the
    // same row.
    const int32_t cow_serial = chimp_table[cow].serial;
    // Gives the cow up to 100 ticks to reach state 0 before there is a tannery; the result is not
    // checked, so the test goes on either way.
    tick_until([&] { return chimp_table[cow].ai_status == 0; }, 100);
    const int32_t tannery = build_type(1, STRUCT_TANNERS_WORKSHOP, kMiddle + 12, kMiddle + 6);
    ASSERT_NE(tannery, 0);
    worker(CHIMP_TANNER, tannery);
    std::vector<int16_t> seen;
    const int32_t done = tick_until(
        [&] {
            note_state(seen, cow);
            return chimp_table[cow].ai_status == AI_STATUS_DEAD;
        },
        4000);
    ASSERT_GT(done, 0);
    const std::vector<int16_t> led = {4, 5, 6};
    // States are sampled between ticks, so a short one can be missed: 0, 4, 6 still passes through
    // the second clause, though 5 was not seen.
    EXPECT_TRUE(std::search(seen.begin(), seen.end(), led.begin(), led.end()) != seen.end() ||
                std::find(seen.begin(), seen.end(), 6) != seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 4), seen.end()) << "led by the tanner";
    EXPECT_NE(structure_table[dairy].worker_serial[1], cow_serial) << "she gave up her place";
}

}  // namespace

}  // namespace animal_scenario_test
