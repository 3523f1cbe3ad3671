#include "ai/ai_lords.h"

#include "ai/lord_messages.h"
#include "ai/siege_ai.h"
#include "net/net_session.h"
#include "rules/players.h"

AiLords ai_lords;
SiegeAi siege_ai;

int32_t AiLords::answer_help_request(int32_t lord_player, int32_t asker) {
    if (lord_player < 1 || lord_player > 8) return 0;
    if (players[lord_player].ai_in_danger)
        lord_say_no_help(lord_player, asker);
    else
        lord_say_no_help2(lord_player, asker);
    return 0;
}

int32_t AiLords::answer_attack_request(int32_t lord_player, int32_t, int32_t asker) {
    if (lord_player < 1 || lord_player > 8) return 0;
    if (players[lord_player].ai_in_danger)
        lord_say_no_attack(lord_player, asker);
    else
        lord_say_no_attack2(lord_player, asker);
    return 0;
}

bool ai_can_spare_goods(int32_t player, int32_t kind, int32_t amount) {
    if (player < 1 || player > 8 || kind <= 0 || kind >= GOODS_KIND_COUNT) return false;
    if (!net_session.is_computer_slot(player)) return true;
    if (kind == GOODS_GOLD) return false;
    constexpr int32_t kReserve = 0;
    return players[player].goods[size_t(kind)] >= amount + kReserve;
}
