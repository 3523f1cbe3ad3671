#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>

#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/store_piles.h"
#include "tests/structures/structure_fixture.h"

namespace {

class StorePilesTest : public StructureTest {
protected:
    void SetUp() override {
        StructureTest::SetUp();
        net_session.local_slot = 1;
        for (int32_t p = 0; p < kPlayerRows; ++p)
            players.game_state.team_of_player[size_t(p)] = p;
    }
    static Structure holding(std::initializer_list<std::pair<int32_t, int32_t>> goods) {
        Structure s{};
        for (const auto& [kind, units] : goods)
            s.goods[size_t(kind)] = units;
        return s;
    }
    static void run_ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            players.reset_tick_counters();
            tick();
        }
    }
};

// Each pile takes the kind with most left, up to 16 units; ties go to the earlier weapon, and
// metal armour before leather.
TEST_F(StorePilesTest, ArmouryPilesTakeTheKindWithMostLeft) {
    using Piles = std::array<int32_t, kArmouryPiles>;
    struct Case {
        const char* what;
        Structure s;
        Piles frames;
    } cases[] = {
        {"empty", holding({}), {0, 0, 0, 0}},
        {"a few bows", holding({{GOODS_BOWS, 3}}), {35, 0, 0, 0}},
        {"bows past a pile", holding({{GOODS_BOWS, 40}}), {48, 48, 40, 0}},
        {"tie to the earlier kind", holding({{GOODS_SPEARS, 5}, {GOODS_BOWS, 5}}), {37, 69, 0, 0}},
        {"most first", holding({{GOODS_BOWS, 2}, {GOODS_SWORDS, 9}}), {121, 34, 0, 0}},
        {"metal before leather",
         holding({{GOODS_LEATHER_ARMOUR, 4}, {GOODS_METAL_ARMOUR, 4}}),
         {4, 132, 0, 0}},
        {"leftovers compete again",
         holding({{GOODS_PIKES, 20}, {GOODS_MACES, 10}, {GOODS_CROSSBOWS, 1}}),
         {96, 106, 84, 49}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(armoury_pile_frames(c.s), c.frames) << c.what;
}

// Bread piles hold 32, cheese and meat 16, apples 8; ties go bread, cheese, meat, apples.
TEST_F(StorePilesTest, GranaryPilesByFoodAndPileSize) {
    struct Case {
        const char* what;
        Structure s;
        std::initializer_list<int32_t> first;  // the rest are empty
    } cases[] = {
        {"bread", holding({{GOODS_BREAD, 40}}), {32, 8}},
        {"cheese and meat", holding({{GOODS_CHEESE, 20}, {GOODS_MEAT, 20}}), {176, 192, 164, 180}},
        {"apples", holding({{GOODS_APPLES, 10}}), {160, 154}},
        {"tie", holding({{GOODS_APPLES, 3}, {GOODS_BREAD, 3}}), {3, 155}},
    };
    for (const Case& c : cases) {
        std::array<int32_t, kGranaryPiles> want{};
        std::copy(c.first.begin(), c.first.end(), want.begin());
        EXPECT_EQ(granary_pile_frames(c.s), want) << c.what;
    }
    // A full granary fills all sixteen piles and still has food left over.
    const auto full = granary_pile_frames(holding({{GOODS_BREAD, 250}, {GOODS_APPLES, 250}}));
    EXPECT_NE(full[kGranaryPiles - 1], 0);
}

// The intake opens the door; the open granary shows its food in the pile slots in order, a
// switched-off food among them, though that food is not counted as available.
TEST_F(StorePilesTest, AnOpenGranaryShowsItsPilesAndASwitchedOffFoodIsNotAvailable) {
    const int32_t g = storage(1, STRUCT_GRANARY, GOODS_MEAT, 20);
    players[1].food_off[2] = 1;  // meat
    players[1].pending_goods[GOODS_BREAD] = 1;
    game_session.turn = 0;
    run_ticks(10);
    const Structure& s = structure_table[g];
    EXPECT_EQ(s.worker_inside, 1);
    EXPECT_EQ(s.layers_on, 1);
    EXPECT_EQ(s.layer_frame, (std::array<int32_t, 4>{192, 180, 1, 0}));
    EXPECT_EQ(players[1].granary_food, (std::array<int32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(players[1].food_in_store, 1);
}

// A granary at 249 takes the first pending food and then has no room for the others that turn.
TEST_F(StorePilesTest, AGranaryAt249TakesOneUnit) {
    const int32_t g = storage(1, STRUCT_GRANARY, GOODS_BREAD, 249);
    players[1].pending_goods[GOODS_CHEESE] = 3;
    players[1].pending_goods[GOODS_MEAT] = 3;
    game_session.turn = 0;
    run_ticks(8);
    EXPECT_EQ(structure_table[g].goods[GOODS_CHEESE], 1);
    EXPECT_EQ(structure_table[g].goods[GOODS_MEAT], 0);
    EXPECT_EQ(players[1].pending_goods[GOODS_MEAT], 3);
}

// The door opens only for the stores of the local player's team: another player's armoury
// takes its goods but shows no piles here.
TEST_F(StorePilesTest, OnlyTheLocalTeamsArmouryOpensItsDoor) {
    const int32_t mine = storage(1, STRUCT_ARMOURY);
    const int32_t theirs = storage(2, STRUCT_ARMOURY);
    players[1].pending_goods[GOODS_BOWS] = 20;
    players[2].pending_goods[GOODS_BOWS] = 20;
    game_session.turn = 0;
    run_ticks(4 * 5 + 1);
    EXPECT_EQ(structure_table[mine].goods[GOODS_BOWS], 6);
    EXPECT_EQ(structure_table[theirs].goods[GOODS_BOWS], 6);
    EXPECT_EQ(structure_table[mine].extra_frame[0], 32 + 6);
    EXPECT_EQ(structure_table[mine].layers_on, 1);
    EXPECT_EQ(structure_table[theirs].extra_frame[0], 0);
    EXPECT_EQ(structure_table[theirs].layers_on, 0);
    // Low armouries tell the computer lords.
    EXPECT_EQ(players[1].ai_armouries_stocked, 0);
}

}  // namespace
