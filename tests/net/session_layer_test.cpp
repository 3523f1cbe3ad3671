// The session layer of NetSession over the in-memory network: the connection list, addresses
// from the panel's fields, session names, hosting and joining, the session list's refresh, the
// new host's duties in the set-up, and close.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/text/edit_boxes.h"
#include "frontend/setup_panels.h"
#include "net/net_session.h"
#include "platform/session_memory.h"
#include "platform/session_socket.h"
#include "tests/support/game_fixture.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace session_layer_test {

namespace {

using platform::SessionResult;

// Reads up to the first zero unit, so units left behind the terminator by an earlier, longer name
// do not take part in comparisons.
std::u16string name_of(const NetSession& n) {
    return std::u16string(n.session_name.data());
}

// The last value leaves the session open to joiners; a test that wants it shut clears joinable
// afterwards.
platform::SessionDescription described(const std::u16string& name) {
    return {name, platform::kSessionPlayerLimit, true};
}

class SessionLayerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // net_session is a global and close() leaves it with no connection rows, so the provider
        // is set and the list rebuilt before each test.
        net_session.session_provider = &network;
        net_session.reset_connections();
    }
    void TearDown() override {
        // The session is closed while its provider is still there. The pointer is then cleared
        // because net_session outlives the fixture, whose network dies with it.
        net_session.close();
        net_session.session_provider = nullptr;
        GameTest::TearDown();
    }
    platform::MemoryNetwork network;
};

TEST_F(SessionLayerTest, TheConnectionListHoldsOneTcpIpRow) {
    NetSession& n = net_session;
    EXPECT_EQ(n.connection_count, 1);
    EXPECT_EQ(n.connection_names[0], u"TCP/IP");
    EXPECT_EQ(n.connection_type, CONNECTION_TCPIP);
    // Choosing a real row also moves the typing focus to the host address field.
    n.select_service_provider(0);
    EXPECT_EQ(n.chosen_connection, 0);
    EXPECT_EQ(edit_boxes.active, FIELD_HOST_ADDRESS);
    // Set again by hand so the next check starts from a known row even if the one above failed.
    n.chosen_connection = 0;
    n.select_service_provider(1);  // no such row
    EXPECT_EQ(n.chosen_connection, 0);
}

TEST_F(SessionLayerTest, TheAddressComesFromTheHostAndPortFields) {
    // A port that cannot be used is no error: build_address still answers ok and gives port 0.
    // 65535 is the largest value 16 bits hold; 65536 would wrap and 99999999999 does not fit 32
    // bits, so both must come out as 0.
    struct Row {
        const char* host;
        const char* port;
        uint16_t expected_port;  // 0: the default
    } const rows[] = {
        {"", "", 0},
        {"", "0", 0},
        {"192.168.1.20", "2300", 2300},
        {"castle.example", "abc", 0},
        {"10.0.0.1", "65535", 65535},
        {"10.0.0.1", "65536", 0},
        {"10.0.0.1", "99999999999", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.host) + ":" + row.port);
        edit_boxes.set_field_text(FIELD_HOST_ADDRESS, row.host);
        edit_boxes.set_field_text(FIELD_PORT, row.port);
        // Starts with wrong values so that the rows with an empty host or port 0 prove both
        // members are written, not merely left alone.
        platform::SessionAddress a{"stale", 9};
        ASSERT_EQ(net_session.build_address(a), SessionResult::ok);
        EXPECT_EQ(a.host, row.host);
        EXPECT_EQ(a.port, row.expected_port);
    }
    // A joiner's open keeps the address, and the session list looks there.
    edit_boxes.set_field_text(FIELD_HOST_ADDRESS, "10.1.2.3");
    edit_boxes.set_field_text(FIELD_PORT, "2300");
    ASSERT_EQ(net_session.open_connection(0), SessionResult::ok);
    // With is_host unset, open_connection(0) makes no session; a joiner gets his transport from
    // open_connection(1), after choosing from the list.
    EXPECT_EQ(net_session.transport, nullptr);
    net_session.enumerate_sessions(0);
    // Exactly one search: opening as a joiner asks the network nothing by itself.
    ASSERT_EQ(network.enumerated.size(), 1u);
    EXPECT_EQ(network.enumerated[0].host, "10.1.2.3");
    EXPECT_EQ(network.enumerated[0].port, 2300);
}

TEST_F(SessionLayerTest, SessionNamesCarryThePlayerOrTheApplicationWord) {
    NetSession& n = net_session;
    edit_boxes.set_field_text(FIELD_PLAYER_NAME, "Ann");
    n.make_session_name();
    EXPECT_EQ(name_of(n), u"Vardelmont-Ann");
    // This flag replaces the whole name, so the player's name, still in its field, no longer
    // shows.
    n.command_line_start = 1;
    n.make_session_name();
    EXPECT_EQ(name_of(n), u"Ombrevia");
    // The longest player name still leaves the name terminated within its room.
    n.command_line_start = 0;
    // One byte less than the field's room, which leaves space for its terminator.
    edit_boxes.set_field_text(FIELD_PLAYER_NAME, std::string(kEditTextBytes - 1, 'x').c_str());
    n.make_session_name();
    EXPECT_LE(name_of(n).size(), kSessionNameUnits - 1);
    EXPECT_EQ(n.session_name.back(), 0);
    // The prefix with its dash is 11 units. It must survive whole, so an overlong name loses its
    // tail, not its front.
    EXPECT_EQ(name_of(n).substr(0, 11), u"Vardelmont-");
}

TEST_F(SessionLayerTest, HostingListsTheSessionUntilItClosesToJoiners) {
    NetSession& n = net_session;
    edit_boxes.set_field_text(FIELD_PLAYER_NAME, "Ann");
    // Must be set before the open: the same open_connection(0) hosts with it and only keeps the
    // address without it.
    n.is_host = 1;
    ASSERT_EQ(n.open_connection(0), SessionResult::ok);
    ASSERT_NE(n.transport, nullptr);
    EXPECT_EQ(n.local_player_id, n.transport->local_id());
    EXPECT_EQ(n.transport->host_id(), n.local_player_id);
    ASSERT_EQ(network.listings().size(), 1u);
    EXPECT_EQ(network.listings()[0].name, u"Vardelmont-Ann");
    // Only the listing goes. Opening to joiners again brings it back without hosting a second
    // time.
    n.close_session_to_joiners();
    EXPECT_TRUE(network.listings().empty());
    n.open_session_to_joiners();
    EXPECT_EQ(network.listings().size(), 1u);
}

TEST_F(SessionLayerTest, AJoinerListsTheSessionAndJoinsIt) {
    NetSession& n = net_session;
    network.description = described(u"Vardelmont-Bob");
    // Player 11 is the first on this network and so its host, as the host_id check below relies
    // on.
    network.join(11);
    n.is_host = 0;
    ASSERT_EQ(n.open_connection(0), SessionResult::ok);
    n.enumerate_sessions(0);
    ASSERT_EQ(n.session_count, 1);
    EXPECT_EQ(n.session_list[0].name, u"Vardelmont-Bob");
    // open_connection(1) joins the session named by join_guid, so the listing's instance has to be
    // copied here first.
    n.join_guid = n.session_list[0].instance;
    ASSERT_EQ(n.open_connection(1), SessionResult::ok);
    ASSERT_NE(n.transport, nullptr);
    EXPECT_EQ(n.poll_connection(), SessionResult::ok);
    // The joiner gets an id of his own, neither the host's 11 nor the value for no player.
    EXPECT_NE(n.local_player_id, 11);
    EXPECT_NE(n.local_player_id, kNoPlayerId);
    EXPECT_EQ(n.transport->host_id(), 11);
    // A session closed to joiners is neither listed nor joined.
    n.close();
    // Set again after the close so that the calls below have a provider, whatever close() left
    // there.
    n.session_provider = &network;
    network.description.joinable = false;
    n.enumerate_sessions(0);
    EXPECT_EQ(n.session_count, 0);
    // Vanishing from the list is not enough, since a joiner may have seen the session while it was
    // open. The join itself must be refused and leave no transport behind.
    EXPECT_EQ(n.open_connection(1), SessionResult::refused);
    EXPECT_EQ(n.transport, nullptr);
}

// A provider that lists what the test says, for the list's scrolling.
class ListedSessions final : public platform::SessionProvider {
public:
    // Replaced by the test between refreshes; listings() hands out whatever stands here at that
    // moment.
    std::vector<platform::SessionListing> list;
    SessionResult enumerate(const platform::SessionAddress&) override { return SessionResult::ok; }
    std::vector<platform::SessionListing> listings() override { return list; }
    void stop_enumeration() override {}
    // Hosting and joining fail with a null session, for this provider serves the list alone.
    platform::Session* host(const platform::SessionAddress&, const platform::SessionDescription&,
                            SessionResult& r) override {
        r = SessionResult::failed;
        return nullptr;
    }
    platform::Session* join(const platform::Guid&, SessionResult& r) override {
        r = SessionResult::failed;
        return nullptr;
    }
    void close() override {}
};

// Marks session i with first_tag + i in its first instance byte, so tag 3 sits at row 3 -
// first_tag. Negative tags wrap within the byte: with first_tag -12, row 0 holds 244 and row 15
// holds 3. Thirty rows stay distinct.
std::vector<platform::SessionListing> sessions(int32_t count, int32_t first_tag) {
    std::vector<platform::SessionListing> out(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        out[size_t(i)].instance[0] = uint8_t(first_tag + i);
    return out;
}

// chosen_session counts from list_scroll, not from the top of the list. The expected rows follow
// from a window of 10: in a list of 30 the scroll stops at 20. A session now at row 15 scrolls
// there and becomes visible row 0; one at row 25 gives scroll 20 and row 5; one at row 29 gives 20
// and 9.
TEST_F(SessionLayerTest, ARefreshKeepsTheChosenSessionInTheVisibleRows) {
    NetSession& n = net_session;
    ListedSessions listed;
    n.session_provider = &listed;
    // Closed and let go before the provider goes, whichever way the test ends.
    struct Leave {
        // Locals are destroyed in reverse order, so this runs while listed still exists; the
        // fixture's TearDown would come too late.
        ~Leave() {
            net_session.close();
            net_session.session_provider = nullptr;
        }
    } leave;
    struct Row {
        const char* what;
        int32_t count, first_tag;  // the list after the refresh; the chosen session has tag 3
        int32_t scroll, chosen;
    } const rows[] = {
        {"still visible", 30, 0, 0, 3},
        {"moved below the window", 30, -12, 15, 0},
        {"past the last full window", 30, -22, 20, 5},
        {"moved to the end", 30, -26, 20, 9},
        {"short list", 4, 0, 0, 3},
        {"gone", 30, 100, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each case starts from the same list, scrolled to the top with nothing chosen, so no case
        // inherits the scroll of the one before.
        listed.list = sessions(30, 0);
        n.list_scroll = 0;
        n.chosen_session = -1;
        n.enumerate_sessions(0);
        // With the scroll at 0, visible row 3 is list row 3, the session with tag 3.
        n.chosen_session = 3;
        listed.list = sessions(row.count, row.first_tag);
        // The refresh has to find the chosen session by its instance, since its row may have
        // changed.
        n.enumerate_sessions(0);
        EXPECT_EQ(n.session_count, row.count);
        EXPECT_EQ(n.list_scroll, row.scroll);
        EXPECT_EQ(n.chosen_session, row.chosen);
        // Scroll and visible row together must lead back to the same session, not just to the
        // expected numbers.
        if (row.chosen >= 0) {
            EXPECT_EQ(n.session_list[size_t(n.list_scroll + n.chosen_session)].instance[0], 3);
        }
    }
    // Throttled, the list is asked again only after three seconds.
    listed.list = sessions(2, 0);
    // The argument 0 asks at once and starts the waiting period that the calls with 1 respect.
    n.enumerate_sessions(0);
    listed.list = sessions(5, 0);
    n.enumerate_sessions(1);
    EXPECT_EQ(n.session_count, 2);
    // Advancing by exactly the period is enough; no extra millisecond is needed.
    advance_ms(kSessionEnumerateMs);
    n.enumerate_sessions(1);
    EXPECT_EQ(n.session_count, 5);
}

TEST_F(SessionLayerTest, BecomingHostInTheSetUpClosesTheTeamsPanelAndRenumbersTeams) {
    for (const bool in_game : {false, true}) {
        SCOPED_TRACE(in_game ? "in a game" : "in the set-up");
        platform::MemoryNetwork wire;
        // The order of joining matters: 11 is the first and therefore the host whose loss is
        // tested; this machine is 22.
        wire.join(11);
        NetSession& n = net_session;
        n.transport = wire.join(22);
        wire.join(33);
        n.net_mode = NET_MODE_NETWORK;
        n.is_host = 0;
        n.local_player_id = 22;
        n.slot_player_ids[2] = 22;
        n.slot_player_ids[3] = 33;
        n.local_slot = 2;
        // Slots 2 and 3 share team 3 beside a computer lord; the old host held no slot.
        n.computer_slots[1] = 1;
        n.slot_teams[1] = 0;
        n.slot_teams[2] = n.slot_teams[3] = 3;
        screen_manager.current_view = in_game ? VIEW_GAME : VIEW_GAME_SETUP;
        panel_manager.open_id = PANEL_TEAMS;  // as the set-up's teams button leaves it
        // The network picks the new host here, but NetSession learns of it only when
        // receive_packets runs.
        wire.drop(11);
        n.receive_packets();
        EXPECT_EQ(n.is_host, 1);
        EXPECT_EQ(teams_panel_open(), in_game);
        // In the set-up the shared team 3 becomes 1, the first number, as the lord's 0 means no
        // team. In a running game teams and panel stay as they were.
        EXPECT_EQ(n.slot_teams[2], in_game ? 3 : 1);
        // The in-game pass leaves the panel open, and the transport points into wire, which dies
        // at the end of this pass.
        panel_manager.open_id = -1;
        n.transport = nullptr;
    }
}

TEST_F(SessionLayerTest, CloseEndsTheSessionAndResetsItsWords) {
    NetSession& n = net_session;
    n.is_host = 1;
    ASSERT_EQ(n.open_connection(0), SessionResult::ok);
    // Kept because close() clears transport, while the session object can still be asked for its
    // state.
    platform::Session* hosted = n.transport;
    n.enumerate_sessions(0);
    // From here on each word gets a value other than its resting one, so the checks after close()
    // can tell a reset from a word never touched.
    n.net_mode = NET_MODE_NETWORK;
    n.splinter_state = SPLINTER_STATE_RESYNC;
    n.splinter_check_running = 1;
    n.command_line_start = 1;
    n.vote_state = 2;
    n.save_freeze = 1;
    n.chosen_session = 0;
    n.close();
    EXPECT_EQ(hosted->state(), platform::SessionState::closed);
    EXPECT_EQ(n.transport, nullptr);
    EXPECT_EQ(n.connection_count, 0);
    EXPECT_EQ(n.session_count, 0);
    EXPECT_TRUE(n.session_list.empty());
    EXPECT_EQ(n.chosen_session, -1);
    EXPECT_EQ(n.net_mode, NET_MODE_SINGLE);
    EXPECT_EQ(n.splinter_state, SPLINTER_STATE_IDLE);
    EXPECT_EQ(n.splinter_check_running, 0);
    EXPECT_EQ(n.command_line_start, 0);
    EXPECT_EQ(n.vote_state, 0);
    EXPECT_EQ(n.save_freeze, 0);
    EXPECT_TRUE(network.listings().empty());
}

// The game's own road over real sockets: this machine hosts through its fields, a second machine
// finds and joins it, and a ping from the joiner is answered by the host's receive loop.
TEST_F(SessionLayerTest, OverSocketsAJoinerReachesTheHostsReceiveLoop) {
    NetSession& n = net_session;
    platform::SocketProvider sockets(0);  // port field "0": a port the system gives
    n.session_provider = &sockets;
    // Gone before the provider, whichever way the test ends.
    struct Leave {
        ~Leave() {
            net_session.close();
            net_session.session_provider = nullptr;
        }
    } leave;
    edit_boxes.set_field_text(FIELD_PLAYER_NAME, "Ann");
    edit_boxes.set_field_text(FIELD_PORT, "0");
    n.is_host = 1;
    ASSERT_EQ(n.open_connection(0), SessionResult::ok);
    n.net_mode = NET_MODE_NETWORK;
    // The system chose the port during the open, so the joiner's address can be built only now.
    const uint16_t port = sockets.session_port();
    ASSERT_NE(port, 0);

    // Plays the second machine within this process. There is no second thread in the test, so the
    // loop below gives both sides their turns.
    platform::SocketProvider other(0);
    std::vector<platform::SessionListing> found;
    platform::Session* joiner = nullptr;
    std::vector<uint8_t> buffer(platform::kSessionMessageLimit);
    platform::Received r{};
    bool answered = false;
    // The limit makes a lost connection fail the test instead of hanging it.
    for (int round = 0; round < 4000 && !answered; ++round) {
        n.receive_packets();
        if (found.empty()) {
            // The search is repeated every 100 rounds until a listing arrives.
            if (round % 100 == 0) other.enumerate({"127.0.0.1", port});
            found = other.listings();
            if (found.empty()) continue;
            EXPECT_EQ(found[0].name, u"Vardelmont-Ann");
            SessionResult joined{};
            joiner = other.join(found[0].instance, joined);
            ASSERT_NE(joiner, nullptr);
        }
        // The join completes some rounds later, and local_id is used only once the state is open.
        // Slot 2 doubles as the mark that the ping has gone, so it is sent once.
        if (joiner->state() == platform::SessionState::open &&
            n.slot_player_ids[2] == kNoPlayerId) {
            n.slot_player_ids[1] = n.local_player_id;
            n.slot_player_ids[2] = joiner->local_id();
            const uint8_t ping[] = {PACKET_PING, 5};
            joiner->send(0, ping, platform::Delivery::guaranteed);
        }
        // Empties the queue each round. The |= keeps a pong already seen when other messages
        // follow; the 5 must come back from the host's own id.
        while (joiner->receive(r, buffer) == SessionResult::ok)
            answered |= r.event == platform::SessionEvent::message && r.size == 2 &&
                        buffer[0] == PACKET_PONG && buffer[1] == 5 && r.sender == n.local_player_id;
        usleep(1000);
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(n.transport->is_peer(joiner->local_id()));
    n.close();
    EXPECT_EQ(sockets.session(), nullptr);
}

}  // namespace

}  // namespace session_layer_test
