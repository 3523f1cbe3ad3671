// The chat panel and the diplomacy panels: what they choose and send, and what they refuse
// before anything is sent.
#include "ui/diplomacy_panels.h"

#include <gtest/gtest.h>

#include <array>

#include "chimps/chimp_table.h"
#include "engine/sound/fx_manager.h"
#include "engine/text/edit_boxes.h"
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
#include "ui/build_menu.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"

namespace {

// A skirmish game: this machine's human in slot 1 and computer lords in the other slots; teams
// by the table, lords alive for the slots asked.
class DiplomacyPanelsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        MapPainter map(400);
        structure_table.construct();
        NetSession& n = net_session;
        n.reset_session_state();
        n.net_mode = NET_MODE_SKIRMISH_SETUP;
        // Chores are issued here but never run. The tests look at what waits in the ring, so goods
        // and gold stay as the test set them.
        n.chore_latency = 0;
        n.local_slot = 1;
        n.local_player_id = 1;
        n.slot_player_ids[1] = 1;
        game_session.game_mode = GAME_MODE_MAP_PLAY;
        game_session.turn = 10;
        screen_saved_words.second_turn = 0;
        // Has to reach past the rows alive() fills, which are 11 to 18 for slots 1 to 8.
        chimp_table.row_limit = 100;
        diplomacy_panels = {};
    }
    // Marks the slots as held by computer players only. No lord is put on the map; alive() does
    // that, and it matters only once the turn count is high enough for the lists to look for
    // living lords.
    static void lords(std::initializer_list<int32_t> slots) {
        for (int32_t s : slots)
            net_session.computer_slots[size_t(s)] = 3;
    }
    // The lord of slot s goes into row 10 + s, so a test kills one by clearing the status of that
    // row: 11 is this machine's own lord, 12 the one of slot 2.
    static void alive(std::initializer_list<int32_t> slots) {
        for (int32_t s : slots) {
            Chimp& c = chimp_table[10 + s];
            c.status = CHIMP_STATUS_ALIVE;
            c.type = CHIMP_LORD;
            c.player = int16_t(s);
        }
    }
    // The array is cut to the returned count, so one comparison checks the number of rows, their
    // order and their slots.
    static std::vector<int32_t> allies() {
        std::array<int32_t, kListRows> slots{};
        const int32_t n = list_allies(slots);
        return {slots.begin(), slots.begin() + n};
    }
    static std::vector<int32_t> enemies() {
        std::array<int32_t, kListRows> slots{};
        const int32_t n = list_enemies(slots);
        return {slots.begin(), slots.begin() + n};
    }
    // Counts the diplomacy chores still waiting in the ring. A refused offer must add none, so the
    // total shows how many offers were really sent.
    static int32_t pending_diplomacy() {
        int32_t n = 0;
        for (const Chore& c : net_session.chore_ring)
            n += chore_is_pending(c.status) && c.type == CHORE_DIPLOMACY;
        return n;
    }
};

TEST_F(DiplomacyPanelsTest, TheChatPanelChoosesRecipientsAndAlwaysKeepsTheSender) {
    NetSession& n = net_session;
    // Indexed by slot: 1 and 3 share team 1, which is why choosing the team gives exactly these
    // two.
    players.game_state.team_of_player = {0, 1, 2, 1, 4, 5, 6, 7, 8};
    using R = std::array<int32_t, kSlotCount>;
    struct Step {
        const char* what;
        int32_t code;
        bool toggle;
        R recipients;
    };
    // The rows build on each other, because a toggle changes the set the row before it left, so
    // their order matters. A negative code names a slot: -4 is slot 4. Choosing a slot replaces
    // the whole set, as the step from everyone to slot 4 shows, while toggling changes a single
    // entry. Slot 1, the sender, is set in every row.
    const Step steps[] = {
        {"none: the sender stays", 32, false, R{0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"all", 31, false, R{1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"slot 4 alone", -4, false, R{0, 1, 0, 0, 1, 0, 0, 0, 0}},
        {"slot 6 toggled in", -6, true, R{0, 1, 0, 0, 1, 0, 1, 0, 0}},
        {"slot 4 toggled out", -4, true, R{0, 1, 0, 0, 0, 0, 1, 0, 0}},
        {"the sender cannot toggle himself out", -1, true, R{0, 1, 0, 0, 0, 0, 1, 0, 0}},
        {"the team", 35, false, R{0, 1, 0, 1, 0, 0, 0, 0, 0}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.toggle)
            toggle_chat_recipient(st.code);
        else
            choose_chat_recipients(st.code);
        EXPECT_EQ(n.chat_recipients, st.recipients);
    }
    // The chat's allies button speaks its line only while speech is on.
    for (const int32_t speech : {0, 1}) {
        screen_manager.speech_flag = speech;
        // Forgets the line of the previous round, so what is found afterwards comes from this
        // press.
        fx_manager.remembered_speech.clear();
        choose_chat_recipients(69);
        EXPECT_EQ(fx_manager.remembered_speech, speech ? "Genie_11.wav" : "");
    }
    // Send ignores a blank line; a typed one reaches the sender's own chat.
    edit_boxes.set_field_text(4, "   ");
    choose_chat_recipients(33);
    // The ring starts at 0 after the reset and moves on before it stores, so the first message
    // sent lands in entry 1.
    EXPECT_EQ(n.chat_ring_index, 0);
    edit_boxes.set_field_text(4, "to my team");
    choose_chat_recipients(33);
    EXPECT_EQ(n.chat_ring_index, 1);
    EXPECT_STREQ(n.chat_ring_text[1].data(), "to my team");
}

TEST_F(DiplomacyPanelsTest, AlliesAndEnemiesAreListedInSlotOrderSixAtMost) {
    lords({2, 3, 4, 5, 6, 7, 8});
    players.game_state.team_of_player = {0, 1, 1, 1, 1, 1, 1, 1, 1};
    // All seven lords are on this team, but the list ends at six rows and slot 8 falls off. The
    // player's own slot is never one of his allies.
    EXPECT_EQ(allies(), (std::vector<int32_t>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(enemies(), (std::vector<int32_t>{}));
    // Only 3 and 5 remain on team 1. That 2 and 4 are allied with each other makes no difference:
    // both are enemies here.
    players.game_state.team_of_player = {0, 1, 5, 1, 5, 1, 6, 7, 8};
    EXPECT_EQ(allies(), (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(enemies(), (std::vector<int32_t>{2, 4, 6, 7, 8}));
    // After 400 turns the dead lords drop out; the list is empty while the own lord is dead.
    alive({1, 3, 4});
    game_session.turn = 400;
    EXPECT_EQ(allies(), (std::vector<int32_t>{3, 5}));
    game_session.turn = 401;
    EXPECT_EQ(allies(), (std::vector<int32_t>{3}));
    EXPECT_EQ(enemies(), (std::vector<int32_t>{4}));
    // Row 11 is the lord of slot 1. With him gone the allies are empty although 3 still lives, and
    // the chosen ally becomes 0.
    chimp_table[11].status = 0;
    EXPECT_EQ(allies(), (std::vector<int32_t>{}));
    EXPECT_EQ(chosen_ally(), 0);
}

TEST_F(DiplomacyPanelsTest, TheAnswerButtonsShowOnlyForARequestOfThatAlly) {
    // A player id makes slot 2 a human ally, while slot 3 is a computer lord. The two are judged
    // by different rules below.
    net_session.slot_player_ids[2] = 22;
    lords({3});
    PlayerRecord& me = players[1];
    EXPECT_FALSE(answer_buttons_shown(2));
    // A human ally's request is kept in the receiver's own record: the order, and in ai_ally the
    // slot it came from. Both must match before the buttons show.
    me.ai_ally_order = ALLY_ORDER_ATTACK;
    me.ai_ally = 2;
    EXPECT_TRUE(answer_buttons_shown(2));
    EXPECT_FALSE(answer_buttons_shown(3)) << "the request is the other ally's";
    me.ai_ally = 3;
    EXPECT_FALSE(answer_buttons_shown(3)) << "a lord's order is his own to keep";
    // Unlike the order above, this flag is read from the lord's own record, and it is what brings
    // up the buttons for a computer ally.
    players[3].ai_in_danger = 1;
    EXPECT_TRUE(answer_buttons_shown(3)) << "he waits for help";
}

TEST_F(DiplomacyPanelsTest, TheGiftsTheGivePanelRefusesAndTheOneItCuts) {
    lords({2});
    players.game_state.team_of_player = {0, 1, 1, 3, 4, 5, 6, 7, 8};
    DiplomacyPanels& d = diplomacy_panels;
    players[1].goods[GOODS_GOLD] = 300;
    // Pressing +500 twice offers 1,000.
    add_offer_amount(54);
    add_offer_amount(54);
    EXPECT_EQ(d.amount, 1000);
    d.amount = 500;
    // An amount alone is not an offer; no goods have been chosen since the panels were reset.
    EXPECT_EQ(give_offer(2), OfferRefusal::incomplete);
    d.goods_button = kGoodsButtons;  // gold
    EXPECT_EQ(give_offer(2), OfferRefusal::no_gold);
    // Giving away everything is allowed: 300 of 300 is sent, while 500 was refused.
    d.amount = 300;
    EXPECT_EQ(give_offer(2), OfferRefusal::sent);
    // Stone: the ally has no yard; then one with less room than the gift.
    finished_store(1, STRUCT_GOODS_YARD, GOODS_STONE, 40);
    d.goods_button = 3;
    // 45 is more than the 40 in stock, so the giver's own store is what refuses. With 40 that
    // check passes and the missing yard of the ally decides.
    d.amount = 45;
    EXPECT_EQ(give_offer(2), OfferRefusal::no_stock);
    d.amount = 40;
    EXPECT_EQ(give_offer(2), OfferRefusal::no_room);
    // The wood gives the ally a yard that can take stone, but with less room than the gift needs.
    finished_store(2, STRUCT_GOODS_YARD, GOODS_WOOD, 1);
    finished_store(2, STRUCT_GOODS_YARD, GOODS_STONE, 40);
    const int32_t room = structure_table.goods_room(2, GOODS_STONE);
    // The cut can only be seen if the room is smaller than the 40 offered, so the test stops here
    // otherwise.
    ASSERT_LT(room, 40);
    EXPECT_EQ(give_offer(2), OfferRefusal::sent);
    // The gold and the stone. The refused offers in between issued nothing.
    EXPECT_EQ(pending_diplomacy(), 2);
    EXPECT_EQ(net_session.chore_args[3], room) << "the amount sent is cut to the room";
    // The panel sends; the chores move the goods at their turn.
    EXPECT_EQ(players[1].goods[GOODS_GOLD], 300);
    // The amount buttons stop at the chore's bound.
    for (int32_t i = 0; i < 100; ++i)
        add_offer_amount(54);
    EXPECT_EQ(d.amount, kDiplomacyAmountLimit);
}

TEST_F(DiplomacyPanelsTest, AskingNeedsRoomHereAndALordThatCanSpare) {
    lords({2});
    players.game_state.team_of_player = {0, 1, 1, 3, 4, 5, 6, 7, 8};
    DiplomacyPanels& d = diplomacy_panels;
    d.goods_button = 7;  // bread, kept in the granary
    d.amount = 10;
    // Room on the asking side is checked first: the lord has no bread either, yet the refusal
    // names the room. Having no granary and having one that is too full give different notices and
    // spoken lines.
    EXPECT_EQ(ask_offer(2), OfferRefusal::no_room);
    EXPECT_EQ(players[1].trade_notice, 3);
    EXPECT_EQ(fx_manager.remembered_speech, "space_warning1.wav");
    // 245 loaves leave too little room for 10 more but enough for 2, which is why the smaller
    // amount below gets as far as the lord's own stock.
    finished_store(1, STRUCT_GRANARY, GOODS_BREAD, 245);
    EXPECT_EQ(ask_offer(2), OfferRefusal::no_room);
    EXPECT_EQ(players[1].trade_notice, 4);
    EXPECT_EQ(fx_manager.remembered_speech, "space_warning4.wav");
    d.amount = 2;
    EXPECT_EQ(ask_offer(2), OfferRefusal::cannot_spare) << "the lord holds no bread";
    d.goods_button = kGoodsButtons;
    EXPECT_EQ(ask_offer(2), OfferRefusal::cannot_spare) << "a lord never gives gold";
    finished_store(2, STRUCT_GRANARY, GOODS_BREAD, 50);
    d.goods_button = 7;
    EXPECT_EQ(ask_offer(2), OfferRefusal::sent);
    // Only the last request was sent; the four refused before it left nothing in the ring.
    EXPECT_EQ(pending_diplomacy(), 1);
}

TEST_F(DiplomacyPanelsTest, StandingsSortByTheKeysThenBySlotWithDeadLordsAtNothing) {
    lords({2, 3, 4});
    alive({1, 2, 3, 4});
    // Indexed by slot, with entry 0 unused. Slots 1 and 4 tie at 500 gold so that the troops have
    // to decide between them, and slot 3 is in debt.
    const std::array<int32_t, 5> gold = {0, 500, 900, -50, 500};
    const std::array<int32_t, 5> troops = {0, 20, 5, 30, 40};
    for (int32_t s = 1; s <= 4; ++s) {
        players[s].goods[GOODS_GOLD] = gold[size_t(s)];
        players[s].troops = troops[size_t(s)];
    }
    const auto rows = [](int32_t order) {
        std::array<int32_t, 8> slots{};
        const int32_t n = standings_rows(order, slots);
        return std::vector<int32_t>(slots.begin(), slots.begin() + n);
    };
    // Order 11 goes by gold first: 900 for slot 2, then the tie at 500, where 40 troops put 4
    // ahead of 1. Order 12 goes by troops: 40, 30, 20, 5.
    EXPECT_EQ(rows(11), (std::vector<int32_t>{2, 4, 1, 3}));
    EXPECT_EQ(rows(12), (std::vector<int32_t>{4, 3, 1, 2}));
    // Slot 2's lord falls: after 200 turns he sorts with nothing, ties going to the lower slot.
    chimp_table[12].status = 0;
    game_session.turn = 200;
    EXPECT_EQ(rows(11), (std::vector<int32_t>{2, 4, 1, 3}));
    game_session.turn = 201;
    // Slot 3 stays ahead of the fallen slot 2 although his gold is -50, so a debt does not put a
    // living lord below a dead one.
    EXPECT_EQ(rows(11), (std::vector<int32_t>{4, 1, 3, 2}));
    chimp_table[13].status = 0;
    // With both fallen, neither gold nor troops count any more, and 2 comes before 3 by slot
    // number.
    EXPECT_EQ(rows(11), (std::vector<int32_t>{4, 1, 2, 3}));
}

// The menu bar's allies and standings buttons show only with other players in the game (the
// allies button not in a campaign's skirmish, neither on the troop panel) and open their panels.
TEST_F(DiplomacyPanelsTest, TheMenuBarButtonsShowWithOtherPlayersAndOpenTheirPanels) {
    struct Case {
        int32_t net_mode, game_mode, kind;
        bool allies, standings;
    };
    // A single game hides both buttons. The campaign row differs from the skirmish rows in losing
    // only the allies button, and the last row shows that kind 61 hides both even in a network
    // game.
    for (const Case& c : {Case{NET_MODE_SINGLE, GAME_MODE_MAP_PLAY, 10, false, false},
                          Case{NET_MODE_NETWORK, GAME_MODE_MAP_PLAY, 10, true, true},
                          Case{NET_MODE_SKIRMISH_SETUP, GAME_MODE_MAP_PLAY, 20, true, true},
                          Case{NET_MODE_SKIRMISH_SETUP, GAME_MODE_COMBAT_CAMPAIGN, 10, false, true},
                          Case{NET_MODE_NETWORK, GAME_MODE_MAP_PLAY, 61, false, false}}) {
        net_session.net_mode = c.net_mode;
        game_session.game_mode = c.game_mode;
        screen_manager.current_kind = c.kind;
        EXPECT_EQ(menu_bar_diplomacy_shown(MENU_BAR_ALLIES), c.allies) << c.net_mode << c.kind;
        EXPECT_EQ(menu_bar_diplomacy_shown(MENU_BAR_STANDINGS), c.standings) << c.net_mode;
    }
    // The panels have to be registered before a press can open one.
    register_panel_descriptors();
    register_diplomacy_panels();
    screen_manager.current_kind = 10;
    net_session.net_mode = NET_MODE_SINGLE;
    // The press checks the same condition as the display, so a button that is not shown opens
    // nothing either.
    press_menu_bar_button(MENU_BAR_ALLIES);
    press_menu_bar_button(MENU_BAR_STANDINGS);
    EXPECT_LE(panel_manager.open_id, 0);
    net_session.net_mode = NET_MODE_NETWORK;
    press_menu_bar_button(MENU_BAR_ALLIES);
    EXPECT_EQ(panel_manager.open_id, PANEL_ALLIES);
    // A row chosen in the allies panel must not carry over: opening the standings sets it back to
    // -1.
    diplomacy_panels.chosen_row = 3;
    press_menu_bar_button(MENU_BAR_STANDINGS);
    EXPECT_EQ(panel_manager.open_id, PANEL_STANDINGS);
    EXPECT_EQ(diplomacy_panels.chosen_row, -1);
    // Leaves no panel open in the shared manager for the tests that follow.
    panel_manager.open_panel(-1, true);
}

}  // namespace
