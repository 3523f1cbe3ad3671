#include "behaviours/behaviour_table.h"

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "rules/players.h"

namespace {
constexpr int8_t kCorpseFaded = 32;
constexpr int16_t kCorpseTicks = 32;
}  // namespace

void behaviour_stand() {}

// Until the routines with their death animations exist, a fallen chimp lies dead at once; a
// corpse fades out and its row is freed, as every routine's shared corpse state does. Soldiers
// are counted as the start of their routines counts them.
void behaviour_least() {
    Chimp& c = chimp_table[current_chimp];
    // Every soldier's routine counts him among his owner's troops first of all, so that the
    // population leaves the army out.
    if (chimp_type_is_troop(c.type) && c.player >= 0 && c.player < kPlayerRows)
        ++players[c.player].troops;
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
