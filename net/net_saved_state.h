#pragma once
// The network session's words of a section file: the header's save turn, checksum and set-up
// option, and the session's sections that a save carries and a load gives back unchanged (the
// game reads nothing else of them).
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
    std::array<uint8_t, 1912> block1912;
    std::array<uint8_t, 36> block1100;
    std::array<uint8_t, 36> block1101;
    int32_t value1106;
    int32_t value1116;
    int32_t value1117;
};

extern NetSavedState net_saved_state;
