/*
 * Runs the network session from start-up to leaving it and decides how many logic ticks a frame
 * runs. Connecting goes in steps: open_connection(0) builds the address and, on a host, opens the
 * session; a joiner next refreshes the session list with that address, and a nonzero join uses
 * join_guid. After that poll_connection has to be called until the connection is open or has
 * failed. The transport, the provider and the address are shared by these steps, and close drops
 * the connection and the lists.
 */
#include "net/net_session.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/core/code_page.h"
#include "engine/core/stopwatch.h"
#include "engine/text/edit_boxes.h"
#include "platform/clock.h"
#include "platform/os.h"
#include "rules/game_session.h"

NetSession net_session;

void NetSession::init() {
    // Value-initialised in place: the session is too large for a temporary on the stack.
    std::destroy_at(this);
    std::construct_at(this);
    local_player_id = kNoPlayerId;
    far_ahead_speed = 1;
    session_speed = 40;
    chore_overflow.reserve(kChoreRingSize);
    install_checksum_sources();
    object_checksums.allocate();
    reset_session_state();
    make_session_name();
    chosen_session = -1;
    lobby_client_path = platform::lobby_client_path();
    lobby_client_found = lobby_client_path.empty() ? 0 : 1;
    autosave_minutes = 10;
    entry_panel = NET_ENTRY_CONNECT;
    local_version_stamp = kVersionStamp;
}

int32_t NetSession::ticks_to_run(int32_t slot, uint32_t ms_per_logic_tick) {
    GameSession& session = game_session;
    // A speed of 0 would divide by zero in the slot length below.
    if (session.game_speed == 0) session.game_speed = 40;
    if (session.game_running != 1) return 0;

    int32_t speed;
    if (!in_network_game()) {
        turn_floor = session.turn;
        speed = session.game_speed;
    } else {
        // Every machine runs at the session's rate; the local speed factor does not apply.
        session.game_speed_factor = 1;
        speed = session_speed > 0 ? session_speed : 40;
        int32_t lowest = INT32_MAX, highest = INT32_MIN;
        for (int32_t s = 1; s <= 8; ++s) {
            if (slot_player_ids[size_t(s)] == kNoPlayerId) continue;
            // An entry of -1 holds no turn yet. It takes this machine's turn, so that a player not
            // yet heard from does not pass for the slowest and brake the others.
            if (heartbeat_turns[size_t(s)] == -1) heartbeat_turns[size_t(s)] = session.turn;
            lowest = std::min(lowest, heartbeat_turns[size_t(s)]);
            highest = std::max(highest, heartbeat_turns[size_t(s)]);
        }
        if (lowest != INT32_MAX) {
            slowest_turn = lowest;
            turn_floor = highest;
            int32_t own = heartbeat_turns[size_t(std::clamp(slot, 0, 8))];
            // The slowest machine keeps the full rate, since braking it would hold everyone back;
            // the others slow down once they are more than 5 turns ahead of it.
            if (own == lowest) {
                relative_turns = own - highest;
            } else {
                int32_t ahead = own - lowest;
                relative_turns = ahead;
                if (ahead > chore_latency + 75) {
                    speed = std::min(std::max(far_ahead_speed, 1), speed);
                } else if (ahead > 5) {
                    // At speed 40, being 20 turns ahead gives 40 - 10 = 30, while 50 ahead would
                    // give 10 and is held at 15.
                    speed = std::max(speed + (2 * (5 - ahead)) / 3, 15);
                }
            }
        }
    }

    const int32_t factor = session.game_speed_factor;
    const int32_t plain = 1000 / speed;
    int32_t slot_ms = plain;
    // At speed 40 the plain slot is 25 ms. A factor of -2 stretches it to 50, 3 shortens it to 8,
    // and 0 or 1 leaves it.
    if (factor < 0)
        slot_ms = (-1000 / speed) * factor;
    else if (factor > 1)
        slot_ms = plain / factor;
    // The slot can round down to 0, which the division below does not allow.
    if (slot_ms <= 0) slot_ms = 1;

    // The accumulator is the time owed: this frame's time goes in, and one slot for the tick it is
    // expected to run comes out.
    tick_accumulator += int32_t(frame_stopwatch.elapsed_ms) - slot_ms;
    if (tick_accumulator < 0) {
        // A frame that runs no tick gets its slot back. With 25 ms slots and 10 ms frames from 0,
        // the values go -15 (one tick), -30 back to -5 (none), -20 (one).
        if (tick_accumulator < -slot_ms) {
            tick_accumulator += slot_ms;
            return 0;
        }
        return 1;
    }
    // Catching up is capped at 2 or 3 ticks when ticks cost more than their slot, so a slow
    // machine does not fall into ever longer frames.
    const bool normal_speed = slot_ms == plain;
    const int32_t cost = int32_t(ms_per_logic_tick);
    // With a 25 ms slot, ticks costing over 25 ms allow 2 at once and those costing 18 to 25 ms
    // allow 3; the time still owed is dropped. The dearer case must be tested first, as it meets
    // the other condition too.
    if (cost > slot_ms && tick_accumulator >= 2 * slot_ms && normal_speed) {
        tick_accumulator = 0;
        return 2;
    }
    if (cost > 7 * slot_ms / 10 && tick_accumulator >= 2 * slot_ms && normal_speed) {
        tick_accumulator = 0;
        return 3;
    }
    if (tick_accumulator > 10 * slot_ms) {
        tick_accumulator = 0;
        return 11;
    }
    if (tick_accumulator > slot_ms) {
        // Owing 60 ms at 25 ms a slot gives q = 2, leaves 10 and runs 3 ticks: the extra one is
        // the slot already taken out above.
        int32_t q = tick_accumulator / slot_ms;
        tick_accumulator -= q * slot_ms;
        return q + 1;
    }
    return 1;
}

namespace {

constexpr char kSessionNamePrefix[] = "Vardelmont-";
constexpr char16_t kTcpIpName[] = u"TCP/IP";

}  // namespace

void NetSession::reset_connections() {
    list_scroll = 0;
    chosen_connection = 0;
    chosen_session = -1;
    session_list.clear();
    session_count = 0;
    enumerating = 0;
    session_address = {};
    list_connections();
    local_address_valid.fill(0);
    local_addresses.fill(0);
    const std::vector<uint32_t> addresses = platform::local_ipv4_addresses();
    for (size_t i = 0; i < std::min(addresses.size(), local_addresses.size()); ++i) {
        local_addresses[i] = addresses[i];
        local_address_valid[i] = 1;
    }
    reset_session_state();
}

// Linux has one way onto a network: the sockets over TCP/IP, no modems and no IPX.
void NetSession::list_connections() {
    for (auto& name : connection_names)
        name.clear();
    connection_names[0] = kTcpIpName;
    connection_count = 1;
    update_connection_type();
}

void NetSession::update_connection_type() {
    connection_type = CONNECTION_TCPIP;
}

void NetSession::select_service_provider(int32_t row) {
    // The row counts from the top of the visible list, so the scroll is added for the range check.
    if (row < 0 || list_scroll + row >= connection_count) return;
    chosen_connection = row;
    update_connection_type();
    edit_boxes.begin_edit(FIELD_HOST_ADDRESS);
}

platform::SessionResult NetSession::build_address(platform::SessionAddress& out) const {
    EditBoxes& fields = edit_boxes;
    out.host = fields.field_text(FIELD_HOST_ADDRESS);
    // A command-line join leaves "ADDRESS:PORT" in the address field; the host is the part
    // before the colon, and the port already stands in its own field.
    if (command_line_start && !is_host) {
        out.host = command_line_address.data();
        if (!out.host.empty() && out.host.back() == ':') out.host.pop_back();
    }
    // Anything but a port 1..65535 leaves the port to the default.
    out.port = uint16_t(port_number(fields.field_text(FIELD_PORT)));
    return platform::SessionResult::ok;
}

void NetSession::make_session_name() {
    session_name.fill(0);
    if (command_line_start) {
        std::copy(kCommandLineSessionName.begin(), kCommandLineSessionName.end(),
                  session_name.begin());
        return;
    }
    std::string narrow = kSessionNamePrefix;
    narrow += edit_boxes.field_text(FIELD_PLAYER_NAME);
    // One unit is held back so that the zero fill still ends the longest name.
    const int32_t n = int32_t(std::min(narrow.size(), kSessionNameUnits - 1));
    CodePage::to_wide(session_name.data(), narrow.c_str(), n);
}

platform::SessionResult NetSession::open_connection(int32_t join) {
    using platform::SessionResult;
    if (!session_provider) return SessionResult::not_open;
    SessionResult result = SessionResult::ok;
    if (join == 0) {
        if (transport) transport->close();
        transport = nullptr;
        session_provider->close();
        result = build_address(session_address);
        if (result != SessionResult::ok) return result;
        // A joiner opens nothing yet: ok here means the address is ready for the session list. The
        // id of an earlier session is cleared.
        if (!is_host) {
            join_guid = {};
            return SessionResult::ok;
        }
        make_session_name();
        const platform::SessionDescription description{std::u16string(session_name.data()),
                                                       platform::kSessionPlayerLimit, true};
        transport = session_provider->host(session_address, description, result);
    } else {
        transport = session_provider->join(join_guid, result);
    }
    if (!transport) return result;
    // Takes the player id at once if the connection is already open; a pending one is left to
    // later polls, as this call's result is not passed on.
    poll_connection();
    return result;
}

platform::SessionResult NetSession::poll_connection() {
    using platform::SessionState;
    if (!transport) return platform::SessionResult::not_open;
    transport->pump();
    switch (transport->state()) {
        case SessionState::open:
            local_player_id = transport->local_id();
            return platform::SessionResult::ok;
        case SessionState::connecting:
            return platform::SessionResult::pending;
        default:
            return platform::SessionResult::failed;
    }
}

void NetSession::enumerate_sessions(int32_t throttled) {
    // The choice is remembered by instance, because the rebuilt list may put the same session on
    // another row.
    platform::Guid chosen{};
    const int32_t chosen_index = list_scroll + chosen_session;
    if (chosen_session >= 0 && chosen_index < int32_t(session_list.size()))
        chosen = session_list[size_t(chosen_index)].instance;
    const uint32_t now = platform::clock_ms();
    // The unsigned difference stays right when the millisecond clock wraps round.
    if (enumerating || (throttled && uint32_t(now - enumeration_end_time) < kSessionEnumerateMs))
        return;
    session_list.clear();
    session_count = 0;
    enumerating = 1;
    if (session_provider) {
        // The answers to the requests so far, then a fresh request for the next refresh.
        session_list = session_provider->listings();
        session_provider->enumerate(session_address);
    }
    if (session_list.size() > platform::kMaxListedSessions)
        session_list.resize(platform::kMaxListedSessions);
    // Names are cut one unit short of the name buffer's length, leaving room for a terminating
    // zero.
    for (auto& listing : session_list)
        if (listing.name.size() >= kSessionNameUnits) listing.name.resize(kSessionNameUnits - 1);
    session_count = int32_t(session_list.size());
    enumerating = 0;
    choose_session_row(chosen);
    enumeration_end_time = platform::clock_ms();
}

void NetSession::choose_session_row(const platform::Guid& instance) {
    for (int32_t i = 0; i < session_count; ++i) {
        if (session_list[size_t(i)].instance != instance) continue;
        // Scrolls only when the row is out of view, and at most to where the last session stands
        // in the bottom row, or to 0 for a short list.
        if (i < list_scroll || i >= list_scroll + kVisibleSessionRows)
            list_scroll = std::max(0, std::min(i, session_count - kVisibleSessionRows));
        chosen_session = i - list_scroll;
        return;
    }
    list_scroll = 0;
    chosen_session = -1;
}

void NetSession::stop_session_enumeration() {
    if (session_provider) session_provider->stop_enumeration();
    enumerating = 0;
}

void NetSession::close_session_to_joiners() {
    if (!transport || !is_host) return;
    make_session_name();
    transport->describe(
        {std::u16string(session_name.data()), platform::kSessionPlayerLimit, false});
}

void NetSession::open_session_to_joiners() {
    if (!transport || !is_host) return;
    make_session_name();
    transport->describe({std::u16string(session_name.data()), platform::kSessionPlayerLimit, true});
}

// Leaves the session and forgets the lists.
void NetSession::close() {
    session_list.clear();
    session_count = 0;
    chosen_session = -1;
    for (auto& name : connection_names)
        name.clear();
    connection_count = 0;
    if (transport) transport->close();
    // A null transport is what makes poll_connection report not_open from here on.
    transport = nullptr;
    if (session_provider) session_provider->close();
    net_mode = NET_MODE_SINGLE;
    splinter_state = SPLINTER_STATE_IDLE;
    splinter_check_running = 0;
    command_line_start = 0;
    vote_state = 0;
    save_freeze = 0;
    reset_transfer_and_leaving();
}
