#pragma once
// Gives every test a clean game: all global objects constructed afresh, the null window backend,
// a settable clock and the real loop steps.
#include <gtest/gtest.h>

#include <cstdint>

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Moves the settable clock forward.
    static void advance_ms(uint32_t ms);
};

// Resets every global object to its state before start-up.
void reset_game_state(uint32_t clock_start_ms = 100000);
