#include "net/net_session.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/core/stopwatch.h"
#include "platform/os.h"
#include "ui/screen_manager.h"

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
    lobby_client_path = platform::lobby_client_path();
    lobby_client_found = lobby_client_path.empty() ? 0 : 1;
    autosave_minutes = 10;
}

int32_t NetSession::ticks_to_run(int32_t slot, uint32_t ms_per_logic_tick) {
    ScreenManager& sm = screen_manager;
    if (sm.game_speed == 0) sm.game_speed = 40;
    if (sm.game_running != 1) return 0;

    int32_t speed;
    if (!in_network_game()) {
        turn_floor = sm.turn;
        speed = sm.game_speed;
    } else {
        // Every machine runs at the session's rate; the local speed factor does not apply.
        sm.game_speed_factor = 1;
        speed = session_speed > 0 ? session_speed : 40;
        int32_t lowest = INT32_MAX, highest = INT32_MIN;
        for (int32_t s = 1; s <= 8; ++s) {
            if (slot_player_ids[size_t(s)] == kNoPlayerId) continue;
            if (heartbeat_turns[size_t(s)] == -1) heartbeat_turns[size_t(s)] = sm.turn;
            lowest = std::min(lowest, heartbeat_turns[size_t(s)]);
            highest = std::max(highest, heartbeat_turns[size_t(s)]);
        }
        if (lowest != INT32_MAX) {
            slowest_turn = lowest;
            turn_floor = highest;
            int32_t own = heartbeat_turns[size_t(std::clamp(slot, 0, 8))];
            if (own == lowest) {
                relative_turns = own - highest;
            } else {
                int32_t ahead = own - lowest;
                relative_turns = ahead;
                if (ahead > chore_latency + 75) {
                    speed = std::min(std::max(far_ahead_speed, 1), speed);
                } else if (ahead > 5) {
                    speed = std::max(speed + (2 * (5 - ahead)) / 3, 15);
                }
            }
        }
    }

    const int32_t factor = sm.game_speed_factor;
    const int32_t plain = 1000 / speed;
    int32_t slot_ms = plain;
    if (factor < 0)
        slot_ms = (-1000 / speed) * factor;
    else if (factor > 1)
        slot_ms = plain / factor;
    if (slot_ms <= 0) slot_ms = 1;

    tick_accumulator += int32_t(frame_stopwatch.elapsed_ms) - slot_ms;
    if (tick_accumulator < 0) {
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
        int32_t q = tick_accumulator / slot_ms;
        tick_accumulator -= q * slot_ms;
        return q + 1;
    }
    return 1;
}

namespace {

// Takes the argument after a switch: a quoted string or the next word.
std::string switch_argument(const std::string& line, size_t at) {
    while (at < line.size() && line[at] == ' ')
        ++at;
    if (at < line.size() && line[at] == '"') {
        size_t end = line.find('"', at + 1);
        return line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    }
    size_t end = line.find(' ', at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

void NetSession::parse_command_line(const char* command_line) {
    const std::string line = command_line ? command_line : "";
    bool any = false;
    for (const char* name : {"+connect", "+host", "+name"}) {
        size_t at = line.find(name);
        if (at == std::string::npos) continue;
        any = true;
        std::string value = switch_argument(line, at + std::char_traits<char>::length(name));
        if (std::string(name) == "+name") command_line_player_name = value;
    }
    // Hosting and joining need the session layer, which is not built yet: the switches are
    // recognised so start-up keeps its order, and nothing is connected.
    if (any) command_line_network = 1;
}

// Leaves the session. Not built yet: the connection and session lists of the sockets half.
void NetSession::close() {
    if (transport) transport->close();
    transport = nullptr;
    net_mode = NET_MODE_SINGLE;
    splinter_state = SPLINTER_STATE_IDLE;
    splinter_check_running = 0;
    vote_state = 0;
    save_freeze = 0;
    reset_transfer_and_leaving();
}
