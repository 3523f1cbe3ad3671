// The computer lords' economy: tax and rations, food requests, the market, and the switches of
// their buildings.
#include "ai/ai_lords.h"

void AiLords::market_turn(int32_t) {}
void AiLords::market_sell_turn(int32_t) {}
void AiLords::market_buy_turn(int32_t) {}
void AiLords::sell_goods(int32_t, int32_t, int32_t) {}
void AiLords::ask_ally_for_goods(int32_t, int32_t, int32_t) {}
void AiLords::set_tax_and_rations(int32_t) {}
void AiLords::request_food_stocks(int32_t) {}
