// Least code of the session layer until the sockets backend is built: one TCP/IP connection, no
// game is ever found and nothing opens.
#include "net/net_session.h"

namespace {
constexpr int32_t kTcpIp = 4;
}

const char* NetSession::connection_name(int32_t entry) const {
    return entry == 0 && connection_count > 0 ? "TCP/IP" : "";
}

const char* NetSession::session_name_of(int32_t) const {
    return "";
}

void NetSession::reset_connections() {
    connection_count = 1;
    list_scroll = 0;
    chosen_connection = 0;
    connection_type = kTcpIp;
    modem_count = 0;
    session_count = 0;
    chosen_session = -1;
    enumerating = 0;
    local_address_valid = {};
    reset_session_state();
    reset_ping_words();
}

void NetSession::select_service_provider(int32_t row) {
    if (list_scroll + row >= connection_count) return;
    chosen_connection = row;
    connection_type = kTcpIp;
}

int32_t NetSession::open_connection(int32_t) {
    return -1;
}

void NetSession::enumerate_sessions(int32_t) {}

void NetSession::stop_session_enumeration() {}
