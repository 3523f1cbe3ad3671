#pragma once
// The player colours, the serial counter and the scenario's values that travel in the map's header
// blocks (its sections are the scenario's own, rules/scenario.h).
#include <array>
#include <cstdint>
#include <span>

#include "engine/files/section_file.h"

struct PlayersSavedState {
    std::array<int32_t, 8> player_colours;
    int32_t serial_counter;
};

struct ScenarioSavedState {
    // Header values of the map (block 5). The list category is the scenario's victory class.
    int32_t list_category;
    int32_t scenario_type;
    int32_t preview_scenario_type;
};

extern PlayersSavedState players_saved_state;
extern ScenarioSavedState scenario_saved_state;
