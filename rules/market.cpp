// The market trades in lots at the prices fixed when the map began; a trader visits the players
// who keep a trading post, in games without other machines.
#include "rules/market.h"

#include <algorithm>
#include <array>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/end_game_statistics.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/map_rows.h"

namespace {

constexpr int32_t kFirstPlayer = 1;
constexpr int32_t kLastPlayer = 8;
constexpr int32_t kTradePostSlot = 7;
constexpr int32_t kLotOfFive = 5;
// The trader cannot get through while an invasion of more than one troop is on the map.
constexpr int32_t kInvadersTheTraderPasses = 1;
constexpr int32_t kTraderHeight = 8;

// The trader cycle's words in the game-state area, in their stored order.
enum TraderWord : size_t {
    TRADER_RETURN_WAIT = 2,
    TRADER_FIRST_WAIT = 3,
    TRADER_COUNTER = 4,
    TRADER_STATE = 5,
    TRADER_CURSOR = 6,
};

// The market panel's order of goods. Pitch is listed, and enabled, under the kind after its own.
constexpr std::array<int32_t, 20> kDisplayOrder = {
    GOODS_MEAT,   GOODS_CHEESE,         GOODS_APPLES,       GOODS_BREAD,     GOODS_WHEAT,
    GOODS_FLOUR,  GOODS_WOOD,           GOODS_STONE,        GOODS_IRON,      GOODS_KIND8,
    GOODS_SPEARS, GOODS_BOWS,           GOODS_MACES,        GOODS_CROSSBOWS, GOODS_PIKES,
    GOODS_SWORDS, GOODS_LEATHER_ARMOUR, GOODS_METAL_ARMOUR, GOODS_ALE,       GOODS_HOPS};

bool is_goods_kind(int32_t kind) {
    return kind >= 0 && kind < GOODS_KIND_COUNT;
}

// What a chore names may be anything: only the goods the market lists and offers are traded, so
// that no kind without a price (gold among them) can be had for nothing.
bool is_traded_kind(const Players& p, int32_t kind) {
    if (!is_goods_kind(kind) || !p.is_market_goods_enabled(kind)) return false;
    const int32_t listed = kind == GOODS_PITCH ? GOODS_KIND8 : kind;
    return kind != GOODS_KIND8 &&
           std::find(kDisplayOrder.begin(), kDisplayOrder.end(), listed) != kDisplayOrder.end();
}

int32_t listed_kind(int32_t kind) {
    return kind == GOODS_PITCH ? GOODS_KIND8 : kind;
}

// Steps through the display order from the kind to the next enabled one; a kind not on the list
// starts before its first entry.
int32_t step_market_goods(const Players& p, int32_t kind, int32_t direction) {
    const int32_t n = int32_t(kDisplayOrder.size());
    int32_t at = -1;
    const int32_t wanted = listed_kind(kind);
    for (int32_t i = 0; i < n; ++i)
        if (kDisplayOrder[size_t(i)] == wanted) at = i;
    if (at < 0) at = direction > 0 ? n - 1 : 0;
    for (int32_t step = 1; step <= n; ++step) {
        const int32_t k = kDisplayOrder[size_t(((at + direction * step) % n + n) % n)];
        if (p.is_market_goods_enabled(k)) return k;
    }
    return kind;
}

}  // namespace

int32_t Players::buy_price_of_five(int32_t kind) const {
    return is_goods_kind(kind) ? game_state.market_prices[size_t(kind)].buy : 0;
}

int32_t Players::buy_price_per_unit(int32_t kind) const {
    return buy_price_of_five(kind) / kLotOfFive;
}

int32_t Players::buy_cost(int32_t kind, int32_t count) const {
    return count * buy_price_per_unit(kind);
}

int32_t Players::sell_price_per_unit(int32_t kind) const {
    return is_goods_kind(kind) ? game_state.market_prices[size_t(kind)].sell / kLotOfFive : 0;
}

int32_t Players::sell_value(int32_t kind, int32_t count) const {
    return count * sell_price_per_unit(kind);
}

// Large stocks sell in larger lots, so that emptying a full store takes few clicks.
int32_t Players::sell_lot_size(int32_t player, int32_t kind) const {
    if (player < 0 || player >= kPlayerRows || !is_goods_kind(kind)) return 0;
    const int32_t stock = records[size_t(player)].goods[size_t(kind)];
    if (stock < 5) return stock;
    if (stock < 50) return 5;
    if (stock < 100) return 10;
    if (stock < 200) return 20;
    return 50;
}

int32_t Players::sell_lot_value(int32_t player, int32_t kind) const {
    return sell_lot_size(player, kind) * sell_price_per_unit(kind);
}

bool Players::is_market_goods_enabled(int32_t kind) const {
    const int32_t k = listed_kind(kind);
    return is_goods_kind(k) && game_state.market_goods_enabled[size_t(k)] != 0;
}

bool Players::market_goods_check() const {
    int32_t enabled = 0;
    for (const int32_t k : kDisplayOrder)
        enabled += is_market_goods_enabled(k) ? 1 : 0;
    return enabled >= 2;
}

int32_t Players::next_market_goods(int32_t kind) const {
    return step_market_goods(*this, kind, 1);
}

int32_t Players::prev_market_goods(int32_t kind) const {
    return step_market_goods(*this, kind, -1);
}

int32_t Players::next_trading_player(int32_t after) const {
    for (int32_t p = std::max(after + 1, kFirstPlayer); p <= kLastPlayer; ++p)
        if (records[size_t(p)].key_structures[kTradePostSlot].structure != 0) return p;
    return 0;
}

void Players::set_trader_returning() {
    game_state.trader_words[TRADER_STATE] = 2;
    game_state.trader_words[TRADER_COUNTER] = 0;
}

int32_t Players::trader_state() const {
    return game_state.trader_words[TRADER_STATE];
}

int32_t Players::trader_post() const {
    const int32_t p = game_state.trader_words[TRADER_CURSOR];
    if (p < kFirstPlayer || p > kLastPlayer) return 0;
    return records[size_t(p)].key_structures[kTradePostSlot].structure;
}

// A visit cut short leaves the cursor on the visited player; cleared, the next visit looks from
// the first player again, or a lone trading player would never be visited again.
void Players::reset_trader_visit() {
    game_state.trader_words[TRADER_STATE] = 0;
    game_state.trader_words[TRADER_COUNTER] = 0;
    game_state.trader_words[TRADER_CURSOR] = 0;
}

// Once per step of the player update: the trader waits, walks to the trading post and, once his
// business is done, waits again before he may come back. Single-player games only: a skirmish
// against the computer lords gets no visits either.
void Players::update_trader_visits() {
    if (net_session.net_mode != NET_MODE_SINGLE) return;
    std::array<int32_t, 7>& w = game_state.trader_words;
    ++w[TRADER_COUNTER];
    const bool way_clear = siege_ai.invading_troop_count() <= kInvadersTheTraderPasses;
    switch (w[TRADER_STATE]) {
        case 1:
            w[TRADER_COUNTER] = 0;
            return;
        case 2:
            if (way_clear && w[TRADER_COUNTER] >= w[TRADER_RETURN_WAIT]) {
                w[TRADER_CURSOR] = 0;
                w[TRADER_STATE] = 1;
                w[TRADER_COUNTER] = 0;
            }
            return;
        case 0:
            break;
        default:
            return;
    }
    if (!way_clear || w[TRADER_COUNTER] < w[TRADER_FIRST_WAIT]) return;
    w[TRADER_COUNTER] = 0;
    if (next_trading_player(w[TRADER_CURSOR]) == 0) return;
    // A map without an entry point for him has none for his horse either: nobody comes.
    if (!is_on_diamond(trader_entry_x(), trader_entry_y())) return;
    w[TRADER_CURSOR] = net_session.local_slot;
    if (w[TRADER_CURSOR] == 0) return;
    w[TRADER_STATE] = 1;
    const int32_t x8 = trader_entry_x() * 8;
    const int32_t y8 = trader_entry_y() * 8;
    const int32_t trader = chimp_table.create_chimp(0, 0, x8, y8, kTraderHeight, CHIMP_TRADER);
    const int32_t horse = chimp_table.create_chimp(0, 0, x8, y8, kTraderHeight, CHIMP_TRADER_HORSE);
    if (trader == 0 || horse == 0) return;
    // The horse follows its trader and leaves when he is gone.
    chimp_table[horse].behaviour_876 = int16_t(trader);
    chimp_table[horse].work_serial = chimp_table[trader].serial;
}

// The panel of a finished trading post of the player's own, in a game whose market is open.
bool market_trade_offered(int32_t player, int32_t mode, int32_t kind) {
    if (player < kFirstPlayer || player > kLastPlayer || (mode != 0 && mode != 1)) return false;
    if (!players.market_goods_check() || !is_traded_kind(players, kind)) return false;
    if (structure_table.count_structures_of_type(player, STRUCT_TRADEPOST, 0) == 0) return false;
    const PlayerRecord& r = players[player];
    return mode == 1 ? r.goods[size_t(kind)] > 0
                     : r.goods[GOODS_GOLD] >= players.buy_price_of_five(kind);
}

// Selling takes a lot out of storage and pays its worth; buying pays the price of five when the
// stores have room for them. Both move the gold reference the keep's greeting compares with.
void apply_market_trade(int32_t player, int32_t mode, int32_t kind) {
    if (player < kFirstPlayer || player > kLastPlayer || !is_traded_kind(players, kind)) return;
    PlayerRecord& r = players[player];
    if (mode == 1) {
        if (r.goods[size_t(kind)] < 0) return;
        const int32_t lot = players.sell_lot_size(player, kind);
        const int32_t value = players.sell_lot_value(player, kind);
        net_session.trade_income[size_t(player)] += value;
        count_gold_earned(player, value);
        r.goods[GOODS_GOLD] += value;
        r.monthly_flag_word += value;
        structure_table.take_goods(player, kind, lot, 0);
        return;
    }
    if (mode != 0) return;
    const int32_t price = players.buy_price_of_five(kind);
    if (r.goods[GOODS_GOLD] < price) return;
    if (!structure_table.store_goods(player, kind, kLotOfFive)) return;
    r.goods[GOODS_GOLD] -= price;
    r.monthly_flag_word -= price;
}
