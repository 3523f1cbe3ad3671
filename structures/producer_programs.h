#pragma once
// The raw-material producers' work-cycle programs and layer tables: constant data read by their
// handlers. A layer phase that only waits shows one still frame and has no table here.
#include <array>

#include "structures/phase_runner.h"

extern const PhaseProgram woodcutter_program;
extern const PhaseProgram pitch_digger_program;
extern const PhaseProgram hunter_program;

// The iron mine's four layers: the miner, the ore cart, the furnace and the pouring.
extern const std::array<Phase, 7> iron_miner_phases;
extern const std::array<Phase, 4> iron_cart_phases;
extern const std::array<Phase, 3> iron_furnace_phases;
extern const std::array<Phase, 2> iron_pour_phases;

// The quarry's four layers: the mason at the block, the block itself, the cutter at the face and
// the mason who squares the block for the pile.
extern const std::array<Phase, 7> quarry_mason_phases;
extern const std::array<Phase, 7> quarry_block_phases;
extern const std::array<Phase, 12> quarry_cutter_phases;
extern const std::array<Phase, 2> quarry_squarer_phases;
