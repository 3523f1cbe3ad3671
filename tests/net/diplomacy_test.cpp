// Diplomacy between allies as the chore applies it on every machine: requests, answers and
// gifts, each cut to what exists at its turn, and the chat lines of the machines concerned.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "ai/ai_lords.h"
#include "engine/text/text_resources.h"
#include "net/chat.h"
#include "net/chore.h"
#include "net/diplomacy.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "tests/support/stores.h"

namespace diplomacy_test {

namespace {

constexpr int32_t kLocalId = 11, kAllyId = 22, kEnemyId = 44;
constexpr int32_t kLocal = 1, kAlly = 2, kLord = 3, kEnemy = 4;

// A network game: this machine slot 1 and a human ally in slot 2, a computer lord ally in slot
// 3, a human enemy in slot 4.
class DiplomacyTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        MapPainter map(400);
        structure_table.construct();
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        NetSession& n = net_session;
        n.reset_session_state();
        game_session.turn = 10;
        n.net_mode = NET_MODE_NETWORK;
        n.chore_latency = 0;
        n.local_player_id = kLocalId;
        n.local_slot = kLocal;
        n.slot_player_ids[kLocal] = kLocalId;
        n.slot_player_ids[kAlly] = kAllyId;
        n.slot_player_ids[kEnemy] = kEnemyId;
        n.computer_slots[kLord] = 5;
        players.game_state.team_of_player = {0, 1, 1, 1, 4, 5, 6, 7, 8};
    }
    // The chore as the slot's machine sends it, applied at its turn.
    static void from(int32_t id, int32_t action, int32_t a, int32_t b, int32_t c, int32_t d) {
        uint8_t p[18];
        const int16_t act = int16_t(action);
        std::memcpy(p, &act, 2);
        const int32_t words[4] = {a, b, c, d};
        std::memcpy(p + 2, words, 16);
        net_session.store_received_chore(CHORE_DIPLOMACY, id, game_session.turn, p);
        net_session.run_due_chores();
    }
    static int32_t& gold(int32_t p) { return players[p].goods[GOODS_GOLD]; }
    static int32_t lines_added(int32_t before) {
        return (net_session.chat_ring_index - before + kChatRingSize) % kChatRingSize;
    }
    static std::string newest_text() {
        return net_session.chat_ring_text[size_t(net_session.chat_ring_index)].data();
    }
};

TEST_F(DiplomacyTest, TheGoodsButtonsMapToIndexesAndKinds) {
    const int32_t goods[kGoodsButtons] = {
        GOODS_WOOD,   GOODS_HOPS,         GOODS_STONE,  GOODS_IRON,   GOODS_PITCH,
        GOODS_WHEAT,  GOODS_BREAD,        GOODS_CHEESE, GOODS_MEAT,   GOODS_APPLES,
        GOODS_ALE,    GOODS_METAL_ARMOUR, GOODS_FLOUR,  GOODS_BOWS,   GOODS_CROSSBOWS,
        GOODS_SPEARS, GOODS_PIKES,        GOODS_MACES,  GOODS_SWORDS, GOODS_LEATHER_ARMOUR,
        GOODS_GOLD};
    for (int32_t b = 1; b <= kGoodsButtons; ++b) {
        SCOPED_TRACE(b);
        const int32_t index = goods_index_of_button(b);
        EXPECT_EQ(goods_of_index(index), goods[b - 1]);
        EXPECT_EQ(goods_of_gift_kind(index + 1), goods[b - 1]);
        EXPECT_EQ(button_of_goods(goods[b - 1]), b);
    }
    EXPECT_EQ(goods_index_of_button(5), kPitchIndex);
    EXPECT_EQ(goods_index_of_button(21), kGoldIndex);
    for (int32_t outside : {0, 22, -1})
        EXPECT_EQ(goods_index_of_button(outside), 0);
    // Kind 7 is no gift kind (pitch travels as 8), nor are 30 and the unused kinds.
    for (int32_t kind : {0, 1, 5, 7, 25, 30})
        EXPECT_EQ(goods_of_gift_kind(kind), 0) << kind;
    for (int32_t index : {0, 4, 6, 24})
        EXPECT_EQ(goods_of_index(index), 0) << index;
}

TEST_F(DiplomacyTest, AGiftIsCutToWhatTheGiverHoldsAndTheReceiverCanStoreAtItsTurn) {
    // 500 gold offered while the treasury held it, applied after it fell to 300.
    gold(kLocal) = 500;
    ASSERT_TRUE(send_diplomacy(DIPLOMACY_GIVE, kAlly, GOODS_GOLD, 500, kLocal));
    gold(kLocal) = 300;
    const int32_t before = net_session.chat_ring_index;
    net_session.run_due_chores();
    EXPECT_EQ(gold(kLocal), 0);
    EXPECT_EQ(gold(kAlly), 300);
    EXPECT_EQ(net_session.goods_given[kLocal], 300);
    EXPECT_EQ(net_session.goods_received[kAlly], 300);
    // The giver's machine tells him what went.
    EXPECT_EQ(lines_added(before), 2);
    EXPECT_EQ(newest_text(), "300 " + std::string(text_resources.get_text(2, GOODS_GOLD)));

    // Stone: the giver holds 30, the ally's yard has room for less.
    finished_store(kLocal, STRUCT_GOODS_YARD, GOODS_STONE, 30);
    finished_store(kAlly, STRUCT_GOODS_YARD, GOODS_WOOD, 1);
    finished_store(kAlly, STRUCT_GOODS_YARD, GOODS_STONE, 40);
    const int32_t room = structure_table.goods_room(kAlly, GOODS_STONE);
    ASSERT_GT(room, 0);
    ASSERT_LT(room, 30);
    EXPECT_EQ(goods_gift_cut(kLocal, kAlly, GOODS_STONE, 500), room);
    from(kLocalId, DIPLOMACY_GIVE, kAlly, GOODS_STONE, 500, kLocal);
    EXPECT_EQ(players[kLocal].goods[GOODS_STONE], 30 - room);
    EXPECT_EQ(players[kAlly].goods[GOODS_STONE], 40 + room);
    EXPECT_EQ(net_session.goods_received[kAlly], 300 + players.sell_value(GOODS_STONE, room));
    EXPECT_EQ(net_session.goods_given[kLocal], net_session.goods_received[kAlly]);
}

TEST_F(DiplomacyTest, PitchIsAskedByItsIndexGivenAsKindEightAndStoredAsPitch) {
    // The ally asks this player for pitch: the request is kept as pitch, and this machine says so.
    int32_t before = net_session.chat_ring_index;
    from(kAllyId, DIPLOMACY_ASK_GOODS, kLocal, kPitchIndex, 12, kAlly);
    EXPECT_EQ(players[kLocal].goods_request_kind[kAlly - 1], GOODS_PITCH);
    EXPECT_EQ(players[kLocal].goods_request_amount[kAlly - 1], 12);
    EXPECT_EQ(lines_added(before), 1);
    // Given as kind 8, it moves the pitch and clears the request it answers.
    finished_store(kLocal, STRUCT_GOODS_YARD, GOODS_PITCH, 20);
    finished_store(kAlly, STRUCT_GOODS_YARD);
    from(kLocalId, DIPLOMACY_GIVE, kAlly, kPitchIndex + 1, 12, kLocal);
    EXPECT_EQ(players[kLocal].goods[GOODS_PITCH], 8);
    EXPECT_EQ(players[kAlly].goods[GOODS_PITCH], 12);
    EXPECT_EQ(players[kLocal].goods_request_kind[kAlly - 1], 0);
    // A request for gold, dismissed by the player asked.
    from(kAllyId, DIPLOMACY_ASK_GOODS, kLocal, kGoldIndex, 100, kAlly);
    EXPECT_EQ(players[kLocal].goods_request_kind[kAlly - 1], GOODS_GOLD);
    from(kLocalId, DIPLOMACY_DROP_REQUEST, kAlly, 0, 0, kLocal);
    EXPECT_EQ(players[kLocal].goods_request_kind[kAlly - 1], 0);
}

TEST_F(DiplomacyTest, AComputerLordGivesGoodsHeCanSpareButNeverGold) {
    finished_store(kLord, STRUCT_GOODS_YARD, GOODS_PITCH, 20);
    finished_store(kLocal, STRUCT_GOODS_YARD);
    gold(kLord) = 5000;
    from(kLocalId, DIPLOMACY_ASK_GOODS, kLord, kGoldIndex, 100, kLocal);
    EXPECT_EQ(gold(kLord), 5000);
    EXPECT_EQ(gold(kLocal), 0);
    EXPECT_EQ(players[kLord].goods_request_kind[kLocal - 1], 0);
    from(kLocalId, DIPLOMACY_ASK_GOODS, kLord, kPitchIndex, 15, kLocal);
    EXPECT_EQ(players[kLocal].goods[GOODS_PITCH], 15);
    EXPECT_EQ(players[kLord].goods[GOODS_PITCH], 5);
    EXPECT_EQ(net_session.goods_received[kLocal], players.sell_value(GOODS_PITCH, 15));
    // More than he holds: the panel's check made turns ago no longer holds, and nothing moves.
    from(kLocalId, DIPLOMACY_ASK_GOODS, kLord, kPitchIndex, 15, kLocal);
    EXPECT_EQ(players[kLord].goods[GOODS_PITCH], 5);
    EXPECT_TRUE(ai_can_spare_goods(kAlly, GOODS_GOLD, 100)) << "a human always can";
}

TEST_F(DiplomacyTest, RequestsToAttackOrHelpAndTheirAnswers) {
    int32_t before = net_session.chat_ring_index;
    from(kAllyId, DIPLOMACY_ASK, 0, kLocal, kAlly, kAskHelp);
    EXPECT_EQ(players[kLocal].ai_ally_order, ALLY_ORDER_HELP);
    EXPECT_EQ(players[kLocal].ai_ally, kAlly);
    EXPECT_EQ(players[kAlly].ai_in_danger, 1);
    EXPECT_EQ(lines_added(before), 1) << "the asked ally's machine shows the call";
    // This player answers yes: the order and the wait end; the answer shows on the asker's machine.
    before = net_session.chat_ring_index;
    from(kLocalId, DIPLOMACY_YES, kAlly, 0, 0, kLocal);
    EXPECT_EQ(players[kLocal].ai_ally_order, ALLY_ORDER_NONE);
    EXPECT_EQ(players[kAlly].ai_in_danger, 0);
    EXPECT_EQ(lines_added(before), 0);
    // This player asks the ally to attack the enemy, then withdraws it.
    players[kLocal].ai_in_danger = 1;
    from(kLocalId, DIPLOMACY_ASK, kEnemy, kAlly, kLocal, 2);
    EXPECT_EQ(players[kAlly].ai_ally_order, ALLY_ORDER_ATTACK);
    EXPECT_EQ(players[kAlly].ai_ally_target, kEnemy);
    EXPECT_EQ(players[kLocal].ai_in_danger, 0);
    before = net_session.chat_ring_index;
    from(kAllyId, DIPLOMACY_NO, kLocal, 0, 0, kAlly);
    EXPECT_EQ(players[kAlly].ai_ally_order, ALLY_ORDER_NONE);
    EXPECT_EQ(lines_added(before), 1) << "the refusal shows on the asker's machine";
    EXPECT_EQ(net_session.chat_entries[size_t(net_session.chat_ring_index)].recipient, kEnemy);
    // A computer lord whose army is not counted declines and takes no order.
    from(kLocalId, DIPLOMACY_ASK, 0, kLord, kLocal, kAskHelp);
    EXPECT_EQ(players[kLord].ai_ally_order, ALLY_ORDER_NONE);
}

TEST_F(DiplomacyTest, AHostileDiplomacyChoreChangesNothing) {
    gold(kLocal) = 1000;
    gold(kAlly) = 1000;
    finished_store(kLocal, STRUCT_GOODS_YARD, GOODS_WOOD, 20);
    finished_store(kAlly, STRUCT_GOODS_YARD, GOODS_WOOD, 20);
    struct Case {
        const char* what;
        int32_t from, action, a, b, c, d;
        ChoreRefusal why;
    };
    const Case cases[] = {
        {"the ally gives this player's gold", kAllyId, DIPLOMACY_GIVE, kAlly, GOODS_GOLD, 500,
         kLocal, ChoreRefusal::not_owner},
        {"the ally asks in this player's name", kAllyId, DIPLOMACY_ASK_GOODS, kLord, 1, 5, kLocal,
         ChoreRefusal::not_owner},
        {"an enemy as the ally", kAllyId, DIPLOMACY_ASK_GOODS, kEnemy, 1, 5, kAlly,
         ChoreRefusal::bad_payload},
        {"a negative gift", kAllyId, DIPLOMACY_GIVE, kLocal, GOODS_GOLD, -500, kAlly,
         ChoreRefusal::bad_payload},
        {"a huge gift", kAllyId, DIPLOMACY_GIVE, kLocal, GOODS_GOLD, 40000, kAlly,
         ChoreRefusal::bad_payload},
        {"slot 9", kAllyId, DIPLOMACY_GIVE, 9, GOODS_GOLD, 5, kAlly, ChoreRefusal::bad_payload},
        {"an empty slot", kAllyId, DIPLOMACY_GIVE, 6, GOODS_GOLD, 5, kAlly,
         ChoreRefusal::bad_payload},
        {"to himself", kAllyId, DIPLOMACY_GIVE, kAlly, GOODS_GOLD, 5, kAlly,
         ChoreRefusal::bad_payload},
        {"kind 7", kAllyId, DIPLOMACY_GIVE, kLocal, 7, 5, kAlly, ChoreRefusal::bad_payload},
        {"kind 30", kAllyId, DIPLOMACY_GIVE, kLocal, 30, 5, kAlly, ChoreRefusal::bad_payload},
        {"goods index 6", kAllyId, DIPLOMACY_ASK_GOODS, kLocal, 6, 5, kAlly,
         ChoreRefusal::bad_payload},
        {"an attack on an ally", kAllyId, DIPLOMACY_ASK, kLord, kLocal, kAlly, 1,
         ChoreRefusal::bad_payload},
        {"ask kind 7", kAllyId, DIPLOMACY_ASK, kEnemy, kLocal, kAlly, 7, ChoreRefusal::bad_payload},
        {"action 6", kAllyId, 6, kLocal, 0, 0, kAlly, ChoreRefusal::bad_payload},
        {"an answer for the enemy", kEnemyId, DIPLOMACY_YES, kLocal, 0, 0, kEnemy,
         ChoreRefusal::bad_payload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t refused = net_session.refusals[size_t(c.why)];
        const int32_t chat = net_session.chat_ring_index;
        from(c.from, c.action, c.a, c.b, c.c, c.d);
        EXPECT_EQ(net_session.refusals[size_t(c.why)], refused + 1);
        EXPECT_EQ(gold(kLocal), 1000);
        EXPECT_EQ(gold(kAlly), 1000);
        EXPECT_EQ(players[kLocal].goods[GOODS_WOOD], 20);
        EXPECT_EQ(players[kLocal].goods_request_kind, (std::array<int16_t, 8>{}));
        EXPECT_EQ(players[kLocal].ai_ally_order, ALLY_ORDER_NONE);
        EXPECT_EQ(net_session.chat_ring_index, chat);
    }
}

}  // namespace

}  // namespace diplomacy_test
