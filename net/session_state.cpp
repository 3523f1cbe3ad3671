#include <algorithm>
#include <cstring>

#include "engine/gfx/bmp_loader.h"
#include "engine/text/edit_boxes.h"
#include "net/end_game_statistics.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "rules/game_session.h"

// Everything per session goes back to its start before a game is hosted or joined, or a
// skirmish set-up begins. The players' teams and the end-of-game statistics start with each game
// instead.
void NetSession::reset_session_state() {
    net_mode = NET_MODE_SINGLE;
    checksum_skip_count = 0;
    vote_state = 0;
    save_report_pending = 0;
    quit_notice_shown = 0;
    host_slot = 0;
    sender_id = 0;
    local_slot = 0;
    host_answered = 0;
    is_host = 0;
    local_player_id = kNoPlayerId;
    far_ahead_speed = 1;
    tax_collected.fill(0);
    trade_income.fill(0);

    game_session.game_mode = GAME_MODE_SETUP_GAME;
    setup_open = 2;
    bmp_loader.clear_player_face_tiles();

    slot_player_ids.fill(kNoPlayerId);
    ids_before_load.fill(kNoPlayerId);
    slot_ready.fill(0);
    computer_slots.fill(0);
    computer_name_index.fill(-1);
    info_received.fill(0);
    version_stamps.fill(0);
    for (auto& name : slot_names)
        name.fill(0);
    for (auto& name : slot_names_short)
        name.fill(0);
    heartbeat_turns.fill(-1);
    reset_ping_words();
    quit_notice = 0;
    reported_checksums.fill(0);
    reported_turns.fill(0);
    for (auto& totals : category_totals)
        totals.fill(0);
    slot_dropped.fill(0);
    loaded_slot_taken.fill(0);
    load_answered.fill(0);
    slot_in_game.fill(0);
    slot_reserved_a.fill(0);
    slot_reserved_b.fill(0);
    for (auto& counts : slot_layout_counts)
        counts.fill(-1);  // nothing reported yet
    slot_face_choice.fill(0);
    slot_side.fill(0);
    setup_changed = 0;
    setup_dirty = 0;
    stamps_differed = 0;
    slot_before_load = 0;
    face_row_counter = 0;
    face_row_time = 0;
    game_start_time = 0;
    hello_time = 0;
    held_chores.clear();
    chat_code = 0;
    chat_recipients.fill(1);

    reset_game_setup_options();
    session_speed = 40;

    if (autosave_minutes != 0 && autosave_minutes != 5 && autosave_minutes != 10 &&
        autosave_minutes != 20)
        autosave_minutes = 10;
    save_freeze = 0;
    save_time = 0;
    chore_latency = 35;
    game_over = 0;
    reset_chore_ring();
    game_session.turn = 0;
    splinter_state = 0;
    splinter_check_running = 0;
    clear_chat();
    chat_code = 0;
    chat_recipients.fill(1);
    reset_transfer_and_leaving();
}

// The map transfer, the save wait and the words of leaving and voting start again with each
// session; a file still open for a receiver is closed.
void NetSession::reset_transfer_and_leaving() {
    transfer_state = 0;
    transfer_size = 0;
    for (std::FILE*& f : transfer_files) {
        if (f) std::fclose(f);
        f = nullptr;
    }
    receive_file = {};
    map_answers.fill(2);
    transfer_done.fill(0);
    transfer_blocks.fill(0);
    transfer_ack.fill(0);
    offered_map_name.fill(0);
    offered_map_sum = 0;
    offer_accepted = 0;
    map_list_refresh = 0;
    map_check_list = 0;
    map_missing.fill(0);
    save_done.fill(1);
    saved_turn = saved_checksum = 0;
    autosave_timer = 0;
    kick_sent.fill(0);
    votes.fill(0);
    vote_asker = 0;
    slot_results.fill(0);
}

void NetSession::mark_slots_in_game() {
    for (int32_t s = 1; s < kSlotCount; ++s)
        slot_in_game[size_t(s)] =
            slot_player_ids[size_t(s)] != kNoPlayerId || computer_slots[size_t(s)] > 0 ? 1 : 0;
}

// The players' statistics words that a game start also clears belong to the players object, not
// built yet.
void NetSession::reset_slots_for_game() {
    const char* player_name = edit_boxes.field_text(0);
    auto& first = slot_names[1];
    first.fill(0);
    if (player_name) std::strncpy(first.data(), player_name, first.size() - 1);
    clear_statistics_tallies();
    gold_taken.fill(0);
    team_proposal_time.fill(0);
    clear_chat();
    mark_slots_in_game();
    for (int32_t s = 1; s < kSlotCount; ++s) {
        if (!slot_in_game[size_t(s)]) continue;
        auto& name = slot_names[size_t(s)];
        std::memcpy(slot_names_short[size_t(s)].data(), name.data(),
                    slot_names_short[0].size() - 1);
        slot_names_short[size_t(s)].back() = 0;
    }
}
