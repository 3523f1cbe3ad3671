#include "tools/harness/network_game.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <span>
#include <thread>
#include <vector>

#include "ai/ai_lords.h"
#include "app/win_main.h"
#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "engine/core/stopwatch.h"
#include "engine/files/file_manager.h"
#include "engine/text/edit_boxes.h"
#include "frontend/game_setup_view.h"
#include "frontend/game_start.h"
#include "frontend/setup_rules.h"
#include "net/chore_fields.h"
#include "net/game_setup.h"
#include "net/map_transfer.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "net/network_saves.h"
#include "platform/clock.h"
#include "platform/session_socket.h"
#include "rules/desync_check.h"
#include "rules/game_session.h"
#include "rules/game_tick.h"
#include "rules/players.h"
#include "tools/datagen/maps.h"
#include "ui/chimp_selection.h"
#include "ui/screen_manager.h"
#include "world/world_map.h"

namespace harness {
namespace {

using RealClock = std::chrono::steady_clock;

// What the session's hooks need to reach: they are plain functions.
struct NetworkRun {
    const datagen::GeneratedMap* map = nullptr;
    RealClock::time_point origin;
    bool started = false;
    bool start_failed = false;
    bool gave_up = false;            // the host never answered the join
    bool loaded = false;             // this machine loaded the network save the host chose
    bool left_setup = false;         // this machine left by the set-up's Back
    int32_t most_players = 0;        // the most humans the set-up held at once
    bool in_setup = false;           // the set-up's loop runs: its changes are watched
    ChoreSlotPlayerIds setup_ids{};  // the set-up's humans as last looked at
    int32_t map_row = -1;            // the host's map list row of the map it offers
    int32_t offer_step = 0;
    bool (*load_saved_game)(const char* path) = nullptr;  // the program's own load
    std::FILE* out = stdout;
};
NetworkRun run;

void report_setup_leaves();

// This machine's sockets session, looked at before every message it hands to the game: a
// player who joins and leaves within one frame's receive loop is still seen to come and go.
class WatchedSession final : public platform::Session {
public:
    platform::Session* inner = nullptr;

    platform::SessionState state() const override { return inner->state(); }
    int32_t local_id() const override { return inner->local_id(); }
    int32_t host_id() const override { return inner->host_id(); }
    bool is_peer(int32_t id) const override { return inner->is_peer(id); }
    platform::SessionResult send(int32_t target, std::span<const uint8_t> bytes,
                                 platform::Delivery delivery) override {
        return inner->send(target, bytes, delivery);
    }
    platform::SessionResult receive(platform::Received& out, std::span<uint8_t> buffer) override {
        report_setup_leaves();
        return inner->receive(out, buffer);
    }
    void pump() override { inner->pump(); }
    platform::SessionResult describe(const platform::SessionDescription& description) override {
        return inner->describe(description);
    }
    void close() override { inner->close(); }
};

class WatchedProvider final : public platform::SessionProvider {
public:
    platform::SessionResult enumerate(const platform::SessionAddress& where) override {
        return sockets.enumerate(where);
    }
    std::vector<platform::SessionListing> listings() override { return sockets.listings(); }
    void stop_enumeration() override { sockets.stop_enumeration(); }
    platform::Session* host(const platform::SessionAddress& where,
                            const platform::SessionDescription& description,
                            platform::SessionResult& result) override {
        return watched(sockets.host(where, description, result));
    }
    platform::Session* join(const platform::Guid& instance,
                            platform::SessionResult& result) override {
        return watched(sockets.join(instance, result));
    }
    void close() override { sockets.close(); }
    uint16_t session_port() const { return sockets.session_port(); }

private:
    platform::Session* watched(platform::Session* session) {
        if (!session) return nullptr;
        watch.inner = session;
        return &watch;
    }
    // A host with no port takes one from the system.
    platform::SocketProvider sockets{0};
    WatchedSession watch;
};

// The map transfer's states: none, the host sending, this machine receiving.
constexpr int32_t kTransferIdle = 0, kTransferReceiving = 2;

// Every machine's settable clock starts at the same value and follows real time, so the pacing,
// the heartbeats and the waits see time pass as the program's do.
void follow_real_time() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(RealClock::now() - run.origin);
    platform::fake_clock_set(kClockMs + uint32_t(ms.count()));
}

// A frame's rest: the processes of one game share the machine's cores.
void rest() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    follow_real_time();
}

bool paint_setup_map(const char*) {
    datagen::paint_generated_map(*run.map);
    if (!datagen::place_start_keeps(*run.map)) return false;
    game_session.turn = 0;
    return true;
}

void give_start_position(int32_t slot) {
    if (!net_session.is_host) return;
    std::array<int32_t, 8> marks_x;
    marks_x.fill(-1);
    for (size_t p = 0; p < run.map->starts.size() && p < marks_x.size(); ++p)
        marks_x[p] = run.map->starts[p].x;
    assign_setup_slot(slot, marks_x);
}

void start_from_setup() {
    if (!start_game_from_map(nullptr)) {
        run.start_failed = true;
        return;
    }
    // The view switch the start asked for, without a window to show it.
    ScreenManager& sm = screen_manager;
    sm.current_view = VIEW_GAME;
    game_session.game_paused = 0;
    game_session.game_running = 1;
    run.started = true;
}

// The program's load of a network save, told to the run.
bool load_network_save(const char* path) {
    if (!run.load_saved_game(path)) return false;
    run.loaded = true;
    std::fprintf(run.out, "loaded at turn %d\n", game_session.turn);
    std::fflush(run.out);
    return true;
}

// The panels a player would answer: the offer of a map he lacks is taken, and the host's send
// panel sends it at once to every machine that asked.
void open_panel(int32_t panel, int32_t purpose) {
    if (panel == NET_PANEL_CONFIRM_WIDE && purpose == kConfirmMapOffer) answer_map_offer(true);
    if (panel == NET_PANEL_SEND_MAP) start_map_send(run.map_row);
}

void install_hooks(const NetworkOptions& options) {
    // The program reads the map's file at the start; the generated map is painted otherwise.
    if (!options.map_file) load_setup_map = paint_setup_map;
    NetworkGameHooks& g = network_game_hooks;
    run.load_saved_game = g.load_game;
    g.load_game = load_network_save;
    g.open_panel = open_panel;
    g.close_panel = [] {};
    SessionInterfaceHooks& h = session_interface_hooks;
    h.became_host_in_setup = [] { net_session.normalize_teams(); };
    h.show_stall_overlay = [] {};
    h.set_resync_overlay = [](int32_t) {};
    h.show_network_entry = [] {};
    h.assign_setup_slot = give_start_position;
    h.start_game_from_map = start_from_setup;
    h.pump_window_events = rest;
    h.join_timed_out = [] { run.gave_up = true; };
    h.return_to_setup = [] {};
    h.begin_network_setup = begin_network_setup;
}

bool all_players_ready(int32_t wanted) {
    const NetSession& n = net_session;
    if (n.count_human_slots() != wanted || run.most_players < wanted) return false;
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (n.slot_has_human(s) && (!n.slot_ready[size_t(s)] || !n.info_received[size_t(s)]))
            return false;
    return true;
}

// Every player who came is in and has told who he is.
bool everyone_came(const NetworkOptions& options) {
    const NetSession& n = net_session;
    if (n.count_human_slots() != options.players) return false;
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (n.slot_has_human(s) && !n.info_received[size_t(s)]) return false;
    return true;
}

// What the host's set-up panels would do before the start: a computer lord into each slot the
// options give one, and the options' teams, each sent to every machine as the set-up sends it.
void seat_lords_and_teams(const StartOptions& start) {
    NetSession& n = net_session;
    for (int32_t s = 1; s < kSlotCount && s <= kScriptPlayers; ++s) {
        const int32_t lord = start.lords[size_t(s)];
        if (lord < 1 || lord > kLordCount || n.slot_has_human(s)) continue;
        n.computer_slots[size_t(s)] = lord;
        n.slot_ready[size_t(s)] = 1;
        choose_lord_name_variant(s);
        send_computer_player(s);
    }
    for (int32_t s = 1; s < kSlotCount && s <= kScriptPlayers; ++s)
        n.slot_teams[size_t(s)] = uint8_t(std::clamp(start.teams[size_t(s)], 0, kSetupTeams));
    n.normalize_teams();
}

// The start screen of a loaded network save, each frame, as the program's start view: once the
// save is taken, the game goes on from the saved turn.
void enter_loaded_game() {
    if (!take_loaded_network_game()) return;
    ScreenManager& sm = screen_manager;
    sm.current_view = VIEW_GAME;
    game_session.game_paused = 0;
    game_session.game_running = 1;
    run.started = true;
}

// The host's map offer, frame by frame, once every player is in: the "Send map" button's chore
// asks every machine whether it holds the map; when all have answered the send panel sends it to
// those that lack it, block by block. True once that is over.
bool offer_map(const NetworkOptions& options) {
    NetSession& n = net_session;
    enum { waiting, asked, sending, sent };
    int32_t& state = run.offer_step;
    switch (state) {
        case waiting:
            if (!everyone_came(options)) return false;
            for (int32_t row = 0; row < std::min(file_manager.map_list_count, kListSize); ++row)
                if (std::strcmp(file_manager.map_list_names[row], run.map->name) == 0)
                    run.map_row = row;
            if (run.map_row < 0) {
                run.start_failed = true;
                return false;
            }
            issue_chore_with_args(CHORE_CHECK_MAP, run.map_row);
            state = asked;
            return false;
        case asked:
            // The send panel opens, and the sending starts, once every machine has answered.
            if (n.transfer_state == kTransferIdle) return false;
            state = sending;
            [[fallthrough]];
        case sending:
            send_map_blocks();
            if (n.transfer_state != kTransferIdle) return false;
            state = sent;
            return true;
        default:
            return true;
    }
}

// A machine that received the map says how large it came.
void report_received_map(int32_t& was_state) {
    NetSession& n = net_session;
    if (was_state == kTransferReceiving && n.transfer_state == kTransferIdle &&
        file_manager.set_path(FILE_TYPE_MAPS, (std::string(run.map->name) + ".map").c_str()) &&
        file_manager.current_file_exists())
        std::fprintf(run.out, "map received (%d bytes)\n", file_manager.current_file_size());
    was_state = n.transfer_state;
}

// The players who left the set-up, as the others see them go; the most who were in at once.
// Looked at after every message the game takes, as well as once a frame.
void report_setup_leaves() {
    if (!run.in_setup || run.started) return;
    const NetSession& n = net_session;
    ChoreSlotPlayerIds& ids = run.setup_ids;
    run.most_players = std::max(run.most_players, n.count_human_slots());
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (ids[size_t(s)] != kNoPlayerId && !n.slot_has_human(s) && s != n.local_slot)
            std::fprintf(run.out, "slot %d left the set-up\n", s);
    ids = n.slot_player_ids;
}

// A player leaving by the set-up's Back, as its button does, once everybody is in.
bool leave_by_back(const NetworkOptions& options) {
    const NetSession& n = net_session;
    const int32_t own = n.local_slot;
    if (!options.back_in_setup || n.is_host || own < 1 || own >= kSlotCount ||
        !n.slot_ready[size_t(own)] || !everyone_came(options))
        return false;
    leave_game_setup();
    std::fprintf(run.out, "left the set-up from slot %d\n", own);
    run.left_setup = true;
    return true;
}

// The set-up, frame by frame, until the game starts: every player marks himself ready once
// every player's information arrived, and the host starts when the wanted players are ready,
// or loads the chosen network save.
bool play_setup(const StartOptions& start, const NetworkOptions& options) {
    NetSession& n = net_session;
    bool start_sent = false;
    int32_t transfer_state = 0;
    run.setup_ids = n.slot_player_ids;
    run.in_setup = true;
    const int32_t starting = options.players - options.setup_leavers;
    while (!run.started) {
        if (run.start_failed || run.gave_up || !n.transport) return false;
        if (leave_by_back(options)) return false;
        follow_real_time();
        n.receive_packets();
        report_setup_leaves();
        report_received_map(transfer_state);
        if (run.loaded) {
            n.heartbeat_tick();
            enter_loaded_game();
            rest();
            continue;
        }
        take_arrived_setup();
        n.setup_network_tick(platform::clock_ms());
        n.heartbeat_tick();
        const int32_t own = n.local_slot;
        const bool may_mark = !n.is_host || run.most_players >= options.players;
        if (own >= 1 && own < kSlotCount && !n.slot_ready[size_t(own)] && may_mark)
            toggle_own_ready();
        const bool map_offered = !n.is_host || !options.map_file || offer_map(options);
        if (n.is_host && !start_sent && map_offered && all_players_ready(starting) &&
            !options.load_name.empty()) {
            // As the set-up's load list does: the name goes with the chore, every machine loads.
            std::snprintf(game_setup.save_name.data(), game_setup.save_name.size(), "%s",
                          options.load_name.c_str());
            n.issue_chore(CHORE_LOAD_GAME);
            start_sent = true;
        }
        if (n.is_host && !start_sent && map_offered && all_players_ready(starting)) {
            n.start_resources = start.resources;
            game_setup.handicap = start.handicap;
            setup_options.game_speed_choice = options.speed;
            seat_lords_and_teams(start);
            random_table.seed_from_clock();
            send_network_start();
            start_sent = true;
        }
        rest();
    }
    run.in_setup = false;
    return true;
}

// Opens the session from the command line's switches, as the program does.
bool open_session(const NetworkOptions& options) {
    NetSession& n = net_session;
    if (!options.name.empty()) edit_boxes.set_field_text(FIELD_PLAYER_NAME, options.name.c_str());
    const std::string line =
        options.host ? "+host " + std::to_string(options.port) : "+connect " + options.connect;
    n.parse_command_line(line.c_str());
    if (options.host) return n.transport != nullptr && n.in_network_game();
    // The entry view's own reset, then the wait box's frames.
    n.reset_connections();
    while (n.lobby_connect_state != 2) {
        n.connect_from_lobby();
        rest();
    }
    return !run.gave_up && n.transport != nullptr;
}

struct Watch {
    int32_t splinter_state = SPLINTER_STATE_IDLE;
    ChoreSlotPlayerIds ids{};
    bool game_over = false;
    int32_t save_freeze = 0;
    int32_t stalled_slot = 0;
    int32_t stall_state = 0;
};

// What this machine passed through since the last look: the repair's states, the players that
// left and the end of the game with the slots that won.
void report_changes(Watch& watch, std::FILE* out) {
    const NetSession& n = net_session;
    const int32_t turn = game_session.turn;
    if (n.save_freeze && !watch.save_freeze) std::fprintf(out, "saved at turn %d\n", turn);
    watch.save_freeze = n.save_freeze;
    if (n.game_over && !watch.game_over) {
        watch.game_over = true;
        std::fprintf(out, "game over at turn %d, won:", n.game_over);
        for (int32_t s = 1; s < kSlotCount; ++s)
            if (n.slot_results[size_t(s)]) std::fprintf(out, " %d", s);
        std::fprintf(out, "\n");
    }
    // A stalled player: the notice, the host's decision (65 gone, 66 dropped, 67 back) and the
    // slot forgotten two seconds later.
    if (n.stalled_slot != watch.stalled_slot) {
        if (n.stalled_slot != 0)
            std::fprintf(out, "stall of slot %d at turn %d\n", n.stalled_slot, turn);
        else
            std::fprintf(out, "stall of slot %d over at turn %d\n", watch.stalled_slot, turn);
        watch.stalled_slot = n.stalled_slot;
    }
    if (n.stall_state != watch.stall_state) {
        if (n.stall_state != 0)
            std::fprintf(out, "stall decided %d at turn %d\n", n.stall_state, turn);
        watch.stall_state = n.stall_state;
    }
    if (n.splinter_state != watch.splinter_state) {
        watch.splinter_state = n.splinter_state;
        std::fprintf(out, "splinter state %d at turn %d\n", n.splinter_state, turn);
    }
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (watch.ids[size_t(s)] != kNoPlayerId && !n.slot_has_human(s))
            std::fprintf(out, "slot %d left at turn %d\n", s, turn);
    }
    watch.ids = n.slot_player_ids;
}

// Every other player reached the last turn or left.
bool everyone_done(int32_t ticks) {
    const NetSession& n = net_session;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (s == n.local_slot || !n.slot_has_human(s)) continue;
        const int32_t id = n.slot_player_ids[size_t(s)];
        if (n.transport && n.transport->is_peer(id) && n.heartbeat_turns[size_t(s)] < ticks)
            return false;
    }
    return true;
}

// What a player who selects his units and lets them go again does on his own machine: the
// selection marks only this machine's interface sees, and the chores that share the selection
// with every machine.
void select_or_drop_own_units(int32_t turn, int32_t every, std::FILE* out) {
    if (every <= 0 || turn == 0 || turn % every != 0) return;
    if (turn / every % 2 == 0) {
        if (drop_local_selection()) std::fprintf(out, "dropped the selection at turn %d\n", turn);
        return;
    }
    clear_selection();
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = chimp_table[row];
        if (!chimp_is_live(row) || c.player != net_session.local_slot || c.inside_building)
            continue;
        c.selected = 1;
        ++chimp_selection.selection_count;
    }
    if (chimp_selection.selection_count == 0) return;
    share_whole_selection();
    std::fprintf(out, "selected %d at turn %d\n", chimp_selection.selection_count, turn);
}

void play_game(const std::vector<ScriptLine>& script, const NetworkOptions& options, int32_t ticks,
               int32_t every, RunChecks& checks, std::FILE* out) {
    NetSession& n = net_session;
    GameSession& session = game_session;
    Watch watch;
    watch.ids = n.slot_player_ids;
    int32_t issued_turn = -1, printed_turn = -1;
    uint32_t ms_per_tick = 0;
    frame_stopwatch.start();
    while (session.turn < ticks) {
        follow_real_time();
        // A frame lasts from one frame's start to the next, its rest included.
        frame_stopwatch.stop();
        frame_stopwatch.start();
        n.receive_packets();
        const int32_t due = n.ticks_to_run(n.local_slot, ms_per_tick);
        n.autosave_tick();
        const uint32_t batch_start = platform::clock_ms();
        for (int32_t i = 0; i < due && session.turn < ticks; ++i) {
            if (session.turn != issued_turn) {
                issued_turn = session.turn;
                issue_player_chores(script, n.local_slot, session.turn);
                select_or_drop_own_units(session.turn, options.select_every, out);
                if (n.is_host && session.turn == options.save_at)
                    issue_network_save(options.save_name.c_str(), 0);
            }
            n.run_due_chores();
            run_game_tick();
            n.receive_packets();
            report_changes(watch, out);
            if (session.turn == printed_turn) continue;
            printed_turn = session.turn;
            if (session.turn == options.diverge_at) {
                inject_test_divergence();
                std::fprintf(out, "diverged at turn %d\n", session.turn);
            }
            if (options.turn_view_every > 0 && session.turn % options.turn_view_every == 0) {
                // As the rotation key does: the next tick applies it.
                const int32_t rotation = (world_map.view_rotation + 2) % 8;
                world_map.request_view_rotation(rotation);
                std::fprintf(out, "view turned to %d at turn %d\n", rotation, session.turn);
            }
            if (session.turn % every == 0 || session.turn == ticks) print_checksums(out);
            after_turn(checks, session.turn, ticks, out);
            std::fflush(out);
        }
        if (due > 0) ms_per_tick = (platform::clock_ms() - batch_start) / uint32_t(due);
        n.watch_stalls();
        n.resend_face_rows(platform::clock_ms());
        report_changes(watch, out);
        std::fflush(out);
        rest();
    }
    while (!everyone_done(ticks)) {
        follow_real_time();
        n.receive_packets();
        n.heartbeat_tick();
        rest();
    }
    // What the allies' gifts came to, so that a run can tell a trade from gifts all refused.
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (n.goods_given[size_t(s)] || n.goods_received[size_t(s)])
            std::fprintf(out, "trade slot %d gave %d received %d\n", s, n.goods_given[size_t(s)],
                         n.goods_received[size_t(s)]);
    // What this machine refused, by reason: every machine refuses a peer's chores alike.
    static constexpr const char* kRefusalNames[] = {"ring_full",   "unknown_type", "long_payload",
                                                    "no_slot",     "bad_payload",  "not_owner",
                                                    "editor_only", "not_offered",  "late"};
    static_assert(std::size(kRefusalNames) == size_t(ChoreRefusal::count));
    for (size_t r = 0; r < n.refusals.size(); ++r)
        if (n.refusals[r]) std::fprintf(out, "refused %s %d\n", kRefusalNames[r], n.refusals[r]);
}

}  // namespace

int run_network_game(const std::string& map_name, const StartOptions& start,
                     const NetworkOptions& options, const std::vector<ScriptLine>& script,
                     int32_t ticks, int32_t every, RunChecks& checks, std::FILE* out) {
    run = {};
    run.out = out;
    run.map = find_map(map_name);
    if (!run.map) {
        std::fprintf(stderr, "ombrevia-harness: no generated map named %s\n", map_name.c_str());
        return 1;
    }
    run.origin = RealClock::now();
    start_headless();
    // The map's file, as the program's own maps folder holds it, unless this machine lacks it.
    if (options.map_file && !options.lacks_map &&
        !datagen::write_generated_maps(".", run.map->name))
        return 1;
    if (options.map_file) file_manager.build_map_list(0);
    // One machine's way onto the network.
    static WatchedProvider provider;
    net_session.session_provider = &provider;
    install_hooks(options);
    // No layout files travel with the harness: every machine says it holds a layout of every
    // lord, so that the host's set-up offers them all, as the single-machine set-up plays them.
    // None can be read, so each lord plays without one, alike everywhere.
    std::fill_n(ai_castle_builder.lord_layout_counts.begin(), kLayoutLords, 1);
    reset_game_setup_options();
    if (!open_session(options)) {
        std::fprintf(stderr, "ombrevia-harness: no session could be %s\n",
                     options.host ? "hosted" : "joined");
        return 1;
    }
    if (options.host) {
        std::fprintf(out, "port %u\n", unsigned(provider.session_port()));
        std::fflush(out);
        // The map every machine plays; each paints its own copy of the generated map.
        std::snprintf(game_setup.map_name.data(), game_setup.map_name.size(), "%s", run.map->name);
    }
    if (!play_setup(start, options)) {
        if (run.left_setup) {
            destroy_global_objects();
            return 0;
        }
        std::fprintf(stderr, "ombrevia-harness: the game did not start\n");
        return 1;
    }
    std::fprintf(out, "slot %d of %d players\n", net_session.local_slot,
                 net_session.count_human_slots());
    play_game(script, options, ticks, every, checks, out);
    net_session.close();
    destroy_global_objects();
    if (!checks.failure.empty()) {
        std::fprintf(stderr, "ombrevia-harness: %s\n", checks.failure.c_str());
        return 1;
    }
    return 0;
}

}  // namespace harness
