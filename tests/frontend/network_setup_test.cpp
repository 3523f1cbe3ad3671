// The game set-up of a network game, clicked through its controls: every change the host makes
// goes to the other machines as its chore, a joiner only declares himself ready, and what the
// host sends shows on the joiner's screen.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/text/edit_boxes.h"
#include "frontend/map_lists.h"
#include "frontend/setup_rules.h"
#include "net/chore.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "tests/frontend/setup_view_fixture.h"
#include "tests/support/scripted_peers.h"
#include "tests/support/setup_packets.h"
#include "ui/screen_manager.h"

namespace network_setup_test {

namespace {

using namespace setup_packets;

constexpr int32_t kHost = 11, kJoiner = 22;

class NetworkSetupTest : public SetupViewTest {
protected:
    void TearDown() override {
        wire.reset();
        SetupViewTest::TearDown();
    }
    // A session of two machines, this one `local`, on the set-up screen before anyone joined.
    void open_setup(int32_t local) {
        wire = std::make_unique<ScriptedPeers>(
            std::initializer_list<ScriptedPeer>{{kHost, 1}, {kJoiner, 2}}, local, kHost);
        NetSession& n = net_session;
        n.reset_session_state();
        n.is_host = local == kHost ? 1 : 0;
        n.local_player_id = local;
        edit_boxes.set_field_text(0, local == kHost ? "Alda" : "Bran");
        // The host's answer waits for the joiner's query.
        if (local != kHost) wire->send_from(kHost, chore_packet(CHORE_HOST_REPLY, {}));
        ASSERT_TRUE(begin_network_setup());
        frames(1);
        settle();
    }
    void arrive(int32_t from, int32_t type, const Bytes& payload) {
        wire->send_from(from, chore_packet(type, payload));
        net_session.receive_packets();
    }
    // What the set-up sent, but the host's questions whether the others hold each listed map,
    // which go out whenever the list or the players change.
    std::vector<int32_t> sent_types() {
        std::vector<int32_t> out;
        for (const auto& s : wire->sent)
            if (type_of(s.bytes) != CHORE_CHECK_MAP_FILE) out.push_back(type_of(s.bytes));
        wire->sent.clear();
        return out;
    }
    // The joiner has joined the host and both have told who they are.
    void joiner_arrives() {
        arrive(kJoiner, CHORE_JOIN_SESSION, {0});
        arrive(kJoiner, CHORE_PLAYER_INFO, player_info(2, 0, 1, u"Bran"));
        frames(1);
        sent_types();
    }
    // How many map checks went out since the last look (every other packet dropped too).
    size_t map_checks_sent() {
        const size_t checks =
            size_t(std::count_if(wire->sent.begin(), wire->sent.end(),
                                 [](auto& s) { return type_of(s.bytes) == CHORE_CHECK_MAP_FILE; }));
        wire->sent.clear();
        return checks;
    }
    static int32_t row_of(int32_t slot) {
        for (int32_t r = 1; r <= 8; ++r)
            if (net_session.team_order[size_t(r)] == slot) return r;
        return 0;
    }

    // No button the set-up shows stands in its title's band, and the title keeps within it.
    static void expect_title_clear_of_buttons() {
        const SetupTitlePlace title = setup_title_place();
        const LayoutRect t = title.band;
        EXPECT_GE(title.text.x, t.x);
        EXPECT_LE(title.text.x + title.text.width, t.x + t.width);
        int32_t shown = 0;
        for (const Control& c : view_control_set.active_list->table) {
            if (c.kind_word < 0 || c.kind() != CONTROL_BUTTON || c.hidden || c.disabled || !c.draw)
                continue;
            ++shown;
            const bool apart = c.x + c.width <= t.x || t.x + t.width <= c.x ||
                               c.y + c.height <= t.y || t.y + t.height <= c.y;
            EXPECT_TRUE(apart) << "the button of argument " << c.argument << " at " << c.x << ","
                               << c.y;
        }
        EXPECT_GT(shown, 10);
    }

    std::unique_ptr<ScriptedPeers> wire;
};

// In a network set-up the back, ready, load and send-map buttons share the bottom row with it.
TEST_F(NetworkSetupTest, TheTitleStandsClearOfTheButtonsInASkirmishAndWithTwoPlayers) {
    enter_skirmish_setup();
    ASSERT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    expect_title_clear_of_buttons();
    open_setup(kHost);
    joiner_arrives();
    frames(2);
    ASSERT_TRUE(net_session.in_network_game());
    expect_title_clear_of_buttons();
}

TEST_F(NetworkSetupTest, TheHostsChangesGoOutAsChoresAndTheStartWaitsForEveryone) {
    open_setup(kHost);
    NetSession& n = net_session;
    ASSERT_EQ(n.local_slot, 1);
    ASSERT_STREQ(game_setup.map_name.data(), "Islet");
    joiner_arrives();
    ASSERT_EQ(n.slot_player_ids[2], kJoiner);
    EXPECT_STREQ(n.slot_names[2].data(), "Bran");
    EXPECT_NE(start_position_of_slot(2), 0);

    click(kSetupReadyButton);
    EXPECT_EQ(n.slot_ready[1], 1);
    EXPECT_EQ(sent_types(), (std::vector<int32_t>{CHORE_SLOT_STATE, CHORE_GAME_SETTINGS}));
    click(kSetupHandicapButton, 4 * kHandicapSpacing);
    EXPECT_EQ(game_setup.handicap, 5);
    EXPECT_EQ(sent_types(), (std::vector<int32_t>{CHORE_GAME_SETTINGS}));
    click(kSetupMapRow, 0, 20);
    EXPECT_STREQ(game_setup.map_name.data(), "Marsh");
    const std::vector<int32_t> map_sent = sent_types();
    EXPECT_EQ(std::count(map_sent.begin(), map_sent.end(), CHORE_SELECT_MAP), 1);
    EXPECT_EQ(std::count(map_sent.begin(), map_sent.end(), CHORE_SLOT_STATE), 1);

    // Nine lords on offer open the larger panel; the lord goes out with his position.
    offer_lords(9);
    click(kSetupAddLordButton);
    EXPECT_EQ(panel_manager.open_id, PANEL_ADD_COMPUTER_PLAYER_LARGE);
    click_lord(9);
    EXPECT_EQ(n.computer_slots[3], 9);
    const std::vector<int32_t> lord_sent = sent_types();
    EXPECT_EQ(std::count(lord_sent.begin(), lord_sent.end(), CHORE_SET_COMPUTER_PLAYER), 1);
    // The host's renumbered teams follow the new lord, with the slots again.
    EXPECT_EQ(std::count(lord_sent.begin(), lord_sent.end(), CHORE_TEAM_TABLE), 1);
    EXPECT_GE(std::count(lord_sent.begin(), lord_sent.end(), CHORE_SLOT_STATE), 1);
    click_in_panel(kLordCloseX, kLordCloseY, 90, 28);
    frames(1);
    click(kSetupRemoveButton, 0, 20 * (row_of(3) - 1));
    EXPECT_EQ(n.computer_slots[3], 0);
    const std::vector<int32_t> removed = sent_types();
    EXPECT_EQ(std::count(removed.begin(), removed.end(), CHORE_REMOVE_COMPUTER_PLAYER), 1);

    // The joiner is not ready: no start.
    EXPECT_FALSE(setup_can_start());
    click(kSetupStartButton);
    EXPECT_TRUE(sent_types().empty());
    Bytes ready = words({1, 0, -1, 0});
    ready.resize(ready.size() + 9, 0);
    put(ready, kAllFree.data(), kAllFree.size());
    arrive(kJoiner, CHORE_SLOT_STATE, ready);
    EXPECT_EQ(n.slot_ready[2], 1);
    EXPECT_NE(start_position_of_slot(2), 0);  // a joiner's positions are not taken
    frames(1);
    ASSERT_TRUE(setup_can_start());
    click(kSetupStartButton);
    const std::vector<int32_t> start = sent_types();
    // The greeting, the settings, the slot table every machine starts from, then the start
    // (applied here too, so the game runs on).
    const auto at = [&](int32_t type) { return std::find(start.begin(), start.end(), type); };
    ASSERT_NE(at(CHORE_START_GAME), start.end());
    EXPECT_EQ(start.front(), CHORE_HOST_HELLO);
    EXPECT_LT(at(CHORE_GAME_SETTINGS), at(CHORE_START_GAME));
    EXPECT_LT(at(CHORE_GAME_SETTINGS), at(CHORE_SLOT_TABLE));
    EXPECT_LT(at(CHORE_SLOT_TABLE), at(CHORE_START_GAME));
    EXPECT_EQ(screen_manager.requested_view, VIEW_GAME);
}

// A joiner without some lords' layouts: the host offers only the lords both have, his lord panel
// takes the size of the new offer, and a computer player of a lord now missing leaves.
TEST_F(NetworkSetupTest, AJoinerLackingLordsTakesThemOffTheHostsOffer) {
    open_setup(kHost);
    NetSession& n = net_session;
    arrive(kJoiner, CHORE_JOIN_SESSION, {0});
    frames(1);
    click(kSetupAddLordButton);
    ASSERT_EQ(panel_manager.open_id, PANEL_ADD_COMPUTER_PLAYER_LARGE);  // all sixteen
    click_lord(9);
    click_lord(2);
    ASSERT_EQ(n.computer_slots[3], 9);
    ASSERT_EQ(n.computer_slots[4], 2);
    sent_types();
    Bytes info = words({2, 0, 1});
    put_name(info, u"Bran", 250);
    for (int32_t lord = 1; lord <= 20; ++lord)
        put32(info, lord <= 8 ? 1 : 0);  // lords 1..8 only, then the spare words
    arrive(kJoiner, CHORE_PLAYER_INFO, info);
    frames(1);
    EXPECT_EQ(ai_castle_builder.selectable_lords.count, 8);
    EXPECT_EQ(n.computer_slots[3], 0);
    EXPECT_EQ(n.computer_slots[4], 2);
    const std::vector<int32_t> sent = sent_types();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CHORE_REMOVE_COMPUTER_PLAYER), 1);
    EXPECT_EQ(panel_manager.open_id, PANEL_ADD_COMPUTER_PLAYER);
}

// The host asks about its maps when the list or the players change, not after every change of
// the set-up, and a map someone lacks stays marked until it asks again.
TEST_F(NetworkSetupTest, TheHostAsksAboutItsMapsOnlyWhenTheListOrThePlayersChange) {
    open_setup(kHost);
    NetSession& n = net_session;
    const size_t listed = size_t(map_list.count);
    ASSERT_GE(listed, 2u);
    EXPECT_EQ(map_checks_sent(), listed);
    arrive(kJoiner, CHORE_JOIN_SESSION, {0});
    frames(1);
    EXPECT_EQ(map_checks_sent(), listed);  // the new player hears about every map

    const int32_t lacking = map_list.selected_entry();
    arrive(kJoiner, CHORE_MAP_FILE_STATUS, words({0, lacking}));
    arrive(kJoiner, CHORE_PLAYER_INFO, player_info(2, 0, 1, u"Bran"));
    frames(1);
    click(kSetupHandicapButton, 4 * kHandicapSpacing);
    frames(1);
    click(kSetupReadyButton);
    frames(1);
    EXPECT_EQ(map_checks_sent(), 0u);
    EXPECT_EQ(n.map_ready[size_t(lacking)], 0);
    EXPECT_FALSE(setup_can_start());

    // The joiner leaves: his lack goes with him, and the maps are asked about again.
    n.slot_player_ids[2] = -1;
    n.setup_dirty = 1;
    frames(1);
    EXPECT_EQ(map_checks_sent(), listed);
    EXPECT_EQ(n.map_ready[size_t(lacking)], 1);
}

TEST_F(NetworkSetupTest, AJoinerShowsTheHostsSetUpAndOnlyDeclaresHimselfReady) {
    open_setup(kJoiner);
    NetSession& n = net_session;
    EXPECT_EQ(n.local_slot, 0);
    arrive(kHost, CHORE_ASSIGN_SLOT, words({2}));
    ASSERT_EQ(n.local_slot, 2);
    SlotTableArgs table{{-1, kHost, kJoiner, -1, -1, -1, -1, -1, -1}, {}, {}, kNoNames, kAllFree};
    table.positions[1] = 1;  // the joiner starts at the host's second position
    table.positions[0] = 0;
    arrive(kHost, CHORE_SLOT_TABLE, slot_table(table));
    arrive(kHost, CHORE_SELECT_MAP, select_map(1, u"Marsh"));
    arrive(kHost, CHORE_PLAYER_INFO, player_info(1, 0, 0, u"Alda"));
    arrive(kHost, CHORE_HOST_HELLO, words({1, 1}));
    frames(2);
    EXPECT_STREQ(game_setup.map_name.data(), "Marsh");
    EXPECT_STREQ(map_list.entry_name(map_list.selected_entry()), "Marsh");
    // The host's positions stand: the joiner's screen gives out none of its own.
    EXPECT_EQ(start_position_of_slot(2), 2);
    EXPECT_EQ(start_position_of_slot(1), 1);
    EXPECT_STREQ(n.slot_names[1].data(), "Alda");
    EXPECT_STREQ(n.slot_names[2].data(), "Bran");
    sent_types();

    // A map this machine lacks: the host's choice stands by name, no local map taken for it.
    arrive(kHost, CHORE_SELECT_MAP, select_map(4, u"Faraway"));
    frames(2);
    EXPECT_STREQ(game_setup.map_name.data(), "Faraway");
    EXPECT_LT(map_list.selected_entry(), 0);
    arrive(kHost, CHORE_SELECT_MAP, select_map(1, u"Marsh"));
    frames(2);
    EXPECT_STREQ(map_list.entry_name(map_list.selected_entry()), "Marsh");

    // The host's list is the host's: a click on it changes nothing here.
    click(kSetupMapRow);
    EXPECT_STREQ(game_setup.map_name.data(), "Marsh");
    EXPECT_TRUE(sent_types().empty());
    click(kSetupReadyMark, 0, 20 * (row_of(2) - 1));
    EXPECT_EQ(n.slot_ready[2], 1);
    EXPECT_EQ(sent_types(), (std::vector<int32_t>{CHORE_SLOT_STATE}));
}

// Back in a network set-up leaves the session: the joiner is back at the connection panel with
// the session closed, so that the host's start can never draw him into the game, and the host
// frees his slot when the session tells it he is gone.
TEST_F(NetworkSetupTest, BackLeavesTheSessionAndTheHostFreesTheSlot) {
    open_setup(kJoiner);
    NetSession& n = net_session;
    arrive(kHost, CHORE_ASSIGN_SLOT, words({2}));
    ASSERT_EQ(n.local_slot, 2);
    frames(1);
    click(kSetupNetworkBackButton);
    frames(1);
    EXPECT_EQ(n.transport, nullptr);
    EXPECT_FALSE(n.in_network_game());
    EXPECT_EQ(screen_manager.current_view, VIEW_NETWORK_ENTRY);
    // The host's start, had it come, finds nobody to start here.
    n.receive_packets();
    frames(2);
    EXPECT_EQ(screen_manager.current_view, VIEW_NETWORK_ENTRY);
    EXPECT_NE(screen_manager.requested_view, VIEW_GAME);
    wire.reset();

    open_setup(kHost);
    joiner_arrives();
    ASSERT_EQ(n.slot_player_ids[2], kJoiner);
    ASSERT_EQ(n.slot_ready[2], 0);
    wire->network.drop(kJoiner);
    n.receive_packets();
    frames(1);
    EXPECT_EQ(n.slot_player_ids[2], kNoPlayerId);
    EXPECT_EQ(n.slot_names[2][0], 0);
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
}

}  // namespace

}  // namespace network_setup_test
