/*
 * Scores the players by wealth and derives their places from the scores. rank_players scores and
 * sorts everyone in the game whose lord lives; player_rank looks a player up in that order,
 * player_at_rank goes from place to player, and the remaining queries build on those two. Nothing
 * is stored between calls, so each answer follows the stocks, prices and lords of that moment.
 */
#include "rules/player_ranking.h"

#include <array>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/players.h"

namespace {

constexpr int32_t kRankedPlayers = 8;
constexpr std::array<int32_t, 7> kRawGoods = {GOODS_WOOD,  GOODS_HOPS, GOODS_STONE, GOODS_IRON,
                                              GOODS_KIND8, GOODS_ALE,  GOODS_FLOUR};
constexpr std::array<int32_t, 4> kFoodGoods = {GOODS_BREAD, GOODS_CHEESE, GOODS_MEAT, GOODS_APPLES};

// The market's sell price of one unit.
int32_t sell_price_per_unit(int32_t kind) {
    // Rounds down: a price of 23 gives 4, and one below 5 gives 0.
    return players.game_state.market_prices[size_t(kind)].sell / 5;
}

template <typename Kinds>
int32_t goods_worth(const PlayerRecord& r, const Kinds& kinds) {
    int32_t sum = 0;
    for (const int32_t k : kinds)
        sum += sell_price_per_unit(k) * r.goods[size_t(k)];
    // Divides the whole sum once, so small stocks still add up: 48 and 7 make 55, which gives 5.
    return sum / 10;
}

bool lord_lives(int32_t player) {
    return chimp_table.find_lord_chimp(player) != 0;
}

// The players that took part in the game with a living lord, best first; equal scores keep
// player order. Unused places hold 0.
struct Ranking {
    std::array<int32_t, kRankedPlayers> players{};
    int32_t count = 0;
};

// Scores of 50, 80 and 80 for players 1, 2 and 3 give the order 2, 3, 1.
Ranking rank_players() {
    Ranking r;
    std::array<int32_t, kRankedPlayers> scores{};
    for (int32_t p = 1; p <= kRankedPlayers; ++p) {
        if (net_session.slot_in_game[size_t(p)] == 0 || !lord_lives(p)) continue;
        const int32_t score = player_ranking_score(p);
        // Insert after every player who scores as much, so the earlier player stays ahead.
        int32_t at = r.count;
        while (at > 0 && scores[size_t(at - 1)] < score) {
            scores[size_t(at)] = scores[size_t(at - 1)];
            r.players[size_t(at)] = r.players[size_t(at - 1)];
            --at;
        }
        scores[size_t(at)] = score;
        r.players[size_t(at)] = p;
        ++r.count;
    }
    return r;
}

bool slot_is_held(int32_t player) {
    return net_session.slot_has_human(player) || net_session.is_computer_slot(player);
}

}  // namespace

int32_t player_ranking_score(int32_t player) {
    if (player < 0 || player >= kPlayerRows) return 0;
    const PlayerRecord& r = players[player];
    int32_t arms = 0;
    // Counts every kind from bows to metal armour, so the goods numbering between them matters to
    // the score.
    for (int32_t k = GOODS_BOWS; k <= GOODS_METAL_ARMOUR; ++k)
        arms += sell_price_per_unit(k) * r.goods[size_t(k)];
    // One inhabitant weighs as much as 100 gold.
    return goods_worth(r, kRawGoods) + goods_worth(r, kFoodGoods) + arms / 10 + r.pop * 10 +
           r.goods[GOODS_GOLD] / 10 + r.troop_strength;
}

int32_t player_rank(int32_t player) {
    const Ranking r = rank_players();
    for (int32_t i = 0; i < r.count; ++i) {
        if (r.players[size_t(i)] == player) return i + 1;
    }
    return 0;
}

int32_t player_at_rank(int32_t index) {
    // The index counts from 0, while player_rank counts from 1.
    if (index < 0 || index >= kRankedPlayers) return -1;
    const Ranking r = rank_players();
    // A ranked player whose slot has since been given up holds his place but is never named.
    const int32_t p = index < r.count ? r.players[size_t(index)] : 0;
    return p != 0 && slot_is_held(p) ? p : -1;
}

int32_t leading_ai_lord() {
    const int32_t top = player_at_rank(0);
    if (top <= 0 || !net_session.is_computer_slot(top)) return 0;
    // The record holds the lord number plus one: a stored 3 gives 2.
    return players[top].ai_lord - 1;
}

int32_t last_ranked_player() {
    int32_t living = 0;
    for (int32_t p = 1; p <= kRankedPlayers; ++p)
        living += lord_lives(p) ? 1 : 0;
    // With no living lord the index is -1, which player_at_rank answers with -1.
    return player_at_rank(living - 1);
}

int32_t local_player_rank() {
    return player_rank(net_session.local_slot);
}
