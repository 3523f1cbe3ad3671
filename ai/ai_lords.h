#pragma once
// The computer lords (their castle builder is ai/castle_builder.h). Not built yet: the per-frame
// ally request and the reset of a lord's attack counters do nothing, and no lord state needs
// clearing.
#include <array>
#include <cstdint>

#include "ai/castle_builder.h"

struct AiLords {
    void ally_request_tick() {}
    void count_attack(int32_t) {}
    void roll_attack_bonus(int32_t) {}
    // A raider camp's raid, handed over when it is complete or when its camp goes; the lords
    // keep no tribes yet.
    void register_tribe(int32_t, int32_t) {}
    // The troop groups the lords send out; a chimp handed over keeps its place until they exist.
    void put_chimp_in_group(int32_t, int32_t) {}
    // A lord's answer to an ally who asks him to come and help, or to attack the target: 1 when
    // he agrees, with his line to the asker. His attack army is not counted yet, so he declines.
    int32_t answer_help_request(int32_t lord_player, int32_t asker);
    int32_t answer_attack_request(int32_t lord_player, int32_t target, int32_t asker);
    // Ends the lord's current attack for an ally's order; the lords' attacks are not built yet.
    void abort_attack(int32_t) {}
};

// Whether the player can spare the goods an ally asks for: a human always; a computer lord never
// gold, and goods only while his stock covers the amount and his reserve (the lords'
// personalities are not read yet, so the reserve is none).
bool ai_can_spare_goods(int32_t player, int32_t kind, int32_t amount);

extern AiLords ai_lords;

// Whether a computer lord's stone thrower throws a cow with this shot. The lords' personalities
// are not read yet, so none calls for one.
inline bool ai_engine_shot_due(int32_t) {
    return false;
}

inline void clear_ai_state_of_humans() {}
// The lords' measure of player 1's home area, taken again after he is given everything; the
// home areas are not kept yet.
inline void ai_measure_home_area_player1() {}
