/*
 * Carries the dealings between allied players: requests for help, attack or goods, gifts, and the
 * answers to them. send_diplomacy packs an action and four words into a chore; chore_diplomacy
 * unpacks it, has valid_diplomacy check it against the issuer, and passes it to one handler per
 * kind of action. The handlers keep pending orders and goods requests in the PlayerRecord of the
 * player who was asked, where a later answer, gift or refusal finds and clears them. Changes to
 * the game state do not depend on which player is local; only messages and sounds do, and that
 * split must stay, or machines running the same chore would drift apart.
 */
#include "net/diplomacy.h"

#include <algorithm>
#include <array>
#include <string>

#include "ai/ai_lords.h"
#include "ai/lord_messages.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/text_resources.h"
#include "net/chat.h"
#include "net/chore_fields.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"

namespace {

// Button n stands for index n, then n + 1, then n + 2 (index 14 is gold, so button 12 takes 23).
constexpr std::array<int8_t, kGoodsButtons + 1> kButtonIndex = {
    0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 23, 15, 16, 17, 18, 19, 20, 21, 22, kGoldIndex};

constexpr int32_t kHelpAskedText = 70, kAttackAskedText = 71, kGoodsAskedText = 72;
constexpr int32_t kAnswerTextGroup = 254;
constexpr int32_t kRequestDroppedText = 0, kGiftReceivedText = 1, kGiftSentText = 2;
constexpr int32_t kWillAttackText = 3, kWillHelpText = 4, kWontAttackText = 5, kWontHelpText = 6;
constexpr int32_t kGoodsNameGroup = 2;
// The sounds of a gift on the receiver's machine.
constexpr int32_t kMetalGiftSound = 36, kArmsGiftSound = 39, kGoodsGiftSound = 35;

// The words change meaning with the action. For DIPLOMACY_ASK they are target, ally, asker and
// kind of request. For DIPLOMACY_ASK_GOODS they are ally, goods index, amount and asker; for
// DIPLOMACY_GIVE receiver, gift kind, amount and giver. The remaining actions use only a, the
// player who asked, and d, the player who replies.
struct Args {
    int32_t action, a, b, c, d;
};

// Slot 0 is no player here. Passing this test is what makes a number from a chore fit to index the
// player tables.
bool is_slot(int32_t p) {
    return p >= 1 && p < kSlotCount;
}

bool occupied(int32_t p) {
    return net_session.slot_has_human(p) || net_session.is_computer_slot(p);
}

bool is_local(int32_t p) {
    return p == net_session.local_slot;
}

bool valid_amount(int32_t amount) {
    return amount >= 1 && amount <= kDiplomacyAmountLimit;
}

// The player who acts, who must be the issuer, and the ally he deals with.
struct Parties {
    int32_t actor, other;
};
// An unknown action yields actor 0, which can't match the issuer, since chore_diplomacy has
// already turned away issuer 0.
Parties parties_of(const Args& g) {
    switch (g.action) {
        case DIPLOMACY_ASK:
            return {g.c, g.b};
        case DIPLOMACY_ASK_GOODS:
        case DIPLOMACY_GIVE:
        case DIPLOMACY_DROP_REQUEST:
        case DIPLOMACY_YES:
        case DIPLOMACY_NO:
            return {g.d, g.a};
        default:
            return {0, 0};
    }
}

// Everything a forged or damaged chore could carry is refused before anything changes: the
// actor is the issuer, the other party an occupied slot of the actor's team, and the kinds and
// amounts those the panels offer.
bool valid_diplomacy(const Args& g, int32_t issuer) {
    if (g.action < DIPLOMACY_ASK || g.action > DIPLOMACY_NO) return refuse_bad_payload();
    const Parties p = parties_of(g);
    if (p.actor != issuer) return refuse_not_owner();
    // is_slot comes first so that a number out of range never reaches the lookups behind it.
    if (!is_slot(p.other) || p.other == p.actor || !occupied(p.other) ||
        !players.same_team(p.actor, p.other))
        return refuse_bad_payload();
    switch (g.action) {
        case DIPLOMACY_ASK:
            // These two kinds ignore the target, so g.a is accepted whatever it holds.
            if (g.d == kAskWithdraw || g.d == kAskHelp) return true;
            if (g.d < kAskAttackFirst || g.d > kAskAttackLast) return refuse_bad_payload();
            // An attack needs a victim: an occupied slot outside the actor's team.
            if (!is_slot(g.a) || !occupied(g.a) || players.same_team(g.a, p.actor))
                return refuse_bad_payload();
            return true;
        case DIPLOMACY_ASK_GOODS:
            if (goods_of_index(g.b) == 0 || !valid_amount(g.c)) return refuse_bad_payload();
            return true;
        case DIPLOMACY_GIVE:
            if (goods_of_gift_kind(g.b) == 0 || !valid_amount(g.c)) return refuse_bad_payload();
            return true;
        // Dropping a request and answering yes or no use only the two parties, which are checked
        // above.
        default:
            return true;
    }
}

void say(int32_t group, int32_t text, int32_t sender, int32_t recipient) {
    net_session.add_chat_message(sender, recipient, text_resources.get_text(group, text));
}

void say_amount(int32_t amount, int32_t goods, const char* tail, int32_t sender,
                int32_t recipient) {
    const char* name = text_resources.get_text(kGoodsNameGroup, goods);
    const std::string line = std::to_string(amount) + ' ' + (name ? name : "") + tail;
    net_session.add_chat_message(sender, recipient, line.c_str());
}

// Moves what the giver holds and the receiver can store, and counts its worth for both; the
// amount moved.
int32_t move_goods(int32_t giver, int32_t receiver, int32_t goods, int32_t amount) {
    // With 50 asked, 30 held and room for 20, the cut is 20.
    const int32_t cut = goods_gift_cut(giver, receiver, goods, amount);
    if (cut <= 0) return 0;
    int32_t moved = cut;
    if (goods == GOODS_GOLD) {
        players[giver].goods[GOODS_GOLD] -= cut;
        players[receiver].goods[GOODS_GOLD] += cut;
    } else {
        // Only what left the giver's stores reaches the receiver's, so nothing is made or lost.
        const int32_t before = players[giver].goods[size_t(goods)];
        structure_table.take_goods(giver, goods, cut, 0);
        // The stores may yield less than the cut: if the giver's count falls from 30 to 12 on a
        // cut of 20, 18 are moved and 18 stored.
        moved = std::clamp(before - players[giver].goods[size_t(goods)], 0, cut);
        structure_table.store_goods(receiver, goods, moved);
    }
    // Gold counts at face value and other goods at their selling price, so the two totals are in
    // one unit.
    const int32_t worth = goods == GOODS_GOLD ? moved : players.sell_value(goods, moved);
    net_session.goods_received[size_t(receiver)] += worth;
    net_session.goods_given[size_t(giver)] += worth;
    return moved;
}

// Records what is wanted of the ally. A computer lord decides at once, and his refusal leaves his
// orders untouched. A human's order is recorded straight away and stays until he answers or the
// asker withdraws. An ally has a single order, so a newer request replaces the older one.
void ask(const Args& g) {
    const int32_t target = g.a, ally = g.b, asker = g.c, kind = g.d;
    PlayerRecord& a = players[ally];
    PlayerRecord& asking = players[asker];
    const bool human = net_session.slot_has_human(ally);
    if (kind == kAskWithdraw) {
        a.ai_ally_order = ALLY_ORDER_NONE;
        asking.ai_in_danger = 0;
        return;
    }
    if (kind == kAskHelp) {
        if (!human) {
            if (!ai_lords.answer_help_request(ally, asker)) return;
            a.ai_ally_order = ALLY_ORDER_HELP;
            a.ai_ally = asker;
            return;
        }
        a.ai_ally = asker;
        a.ai_ally_order = ALLY_ORDER_HELP;
        asking.ai_in_danger = 1;
        if (is_local(ally)) say(kNetTextGroup, kHelpAskedText, asker, 0);
        return;
    }
    if (!human) {
        if (!ai_lords.answer_attack_request(ally, target, asker)) return;
        // The lord's current attack is called off before the new target is written.
        ai_lords.abort_attack(ally);
    }
    a.ai_ally_order = ALLY_ORDER_ATTACK;
    a.ai_ally_target = target;
    a.ai_ally = asker;
    if (!human) return;
    if (is_local(ally)) say(kNetTextGroup, kAttackAskedText, asker, target);
    asking.ai_in_danger = 0;
}

// Each asker has one entry in the asked player's record, at asker - 1, so a second request
// overwrites the first and goods 0 with amount 0 clears it. Both values narrow to int16_t, which
// the diplomacy amount limit must respect.
void record_request(int32_t asked, int32_t asker, int32_t goods, int32_t amount) {
    PlayerRecord& r = players[asked];
    r.goods_request_kind[size_t(asker - 1)] = int16_t(goods);
    r.goods_request_amount[size_t(asker - 1)] = int16_t(amount);
}

void ask_goods(const Args& g) {
    const int32_t ally = g.a, asker = g.d, amount = g.c;
    const int32_t goods = goods_of_index(g.b);
    if (is_local(ally)) say(kNetTextGroup, kGoodsAskedText, asker, 0);
    if (net_session.slot_has_human(ally)) return record_request(ally, asker, goods, amount);
    // A computer lord sends at once, but only what he can spare: the asker's panel checked that
    // turns ago, and a forged chore not at all.
    if (goods == GOODS_GOLD) return;
    if (!ai_can_spare_goods(ally, goods, amount)) return lord_say_not_sent(ally);
    // The asker may have no room left, in which case nothing moves and the lord says nothing.
    if (move_goods(ally, asker, goods, amount) > 0) lord_say_sent(ally, asker);
}

int32_t gift_sound(int32_t goods) {
    if (goods == GOODS_IRON || goods == GOODS_GOLD) return kMetalGiftSound;
    // A range test, so the arms must stay next to each other in the goods numbering, from bows to
    // metal armour.
    if (goods >= GOODS_BOWS && goods <= GOODS_METAL_ARMOUR) return kArmsGiftSound;
    return kGoodsGiftSound;
}

void give(const Args& g) {
    const int32_t receiver = g.a, giver = g.d;
    const int32_t goods = goods_of_gift_kind(g.b);
    const int32_t moved = move_goods(giver, receiver, goods, g.c);
    // A gift that moves nothing makes no sound, sends no message and leaves the request open.
    if (moved <= 0) return;
    NetSession& n = net_session;
    if (is_local(receiver)) fx_manager.play_fx(gift_sound(goods));
    if (n.in_network_game()) {
        if (is_local(receiver)) {
            say(kAnswerTextGroup, kGiftReceivedText, giver, 0);
            say_amount(moved, goods, " - ", giver, receiver);
        }
        if (is_local(giver)) {
            say(kAnswerTextGroup, kGiftSentText, giver, 0);
            say_amount(moved, goods, "", giver, receiver);
        }
    }
    PlayerRecord& asked = players[giver];
    // Only the kind is compared, so a gift of 10 settles a request for 50.
    if (asked.goods_request_kind[size_t(receiver - 1)] == goods)
        record_request(giver, receiver, 0, 0);
    if (n.is_computer_slot(receiver)) lord_say_thanks(receiver, giver);
}

void drop_request(const Args& g) {
    const int32_t asker = g.a, asked = g.d;
    record_request(asked, asker, 0, 0);
    if (is_local(asker)) say(kAnswerTextGroup, kRequestDroppedText, asked, 0);
}

// Yes and no change the state alike, clearing the order and the asker's danger mark; they differ
// only in the message the asker sees.
void answer(const Args& g) {
    const int32_t asker = g.a, ally = g.d;
    PlayerRecord& a = players[ally];
    // Read before the order is cleared below, since afterwards an attack could no longer be told
    // from a call for help.
    const bool attack = a.ai_ally_order == ALLY_ORDER_ATTACK;
    const int32_t target = a.ai_ally_target;
    a.ai_ally_order = ALLY_ORDER_NONE;
    players[asker].ai_in_danger = 0;
    if (!is_local(asker)) return;
    const bool yes = g.action == DIPLOMACY_YES;
    if (attack)
        say(kAnswerTextGroup, yes ? kWillAttackText : kWontAttackText, ally, target);
    else
        say(kAnswerTextGroup, yes ? kWillHelpText : kWontHelpText, ally, 0);
}

}  // namespace

// Returns 0 for a button out of range, which goods_of_index in turn maps to no goods.
int32_t goods_index_of_button(int32_t button) {
    return button >= 1 && button <= kGoodsButtons ? kButtonIndex[size_t(button)] : 0;
}

// Accepts only an index that some button holds, so 4, which is not in the table, gives 0. An
// ordinary index is one below its goods number, as 5 is for goods 6; pitch has an index of its
// own. Index 0 needs the separate test because it fills the table's unused first place.
int32_t goods_of_index(int32_t index) {
    const bool offered = index > 0 && std::find(kButtonIndex.begin(), kButtonIndex.end(), index) !=
                                          kButtonIndex.end();
    if (!offered) return 0;
    return index == kPitchIndex ? GOODS_PITCH : index + 1;
}

// A gift kind is the index plus one, so kind 6 is looked up as index 5.
int32_t goods_of_gift_kind(int32_t kind) {
    return goods_of_index(kind - 1);
}

// Goes back from goods to button; an ordinary goods number that becomes index 8 is found at button
// 6. Goods without a button give 0.
int32_t button_of_goods(int32_t goods) {
    const int32_t index = goods == GOODS_PITCH ? kPitchIndex : goods - 1;
    for (int32_t b = 1; b <= kGoodsButtons; ++b)
        if (kButtonIndex[size_t(b)] == index && index != 0) return b;
    return 0;
}

// The amount a gift can really move: the least of what is offered, what the giver holds and,
// except for gold, what the receiver has room for. Negative stocks or room count as 0, and so do
// invalid slots or goods.
int32_t goods_gift_cut(int32_t giver, int32_t receiver, int32_t goods, int32_t amount) {
    if (!is_slot(giver) || !is_slot(receiver) || goods <= 0 || goods >= GOODS_KIND_COUNT) return 0;
    int32_t cut = std::min(amount, std::max(players[giver].goods[size_t(goods)], 0));
    if (goods != GOODS_GOLD)
        cut = std::min(cut, std::max(structure_table.goods_room(receiver, goods), 0));
    return std::max(cut, 0);
}

// Changes no player's state itself; the effect comes when chore_diplomacy runs. The words must be
// in the order the action expects, and d or c must name the issuer, or the chore is refused.
bool send_diplomacy(int32_t action, int32_t a, int32_t b, int32_t c, int32_t d) {
    NetSession& n = net_session;
    n.chore_args = {action, a, b, c, d, 0};
    return n.issue_chore(CHORE_DIPLOMACY);
}

void chore_diplomacy() {
    if (!transfer_chore_fields({s16(0), u32(1), u32(2), u32(3), u32(4)})) return;
    const auto& w = net_session.chore_args;
    // Copied out because chore_args is shared and the next chore issued overwrites it.
    const Args g{w[0], w[1], w[2], w[3], w[4]};
    const int32_t issuer = chore_issuer();
    if (!issuer || !valid_diplomacy(g, issuer)) return;
    switch (g.action) {
        case DIPLOMACY_ASK:
            return ask(g);
        case DIPLOMACY_ASK_GOODS:
            return ask_goods(g);
        case DIPLOMACY_GIVE:
            return give(g);
        case DIPLOMACY_DROP_REQUEST:
            return drop_request(g);
        // Only yes and no get this far, as valid_diplomacy has refused every unknown action.
        default:
            return answer(g);
    }
}
