#pragma once
// The computer lords' economy rules that the castle builder asks: switches of their buildings,
// workshop products and the build pause. All answer nothing for a human.
#include <cstddef>
#include <cstdint>

// The lord's personality int 30: build turns per plan step; 0 for a human.
int32_t lord_setting_30(int32_t player);
// Build turns of a pause in the lord's castle building; 0 for a human.
int32_t ai_build_pause(int32_t player);
// Once per BUILD turn: counts the turns without materials, switches the lord's workshops, farms
// and wells on or off by what he lacks, and asks for the materials a rich lord can buy.
void ai_update_structure_switches(int32_t player);
// The product a lord's new fletcher, blacksmith or poleturner makes.
void ai_choose_workshop_product(int32_t player, int32_t structure);
// Whether a plan item of the build kind waits this turn: houses while there is room, anything
// but the defences while besieged or in a crisis, and some decorations only now and then.
bool ai_skip_struct_rule1(int32_t player, int32_t build_kind);
bool ai_skip_struct_rule2(int32_t player, int32_t build_kind);
bool ai_pace_struct_rule1(int32_t player, int32_t build_kind);
bool ai_pace_struct_rule2(int32_t player, int32_t build_kind);
// Whether the lord wants one more building of the kind; the farm to place next, and the turn to
// the following one after a farm was placed.
bool ai_want_farm(int32_t player);
bool ai_want_woodcutter(int32_t player);
// Whether another oxen base is wanted: for the first quarry without one, else for the quarry whose
// oxen have the most stone each to haul (more than 20); that quarry is kept in ai_oxen_quarry.
bool ai_want_oxen_base(int32_t player);
bool ai_want_quarry(int32_t player);
bool ai_want_iron_mine(int32_t player);
bool ai_want_pitch_digger(int32_t player);
int32_t ai_next_farm_kind(int32_t player);
void ai_advance_farm_kind(int32_t player);
// A quarry keeps up to three oxen bases, each base its quarry (rows with serials); the base's
// quarry, 0 when it has none or the quarry is gone.
constexpr size_t kQuarryTethers = 3;
void link_oxen_base(int32_t quarry, int32_t base);
int32_t oxen_base_quarry(int32_t base);
// The lord's demolitions for half the cost: the woodcutter's hut farthest from its trees (any hut
// once no tree is left) and a spare house; true when one came down.
bool ai_demolish_idle_woodcutter(int32_t player);
bool ai_demolish_spare_house(int32_t player);
// Buys the goods from the market into the lord's stores: false when they have no room.
bool ai_buy_goods(int32_t player, int32_t goods, int32_t amount);
