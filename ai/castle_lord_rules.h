#pragma once
// What the castle builder asks of the lord he builds for: his personality's building words and
// his economy's rules on what to build now and what to pull down.
#include <cstdint>

#include "ai/lord_economy.h"

enum LordSetting : int32_t {
    LORD_SETTING_TILE_OBJECT = 0,  // the kind of tile object he sets at his layout's places
};
// The setting of player p's lord (0 for a human).
int32_t lord_setting(int32_t player, LordSetting setting);

// Economic routine 0..4 (woodcutter, farm, quarry, iron mine, pitch digger): whether he wants it.
bool ai_wants_economy(int32_t player, int32_t routine);
// Whether he pulls down a woodcutter's hut, or a spare house, this turn (and does so).
bool ai_demolishes_woodcutter(int32_t player);
bool ai_sells_house(int32_t player);
// His own rules against a building of the kind this turn, and his pacing of it.
bool ai_skips_building(int32_t player, int32_t kind);
bool ai_paces_building(int32_t player, int32_t kind);
