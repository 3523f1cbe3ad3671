#pragma once
// What the troop and workplace panels' chores do once applied on every machine: recruiting and
// hiring, a workshop's product, the player's switch per workplace type and repairs.
#include <cstdint>

void recruit_troop(int32_t player, int32_t type, int32_t structure);
void set_structure_product(int32_t player, int32_t structure, int32_t goods, int32_t serial);
void toggle_structure_type_flag(int32_t player, int32_t type);
// Mends the player's building whole for the wood and stone its damage costs now (the amounts the
// panel saw may be out of date by the time the chore comes due); short of either, nothing is
// taken and the local player hears which.
void repair_structure(int32_t player, int32_t structure, int32_t wood, int32_t stone,
                      int32_t serial);

// The structure type a recruit of the chimp type comes from; 0 for types nobody recruits.
int32_t recruit_structure_type(int32_t chimp_type);
// The two goods a workshop type makes (bows or crossbows, maces or swords, spears or pikes).
bool workshop_makes(int32_t structure_type, int32_t goods);
// The workplace types whose panel has an on/off switch.
bool has_type_switch(int32_t structure_type);
