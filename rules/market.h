#pragma once
// The market's apply step: the trade a market chore asks for, done on every machine. The prices,
// lots, goods paging and the trader cycle are the players' own (Players, market.cpp).
#include <cstdint>

// Mode 0 buys five units, mode 1 sells a lot of the player's stock; any other mode, player or
// goods kind the market does not trade does nothing.
void apply_market_trade(int32_t player, int32_t mode, int32_t kind);
// Whether the player's market panel offers that trade: at his own finished trading post, in a
// game whose market is open, goods it lists, sold from his stock or bought with his gold.
bool market_trade_offered(int32_t player, int32_t mode, int32_t kind);
