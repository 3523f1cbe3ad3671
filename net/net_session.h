#pragma once
// The network session. Built so far: the tick pacing that decides how many logic ticks a frame
// runs. Sessions, packets, chores, heartbeats and the stall watch are not built yet; their entry
// points do nothing outside a network game, which is all that can exist until then.
#include <array>
#include <cstdint>
#include <string>

enum : int32_t {
    NET_MODE_SINGLE = 0,
    NET_MODE_NETWORK = 1,
    NET_MODE_DROPPED = 2,
    NET_MODE_SKIRMISH_SETUP = 99,
};

struct NetSession {
    int32_t net_mode;
    int32_t local_slot;
    int32_t chore_latency;
    int32_t turn_floor;
    int32_t slowest_turn;
    std::array<int32_t, 9> heartbeat_turns;  // by slot; -1 none yet
    std::array<uint32_t, 9> player_ids;      // session player id by slot; 0 none
    int32_t far_ahead_speed;
    int32_t relative_turns;
    int32_t session_speed;
    int32_t tick_accumulator;  // ms by which real time is ahead of the ticks run
    int32_t command_line_network;  // the command line asked to host or join
    int32_t lobby_client_found;
    int32_t return_to_lobby;
    std::string lobby_client_path;
    std::string command_line_player_name;

    void init();
    bool in_network_game() const {
        return net_mode != NET_MODE_SINGLE && net_mode != NET_MODE_SKIRMISH_SETUP;
    }
    // ms_per_logic_tick: what a tick cost in the last batch, measured by the frame loop.
    int32_t ticks_to_run(int32_t slot, uint32_t ms_per_logic_tick);
    void parse_command_line(const char* command_line);
    void receive_packets();
    void run_due_chores();
    void autosave_tick();
    void watch_stalls();
    void close();
};

extern NetSession net_session;
