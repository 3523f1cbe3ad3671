#include "ai/castle_lord_rules.h"

#include "ai/ai_lords.h"
#include "structures/structure_types.h"

int32_t lord_setting(int32_t player, LordSetting setting) {
    return ai_lords.personality(player)[size_t(setting)];
}

bool ai_wants_economy(int32_t, int32_t) {
    return true;
}
bool ai_demolishes_woodcutter(int32_t) {
    return false;
}
int32_t ai_next_farm_type(int32_t) {
    return STRUCT_WHEATFARM;
}
void ai_advance_farm_list(int32_t) {}
bool ai_sells_house(int32_t) {
    return false;
}
bool ai_skips_building(int32_t, int32_t) {
    return false;
}
bool ai_paces_building(int32_t, int32_t) {
    return false;
}
void ai_choose_workshop_product(int32_t, int32_t) {}
void ai_update_structure_switches(int32_t) {}
