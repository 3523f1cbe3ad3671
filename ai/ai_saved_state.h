#pragma once
// The castle builder's saved state: its plans, grid and block.
#include <array>
#include <cstdint>

#include "ai/castle_records.h"

struct AiSavedState {
    std::array<AiBuildPlan, kPlanSlots> castle_plans;
    std::array<AiGrid, kGridCells> castle_grid;  // by cx * 80 + cy
    AiCastleBlock castle_block;
};

extern AiSavedState ai_saved_state;
