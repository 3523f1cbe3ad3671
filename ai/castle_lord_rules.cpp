/*
 * Passes the builder's questions on to the lord's personality and economy rules, with the economic
 * routine's number choosing the rule to ask.
 */
#include "ai/castle_lord_rules.h"

#include "ai/ai_lords.h"

int32_t lord_setting(int32_t player, LordSetting setting) {
    return ai_lords.personality(player)[size_t(setting)];
}

bool ai_wants_economy(int32_t player, int32_t routine) {
    switch (routine) {
        case 1:
            // A lord whose list names no farm never places one.
            return ai_next_farm_kind(player) != 0 && ai_want_farm(player);
        case 2:
            return ai_want_quarry(player);
        case 3:
            return ai_want_iron_mine(player);
        case 4:
            return ai_want_pitch_digger(player);
        // Routine 0, and any number not listed, asks about woodcutters.
        default:
            return ai_want_woodcutter(player);
    }
}
bool ai_demolishes_woodcutter(int32_t player) {
    return ai_demolish_idle_woodcutter(player);
}
bool ai_sells_house(int32_t player) {
    return ai_demolish_spare_house(player);
}
bool ai_skips_building(int32_t player, int32_t kind) {
    // The second rule is asked only when the first does not already hold.
    return ai_skip_struct_rule1(player, kind) || ai_skip_struct_rule2(player, kind);
}
bool ai_paces_building(int32_t player, int32_t kind) {
    // Here rule 2 comes first, and rule 1 is asked only if it does not hold.
    return ai_pace_struct_rule2(player, kind) || ai_pace_struct_rule1(player, kind);
}
