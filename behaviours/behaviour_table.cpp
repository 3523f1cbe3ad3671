#include "behaviours/behaviour_table.h"

#include "chimps/chimp_table.h"

namespace {
constexpr int8_t kCorpseFaded = 32;
constexpr int16_t kCorpseTicks = 32;
}  // namespace

void behaviour_stand() {}

// Until the routines with their death animations exist, a fallen chimp lies dead at once; a
// corpse fades out and its row is freed, as every routine's shared corpse state does.
void behaviour_least() {
    Chimp& c = chimp_table[current_chimp];
    if (c.ai_status >= AI_STATUS_DYING && c.ai_status <= AI_STATUS_LAST_DEATH) {
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
        return;
    }
    if (c.ai_status != AI_STATUS_DEAD) return;
    if (c.shade < kCorpseFaded) ++c.shade;
    if (++c.state_counter > kCorpseTicks) c.status = CHIMP_STATUS_REMOVE;
}

namespace {
constexpr std::array<ChimpBehaviour, kBehaviourCount> default_behaviours() {
    std::array<ChimpBehaviour, kBehaviourCount> table{};
    table.fill(behaviour_least);
    return table;
}
}  // namespace

std::array<ChimpBehaviour, kBehaviourCount> chimp_behaviour_table = default_behaviours();
