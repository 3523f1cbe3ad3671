/*
 * Ties each chimp type to the routine that runs it for one tick, and holds the routine for types
 * that have none of their own. The table is filled with that fallback first and the special
 * routines are written over it. The fallback works on the row in current_chimp: it turns a fallen
 * chimp into a corpse, fades the corpse and marks the row for removal, and it passes a change of
 * type to fade_to_new_type. Both fades use the chimp's shade and state_counter, so the counter has
 * to be 0 when either begins.
 */
#include "behaviours/behaviour_table.h"

#include "behaviours/soldier_states.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"

namespace {
constexpr int8_t kCorpseFaded = 32;
constexpr int16_t kCorpseTicks = 32;
constexpr int16_t kTypeChangeTicks = 33;

// Tunnelers and monks are named beside the troop test so that they are counted as soldiers too.
bool is_soldier(int32_t type) {
    return chimp_type_is_troop(type) || type == CHIMP_TUNNELER || type == CHIMP_MONK;
}

}  // namespace

void behaviour_stand() {}

// A chimp of a type without a routine of its own that falls lies dead at once; its corpse fades
// out and its row is freed, as every routine's shared corpse state does. Soldiers are counted as
// the start of their routines counts them.
void behaviour_least() {
    Chimp& c = chimp_table[current_chimp];
    // Counted before the returns below, so a soldier who is falling, dead or changing type still
    // passes through count_soldier on that tick.
    if (is_soldier(c.type)) count_soldier(c);
    if (c.ai_status >= AI_STATUS_DYING && c.ai_status <= AI_STATUS_LAST_DEATH) {
        c.ai_status = AI_STATUS_DEAD;
        // The corpse's time is measured with this counter, so a value left from an earlier state
        // would cut the fade short.
        c.state_counter = 0;
        return;
    }
    if (c.ai_status == AI_STATUS_CHANGE_TYPE) return fade_to_new_type(current_chimp);
    if (c.ai_status != AI_STATUS_DEAD) return;
    if (c.shade < kCorpseFaded) ++c.shade;
    // The counter is raised before the test: from 0, the first 32 ticks give 1 to 32 and the 33rd
    // marks the row for removal. The shade stops at 32, so it does not run on past the full fade.
    if (++c.state_counter > kCorpseTicks) c.status = CHIMP_STATUS_REMOVE;
}

// A unit disbanded to be a peasant fades out, leaves its tribe, and is taken up as the new type
// on the next tick.
void fade_to_new_type(int32_t row) {
    Chimp& c = chimp_table[row];
    // Without the flag the chimp stays as it is, neither fading nor counting. The flag is cleared
    // below, so the change is carried out once.
    if (!c.change_flag) return;
    if (c.shade < kCorpseFaded - 1) ++c.shade;
    // Ticks 1 to 33 return here and the 34th makes the change, by which time a shade that began at
    // 0 has stood at its limit of 31.
    if (++c.state_counter <= kTypeChangeTicks) return;
    c.state_counter = 0;
    c.change_flag = 0;
    // He leaves the tribe while the row is still his old self, before the waiting status offers it
    // to be taken up anew.
    tribe_table.remove_chimp_from_tribe(row);
    c.status = CHIMP_STATUS_WAITING;
}

std::array<ChimpBehaviour, kBehaviourCount> default_behaviour_table() {
    std::array<ChimpBehaviour, kBehaviourCount> table{};
    // Must come before the assignments, or it would wipe them out. It also leaves no entry null,
    // so a type without a routine can still be called through the table.
    table.fill(behaviour_least);
    // The chimp type is the index and is not checked against the bounds, so each type named here
    // must be below kBehaviourCount.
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
    table[CHIMP_HUNTER] = update_hunter;
    table[CHIMP_FARMER_WHEAT] = update_farmer_wheat;
    table[CHIMP_FARMER_HOPS] = update_farmer_hops;
    table[CHIMP_FARMER_APPLES] = update_farmer_apples;
    table[CHIMP_FARMER_CATTLE] = update_farmer_cattle;
    table[CHIMP_SIEGE_TENT] = update_siege_tent;
    table[CHIMP_ARCHER] = update_archer;
    table[CHIMP_XBOWMAN] = update_xbowman;
    table[CHIMP_SPEARMAN] = update_spearman;
    table[CHIMP_PIKEMAN] = update_pikeman;
    table[CHIMP_MACEMAN] = update_maceman;
    table[CHIMP_SWORDSMAN] = update_swordsman;
    table[CHIMP_LORD] = update_lord, table[CHIMP_LADY] = update_lady;
    table[CHIMP_JESTER] = update_jester, table[CHIMP_MOTHER] = update_mother;
    table[CHIMP_CHILD] = update_child, table[CHIMP_PRIEST] = update_priest;
    table[CHIMP_HEALER] = update_healer, table[CHIMP_INNKEEPER] = update_innkeeper;
    table[CHIMP_DRUNKARD] = update_drunkard;
    table[CHIMP_KNIGHT] = update_knight;
    table[CHIMP_LADDERMAN] = update_ladderman;
    table[CHIMP_ENGINEER] = update_engineer;
    table[CHIMP_TUNNELER] = update_tunneler;
    table[CHIMP_MONK] = update_monk;
    table[CHIMP_PORTABLE_SHIELD] = update_portable_shield;
    table[CHIMP_ARAB_ARCHER] = update_arab_archer;
    table[CHIMP_SLAVE] = update_slave;
    table[CHIMP_SLINGER] = update_slinger;
    table[CHIMP_ASSASSIN] = update_assassin;
    table[CHIMP_HORSE_ARCHER] = update_horse_archer;
    table[CHIMP_ARAB_SWORDSMAN] = update_arab_swordsman;
    table[CHIMP_GRENADIER] = update_grenadier;
    table[CHIMP_CATAPULT] = update_catapult;
    table[CHIMP_TREBUCHET] = update_trebuchet;
    table[CHIMP_MANGONEL] = update_mangonel;
    table[CHIMP_BALLISTA] = update_ballista;
    table[CHIMP_ARAB_BALLISTA] = update_arab_ballista;
    table[CHIMP_SIEGE_TOWER] = update_siege_tower;
    table[CHIMP_BATTERING_RAM] = update_battering_ram;
    table[CHIMP_ANIMAL_BURNING_BIG] = update_animal_burning_big;
    table[CHIMP_ANIMAL_BURNING_SMALL] = update_animal_burning_small;
    table[CHIMP_DEER] = update_deer;
    table[CHIMP_RABBIT] = update_rabbit;
    table[CHIMP_COW] = update_cow;
    table[CHIMP_CHICKEN] = update_chicken;
    table[CHIMP_WOLF] = update_wolf;
    table[CHIMP_BEAR] = update_bear;
    table[CHIMP_DOG] = update_dog;
    table[CHIMP_RELEASED_BEAST] = update_released_beast;
    table[CHIMP_JUGGLER] = update_juggler;
    table[CHIMP_FIREEATER] = update_fireeater;
    table[CHIMP_TRADER] = update_trader;
    table[CHIMP_TRADER_HORSE] = update_trader_horse;
    table[CHIMP_BURNING_MAN] = update_burning_man;
    table[CHIMP_FIREMAN] = update_fireman;
    table[CHIMP_GHOST] = update_ghost;
    return table;
}

// Filled by a function call at start-up, so static initialisers elsewhere cannot rely on it being
// ready. It can be changed while running; default_behaviour_table builds a fresh copy of the
// starting entries.
std::array<ChimpBehaviour, kBehaviourCount> chimp_behaviour_table = default_behaviour_table();
