#pragma once
// The campaigns' mission maps: every combat and economics mission as a small prepared game whose
// scenario starts the castle with goods and gold and is won by raising its gold to a target.
#include <cstdint>
#include <string>

namespace datagen {

// Writes them (only mission `only`, when given) into the folder's "mapsZenlith"; false, with
// the reason on stderr, on a fault.
bool write_mission_maps(const std::string& folder, int32_t only = 0);

}  // namespace datagen
