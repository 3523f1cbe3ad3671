#pragma once
// The scenario's fixed tables.
#include <array>

#include "rules/players.h"
#include "rules/scenario.h"

extern const std::array<PricePair, kScenarioGoods> SCENARIO_MARKET_PRICES;
