// A player's chimps dying, changing hands or trading places with another player's.
#include <gtest/gtest.h>

#include <vector>

#include "tests/chimps/chimp_fixture.h"

namespace {

using ChimpOwnersTest = ChimpTest;

constexpr int16_t kUntouched = 1;  // the ai_status every case starts with

// One chimp, and what each mass change between players 2 and 3 leaves of it.
struct Case {
    int16_t type;
    int16_t owner;
    int32_t colour;
    int16_t dying;
    // After transfer (2 -> 3) and after swap (2 <-> 3): owner, colour, ai_status.
    int16_t t_owner;
    int32_t t_colour;
    int16_t t_ai;
    int16_t s_owner;
    int32_t s_colour;
    int16_t s_ai;
    // After the kill of player 2: ai_status.
    int16_t k_ai;
};

const Case kCases[] = {
    {CHIMP_SPEARMAN, 2, 2, 0, 3, 3, kUntouched, 3, 3, kUntouched, AI_STATUS_KILLED},
    {CHIMP_SPEARMAN, 3, 3, 0, 3, 3, kUntouched, 2, 2, kUntouched, kUntouched},
    {CHIMP_SPEARMAN, 4, 4, 0, 4, 4, kUntouched, 4, 4, kUntouched, kUntouched},
    // A dying chimp is no longer anybody's to hand over or kill again.
    {CHIMP_SPEARMAN, 2, 2, 1, 2, 2, kUntouched, 2, 2, kUntouched, kUntouched},
    // The household falls instead of serving the new owner, on both sides of a swap.
    {CHIMP_LORD, 2, 2, 0, 2, 2, AI_STATUS_DEAD, 2, 2, AI_STATUS_DEAD, AI_STATUS_KILLED},
    {CHIMP_LADY, 2, 2, 0, 2, 2, AI_STATUS_DEAD, 2, 2, AI_STATUS_DEAD, AI_STATUS_KILLED},
    {CHIMP_JESTER, 2, 2, 0, 2, 2, AI_STATUS_DEAD, 2, 2, AI_STATUS_DEAD, AI_STATUS_KILLED},
    {CHIMP_LORD, 3, 3, 0, 3, 3, kUntouched, 3, 3, AI_STATUS_DEAD, kUntouched},
    // Castle animals change hands; one drawn in the neutral colour stays so. Animals are
    // never killed with their owner.
    {CHIMP_COW, 2, 0, 0, 3, 0, kUntouched, 3, 0, kUntouched, kUntouched},
    {CHIMP_COW, 2, 2, 0, 3, 3, kUntouched, 3, 3, kUntouched, kUntouched},
    {CHIMP_QUARRY_OX, 3, 0, 0, 3, 0, kUntouched, 2, 0, kUntouched, kUntouched},
    {CHIMP_CHICKEN, 2, 2, 0, 3, 3, kUntouched, 3, 3, kUntouched, kUntouched},
    // Wild animals that happen to carry an owner keep it.
    {CHIMP_DEER, 2, 2, 0, 2, 2, kUntouched, 2, 2, kUntouched, kUntouched},
    {CHIMP_BEAR, 3, 3, 0, 3, 3, kUntouched, 3, 3, kUntouched, kUntouched},
};

std::vector<int32_t> place_cases() {
    std::vector<int32_t> rows;
    int32_t x = kX;
    for (const Case& k : kCases) {
        const int32_t row = chimp_table.create_chimp(k.owner, k.colour, x * 8, kY * 8, 0, k.type);
        EXPECT_NE(row, 0);
        Chimp& c = chimp_table[row];
        c.status = CHIMP_STATUS_ALIVE;
        c.colour = k.colour;
        c.dying = k.dying;
        c.ai_status = kUntouched;
        c.anim_frame_no = 5;
        rows.push_back(row);
        x += 2;
    }
    return rows;
}

TEST_F(ChimpOwnersTest, TransferHandsOverAllButTheHousehold) {
    const std::vector<int32_t> rows = place_cases();
    chimp_table.transfer_player_chimps(2, 3);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Chimp& c = chimp_table[rows[i]];
        const Case& k = kCases[i];
        EXPECT_EQ(c.player, k.t_owner) << "case " << i;
        EXPECT_EQ(c.colour, k.t_colour) << "case " << i;
        EXPECT_EQ(c.ai_status, k.t_ai) << "case " << i;
    }
}

TEST_F(ChimpOwnersTest, SwapExchangesBothWays) {
    const std::vector<int32_t> rows = place_cases();
    chimp_table.swap_player_chimps(2, 3);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Chimp& c = chimp_table[rows[i]];
        const Case& k = kCases[i];
        EXPECT_EQ(c.player, k.s_owner) << "case " << i;
        EXPECT_EQ(c.colour, k.s_colour) << "case " << i;
        EXPECT_EQ(c.ai_status, k.s_ai) << "case " << i;
    }
}

TEST_F(ChimpOwnersTest, KillCastsOutThePlayersPeopleOnly) {
    const std::vector<int32_t> rows = place_cases();
    chimp_table.kill_player_chimps(2);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Chimp& c = chimp_table[rows[i]];
        const Case& k = kCases[i];
        const bool killed = k.k_ai == AI_STATUS_KILLED;
        EXPECT_EQ(c.ai_status, k.k_ai) << "case " << i;
        EXPECT_EQ(c.cast_out, killed ? 1 : 0) << "case " << i;
        EXPECT_EQ(c.anim_frame_no, killed ? 0 : 5) << "case " << i;
        EXPECT_EQ(c.dying, killed ? 1 : k.dying) << "case " << i;
        EXPECT_EQ(c.player, k.owner) << "case " << i;
    }
}

}  // namespace
