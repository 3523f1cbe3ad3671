#pragma once
// Diplomacy between allies in a game: requests to attack or help and their answers, requests
// for goods and gifts of goods and gold. Every act is one scheduled CHORE_DIPLOMACY, so the
// goods move on every machine at the same turn; what each act says goes into the chat of the
// machines it concerns.
#include <cstdint>

enum DiplomacyAction : int32_t {
    DIPLOMACY_ASK = 0,           // a target, b asked ally, c asker, d kind
    DIPLOMACY_ASK_GOODS = 1,     // a asked ally, b goods index, c amount, d asker
    DIPLOMACY_GIVE = 2,          // a receiver, b gift kind, c amount, d giver
    DIPLOMACY_DROP_REQUEST = 3,  // a asker, d asked
    DIPLOMACY_YES = 4,           // a asker, d answering ally
    DIPLOMACY_NO = 5,
};
// The kinds of an ask: 1..6 attack the enemy of that enemies-list button, and these.
constexpr int32_t kAskAttackFirst = 1, kAskAttackLast = 6;
constexpr int32_t kAskWithdraw = 10, kAskHelp = 11;
// No request or gift is larger: the requests are kept in 16 bits.
constexpr int32_t kDiplomacyAmountLimit = 32767;

// The goods panels' buttons 1..20 stand for goods indexes, 21 for gold. A request carries the
// index, a gift the index + 1 as its kind; the pitch index 7 (gift kind 8) is the pitch goods.
constexpr int32_t kGoodsButtons = 21;
constexpr int32_t kGoldIndex = 14;
constexpr int32_t kPitchIndex = 7;
int32_t goods_index_of_button(int32_t button);  // 0 outside 1..21
// The goods an index or a gift kind stands for (GOODS_PITCH for the pitch index and kind 8), 0
// for one no button offers.
int32_t goods_of_index(int32_t index);
int32_t goods_of_gift_kind(int32_t kind);
// The button 1..21 of goods, 0 for goods no button offers.
int32_t button_of_goods(int32_t goods);

// What of a gift the giver holds and the receiver can store: gold is cut to the treasury, goods
// to the stock and to the room of the receiver's stores.
int32_t goods_gift_cut(int32_t giver, int32_t receiver, int32_t goods, int32_t amount);

// Issues the chore with its four arguments; false when the ring is full.
bool send_diplomacy(int32_t action, int32_t a, int32_t b, int32_t c, int32_t d);
void chore_diplomacy();
