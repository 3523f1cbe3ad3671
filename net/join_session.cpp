// The session's side of joining: the join wait, the chores held for a joiner the slot table does
// not name yet, the set-up's per-frame senders and version check, the answers after a saved
// game's load, and the way back to a fresh set-up after a network game.
#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/random_table.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/text_resources.h"
#include "net/chat.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "net/setup_values.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kJoinWaitSleepMs = 2;
constexpr uint32_t kFaceRowMs = 250, kCrowdedFaceRowMs = 375;
constexpr int32_t kCrowdedHumans = 4;
constexpr uint32_t kHelloMs = 30000;
constexpr int32_t kFaceRows = 66;
constexpr uint32_t kFaceRowResendDelayMs = 20000, kFaceRowResendMs = 1500;
constexpr int32_t kVersionGroup = 229, kVersionNewer = 2, kVersionOlder = 1;
constexpr int32_t kNewGameLatency = 35;
constexpr int32_t kChatNoticeCode = 10000;  // a line without a sender

// Chores in which a machine speaks for its own slot: from a machine the slot table does not name
// yet they would be ignored here while the others take them.
bool speaks_for_own_slot(int32_t type) {
    switch (type) {
        case CHORE_VERSION_STAMP:
        case CHORE_PLAYER_INFO:
        case CHORE_SLOT_STATE:
        case CHORE_LAYOUT_SUMS:
        case CHORE_LOAD_SLOT_MAP:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool NetSession::hold_until_named(int32_t type, int32_t sender, std::span<const uint8_t> payload) {
    if (!in_network_game() || !speaks_for_own_slot(type) || slot_of_player(sender) != 0)
        return false;
    // The host hands out the slots, so the host never waits for a table to name anyone.
    if (is_host || (transport && sender == transport->host_id())) return false;
    if (held_chores.size() >= kMostHeldChores) {
        // More than a joiner's handshake sends: the oldest is given up, counted.
        current_chore = -1;
        refuse_chore(ChoreRefusal::no_slot);
        held_chores.erase(held_chores.begin());
    }
    held_chores.push_back({type, sender, {payload.begin(), payload.end()}});
    return true;
}

void NetSession::replay_held_chores() {
    if (held_chores.empty()) return;
    // Taken out first: the replays may issue chores of their own, and a sender still unnamed
    // waits on for the next table.
    std::vector<HeldChore> waiting;
    waiting.swap(held_chores);
    for (HeldChore& h : waiting) {
        const bool gone = transport && !transport->is_peer(h.sender);
        if (gone) continue;
        if (slot_of_player(h.sender) == 0) {
            held_chores.push_back(std::move(h));
            continue;
        }
        apply_received_immediate(h.type, h.sender, h.payload);
    }
}

bool NetSession::join_host() {
    net_mode = NET_MODE_NETWORK;
    if (is_host) {
        host_answered = 1;
        return true;
    }
    host_answered = 0;
    issue_chore(CHORE_QUERY_HOST);
    const uint32_t start = platform::clock_ms();
    while (!host_answered && platform::clock_ms() - start < kJoinWaitMs) {
        receive_packets();
        if (host_answered) break;
        if (session_interface_hooks.pump_window_events)
            session_interface_hooks.pump_window_events();
        if (!platform::fake_clock_enabled())
            std::this_thread::sleep_for(std::chrono::milliseconds(kJoinWaitSleepMs));
    }
    if (host_answered) return true;
    // Nothing else is shown: the player is back where he chose the connection.
    close();
    reset_connections();
    if (session_interface_hooks.join_timed_out) session_interface_hooks.join_timed_out();
    return false;
}

void NetSession::setup_network_tick(uint32_t now_ms) {
    if (!in_network_game() || local_slot < 1 || local_slot >= kSlotCount) return;
    const uint32_t pace = count_human_slots() > kCrowdedHumans ? kCrowdedFaceRowMs : kFaceRowMs;
    if (now_ms - face_row_time >= pace) {
        face_row_time = now_ms;
        // Only a face of one's own has rows; without one the slot keeps the stock frame.
        if (local_face_choice >= 2) {
            chore_args.fill(0);
            chore_args[0] = face_row_counter;
            chore_args[1] = local_slot;
            issue_chore(CHORE_FACE_ROW);
        }
        face_row_counter = (face_row_counter + 1) % kFaceRows;
    }
    if (is_host && now_ms - hello_time >= kHelloMs) {
        hello_time = now_ms;
        chore_args.fill(0);
        issue_chore(CHORE_HOST_HELLO);
    }
    check_version_stamps();
}

// A face whose rows were lost in the set-up is finished in the game: 20 s after the start, one
// row every 1,500 ms from where the set-up's sender stood, until the last row is sent. Nothing
// goes while a repair or a save holds the turns.
void NetSession::resend_face_rows(uint32_t now_ms) {
    if (!in_network_game() || local_slot < 1 || local_slot >= kSlotCount || local_face_choice < 2)
        return;
    if (face_row_counter >= kFaceRows || splinter_state != SPLINTER_STATE_IDLE || save_freeze)
        return;
    if (now_ms - game_start_time < kFaceRowResendDelayMs ||
        now_ms - face_row_time < kFaceRowResendMs)
        return;
    face_row_time = now_ms;
    chore_args.fill(0);
    chore_args[0] = face_row_counter++;
    chore_args[1] = local_slot;
    issue_chore(CHORE_FACE_ROW);
}

void NetSession::check_version_stamps() {
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (!slot_has_human(s)) continue;
        if (!info_received[size_t(s)]) return;
        lowest = std::min(lowest, version_stamps[size_t(s)]);
        highest = std::max(highest, version_stamps[size_t(s)]);
    }
    if (lowest == INT32_MAX) return;
    const bool differ = lowest != highest;
    const bool newly = differ && !stamps_differed;
    stamps_differed = differ ? 1 : 0;
    if (!newly || local_version_stamp <= lowest) return;
    add_chat_message(local_slot, 0, text_resources.get_text(kVersionGroup, kVersionNewer));
    std::array<int32_t, kSlotCount> older{};
    for (int32_t s = 1; s < kSlotCount; ++s)
        older[size_t(s)] = slot_has_human(s) && version_stamps[size_t(s)] < local_version_stamp;
    send_chat_notice(older, text_resources.get_text(kVersionGroup, kVersionOlder));
    const size_t own = size_t(local_slot);
    if (slot_ready[own]) {
        slot_ready[own] = 0;
        issue_chore(CHORE_SLOT_STATE);
    }
}

bool NetSession::all_setup_slots_ready() {
    if (!is_host) return setup_changed != 0;
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (ids_before_load[size_t(s)] != kNoPlayerId && !load_answered[size_t(s)]) return false;
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (!loaded_slot_taken[size_t(s)]) slot_player_ids[size_t(s)] = kNoPlayerId;
    return true;
}

void NetSession::host_new_game() {
    // The players stay: the slot table, names and faces outlive the game they played.
    const ChoreSlotPlayerIds ids = slot_player_ids;
    const auto lords = computer_slots, name_index = computer_name_index;
    const auto names = slot_names;
    const auto short_names = slot_names_short;
    const auto faces = slot_face_choice, sides = slot_side;
    const auto stamps = version_stamps, informed = info_received;
    const int32_t slot = local_slot, id = local_player_id, hosting = is_host;
    const int32_t mode = net_mode, host = host_slot;
    platform::Session* const kept_transport = transport;
    reset_session_state();
    slot_player_ids = ids;
    computer_slots = lords;
    computer_name_index = name_index;
    slot_names = names;
    slot_names_short = short_names;
    slot_face_choice = faces;
    slot_side = sides;
    version_stamps = stamps;
    info_received = informed;
    local_slot = slot;
    local_player_id = id;
    is_host = hosting;
    net_mode = mode;
    host_slot = host;
    transport = kept_transport;
    clear_chat();
    chore_latency = kNewGameLatency;
    autosave_minutes = setup_autosave_or_default(autosave_minutes);
    if (session_interface_hooks.return_to_setup) session_interface_hooks.return_to_setup();
    open_session_to_joiners();
    issue_chore(CHORE_JOIN_SESSION);
}
