#include <gtest/gtest.h>

#include <string>

#include "engine/text/edit_boxes.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "platform/session_memory.h"
#include "tests/support/game_fixture.h"

namespace {

int32_t entry_views_shown = 0;
int32_t setups_begun = 0;

// Hosting and joining go to an in-memory network: no socket is opened.
class CommandLineTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        entry_views_shown = setups_begun = 0;
        session_interface_hooks = {};
        session_interface_hooks.show_network_entry = [] { ++entry_views_shown; };
        session_interface_hooks.begin_network_setup = [] { return ++setups_begun > 0; };
        use_memory_network();
    }
    void TearDown() override {
        net_session.close();
        net_session.session_provider = nullptr;
        GameTest::TearDown();
    }
    void use_memory_network() { net_session.session_provider = &network; }
    platform::MemoryNetwork network;
};

std::string field(int32_t f) {
    return edit_boxes.text[f];
}

}  // namespace

TEST_F(CommandLineTest, SwitchesFillTheSessionAndTheFields) {
    const std::string long_name(300, 'n');
    const std::string long_address = std::string(280, 'a') + ":2300";
    struct Case {
        const char* what;
        std::string line;
        int32_t start, host, port;
        std::string address, host_field, port_field, name;
    };
    const Case cases[] = {
        {"a join", "+connect 192.168.100.200:2300 +name Bob", 1, 0, 2300,
         "192.168.100.200:", "192.168.100.200:2300", "2300", "Bob"},
        {"host without a port", "+host 0", 1, 1, 0, "", "", "", ""},
        {"host on a port, switches in any case", "+HOST 2301", 1, 1, 2301, "", "", "2301", ""},
        {"a quoted value keeps its blanks", "+name \"Sir Bob the Bold\" +host 7", 1, 1, 7, "", "",
         "7", "Sir Bob the Bold"},
        {"a quoted switch", "\"+name\" Bob", 0, 0, 0, "", "", "", "Bob"},
        {"a switch followed by a switch", "+connect +name Bob", 1, 0, 0, "", "", "", "Bob"},
        {"an address without a port", "+connect host.example", 1, 0, 0, "host.example",
         "host.example", "", ""},
        {"ports that are not ports", "+connect h:23x +host 70000", 1, 1, 0, "h:", "h:23x", "", ""},
        {"unknown switches are ignored", "+hostile 5 +connector x +name Al", 0, 0, 0, "", "", "",
         "Al"},
        {"tokens are cut to 255", "+name " + long_name, 0, 0, 0, "", "", "",
         long_name.substr(0, 255)},
        // The address keeps 29 characters, the host field what it has room for; the colon and
        // port lie past the token's cut.
        {"an over-long address", "+connect " + long_address, 1, 0, 0, std::string(29, 'a'),
         std::string(249, 'a'), "", ""},
        {"nothing", "", 0, 0, 0, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_session.close();
        reset_game_state();
        use_memory_network();
        net_session.parse_command_line(c.line.c_str());
        const NetSession& n = net_session;
        EXPECT_EQ(n.command_line_start, c.start);
        EXPECT_EQ(n.command_line_host, c.host);
        EXPECT_EQ(n.command_line_port, c.port);
        EXPECT_EQ(std::string(n.command_line_address.data()), c.address);
        EXPECT_EQ(n.command_line_address.back(), 0);
        EXPECT_EQ(field(5), c.host_field);
        EXPECT_EQ(field(6), c.port_field);
        EXPECT_EQ(n.command_line_name, c.name);
    }
}

TEST_F(CommandLineTest, AJoinWaitsInTheEntryViewAndAHostDoesNot) {
    net_session.parse_command_line("+connect 127.0.0.1:2300 +name Bob");
    EXPECT_EQ(net_session.is_host, 0);
    EXPECT_EQ(net_session.entry_panel, 21);
    EXPECT_EQ(net_session.lobby_connect_state, 0);
    EXPECT_EQ(entry_views_shown, 1);
    // The name given fills an empty name field.
    EXPECT_EQ(field(0), "Bob");
    EXPECT_EQ(edit_boxes.active, 9);

    reset_game_state();
    use_memory_network();
    edit_boxes.set_field_text(0, "Alice");
    net_session.parse_command_line("+host 2300 +name Bob");
    EXPECT_EQ(net_session.is_host, 1);
    EXPECT_EQ(net_session.entry_panel, 17);
    EXPECT_EQ(entry_views_shown, 1);
    EXPECT_EQ(field(0), "Alice");

    // Without a network switch nothing is prepared.
    reset_game_state();
    net_session.parse_command_line("+name Bob -playmap");
    EXPECT_EQ(field(0), "");
    EXPECT_EQ(entry_views_shown, 1);
}

TEST_F(CommandLineTest, AHostOpensTheSessionAndGoesToTheSetUp) {
    NetSession& n = net_session;
    n.parse_command_line("+host 0 +name Ann");
    ASSERT_NE(n.transport, nullptr);
    EXPECT_EQ(n.is_host, 1);
    EXPECT_EQ(network.host(), n.transport->local_id());
    // The session carries the name a command-line join looks for.
    EXPECT_EQ(std::u16string(n.session_name.data()), u"Ombrevia");
    EXPECT_EQ(setups_begun, 1);
    EXPECT_EQ(entry_views_shown, 0);

    // A session that cannot be hosted is closed, and the program stays where it was.
    n.close();
    reset_game_state();
    n.session_provider = nullptr;
    n.parse_command_line("+host 0");
    EXPECT_EQ(n.transport, nullptr);
    EXPECT_EQ(n.net_mode, NET_MODE_SINGLE);
    EXPECT_EQ(setups_begun, 1);
}

TEST_F(CommandLineTest, AJoinLooksForTheCommandLineHostsSessionAndJoinsIt) {
    NetSession& n = net_session;
    // Another machine hosts; its session is listed under its description's name.
    ASSERT_NE(network.join(40), nullptr);
    network.description = {u"Vardelmont-Ann", platform::kSessionPlayerLimit, true};
    n.parse_command_line("+connect 10.1.2.3:2300");
    n.reset_connections();  // as the entry view does before the wait box opens

    // First frame: the connection opens and the host's address is asked, without ":PORT".
    n.connect_from_lobby();
    EXPECT_EQ(n.lobby_connect_state, 1);
    ASSERT_EQ(network.enumerated.size(), 1u);
    EXPECT_EQ(network.enumerated[0].host, "10.1.2.3");
    EXPECT_EQ(network.enumerated[0].port, 2300);

    // A player's own session is never joined from the command line; the search keeps the 3 s
    // pace however often the wait box asks.
    for (int32_t frame = 0; frame < 5; ++frame) {
        platform::fake_clock_advance(1000);
        n.connect_from_lobby();
    }
    EXPECT_EQ(n.lobby_connect_state, 1);
    EXPECT_EQ(n.transport, nullptr);
    EXPECT_EQ(network.enumerated.size(), 2u);

    // The command line's host is found in any case of its name and joined: the set-up begins.
    network.description.name = u"OMBREVIA";
    platform::fake_clock_advance(3000);
    n.connect_from_lobby();
    EXPECT_EQ(n.lobby_connect_state, 2);
    ASSERT_NE(n.transport, nullptr);
    EXPECT_EQ(n.transport->host_id(), 40);
    EXPECT_EQ(setups_begun, 1);
    n.connect_from_lobby();
    EXPECT_EQ(setups_begun, 1);
}

// Lists one command-line game and turns every joiner away.
class RefusingHost final : public platform::SessionProvider {
public:
    int32_t joins = 0;
    platform::SessionResult enumerate(const platform::SessionAddress&) override {
        return platform::SessionResult::ok;
    }
    std::vector<platform::SessionListing> listings() override {
        platform::SessionListing game;
        game.name = u"Ombrevia";
        return {game};
    }
    void stop_enumeration() override {}
    platform::Session* host(const platform::SessionAddress&, const platform::SessionDescription&,
                            platform::SessionResult& r) override {
        r = platform::SessionResult::failed;
        return nullptr;
    }
    platform::Session* join(const platform::Guid&, platform::SessionResult& r) override {
        ++joins;
        r = platform::SessionResult::refused;
        return nullptr;
    }
    void close() override {}
};

TEST_F(CommandLineTest, AGameThatTurnsTheJoinerAwayIsAskedOnlyAtTheListsPace) {
    NetSession& n = net_session;
    RefusingHost refusing;
    n.parse_command_line("+connect 127.0.0.1:2300");
    n.session_provider = &refusing;
    // Closed and let go before the provider goes, whichever way the test ends.
    struct Leave {
        ~Leave() {
            net_session.close();
            net_session.session_provider = nullptr;
        }
    } leave;
    n.connect_from_lobby();  // the connection opens, the list is asked
    // Nearly six seconds of frames: the first answer, then one refresh.
    for (int32_t frame = 0; frame < 29; ++frame) {
        platform::fake_clock_advance(200);
        n.connect_from_lobby();
    }
    EXPECT_EQ(refusing.joins, 2);
    EXPECT_EQ(n.lobby_connect_state, 1);
    EXPECT_EQ(setups_begun, 0);
}
