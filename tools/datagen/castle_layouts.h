#pragma once
// The stand-in castle layouts: eight small castles for each of the sixteen lords, made by a
// generator of our own (a keep with its yard, stores, houses, workshops, towers and a ring of
// walls) and written by the game's own section writer into "aiv".
#include <cstdint>
#include <string>

#include "ai/castle_builder.h"

namespace datagen {

// Lord 1..16's layout number 1..8; the same on every run.
void make_castle_layout(int32_t lord, int32_t number, CastleLayoutFile& layout);

// Writes all 128 layout files; false, with the reason on stderr, on a fault.
bool write_layout_files(const std::string& folder);

}  // namespace datagen
