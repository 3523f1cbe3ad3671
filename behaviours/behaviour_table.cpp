#include "behaviours/behaviour_table.h"

void behaviour_stand() {}

namespace {
constexpr std::array<ChimpBehaviour, kBehaviourCount> default_behaviours() {
    std::array<ChimpBehaviour, kBehaviourCount> table{};
    table.fill(behaviour_stand);
    return table;
}
}  // namespace

std::array<ChimpBehaviour, kBehaviourCount> chimp_behaviour_table = default_behaviours();
