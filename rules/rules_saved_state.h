#pragma once
// The player colours, the serial counter and the scenario's saved pieces as plain storage of their
// stored sizes, with the scenario's header values, so that maps and saved games round-trip. The
// scenario is not built yet; it replaces this with its own records.
#include <array>
#include <cstdint>
#include <span>

#include "engine/files/section_file.h"

struct PlayersSavedState {
    std::array<int32_t, 8> player_colours;
    int32_t serial_counter;
};

struct ScenarioSavedState {
    // Header values of the map (block 5).
    int32_t list_category;
    int32_t scenario_type;
    int32_t preview_scenario_type;
    // Sections, in the order the section table names them.
    int32_t briefing_value1;
    int32_t briefing_value2;
    std::array<uint8_t, 100> block100;
    std::array<uint8_t, 80> list_preview;  // read alone for the map list preview
    std::array<uint8_t, 28> block28;
    int32_t value1061;
    int32_t event_count;
    std::array<uint8_t, 45600> events;
    std::array<uint8_t, 32000> briefing_block;
    std::array<uint8_t, 100> block100b;
    std::array<int32_t, 3> values1080;  // sections 1080, 1081, 1090
    std::array<uint8_t, 14> block14;
    std::array<int16_t, 6> shorts;  // sections 1086, 1087, 1088, 1111, 1112, 1113
    std::array<uint8_t, 128> head128;
    std::array<uint8_t, 14> block14b;
};

extern PlayersSavedState players_saved_state;
extern ScenarioSavedState scenario_saved_state;
