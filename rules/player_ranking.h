#pragma once
// The ranking of the players. Not built yet: no computer lord ever leads it.
#include <cstdint>

// The lord number of the top-ranked player when that player is a computer lord, else 0.
inline int32_t leading_ai_lord() {
    return 0;
}
