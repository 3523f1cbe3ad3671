// The network switches of the command line: "+connect ADDRESS:PORT" joins, "+host PORT" hosts,
// "+name NAME" names the player.
#include <strings.h>
#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/text/edit_boxes.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"

namespace {

constexpr int32_t kNameField = 0, kAddressField = 5, kPortField = 6, kChatField = 9;
constexpr int32_t kUnnamedGroup = 74, kUnnamedIndex = 48;
constexpr int32_t kHighestPort = 65535;

// A pair ends when the next switch follows: a plus sign, or a quote and a plus sign.
bool switch_follows(std::string_view text, size_t at) {
    if (at >= text.size()) return true;
    return text[at] == '+' || (text[at] == '"' && at + 1 < text.size() && text[at + 1] == '+');
}

bool is_switch(const std::string& name, const char* wanted) {
    return strcasecmp(name.c_str(), wanted) == 0;
}

// A session a command-line host opened carries the application word for its name; a player's
// own session ("Vardelmont-" and his name) is never joined from the command line.
bool is_command_line_session(const std::u16string& name) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return std::equal(name.begin(), name.end(), kCommandLineSessionName.begin(),
                      kCommandLineSessionName.end(),
                      [&](char16_t a, char16_t b) { return lower(a) == lower(b); });
}

}  // namespace

int32_t port_number(std::string_view text) {
    int32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    return port >= 1 && port <= kHighestPort ? port : 0;
}

std::vector<CommandLinePair> scan_command_line(std::string_view text) {
    std::vector<CommandLinePair> pairs;
    CommandLinePair pair;
    bool in_value = false, quoted = false;
    auto end_pair = [&] {
        if (!pair.name.empty() || !pair.value.empty()) pairs.push_back(std::move(pair));
        pair = {};
        in_value = false;
    };
    // A token that ends decides, by the character that follows, whether its value comes next.
    auto end_token = [&](size_t next) {
        if (in_value || switch_follows(text, next))
            end_pair();
        else
            in_value = true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            if (quoted) continue;
            // The blank after a closing quote belongs to neither token.
            end_token(i + 2);
            if (i + 1 < text.size() && text[i + 1] == ' ') ++i;
            continue;
        }
        if (c == ' ' && !quoted) {
            end_token(i + 1);
            continue;
        }
        std::string& token = in_value ? pair.value : pair.name;
        if (token.size() < kCommandLineTokenChars) token += c;
    }
    end_pair();
    return pairs;
}

void NetSession::parse_command_line(const char* command_line) {
    command_line_start = 0;
    if (!command_line || !*command_line) return;
    for (const CommandLinePair& p : scan_command_line(command_line)) {
        const std::string& value = p.value;
        if (is_switch(p.name, "+connect")) {
            command_line_start = 1;
            command_line_address.fill(0);
            const size_t colon = value.find(':');
            const size_t kept = std::min({colon == std::string::npos ? value.size() : colon + 1,
                                          value.size(), command_line_address.size() - 1});
            std::copy_n(value.begin(), kept, command_line_address.begin());
            command_line_port = colon == std::string::npos
                                    ? 0
                                    : port_number(std::string_view(value).substr(colon + 1));
            // The field takes what it has room for; the value may be longer.
            edit_boxes.set_field_text(kAddressField, value.c_str());
            if (command_line_port != 0)
                edit_boxes.set_field_text(kPortField, value.substr(colon + 1).c_str());
        } else if (is_switch(p.name, "+host")) {
            command_line_start = 1;
            command_line_host = 1;
            command_line_port = port_number(value);
            if (command_line_port != 0) edit_boxes.set_field_text(kPortField, value.c_str());
        } else if (is_switch(p.name, "+name")) {
            command_line_name = value;
        }
    }
    if (!command_line_start) return;
    // The player's name: the one he gave here, else the standing name for an unnamed player.
    if (edit_boxes.text[kNameField][0] == 0) {
        const char* name = !command_line_name.empty()
                               ? command_line_name.c_str()
                               : text_resources.get_text(kUnnamedGroup, kUnnamedIndex);
        edit_boxes.set_field_text(kNameField, name);
    }
    edit_boxes.active = kChatField;
    is_host = command_line_host;
    if (command_line_host) {
        // The reset empties the session's words, the host mark with them.
        reset_connections();
        is_host = 1;
        if (open_connection(0) != platform::SessionResult::ok) {
            // The program stays where it is, at the logos.
            close();
            return;
        }
        if (session_interface_hooks.begin_network_setup)
            session_interface_hooks.begin_network_setup();
        return;
    }
    entry_panel = NET_ENTRY_WAIT;
    lobby_connect_state = 0;
    if (session_interface_hooks.show_network_entry) session_interface_hooks.show_network_entry();
}

void NetSession::connect_from_lobby() {
    using platform::SessionResult;
    list_scroll = 0;
    if (lobby_connect_state == 0) {
        if (open_connection(0) != SessionResult::ok) return;
        lobby_connect_state = 1;
        enumerating = 0;
        chosen_session = -1;
        enumerate_sessions(0);
        return;
    }
    if (lobby_connect_state != 1) return;
    const auto joined = [this] {
        stop_session_enumeration();
        lobby_connect_state = 2;
        if (session_interface_hooks.begin_network_setup)
            session_interface_hooks.begin_network_setup();
    };
    if (transport) {
        // A join under way completes in the background.
        const SessionResult result = poll_connection();
        if (result == SessionResult::pending) return;
        if (result == SessionResult::ok) return joined();
        transport->close();
        transport = nullptr;
    } else {
        enumerate_sessions(1);
        for (const platform::SessionListing& listing : session_list) {
            if (!is_command_line_session(listing.name)) continue;
            join_guid = listing.instance;
            const SessionResult result = open_connection(1);
            if (result == SessionResult::ok) return joined();
            if (result == SessionResult::pending) return;
        }
    }
    // Nothing joined: the sessions are tried again from the next refresh of the list, so that a
    // game that turns joiners away is asked no more often than the list is.
    session_list.clear();
    session_count = 0;
}
