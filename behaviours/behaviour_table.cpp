#include "behaviours/behaviour_table.h"

#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "ui/screen_manager.h"

namespace {
constexpr int8_t kCorpseFaded = 32;
constexpr int16_t kCorpseTicks = 32;
constexpr int16_t kTypeChangeTicks = 33;

bool is_soldier(int32_t type) {
    return chimp_type_is_troop(type) || type == CHIMP_TUNNELER || type == CHIMP_MONK;
}

// What every soldier's routine does first: he counts among his owner's troops, so that the
// population leaves the army out, and marks himself a fighter, which the army counts and the
// selection box look for. The ranged and climbing kinds keep the turn they first fought in.
void soldier_prologue(Chimp& c) {
    if (c.player >= 0 && c.player < kPlayerRows) ++players[c.player].troops;
    switch (c.type) {
        case CHIMP_ARCHER:
        case CHIMP_XBOWMAN:
        case CHIMP_LADDERMAN:
        case CHIMP_TUNNELER:
            if (c.fighter == 0) c.fighter = int16_t(screen_manager.turn & 0xffff);
            break;
        default:
            c.fighter = 1;
    }
}
}  // namespace

void behaviour_stand() {}

// Until the routines with their death animations exist, a fallen chimp lies dead at once; a
// corpse fades out and its row is freed, as every routine's shared corpse state does. Soldiers
// are counted as the start of their routines counts them.
void behaviour_least() {
    Chimp& c = chimp_table[current_chimp];
    if (is_soldier(c.type)) soldier_prologue(c);
    if (c.ai_status >= AI_STATUS_DYING && c.ai_status <= AI_STATUS_LAST_DEATH) {
        c.ai_status = AI_STATUS_DEAD;
        c.state_counter = 0;
        return;
    }
    // A change of type that no routine of its own carries out yet (a unit disbanded to be a
    // peasant): it fades out, leaves its tribe, and is taken up as the new type on the next tick.
    if (c.ai_status == AI_STATUS_CHANGE_TYPE && c.change_flag) {
        if (c.shade < kCorpseFaded - 1) ++c.shade;
        if (++c.state_counter <= kTypeChangeTicks) return;
        c.state_counter = 0;
        c.change_flag = 0;
        tribe_table.remove_chimp_from_tribe(current_chimp);
        c.status = CHIMP_STATUS_WAITING;
        return;
    }
    if (c.ai_status != AI_STATUS_DEAD) return;
    if (c.shade < kCorpseFaded) ++c.shade;
    if (++c.state_counter > kCorpseTicks) c.status = CHIMP_STATUS_REMOVE;
}

std::array<ChimpBehaviour, kBehaviourCount> default_behaviour_table() {
    std::array<ChimpBehaviour, kBehaviourCount> table{};
    table.fill(behaviour_least);
    table[CHIMP_PEASANT] = update_peasant;
    table[CHIMP_WOODCUTTER] = update_woodcutter;
    table[CHIMP_QUARRY_MASON] = update_quarry_mason;
    table[CHIMP_QUARRY_GRUNT] = update_quarry_grunt;
    table[CHIMP_QUARRY_OX] = update_quarry_ox;
    table[CHIMP_PITCHMAN] = update_pitchman;
    table[CHIMP_MINER1] = update_miner1;
    table[CHIMP_MINER2] = update_miner2;
    table[CHIMP_MILLER] = update_miller;
    table[CHIMP_BAKER] = update_baker;
    table[CHIMP_BREWER] = update_brewer;
    table[CHIMP_FLETCHER] = update_fletcher;
    table[CHIMP_POLETURNER] = update_poleturner;
    table[CHIMP_BLACKSMITH] = update_blacksmith;
    table[CHIMP_ARMOURER] = update_armourer;
    table[CHIMP_TANNER] = update_tanner;
    table[CHIMP_SIEGE_TENT] = update_siege_tent;
    table[CHIMP_ANIMAL_BURNING_BIG] = update_animal_burning_big;
    table[CHIMP_ANIMAL_BURNING_SMALL] = update_animal_burning_small;
    return table;
}

std::array<ChimpBehaviour, kBehaviourCount> chimp_behaviour_table = default_behaviour_table();
