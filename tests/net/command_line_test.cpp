#include <gtest/gtest.h>

#include <string>

#include "engine/text/edit_boxes.h"
#include "net/net_session.h"
#include "tests/support/game_fixture.h"

namespace {

int32_t entry_views_shown = 0;

class CommandLineTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        entry_views_shown = 0;
        session_interface_hooks = {};
        session_interface_hooks.show_network_entry = [] { ++entry_views_shown; };
    }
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
        reset_game_state();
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
