#pragma once
// The network session. Built so far: the tick pacing that decides how many logic ticks a frame
// runs. Sessions, packets, chores, heartbeats and the stall watch are not built yet; their entry
// points do nothing outside a network game, which is all that can exist until then.
#include <array>
#include <cstdint>
#include <string>

// The chore types the game tick issues.
enum : int32_t {
    CHORE_OBJECT_CHECKSUMS = 46,
    CHORE_RESYNC_ACK = 66,
    CHORE_RESYNC_END = 67,
    CHORE_END_GAME = 89,
    CHORE_RESYNC_BEGIN = 90,
    CHORE_VOTE_END_ANSWER = 92,
    CHORE_DROP_PLAYER = 95,
    CHORE_SPLINTER_TOTALS = 100,
    CHORE_SPLINTER_CATEGORIES = 101,
};

enum : int32_t {
    SPLINTER_STATE_IDLE = 0,
    SPLINTER_STATE_COMPARE = 1,
    SPLINTER_STATE_RESYNC = 2,
    SPLINTER_STATE_RESYNC_RECEIVED = 3,
    SPLINTER_STATE_RESYNC_ACKED = 4,
    SPLINTER_STATE_CHECK = 10,
    SPLINTER_STATE_TOTALS_SENT = 11,
};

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
    // Read by the game tick and the players' rules; the session sets them up.
    int32_t is_host;
    int32_t save_freeze;
    int32_t splinter_state;
    int32_t vote_waiting;
    uint32_t vote_time;
    std::array<int32_t, 9> computer_slots;  // 1 when a computer lord plays the slot
    int32_t start_resources;                // the set-up's gold choice 1..3
    int32_t handicap;                       // the set-up's economy handicap 1..5
    // The desync check's words, by slot (slot 0 holds no player).
    std::array<int32_t, 9> totals_received;
    std::array<int32_t, 9> tables_received;  // 1 tables arrived, 2 resync acknowledged
    std::array<std::array<int32_t, 12>, 9> category_totals;
    std::array<uint8_t, 14> splinter_flags;
    int32_t save_wait_started;  // an answer arrived since the wait began
    uint32_t save_wait_time;
    uint32_t splinter_time;
    uint32_t resync_shown_time;
    int32_t resync_progress;
    int32_t resync_total;
    // Chores issued with the six argument words; the chore ring is not built yet, so issuing
    // only counts the chore (see issue_chore).
    std::array<int32_t, 6> chore_args;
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
    // The host's wait for every machine's save while a network game is frozen for saving; no
    // network game can be frozen until the session exists.
    void check_save_done() {}
    // Not built yet: the chore ring. Hands the chore to the hook (tests record there).
    bool issue_chore(int32_t type);
    void (*chore_hook)(int32_t type, const std::array<int32_t, 6>& args);
    void watch_stalls();
    void close();
};

extern NetSession net_session;

// The per-tick end-of-game test of network and skirmish games. Not built yet.
inline void check_multiplayer_game_over() {}
