// The way from the main menu into a network game: the connection panel, the session list and the
// network views, clicked through their own controls.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/text/edit_boxes.h"
#include "frontend/front_end_menus.h"
#include "frontend/game_setup_view.h"
#include "frontend/network_panels.h"
#include "frontend/setup_chat_box.h"
#include "frontend/setup_rules.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/session_memory.h"
#include "tests/frontend/front_end_clicks.h"
#include "tests/support/setup_packets.h"
#include "ui/chat_entry.h"
#include "ui/screen_manager.h"
#include "ui/window_proc.h"

namespace {

constexpr int32_t kDirectDraw7 = 0x700;
constexpr int32_t kHostId = 5;  // another machine's game, for the joining tests

// The panels over the in-memory network: this machine hosts on it or joins the game that a
// test's other machine holds there.
class NetworkPanelsTest : public FrontEndClickTest {
protected:
    void SetUp() override {
        FrontEndClickTest::SetUp();
        net_session.session_provider = &network;
        screen_manager.directx_level = kDirectDraw7;
        screen_manager.switch_screen(VIEW_MAIN_MENU, 0);
        frames(2);
        // The join waits for the host's answer, handling the window's events meanwhile: here
        // each round of the wait is a second.
        session_interface_hooks = {};
        session_interface_hooks.join_timed_out = return_to_connection_panel;
        session_interface_hooks.pump_window_events = [] { platform::fake_clock_advance(1000); };
    }
    void TearDown() override {
        network.on_send = nullptr;
        session_interface_hooks = {};
        net_session.close();
        net_session.session_provider = nullptr;
        FrontEndClickTest::TearDown();
    }
    // The other machine's game answers a joiner's query and gives him slot 2.
    void host_answers() {
        network.on_send = [this](const platform::MemoryNetwork::Sent& s) {
            if (s.from == kHostId) return;
            const int32_t type = setup_packets::type_of(s.bytes);
            if (type == CHORE_QUERY_HOST)
                inject_from_host(s.from, CHORE_HOST_REPLY, {});
            else if (type == CHORE_JOIN_SESSION)
                inject_from_host(s.from, CHORE_ASSIGN_SLOT, setup_packets::words({2}));
        };
    }
    void inject_from_host(int32_t to, int32_t type, const setup_packets::Bytes& payload) {
        const setup_packets::Bytes packet = setup_packets::chore_packet(type, payload);
        network.inject(to, kHostId, packet);
    }
    // The way from the connection panel to the game found, chosen in the session list.
    void find_the_hosts_game() {
        network.description = {u"Vardelmont-Ann", 8, true};
        network.join(kHostId);
        enter_network();
        edit_boxes.set_field_text(5, "127.0.0.1");
        click_in_panel(kJoinButton);
        ASSERT_EQ(popup_stack.current, PANEL_NETWORK_SESSIONS);
        frames(2);  // the answers of the first request show at the next
    }
    void enter_network() {
        const MenuButtonPlace& network = kMainMenuButtons[1];
        ASSERT_EQ(network.argument, 4);
        click({network.x, network.y, network.width, kMenuButtonHeight});
        frames(1);
    }

    platform::MemoryNetwork network;
};

TEST_F(NetworkPanelsTest, TheNetworkButtonOpensTheConnectionPanelAndBackLeadsToTheMenu) {
    edit_boxes.set_field_text(5, "left.over");
    enter_network();
    EXPECT_EQ(screen_manager.current_view, VIEW_NETWORK_ENTRY);
    EXPECT_EQ(popup_stack.current, PANEL_NETWORK_CONNECT);
    EXPECT_STREQ(edit_boxes.field_text(5), "");  // a fresh address
    // On this system one connection is offered, TCP/IP, chosen.
    const NetSession& n = net_session;
    EXPECT_EQ(n.connection_count, 1);
    EXPECT_EQ(n.connection_type, 4);
    click_in_panel(kConnectBackButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
    EXPECT_EQ(popup_stack.current, 0);
    EXPECT_EQ(n.net_mode, NET_MODE_SINGLE);
}

TEST_F(NetworkPanelsTest, HostingOpensTheSessionAndLeadsIntoTheSetUpAsItsHost) {
    enter_network();
    edit_boxes.set_field_text(0, "Aldric");
    click_in_panel(kHostButton);
    frames(1);
    const NetSession& n = net_session;
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    EXPECT_EQ(popup_stack.current, 0);
    EXPECT_EQ(n.is_host, 1);
    EXPECT_EQ(n.net_mode, NET_MODE_NETWORK);
    EXPECT_NE(n.transport, nullptr);
    EXPECT_STREQ(n.slot_names[1].data(), "Aldric");
}

TEST_F(NetworkPanelsTest, JoiningRemembersTheAddressListsTheGameFoundAndJoinsIt) {
    host_answers();
    find_the_hosts_game();
    EXPECT_STREQ(net_session.recent_hosts[0].data(), "127.0.0.1");
    const NetSession& n = net_session;
    ASSERT_EQ(n.session_count, 1);
    EXPECT_EQ(n.chosen_session, 0);  // the first found is chosen
    const uint32_t before = platform::clock_ms();
    click_in_panel(kSessionJoinButton);
    frames(2);
    EXPECT_LT(platform::clock_ms() - before, 2000u);  // the host answered at once
    EXPECT_EQ(screen_manager.current_view, VIEW_GAME_SETUP);
    EXPECT_EQ(popup_stack.current, 0);
    EXPECT_EQ(n.is_host, 0);
    EXPECT_EQ(n.net_mode, NET_MODE_NETWORK);
    EXPECT_NE(n.local_player_id, kNoPlayerId);
    EXPECT_EQ(n.host_answered, 1);
    net_session.receive_packets();  // the game loop's receive step, which the frames leave out
    EXPECT_EQ(n.local_slot, 2);     // the host's answer to the join
}

TEST_F(NetworkPanelsTest, AGameWhoseHostNeverAnswersLeadsBackToTheConnectionPanel) {
    find_the_hosts_game();
    ASSERT_EQ(net_session.session_count, 1);
    const uint32_t before = platform::clock_ms();
    click_in_panel(kSessionJoinButton);
    frames(2);
    EXPECT_GE(platform::clock_ms() - before, kJoinWaitMs);
    EXPECT_EQ(screen_manager.current_view, VIEW_NETWORK_ENTRY);
    EXPECT_EQ(popup_stack.current, PANEL_NETWORK_CONNECT);
    EXPECT_EQ(net_session.transport, nullptr);
    EXPECT_EQ(net_session.net_mode, NET_MODE_SINGLE);
}

TEST_F(NetworkPanelsTest, ARefusedJoinAndTheBackButtonBothReturnToAFreshConnectionPanel) {
    network.description = {u"Vardelmont-Ann", 8, true};
    network.join(kHostId);
    enter_network();
    click_in_panel(kJoinButton);
    frames(2);
    ASSERT_EQ(net_session.session_count, 1);
    network.description.joinable = false;  // the host closed it meanwhile
    click_in_panel(kSessionJoinButton);
    frames(2);
    EXPECT_EQ(screen_manager.current_view, VIEW_NETWORK_ENTRY);
    EXPECT_EQ(popup_stack.current, PANEL_NETWORK_CONNECT);
    EXPECT_EQ(net_session.transport, nullptr);
    EXPECT_EQ(net_session.connection_count, 1);

    // Closed to joiners, the game is not listed: nothing is chosen and the join does nothing.
    click_in_panel(kJoinButton);
    frames(2);
    EXPECT_EQ(net_session.session_count, 0);
    click_in_panel(kSessionJoinButton);
    EXPECT_EQ(popup_stack.current, PANEL_NETWORK_SESSIONS);
    EXPECT_EQ(net_session.transport, nullptr);
    click_in_panel(kSessionBackButton);
    EXPECT_EQ(popup_stack.current, PANEL_NETWORK_CONNECT);
    EXPECT_EQ(net_session.session_count, 0);
    EXPECT_EQ(net_session.connection_count, 1);
}

TEST_F(NetworkPanelsTest, RecallPutsTheRecentAddressesIntoTheFieldInTurnEmptyOnesIncluded) {
    remember_recent_host(net_session.recent_hosts, "10.0.0.7");
    remember_recent_host(net_session.recent_hosts, "10.0.0.8");
    enter_network();
    std::vector<std::string> recalled;
    for (int32_t k = 0; k < 5; ++k) {
        click_in_panel(kRecallButton);
        recalled.emplace_back(edit_boxes.field_text(5));
    }
    EXPECT_EQ(recalled, (std::vector<std::string>{"10.0.0.7", "10.0.0.8", "", "", "10.0.0.7"}));
}

TEST_F(NetworkPanelsTest, TheKickedNoticeGoesFiveSecondsAfterTheKickWhileThePanelStays) {
    enter_network();
    NetSession& n = net_session;
    n.kick_time = platform::clock_ms();
    advance_ms(kKickNoticeMs - 100);
    frames(1);
    EXPECT_NE(n.kick_time, 0u);
    advance_ms(200);
    frames(1);
    EXPECT_EQ(n.kick_time, 0u);
    EXPECT_EQ(popup_stack.current, PANEL_NETWORK_CONNECT);
}

TEST_F(NetworkPanelsTest, TheNetworkBackgroundLeadsBackToTheMenuUnlessAPanelIsOpen) {
    screen_manager.switch_screen(VIEW_NETWORK_BACKGROUND, 0);
    frames(1);
    popup_stack.open_popup(PANEL_NETWORK_WAIT);
    click(kBackgroundLeftBox);
    EXPECT_EQ(screen_manager.current_view, VIEW_NETWORK_BACKGROUND);
    popup_stack.close_all();
    click(kBackgroundLeftBox);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_MAIN_MENU);
}

TEST_F(NetworkPanelsTest, TheSetUpChatBoxScrollsWithinItsHistoryAndTakesTheTypedLine) {
    net_session.net_mode = NET_MODE_NETWORK;
    reset_game_setup();
    screen_manager.switch_screen(VIEW_GAME_SETUP, 0);
    frames(1);
    settle();
    EXPECT_TRUE(chat_entry_open());
    EXPECT_EQ(edit_boxes.active, kSetupChatField);
    for (int32_t k = 0; k < kSetupChatMostScroll + 3; ++k)
        click(kSetupChatUpArrow);
    EXPECT_EQ(setup_chat_scroll(), kSetupChatMostScroll);
    click(kSetupChatDownArrow);
    EXPECT_EQ(setup_chat_scroll(), kSetupChatMostScroll - 1);
    for (int32_t k = 0; k < kSetupChatMostScroll + 3; ++k)
        click(kSetupChatDownArrow);
    EXPECT_EQ(setup_chat_scroll(), 0);
    // Another field edited, a click on the line takes the typing back there.
    edit_boxes.begin_edit(0);
    EXPECT_FALSE(chat_entry_open());
    click(kSetupChatEntry);
    EXPECT_TRUE(chat_entry_open());
    // Enter sends the typed line, which comes back into this machine's history; a line of
    // spaces stays where it is and sends nothing.
    NetSession& n = net_session;
    n.local_slot = 1;
    n.slot_player_ids[1] = n.local_player_id = 11;
    const int32_t newest = n.chat_ring_index;
    for (const char* line : {"   ", "well met"}) {
        edit_boxes.set_field_text(kSetupChatField, line);
        main_window_proc(platform::Message{platform::MessageKind::key_down, platform::VK_RETURN});
        main_window_proc(platform::Message{platform::MessageKind::key_up, platform::VK_RETURN});
    }
    EXPECT_STREQ(edit_boxes.field_text(kSetupChatField), "");
    EXPECT_EQ(n.chat_ring_index, (newest + 1) % kChatRingSize);  // one line came, not two
    EXPECT_STREQ(n.chat_ring_text[size_t(n.chat_ring_index)].data(), "well met");
    // The back button moved below the box leaves the session for the connection panel.
    click(kSetupNetworkBackButton);
    frames(1);
    EXPECT_EQ(screen_manager.current_view, VIEW_NETWORK_ENTRY);
}

}  // namespace
