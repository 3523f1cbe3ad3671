#pragma once
// The castle builder's plans, grid and block as plain storage of their stored sizes, so that
// saved games round-trip. Their owner is not built yet.
#include <array>
#include <cstdint>

struct AiSavedState {
    std::array<uint8_t, 252504> castle_plans;
    std::array<uint8_t, 307200> castle_grid;
    std::array<uint8_t, 816> castle_block;
};

extern AiSavedState ai_saved_state;
