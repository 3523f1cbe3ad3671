#pragma once
// The network session: the chore ring and lockstep execution, the player slots, the tick pacing,
// the state checksums and the session's start-up and reset, the packets between machines, the
// heartbeats, pings and stall watch, and the session layer: the connection list, addresses,
// hosting, the session list and joining, with the join handshake, chat, map transfers and
// leaving. Single player takes the same road with nothing sent.
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/compressor.h"
#include "engine/files/file_manager.h"
#include "net/chore.h"
#include "net/game_setup.h"
#include "net/recent_hosts.h"
#include "net/state_checksums.h"
#include "platform/session.h"

enum : int32_t {
    SPLINTER_STATE_IDLE = 0,
    SPLINTER_STATE_COMPARE = 1,
    SPLINTER_STATE_RESYNC = 2,
    SPLINTER_STATE_RESYNC_RECEIVED = 3,
    SPLINTER_STATE_RESYNC_ACKED = 4,
    SPLINTER_STATE_CHECK = 10,
    SPLINTER_STATE_TOTALS_SENT = 11,
};

// The popup panels the network entry view may open first.
enum : int32_t {
    NET_ENTRY_CONNECT = 17,
    NET_ENTRY_WAIT = 21,
};

// What became of a stalled player (text (76, reason) of the notice).
enum : int32_t {
    STALL_REASON_LEFT = 65,
    STALL_REASON_DROPPED = 66,
    STALL_REASON_BACK = 67,
};

enum : int32_t {
    NET_MODE_SINGLE = 0,
    NET_MODE_NETWORK = 1,
    NET_MODE_DROPPED = 2,
    NET_MODE_SKIRMISH_SETUP = 99,
};

constexpr int32_t kSlotCount = 9;  // slot 0 holds no player
constexpr int32_t kSlotNameBytes = 250;
constexpr int32_t kSlotShortNameBytes = 90;
// Each machine's castle-layout summary: per computer lord the layout files it holds, and four
// words more.
constexpr int32_t kLayoutCountWords = 20;
// The version this build reports in its stamp.
constexpr int32_t kVersionStamp = 0x2A004C;
// The join wait gives up when the host has not answered in this time.
constexpr uint32_t kJoinWaitMs = 20000;
// Chores from a machine the slot table does not name yet, kept until it does.
constexpr size_t kMostHeldChores = 32;
constexpr int32_t kNoPlayerId = -1;
// The record index of the scratch record that immediate chores borrow; overflow records follow.
constexpr int32_t kImmediateRecord = kChoreRingSize;
constexpr int32_t kFirstOverflowRecord = kChoreRingSize + 1;

// Why a chore was not applied; counted so that the interface and tests can tell.
enum class ChoreRefusal : int32_t {
    ring_full,     // this machine has 200 chores in flight and refuses to issue another
    unknown_type,  // a packet names no chore type
    long_payload,  // more bytes arrived than the type's payload holds
    no_slot,       // the issuer holds no player slot
    bad_payload,   // a row, index, tile, kind or count out of range
    not_owner,     // the chore commands what its issuer does not own
    editor_only,   // a map editor's chore sent in a game
    not_offered,   // nothing the issuer's own interface offers him: a build kind off his menu,
                   // a refund the demolish tool never gives, a trade without a market or goods
    late,          // a command that arrived after the turn it was due at
    count,
};
// The words the log gives each refusal.
const char* chore_refusal_text(ChoreRefusal why);

using ChoreSlotPlayerIds = std::array<int32_t, kSlotCount>;

// Packets between machines, by first byte: 2..119 a chore, 125 a chore with its payload packed,
// 0 a heartbeat (1 and 128..255 are read as one too), 126 a ping, 127 its answer.
enum : uint8_t {
    PACKET_HEARTBEAT = 0,
    PACKET_FIRST_CHORE = 2,
    PACKET_LAST_CHORE = 119,
    PACKET_PACKED = 125,
    PACKET_PING = 126,
    PACKET_PONG = 127,
};
constexpr int32_t kChorePacketHeader = 4;   // type, due turn in three bytes
constexpr int32_t kPackedPacketHeader = 5;  // 125, type, due turn in three bytes
constexpr int32_t kHeartbeatPacketBytes = 5;
constexpr int32_t kPingPacketBytes = 2;
// Payloads above this travel packed, except the logic layer's resync rows.
constexpr int32_t kPackAbove = 200;
// The longest packet: the largest payload packed at its worst, 153,901 bytes.
constexpr int32_t kLargestChorePacket =
    kPackedPacketHeader + int32_t(rle_bound(size_t(kLargestChorePayload)));
static_assert(kLargestChorePacket == 153901);
static_assert(size_t(kLargestChorePacket) <= platform::kSessionMessageLimit);

// Why a received packet was dropped before anything used it.
enum class PacketRefusal : int32_t {
    own_id,          // our own message, echoed
    unknown_sender,  // a sender the session does not know
    empty,
    no_chore_type,  // first byte 120..124, or a packed type outside 2..119
    bad_length,     // a heartbeat, ping or chore header of the wrong length
    bad_block,      // a packed payload that does not unpack within its type's size
    no_slot,        // a heartbeat or answer from a player without a slot
    far_turn,       // a heartbeat turn further ahead than any honest machine runs
    not_from_host,  // a chore only the host sends, from another machine
    count,
};

// A slot's ping bookkeeping, fields in their order.
struct PingRecord {
    int32_t ping_turn;        // the turn the last ping went out
    int32_t half_turn_delay;  // half the turns until its answer
    int32_t sequence;         // of the last ping
    int32_t average_half_delay;
    uint32_t ping_time;
    int32_t pong_seen;  // an answer arrived on a map view
    uint32_t last_answer_time;
};
constexpr int32_t kPingSamples = 5;
// Ticks per second a waiting leave adds to the far-ahead speed.
constexpr int32_t kQuitPendingSpeed = 40;
// A start position no slot holds.
constexpr int8_t kPositionFree = -10;

// What the session asks of the interface, set at start-up; an empty entry does nothing.
// The address part of a "+connect" value kept for the join: up to its colon.
constexpr int32_t kCommandLineAddressBytes = 30;
// The name of a session hosted from the command line, the one a command-line join looks for.
constexpr std::u16string_view kCommandLineSessionName = u"Ombrevia";
// Switch and value tokens of the command line are cut to this length.
constexpr size_t kCommandLineTokenChars = 255;

// One switch of the command line and its value, as the scan cut them.
struct CommandLinePair {
    std::string name, value;
};
std::vector<CommandLinePair> scan_command_line(std::string_view text);
// A port is a whole number in 1..65535; anything else (text after it too) is no port, 0.
int32_t port_number(std::string_view text);

struct SessionInterfaceHooks {
    // This machine became host outside a game: the teams panel closes and the teams renumber.
    void (*became_host_in_setup)();
    // The teams panel is open here; the host opened (true) or closed it, which the set-up
    // screen follows.
    bool (*teams_panel_open)();
    void (*show_host_teams_panel)(bool shown);
    // The waiting overlay for a stalled player.
    void (*show_stall_overlay)();
    // The resync notice with its progress bar, shown from a detection to the repair's end.
    void (*set_resync_overlay)(int32_t shown);
    // A join from the command line: the network entry view with its wait box.
    void (*show_network_entry)();
    // The set-up's start positions, owned by the set-up screen, which knows the chosen map's.
    void (*assign_setup_slot)(int32_t slot);
    void (*release_setup_slot)(int32_t slot);
    // The game start every machine runs from the set-up's values.
    void (*start_game_from_map)();
    // The window's events during the join wait, so that the window stays alive.
    void (*pump_window_events)();
    // The join wait ran out: back to the connection panel.
    void (*join_timed_out)();
    // Back to a fresh set-up of the open session: panels closed, sound stopped, colours back,
    // the set-up reset and shown.
    void (*return_to_setup)();
    // A session hosted or joined from the command line is open: the set-up, fresh, the join
    // wait and this machine's own join; false when the host never answered.
    bool (*begin_network_setup)();
};
extern SessionInterfaceHooks session_interface_hooks;

// The session layer's lists.
constexpr int32_t kConnectionRows = 10;
constexpr int32_t kVisibleSessionRows = 10;
constexpr int32_t kSessionEnumerateMs = 3000;  // the throttled refresh of the session list
enum : int32_t {
    CONNECTION_MODEM = 1,
    CONNECTION_OTHER = 2,
    CONNECTION_IPX = 3,
    CONNECTION_TCPIP = 4,
};
// The input fields the connection panel edits.
enum : int32_t {
    FIELD_PLAYER_NAME = 0,
    FIELD_HOST_ADDRESS = 5,
    FIELD_PORT = 6,
};
constexpr size_t kSessionNameUnits = platform::kSessionNameUnits;

// The chat ring: the last 20 messages this machine was meant to see, with their sender and
// recipient names copied at arrival, so that a player who leaves keeps his name in the history.
constexpr int32_t kChatTextBytes = 250;
constexpr int32_t kChatRingSize = 20;
// The message codes of CHORE_CHAT: 0 typed text, 1..20 a quick-chat line, -(n + 1) quick line n
// said by a computer lord, and a program notice without sender.
constexpr int32_t kQuickChatLines = 20;
constexpr int32_t kChatNoticeCode = 10000;
struct ChatEntry {
    int32_t sender;  // slot, 0 the program
    uint32_t time;   // arrival, ms
    int32_t shown;   // 0 once the overlay has let it go
    int32_t recipient;
};
using ChatText = std::array<char, kChatTextBytes>;

// A map arriving from the host: where it goes, and its bytes so far.
struct ReceivedMap {
    bool open;
    std::string path;
    std::vector<uint8_t> bytes;
};

struct NetSession {
    struct DueEntry {
        int32_t ring_index;
        int32_t slot;
    };

    // Mode and player slots.
    int32_t net_mode;
    int32_t is_host;
    int32_t local_slot;
    int32_t local_player_id;
    int32_t host_slot;
    int32_t host_answered;
    int32_t setup_open;
    int32_t setup_dirty;
    ChoreSlotPlayerIds slot_player_ids;  // -1 no human
    std::array<int32_t, kSlotCount> computer_slots;
    std::array<int32_t, kSlotCount> computer_name_index;
    std::array<int32_t, kSlotCount> slot_ready;
    std::array<int32_t, kSlotCount> slot_side;
    std::array<int32_t, kSlotCount> slot_face_choice;
    std::array<int32_t, kSlotCount> version_stamps;
    std::array<int32_t, kSlotCount> info_received;
    // A saved game's load: the session's ids and names before it, and this machine's slot then.
    std::array<int32_t, kSlotCount> ids_before_load;
    std::array<std::array<char, kSlotNameBytes>, kSlotCount> names_before_load;
    int32_t slot_before_load;
    std::array<int32_t, kSlotCount> loaded_slot_taken;
    std::array<int32_t, kSlotCount> load_answered;
    std::array<int32_t, kSlotCount> slot_dropped;
    std::array<int32_t, kSlotCount> slot_in_game;
    std::array<int8_t, 8> position_owner;  // slot - 1 per start position, -10 free
    std::array<uint8_t, kSlotCount> slot_teams;
    std::array<uint8_t, kSlotCount> team_order;
    std::array<std::array<char, kSlotNameBytes>, kSlotCount> slot_names;
    std::array<std::array<char, kSlotShortNameBytes>, kSlotCount> slot_names_short;
    // Carried by the slot table and read by nothing; this machine sends zeros.
    std::array<uint8_t, kSlotCount> slot_reserved_a;
    std::array<uint8_t, kSlotCount> slot_reserved_b;
    std::array<std::array<int32_t, kLayoutCountWords>, kSlotCount> slot_layout_counts;
    int32_t setup_changed;  // a slot table arrived; the set-up view redraws and clears it
    int32_t local_version_stamp;
    int32_t stamps_differed;  // at the previous version check
    // The set-up's senders: the next face row and when it went, the last hello.
    int32_t face_row_counter;
    uint32_t face_row_time;
    uint32_t hello_time;
    uint32_t game_start_time;  // when the game on the map began (ms, this machine's clock)
    // A joiner's chores that reached this machine before the host's slot table named him: they
    // apply once it does, so every machine holds the same tables at the start.
    struct HeldChore {
        int32_t type;
        int32_t sender;
        std::vector<uint8_t> payload;
    };
    std::vector<HeldChore> held_chores;
    // The local player's own choices, set by the profile panel and sent with the join.
    int32_t local_face_choice;  // 2..21 picks face 0..19; 0 and 1 none
    int32_t local_side;         // 0 European, 1 Arabian
    int32_t editor_player;      // the player the map editor places for

    // The chore ring.
    std::array<Chore, kChoreRingSize> chore_ring;
    Chore immediate_chore;
    // Arrivals that find the ring full wait here: a peer's chore is never dropped, since every
    // other machine applies it.
    std::vector<Chore> chore_overflow;
    int32_t next_chore_index;
    std::array<int32_t, kChoreArgCount> chore_args;
    int32_t current_chore;
    int32_t chore_mode;
    int32_t payload_size;
    int32_t payload_cursor;
    int32_t payload_overrun;  // a handler's fields ran past its buffer
    int32_t send_target;
    int32_t sender_id;
    int32_t issuer_slot;
    uint32_t next_sequence;
    std::array<uint8_t, kImmediateBufferBytes> immediate_buffer;
    std::array<DueEntry, kMaxDueChores> due_list;
    int32_t due_count;
    std::array<int16_t, kSlotCount> min_lead;
    std::array<int32_t, size_t(ChoreRefusal::count)> refusals;
    ChoreRefusal last_refusal;
    int32_t last_refused_type;
    int32_t refusals_logged;  // lines written to the log; a flood is counted, not written

    // Packets. The transport is the open session, none outside a network game. Every buffer
    // holds the longest packet whole, alike on every machine; the receive buffer takes whatever
    // the session may carry, so no message is ever refused for its size.
    platform::Session* transport;
    std::array<uint8_t, kLargestChorePacket> send_buffer;
    std::array<uint8_t, platform::kSessionMessageLimit> receive_buffer;
    std::array<uint8_t, kChorePacketHeader + kLargestChorePayload> unpack_buffer;
    int32_t packets_in;  // chore packets received
    int32_t last_packet_size;
    uint32_t last_receive_time;
    platform::SessionResult last_transport_result;
    std::array<int32_t, size_t(PacketRefusal::count)> packets_refused;
    PacketRefusal last_packet_refusal;
    // The leave notice (text group 76) the next leave carries: 61 gone, 62 silent for a minute.
    int32_t quit_notice;

    // Tick pacing.
    int32_t chore_latency;
    int32_t turn_floor;
    int32_t slowest_turn;
    std::array<int32_t, kSlotCount> heartbeat_turns;  // by slot; -1 none yet
    int32_t far_ahead_speed;
    int32_t relative_turns;
    int32_t session_speed;
    int32_t tick_accumulator;  // ms by which real time is ahead of the ticks run
    // Heartbeats, pings and the stall watch: this machine's own view of the line, never part of
    // the lockstep state.
    int32_t lag;  // 0..45, sent in every heartbeat
    int32_t heartbeat_count;
    int8_t ping_sequence;
    std::array<PingRecord, kSlotCount> ping_records;
    std::array<std::array<int32_t, kPingSamples>, kSlotCount> ping_samples;
    int32_t ping_write_position;  // shared by all slots; -1 fills every sample of the next
    uint32_t last_ping_time;
    uint32_t last_heartbeat_time;
    int32_t stalled_slot;
    int32_t stall_state;
    uint32_t stall_state_time;

    // State checksums.
    std::array<int32_t, kSlotCount> reported_checksums;
    std::array<int32_t, kSlotCount> reported_turns;
    std::array<std::array<int32_t, 12>, kSlotCount> category_totals;
    std::array<int32_t, 2> ai_category_totals;  // categories 12 and 13 of the local slot
    int32_t checksum_skip_count;
    int32_t splinter_state;
    int32_t splinter_check_running;  // the host: a repair is under way

    // Per-session words reset with the session.
    int32_t autosave_minutes;
    int32_t save_freeze;
    int32_t save_time;
    int32_t vote_state;
    int32_t save_report_pending;
    int32_t quit_notice_shown;
    int32_t transfer_state;
    int32_t game_over;
    std::array<int32_t, kSlotCount> tax_collected;  // by player: the tax of every month settled
    std::array<int32_t, kSlotCount> trade_income;   // by player: the gold of every market sale
    // The game date at the last calendar step and each player's best population, for the
    // end-of-game views.
    int32_t date_year;
    int32_t date_month;
    std::array<int32_t, kSlotCount> best_population;

    // Map transfer: the answers to the last map offer (0 awaited, 1 wants it, 2 has it or
    // declined), what the host sends each receiver and what a receiver gathers. A received map
    // is held in memory and written over the old one only once it is whole and its byte sum is
    // the one offered, so a cancelled or damaged transfer leaves the player's map as it was.
    std::array<int16_t, kSlotCount> map_answers;
    int32_t transfer_size;
    std::array<int32_t, kSlotCount> transfer_done;  // entry 0: the receiver's bytes gathered
    std::array<int32_t, kSlotCount> transfer_blocks;
    std::array<int32_t, kSlotCount> transfer_ack;  // 0 none, 1 awaited, 2 arrived
    std::array<std::FILE*, kSlotCount> transfer_files;
    ReceivedMap receive_file;
    std::array<char, kSetupMapNameBytes> offered_map_name;
    int32_t offered_map_sum;
    int32_t offer_accepted;  // the player said yes to the offered map
    std::array<int32_t, kListSize> map_ready;
    int32_t map_list_refresh;
    // The host asks the others whether they hold its listed maps (CHORE_CHECK_MAP_FILE, 2 KB a
    // map) only when the list or the session's players changed since it last asked, or a map
    // was sent meanwhile; the maps someone lacks stay marked until then.
    ChoreSlotPlayerIds map_check_players;
    uint64_t map_check_list;  // the list last asked about; 0 asks again
    std::array<uint8_t, kListSize> map_missing;
    // True when the host is to ask about this list now (and notes that it did).
    bool map_checks_due(uint64_t list);

    // Network saves and autosave.
    std::array<int32_t, kSlotCount> save_done;
    int32_t saved_turn;
    int32_t saved_checksum;
    uint32_t autosave_timer;  // 0: not running

    // Leaving, kicking and the end of a network game.
    std::array<uint8_t, kSlotCount> kick_sent;
    std::array<int32_t, kSlotCount> votes;
    int32_t vote_asker;                            // the slot that asked for the last vote
    std::array<int32_t, kSlotCount> slot_results;  // 1 won, 0 lost, once the game is over

    // The game tick's desync check and vote time-out, and the set-up words the players' start
    // values read.
    uint32_t vote_time;
    int32_t start_resources;  // the set-up's gold choice 1..3
    std::array<int32_t, kSlotCount> totals_received;
    std::array<int32_t, kSlotCount> tables_received;  // 1 tables arrived, 2 resync acknowledged
    std::array<uint8_t, 14> splinter_flags;
    int32_t save_wait_started;  // an answer arrived since the wait began
    uint32_t save_wait_time;
    uint32_t splinter_time;
    uint32_t resync_shown_time;
    int32_t resync_progress;
    int32_t resync_total;
    int32_t resync_budget;  // bytes per resync step
    int32_t resync_category;
    int32_t resync_object;
    int32_t resync_chunk;
    std::array<int32_t, kSlotCount> step_acks;

    // Kills by (killer, owner), row 0 killed by nobody, and each killer's troop points taken
    // from other teams: the part of the end-of-game statistics that the loss records keep.
    std::array<std::array<int32_t, kSlotCount>, kSlotCount> kills;
    std::array<int32_t, kSlotCount> kill_score;
    // Structures each player pulled down, the points they earned by it, and the structures each
    // player lost; tower ruins are not counted.
    std::array<int32_t, kSlotCount> structures_destroyed;
    std::array<int32_t, kSlotCount> destroy_score;
    std::array<int32_t, kSlotCount> structures_lost;
    // The highest and lowest fear levels each slot reached while its lord lived (end statistics).
    std::array<int8_t, kSlotCount> best_fear_level;
    std::array<int8_t, kSlotCount> worst_fear_level;
    // Each player's lord: the turn he was last seen alive, the month he fell (year x 12 + month),
    // the lords he killed and the gold he took from them.
    std::array<int32_t, kSlotCount> lord_seen_turn;
    std::array<int32_t, kSlotCount> lord_death_month;
    std::array<int32_t, kSlotCount> lords_killed;
    std::array<int32_t, kSlotCount> gold_taken;

    // The goods' worth each player received from allies and gave them (gold at face value).
    std::array<int32_t, kSlotCount> goods_received;
    std::array<int32_t, kSlotCount> goods_given;
    // When each player last proposed a team to this machine's player (ms; this machine's view).
    std::array<uint32_t, kSlotCount> team_proposal_time;

    // The chat: this machine's own view, never read by the game and never part of its checksums.
    ChatText chat_text;  // the message being added or sent
    int32_t chat_code;
    std::array<int32_t, kSlotCount> chat_recipients;  // by slot, for the next CHORE_CHAT
    int32_t chat_ring_index;                          // the newest entry
    std::array<ChatEntry, kChatRingSize> chat_entries;
    std::array<ChatText, kChatRingSize> chat_ring_text;
    std::array<ChatText, kChatRingSize> chat_ring_sender;
    std::array<ChatText, kChatRingSize> chat_ring_recipient;
    int32_t chat_scroll;  // how far the set-up's chat box is scrolled back, 0 the newest

    // The connection panels: the host addresses joined last (the settings file keeps them), the
    // recall button's cursor into them, the panel the network entry view opens, and when this
    // machine was kicked (0 not lately), for the notice over the connection panel.
    RecentHosts recent_hosts;
    int32_t recent_host_cursor;
    int32_t entry_panel;
    uint32_t kick_time;

    // The session layer. The provider is this machine's way onto the network, set at start-up
    // (the sockets; tests give the in-memory network); the transport is the session it opened.
    platform::SessionProvider* session_provider;
    int32_t connection_count;  // one row: TCP/IP
    int32_t list_scroll;       // first visible row of the connection or session list
    int32_t chosen_connection;
    std::array<std::u16string, kConnectionRows> connection_names;
    int32_t connection_type;
    int32_t session_count;
    int32_t chosen_session;                              // row below list_scroll; -1 none
    std::vector<platform::SessionListing> session_list;  // instances and names, at most 50
    int32_t enumerating;
    uint32_t enumeration_end_time;
    platform::Guid join_guid;
    platform::SessionAddress session_address;  // the address last built
    std::array<char16_t, kSessionNameUnits> session_name;
    std::array<int32_t, 2> local_address_valid;
    std::array<uint32_t, 2> local_addresses;  // host byte order, display only

    // Command line and the outside lobby client.
    int32_t command_line_start;  // "+connect" or "+host" was given
    int32_t command_line_host;
    int32_t command_line_port;  // 0 when none or not a port number
    std::array<char, kCommandLineAddressBytes> command_line_address;
    std::string command_line_name;
    int32_t lobby_connect_state;  // command-line join: 0 not connected, 1 looking, 2 joined
    int32_t lobby_client_found;
    int32_t return_to_lobby;
    std::string lobby_client_path;

    void init();
    // Appends a message as the newest of the ring (text nullptr: chat_text), cut to its room;
    // the oldest gives way. Sender 0 is the program; recipient 0 is everybody.
    void add_chat_message(int32_t sender, int32_t recipient, const char* text = nullptr);
    void clear_chat();
    // The lines the slot's player sent or was sent show the name he has now.
    void rename_chat_lines(int32_t slot);
    // After any change of the set-up's teams: slots without a player hold no team, a team of one
    // or of everybody is none, the numbers close up and the teams panel's rows follow the
    // teams; the host of a network game sends the table on.
    int32_t normalize_teams();
    void reset_session_state();
    void reset_transfer_and_leaving();
    void reset_slots_for_game();
    // Every slot that holds a human or a computer lord is marked as playing the game.
    void mark_slots_in_game();
    bool in_network_game() const {
        return net_mode != NET_MODE_SINGLE && net_mode != NET_MODE_SKIRMISH_SETUP;
    }

    // Chores. Issuing refuses (false, counted, nothing sent) only when the ring is full.
    bool issue_chore(int32_t type);
    void store_received_chore(int32_t type, int32_t sender, int32_t due_turn,
                              std::span<const uint8_t> payload);
    // Applies an immediate chore that arrived from a peer.
    void apply_received_immediate(int32_t type, int32_t sender, std::span<const uint8_t> payload);
    // Keeps a chore whose sender holds no slot yet when it speaks for its own slot; true when kept.
    bool hold_until_named(int32_t type, int32_t sender, std::span<const uint8_t> payload);
    void replay_held_chores();
    void run_due_chores();
    bool collect_due_chores();
    void reset_chore_ring();
    void clear_chore_slot(int32_t index);
    void copy_chore_bytes(void* variable, int32_t n, bool ring, bool unpack);
    int32_t count_pending_chores() const;
    // A pending chore whose turn has passed in a network game, which collecting refuses.
    bool is_late_chore(const Chore& c) const;
    int32_t next_free_chore_index() const;
    Chore& chore_record(int32_t index);
    // Counts the refusal, alike on every machine, and writes it to the log with the chore's
    // type (taken from the chore being handled unless given) and its issuer's slot.
    void refuse_chore(ChoreRefusal why, int32_t type = -1);

    // Packets. Sending builds one chore packet (packed above 200 bytes) for one player or all
    // (target 0); the receive loop reads every waiting message, and read_packet checks one
    // message from a player before anything uses it.
    void send_packet(int32_t type, int32_t due_turn, const uint8_t* payload, int32_t size,
                     int32_t target);
    void receive_packets();
    void read_packet(int32_t sender, std::span<const uint8_t> packet);
    void refuse_packet(PacketRefusal why, int32_t sender);
    void on_session_notice(const platform::Received& notice);
    void became_host();
    // The chore came from the host (a chore only the host may send).
    bool sent_by_host() const;
    // The one way the system removes a player (gone from the session, silent for a minute);
    // quit_notice holds the notice first.
    void drop_player(int32_t slot);

    // Heartbeats and pings.
    void send_heartbeat(int32_t kind);
    void on_heartbeat(int32_t sender, int32_t turn, int32_t sender_lag);
    void send_ping();
    void on_ping(int32_t sender, uint8_t kind, int8_t sequence);
    void heartbeat_tick();
    void heartbeat_tick_throttled();
    void reset_ping_words();
    // The largest averaged half turn delay among the players' slots: the line class.
    int32_t line_class() const;

    // Player slots.
    int32_t slot_of_player(int32_t player_id) const;
    int32_t claim_slot_for_player(int32_t player_id);
    int32_t count_human_slots() const;
    int32_t count_occupied_slots() const;
    int32_t count_valid_teams() const;
    int32_t team_size_of_slot(int32_t slot) const;
    bool is_computer_slot(int32_t slot) const;
    // 0 European, 1 Arabian: a human's own choice, else his computer lord's; an empty slot
    // counts as Arabian.
    int32_t side_of_slot(int32_t slot) const;
    bool slot_has_human(int32_t slot) const {
        return slot >= 0 && slot < kSlotCount && slot_player_ids[size_t(slot)] != kNoPlayerId;
    }
    // A network player's slot is played while its synced in-game flag is set; every other slot
    // counts as played (the players' out-of-game states are not kept yet).
    bool is_player_slot_active(int32_t player) const {
        if (player < 0 || player >= kSlotCount) return false;
        if (in_network_game() && slot_has_human(player)) return slot_in_game[size_t(player)] != 0;
        return true;
    }

    // State checksums: the local slot's objects, categories and overall sum; with report 0
    // the sum also goes to the other machines.
    void compute_state_checksums(int32_t report);
    // The host's comparison of the reports, every tick of a network game.
    void check_splinter();
    int32_t game_state_checksum() const;

    // ms_per_logic_tick: what a tick cost in the last batch, measured by the frame loop.
    int32_t ticks_to_run(int32_t slot, uint32_t ms_per_logic_tick);
    // Takes "+connect", "+host" and "+name" from the program's command line: a host opens its
    // session and goes to the set-up at once, a join waits in the wait box.
    void parse_command_line(const char* command_line);
    // The command-line join, once per frame of the wait box: opens the connection, looks for
    // the session the command line's host opened, joins it and goes to the set-up
    // (lobby_connect_state 2); whatever fails is tried again on a later frame.
    void connect_from_lobby();
    // The host's autosave, once per frame.
    void autosave_tick();
    // The host's wait for every machine's save while a network game is frozen for saving.
    void check_save_done();
    // The bytes a chore of the type takes on the wire unpacked: its header and payload (the
    // resync's estimate of what it will send; packing makes large ones smaller).
    int32_t packed_chore_size(int32_t type) const;
    // A slot's averaged half turn delay from its pings.
    int32_t average_half_turn_delay(int32_t slot) const {
        return slot >= 1 && slot < kSlotCount ? ping_records[size_t(slot)].average_half_delay : 0;
    }
    void watch_stalls();
    // The stalled player's notice: the host decides once the slot empties (65) or its messages
    // come again (67), or when the host drops him (66), and tells every machine; two seconds
    // after the decision each machine forgets the slot, so that a later stall is noticed too.
    void step_stall_decision(uint32_t now);
    void decide_stall(int32_t reason);

    // The session layer. open_connection(0) hosts when is_host is set (the session is open at
    // once) and otherwise only prepares the address for the session list; open_connection(1)
    // joins the session of join_guid, which connects in the background: poll_connection says
    // when it is open (local_player_id set) or failed. Nothing here waits on the network.
    void reset_connections();
    void list_connections();
    void update_connection_type();
    void select_service_provider(int32_t row);
    platform::SessionResult build_address(platform::SessionAddress& out) const;
    void make_session_name();
    platform::SessionResult open_connection(int32_t join);
    platform::SessionResult poll_connection();
    void enumerate_sessions(int32_t throttled);
    void choose_session_row(const platform::Guid& instance);
    void stop_session_enumeration();
    void close_session_to_joiners();
    void open_session_to_joiners();
    void close();
    // The developer's read-outs (net/debug_page.h), drawn with their corner at (x, y).
    void draw_debug_page(int32_t x, int32_t y);
    void draw_splinter_box(int32_t x, int32_t y);

    // Joining: the join wait after a session was hosted or joined (true once the host answered;
    // on a time-out the session is closed and the player is back at the connection panel), the
    // way back to a fresh set-up after a network game, and the set-up's per-frame senders.
    bool join_host();
    void host_new_game();
    void setup_network_tick(uint32_t now_ms);
    // In a game: the face rows the set-up left unsent follow, one at a time.
    void resend_face_rows(uint32_t now_ms);
    void check_version_stamps();
    // After a saved game's load: every player of the session before it has answered.
    bool all_setup_slots_ready();
};

extern NetSession net_session;

// The per-tick end-of-game test of network and skirmish games: the last team standing wins, at
// the same tick on every machine.
void check_multiplayer_game_over();
