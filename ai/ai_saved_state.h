#pragma once
// The computer opponents' saved state: the siege AI's as plain storage of its stored size, so
// that saved games round-trip (its owner is not built yet), and the castle builder's plans, grid
// and block.
#include <array>
#include <cstdint>

#include "ai/castle_records.h"

struct AiSavedState {
    std::array<uint8_t, 1062748> siege_ai;  // all but the siege AI's first three ints
    std::array<AiBuildPlan, kPlanSlots> castle_plans;
    std::array<AiGrid, kGridCells> castle_grid;  // by cx * 80 + cy
    AiCastleBlock castle_block;
};

extern AiSavedState ai_saved_state;
