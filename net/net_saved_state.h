#pragma once
// Saved values of the network session's sections and header that nothing else reads, kept as
// plain storage so that saved games round-trip.
#include <array>
#include <cstdint>

struct NetSavedState {
    // Header values (blocks 3 and 6).
    int32_t save_turn;
    int32_t save_checksum;
    int32_t setup_option;  // 0, 5, 10 or 20
    int32_t preview_setup_option;
    // Sections, in the order the section table names them.
    int32_t value1093;
    int32_t value1084;
    std::array<uint8_t, 36> block1100;
    std::array<uint8_t, 36> block1101;
    int32_t value1106;
    int32_t value1116;
    int32_t value1117;
};

extern NetSavedState net_saved_state;
