#include "rules/players.h"

#include <cstring>
#include <type_traits>

Players players;

void Players::construct() {
    // A plain byte fill: a value-initialised temporary of this size would sit on the stack.
    static_assert(std::is_trivially_copyable_v<Players>);
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

void Players::clear_control_group(int32_t group) {
    control_groups[size_t(group)].entries.fill({-1, -1});
}

void Players::clear_control_groups() {
    for (int32_t g = 0; g < kControlGroupCount; ++g) clear_control_group(g);
}
