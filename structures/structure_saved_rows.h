#pragma once
// The structure table's 2,000 rows of 812 bytes as plain storage, so that maps and saved games
// round-trip. The structure table is not built yet and replaces this with its Structure records.
#include <array>
#include <cstdint>

extern std::array<uint8_t, 2000 * 812> structure_saved_rows;
