/*
 * Maps a structure's type number to the function that advances one structure of that type by one
 * tick. The table is indexed directly by type, so an entry's position is its key and the number
 * behind it is only a reader's aid. StructureTable::tick sets current_structure to a row, updates
 * that row's timers and workers, then calls run_structure_handler, which looks up the slot and
 * calls its function. Handlers take no arguments, so current_structure must name a live row before
 * the call. Several types share one function, as the three keep entries do with tick_keep under
 * different names.
 */
#include "structures/structure_handlers.h"

#include "net/net_session.h"
#include "rules/players.h"
#include "structures/handler_parts.h"
#include "structures/handler_shape.h"
#include "structures/handlers_gates.h"
#include "structures/handlers_military.h"
#include "structures/handlers_producers.h"
#include "structures/handlers_workshops.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/world_map.h"

namespace {

// Fills the slots of types that need no work of their own, so that the slot still holds a callable
// function and run_structure_handler can do without a null test. Such a row still gets its timers,
// worker count and fire from StructureTable::tick.
void empty() {}

// Holds work_state at 0, which stops the work clock: advance_timers counts work_ticks and moves
// anim_step only while work_state is nonzero. The timers run before the handler, so a nonzero
// state set between two ticks is counted once before it is cleared here.
void tick_idle_structure() {
    structure_table[current_structure].work_state = 0;
}

// Stops the work clock in the same way as tick_idle_structure and also clears layers_on. Both
// fields are written anew in each call, so a value set elsewhere lasts no longer than the row's
// next handler call.
void tick_decoration() {
    Structure& s = structure_table[current_structure];
    s.work_state = 0;
    s.layers_on = 0;
}

}  // namespace

// clang-format off
const std::array<HandlerSlot, kStructureTypeCount> structure_tick_table = {{
    {"empty", empty},  // 0
    {"tick_house", tick_house},  // 1
    {"empty", empty},  // 2
    {"tick_woodcutters_hut", tick_woodcutters_hut},  // 3
    {"tick_oxen_base", tick_oxen_base},  // 4
    {"tick_iron_mine", tick_iron_mine},  // 5
    {"tick_pitch_digger", tick_pitch_digger},  // 6
    {"tick_hunters_hut", tick_hunters_hut},  // 7
    {"tick_barracks", tick_barracks},  // 8
    {"tick_barracks2", tick_barracks2},  // 9
    {"tick_goods_yard", tick_goods_yard},  // 10
    {"tick_armoury", tick_armoury},  // 11
    {"tick_fletchers_workshop", tick_fletchers_workshop},  // 12
    {"tick_blacksmiths_workshop", tick_blacksmiths_workshop},  // 13
    {"tick_poleturners_workshop", tick_poleturners_workshop},  // 14
    {"tick_armourers_workshop", tick_armourers_workshop},  // 15
    {"tick_tanners_workshop", tick_tanners_workshop},  // 16
    {"tick_bakers_workshop", tick_bakers_workshop},  // 17
    {"tick_brewers_workshop", tick_brewers_workshop},  // 18
    {"tick_granary", tick_granary},  // 19
    {"tick_quarry", tick_quarry},  // 20
    {"tick_idle_structure", tick_idle_structure},  // 21
    {"tick_inn", tick_inn},  // 22
    {"tick_healer", tick_healer},  // 23
    {"tick_guild_or_church", tick_guild_or_church},  // 24
    {"tick_tunnellers_guild", tick_tunnellers_guild},  // 25
    {"tick_tradepost", tick_tradepost},  // 26
    {"tick_well", tick_well},  // 27
    {"tick_oil_smelter", tick_oil_smelter},  // 28
    {"empty", empty},  // 29
    {"tick_wheatfarm", tick_wheatfarm},  // 30
    {"tick_hopsfarm", tick_hopsfarm},  // 31
    {"tick_applefarm", tick_applefarm},  // 32
    {"tick_cattlefarm", tick_cattlefarm},  // 33
    {"tick_mill", tick_mill},  // 34
    {"tick_stables", tick_stables},  // 35
    {"tick_guild_or_church", tick_guild_or_church},  // 36
    {"tick_guild_or_church", tick_guild_or_church},  // 37
    {"tick_church3", tick_church3},  // 38
    {"tick_idle_structure", tick_idle_structure},  // 39
    {"tick_keep1", tick_keep},  // 40
    {"tick_keep2", tick_keep},  // 41
    {"tick_keep3", tick_keep},  // 42
    {"empty", empty},  // 43
    {"empty", empty},  // 44
    {"tick_gate_main", tick_gate_main},  // 45
    {"tick_gate_inner", tick_gate_inner},  // 46
    {"tick_gate_wood", tick_gate_wood},  // 47
    {"tick_idle_structure", tick_idle_structure},  // 48
    {"tick_drawbridge", tick_drawbridge},  // 49
    {"tick_tunnel_entrance", tick_tunnel_entrance},  // 50
    {"tick_idle_structure", tick_idle_structure},  // 51
    {"tick_idle_structure", tick_idle_structure},  // 52
    {"tick_idle_structure", tick_idle_structure},  // 53
    {"tick_siege_tent", tick_siege_tent},  // 54
    {"tick_campground", tick_campground},  // 55
    {"tick_paradeground_miss", tick_paradeground_miss},  // 56
    {"tick_paradeground_lgt", tick_paradeground_lgt},  // 57
    {"tick_paradeground_hvy", tick_paradeground_hvy},  // 58
    {"tick_idle_structure", tick_idle_structure},  // 59
    {"tick_idle_structure", tick_idle_structure},  // 60
    {"tick_idle_structure", tick_idle_structure},  // 61
    {"tick_gallows", tick_gallows},  // 62
    {"tick_stocks", tick_stocks},  // 63
    {"empty", empty},  // 64
    {"tick_maypole", tick_maypole},  // 65
    {"tick_garden", tick_garden},  // 66
    {"tick_killing_pit", tick_killing_pit},  // 67
    {"empty", empty},  // 68
    {"tick_siege_tower_bridge", tick_siege_tower_bridge},  // 69
    {"tick_well", tick_well},  // 70
    {"tick_keepdoor_left", tick_keepdoor_left},  // 71
    {"tick_keepdoor_right", tick_keepdoor_right},  // 72
    {"tick_keepdoor", tick_keepdoor},  // 73
    {"tick_tower1", tick_tower1},  // 74
    {"tick_tower2", tick_tower2},  // 75
    {"tick_tower3", tick_tower3},  // 76
    {"tick_tower4", tick_tower4},  // 77
    {"tick_tower5", tick_tower5},  // 78
    {"empty", empty},  // 79
    {"tick_catapult", tick_catapult},  // 80
    {"tick_trebuchet", tick_trebuchet},  // 81
    {"tick_siege_tower", tick_siege_tower},  // 82
    {"tick_battering_ram", tick_battering_ram},  // 83
    {"tick_portable_shield", tick_portable_shield},  // 84
    {"empty", empty},  // 85
    {"empty", empty},  // 86
    {"empty", empty},  // 87
    {"empty", empty},  // 88
    {"empty", empty},  // 89
    {"empty", empty},  // 90
    {"tick_decoration", tick_decoration},  // 91
    {"tick_burning_stake", tick_burning_stake},  // 92
    {"tick_gibbet", tick_gibbet},  // 93
    {"tick_dungeon", tick_dungeon},  // 94
    {"tick_rack_stretching", tick_rack_stretching},  // 95
    {"tick_rack_flogging", tick_rack_flogging},  // 96
    {"tick_chopping_block", tick_chopping_block},  // 97
    {"tick_dunking_stool", tick_dunking_stool},  // 98
    {"tick_dog_cage", tick_dog_cage},  // 99
    {"tick_statue", tick_statue},  // 100
    {"tick_shrine", tick_shrine},  // 101
    {"tick_decoration", tick_decoration},  // 102
    {"tick_dancing_bear", tick_dancing_bear},  // 103
    {"tick_decoration", tick_decoration},  // 104
    {"tick_decoration", tick_decoration},  // 105
    {"tick_raider_camp", tick_raider_camp},  // 106
    {"tick_raider_camp", tick_raider_camp},  // 107
    {"empty", empty},  // 108
    {"empty", empty},  // 109
}};
// clang-format on

void run_structure_handler(int32_t type) {
    // The unsigned casts let one comparison reject both ends: a type of -1 becomes 4294967295,
    // which is far above the table size. The slot's function is called without a null test, so
    // every index below kStructureTypeCount needs an entry. Leaving one out in the middle would
    // also shift the later types onto their neighbours' handlers.
    if (uint32_t(type) < uint32_t(kStructureTypeCount)) structure_tick_table[size_t(type)].run();
}
