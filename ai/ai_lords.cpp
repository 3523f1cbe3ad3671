#include "ai/ai_lords.h"

#include "ai/lord_messages.h"
#include "ai/siege_ai.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "world/world_map.h"

AiLords ai_lords;
SiegeAi siege_ai;

namespace {

constexpr int32_t kRegisteredTribesTurn = 10;  // of the BUILD counter
constexpr int32_t kRichGold = 49;              // personality int

}  // namespace

void AiLords::construct() {
    *this = {};
    init_personalities();
}

void AiLords::clear_personalities() {
    for (LordPersonality& slot : personalities)
        slot.fill(0);
}

const LordPersonality& AiLords::personality(int32_t player) const {
    if (player < 1 || player >= kPlayerRows) return personalities[0];
    const int32_t lord = players[player].ai_lord - 1;
    if (lord < 1 || lord > SK_ABBOT) return personalities[0];
    return personalities[size_t(lord)];
}

// The schedule reads only saved state, so every machine of a game hands out the same turns in
// the same ticks.
void AiLords::tick() {
    const GameStateArea& g = players.game_state;
    if (g.ai_turn[AI_TURN_BUILD] == kRegisteredTribesTurn) run_registered_tribes();
    for (int32_t p = 1; p < kPlayerRows; ++p) {
        const PlayerRecord& r = players[p];
        if (r.ai_lord == 0 || r.game_result != 0 || r.lord_killed != 0) continue;
        const bool peace = g.peace_countdown != 0;
        if (g.ai_turn[AI_TURN_BUILD] == p) {
            if (!peace) {
                recruit_troops(p);
                recruit_response_troops(p);
                recruit_army(p);
                build_field_engines(p);
                assign_defenders(p);
                build_tower_engines(p);
                hire_engineer_on_request(p);
            }
            market_turn(p);
            run_raiders(p);
        }
        const bool defence_turn = g.ai_turn[AI_TURN_DEFENCE] == p;
        if (g.ai_turn[AI_TURN_ARMY] == p) {
            if (!peace) staff_oil_smelter(p);
            run_defenders(p);
            run_attack(p);
            set_tax_and_rations(p);
            request_food_stocks(p);
            // A month start gives the DEFENCE turn too, which runs the full update.
            if (!defence_turn) update_recruit_mode(p, 0);
            for (int32_t PlayerRecord::*cooldown : kAiSpeechCooldowns)
                if (players[p].*cooldown > 0) --(players[p].*cooldown);
        }
        if (defence_turn) {
            world_map.count_moat_sites_per_player();
            run_guard_group(p);
            run_response_group(p);
            update_recruit_mode(p, 1);
            choose_attack_target(p);
            PlayerRecord& w = players[p];
            w.ai_rich = w.ai_recruit_mode == AI_RECRUIT_RAIDERS ||
                                w.goods[GOODS_GOLD] > personality(p)[kRichGold]
                            ? 1
                            : 0;
        }
    }
}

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
