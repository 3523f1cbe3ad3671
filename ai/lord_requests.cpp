// What passes between a computer lord and his allies: his answers to their calls for help or an
// attack, his requests for goods, and his reply to a skirmish's quick chat.
#include <array>

#include "ai/ai_lords.h"
#include "ai/lord_messages.h"
#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "net/chat.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/players.h"
#include "ui/local_view.h"

namespace {

// Computer lords answer requests and make their own through players' records and chat lines. The
// answer methods return 1 for consent and 0 for refusal, speaking to the asker, and both first
// read the danger flag that check_danger maintains, so a threatened lord refuses whatever his
// army. Goods requests are left in the ally's record, one place per asking lord. The quick-chat
// reply takes two steps: arm_ally_request stores the time, and ally_request_tick later draws one
// lord by weight and sends his line.
constexpr size_t kArmyToGrantRequest = 127;  // personality int
constexpr int32_t kHungryFood = 4;
constexpr uint32_t kReplyDelay = 2000;  // ms

// Per lord: how likely he is to be the one who replies, and the quick-chat line he says. The
// Ostrabend has no line and never replies.
struct ReplyLine {
    int32_t weight;
    int32_t line;
};
constexpr std::array<ReplyLine, 17> kReplyLines = {{
    {0, 0},
    {3, 5},
    {2, 20},
    {3, 10},
    {1, 8},
    {1, 3},
    {2, 2},
    {2, 6},
    {2, 4},
    {0, 0},
    {3, 11},
    {1, 15},
    {3, 1},
    {2, 14},
    {2, 18},
    {2, 9},
    {1, 12},
}};

bool is_lord(int32_t player) {
    return player >= 1 && player < kPlayerRows && players[player].ai_lord != 0;
}

// ai_lord counts from 1 and the table from 0. A lord outside the range gets row 0, whose zero
// weight keeps him from being drawn.
const ReplyLine& reply_line_of(int32_t player) {
    const int32_t lord = players[player].ai_lord - 1;
    return kReplyLines[size_t(lord >= SK_RAT && lord <= SK_ABBOT ? lord : 0)];
}

// The more enemies stand near his castle, the larger the lead his home troops need.
int32_t danger_margin(int32_t enemy_points) {
    constexpr std::array<std::array<int32_t, 2>, 6> kMargins = {
        {{800, 500}, {600, 300}, {400, 200}, {200, 100}, {100, 20}, {50, 0}}};
    // Rows run from high to low, so the first match is the tightest: 250 enemy points give 100.
    // Below 50 the margin is negative, so a castle with no troops and no enemies is not in danger.
    for (const auto& m : kMargins)
        if (enemy_points >= m[0]) return m[1];
    return -20;
}

}  // namespace

int32_t AiLords::answer_help_request(int32_t lord_player, int32_t asker) {
    if (!is_lord(lord_player)) return 0;
    const PlayerRecord& r = players[lord_player];
    if (r.ai_in_danger) {
        lord_say_no_help(lord_player, asker);
        return 0;
    }
    // Engineers count towards this threshold, unlike in answer_attack_request.
    if (r.ai_attack_army >= personality(lord_player)[kArmyToGrantRequest]) {
        lord_say_help_sent(lord_player, asker);
        return 1;
    }
    lord_say_no_help2(lord_player, asker);
    return 0;
}

int32_t AiLords::answer_attack_request(int32_t lord_player, int32_t, int32_t asker) {
    if (!is_lord(lord_player)) return 0;
    const PlayerRecord& r = players[lord_player];
    if (r.ai_in_danger) {
        lord_say_no_attack(lord_player, asker);
        return 0;
    }
    // Engineers do not storm a castle.
    const int32_t army = r.ai_attack_army - r.ai_army_counts[0];
    if (army >= personality(lord_player)[kArmyToGrantRequest]) {
        lord_say_will_attack(lord_player, asker);
        return 1;
    }
    lord_say_no_attack2(lord_player, asker);
    return 0;
}

void AiLords::check_danger(int32_t player) {
    if (!is_lord(player)) return;
    PlayerRecord& r = players[player];
    const int32_t home = siege_ai.home_troop_points[size_t(player)];
    const int32_t enemies = r.enemy_pressure;
    if (home > enemies + danger_margin(enemies)) {
        r.ai_in_danger = 0;
        return;
    }
    // Only the change into danger speaks; while the flag stays 1, later calls are silent.
    if (r.ai_in_danger == 0) {
        const int32_t local = net_session.local_slot;
        if (local >= 0 && local < kPlayerRows && home < r.enemy_points_by_owner[size_t(local)])
            lord_say_plead_help(player);
        lord_ask_help(player);
    }
    r.ai_in_danger = 1;
}

void AiLords::ask_ally_for_goods(int32_t player, int32_t goods, int32_t amount) {
    if (!is_lord(player) || goods <= 0 || goods >= GOODS_KIND_COUNT) return;
    const PlayerRecord& r = players[player];
    // A lord who was just given something does not ask again at once.
    if (r.ai_thanks_cooldown > 0) return;
    if (goods == GOODS_HOPS || goods == GOODS_WHEAT || goods == GOODS_ALE) return;
    // Food is asked for only when the store holds 4 or less; the test relies on bread to apples
    // being consecutive goods numbers.
    if (goods >= GOODS_BREAD && goods <= GOODS_APPLES && r.food_in_store > kHungryFood) return;
    const NetSession& n = net_session;
    for (int32_t s = 1; s < kPlayerRows; ++s) {
        if (!n.slot_has_human(s) || !players.same_team(s, player)) continue;
        if (chimp_table.find_lord_chimp(s) == 0) continue;
        PlayerRecord& ally = players[s];
        // Kind 0 marks a free place, so a pending request is never overwritten; the loop still
        // goes on to other human teammates.
        if (ally.goods_request_kind[size_t(player - 1)] != 0) continue;
        ally.goods_request_kind[size_t(player - 1)] = int16_t(goods);
        ally.goods_request_amount[size_t(player - 1)] = int16_t(amount);
        lord_say_request(player, s);
    }
}

void AiLords::arm_ally_request() {
    if (!local_view.is_map_view()) return;
    const uint32_t now = platform::clock_ms();
    // 0 means nothing is armed, so a clock reading of 0 is stored as 1.
    ally_request_time = now != 0 ? now : 1;
}

void AiLords::ally_request_tick() {
    const NetSession& n = net_session;
    if (!local_view.is_map_view() || n.net_mode != NET_MODE_SKIRMISH_SETUP) {
        ally_request_time = 0;
        return;
    }
    // Unsigned subtraction keeps the elapsed time right when the clock wraps.
    if (ally_request_time == 0 || platform::clock_ms() - ally_request_time <= kReplyDelay) return;
    // Cleared before the draw, so each arming gives at most one reply.
    ally_request_time = 0;
    const int32_t local = n.local_slot;
    int32_t total = 0;
    auto candidate = [&](int32_t s) {
        return n.computer_slots[size_t(s)] != 0 && !players.same_team(s, local);
    };
    for (int32_t s = 1; s < kPlayerRows; ++s)
        if (candidate(s)) total += reply_line_of(s).weight;
    // Without any weight there is nobody to draw, and the modulus would be zero.
    if (total == 0) return;
    int32_t pick = reply_random.next_mod(total);
    for (int32_t s = 1; s < kPlayerRows; ++s) {
        if (!candidate(s)) continue;
        // With weights 3 and 2, picks 0 to 2 fall to the first lord and 3 to 4 to the second.
        pick -= reply_line_of(s).weight;
        if (pick < 0) {
            send_lord_chat_line(s, reply_line_of(s).line);
            return;
        }
    }
}
