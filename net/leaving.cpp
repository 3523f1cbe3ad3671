#include "net/leaving.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "chimps/chimp_table.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/text_resources.h"
#include "net/chore_fields.h"
#include "net/net_session.h"
#include "net/network_game_hooks.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "world/map_search.h"

namespace {

constexpr int32_t kFirstNotice = 61, kLastNotice = 63;
constexpr int32_t kNoticeGroup = 76, kVoteAskedText = 59;
constexpr int32_t kLeftGroup = 79, kLeftText = 89;
constexpr int32_t kVoteGroup = 74, kAgreedText = 22, kRefusedText = 23;
constexpr int32_t kNameUnits = 250;
constexpr char kKickedSpeech[] = "insult1.wav";

enum : int32_t { VOTE_NONE = 0, VOTE_ASKED = 1, VOTE_COUNTING = 2 };
enum : int32_t { VOTE_AGREE = 0, VOTE_REFUSE = 1, VOTE_TIMED_OUT = 2 };

void chat_text(int32_t slot, int32_t group, int32_t index) {
    net_session.add_chat_message(slot, 0, text_resources.get_text(group, index));
}

void release_start_position(int32_t slot) {
    for (int8_t& owner : net_session.position_owner)
        if (owner == slot - 1) owner = kPositionFree;
}

// The notice of this machine's own removal, shown once.
void show_local_notice(int32_t notice) {
    NetSession& n = net_session;
    if (n.quit_notice_shown) return;
    n.quit_notice_shown = 1;
    chat_text(n.local_slot, kNoticeGroup, notice);
}

// A remote human's castle and slot go: his chimps, buildings and flying objects leave the game,
// and his lord's fall counts as nobody's kill. A full removal also forgets what he told the
// session (a drop during a repair or a save keeps it).
void remove_remote_human(int32_t slot, bool full) {
    NetSession& n = net_session;
    const size_t s = size_t(slot);
    players.remove_player_assets(slot);
    const RowSerial lord = players.records[s].lord_chimp;
    if (ChimpTable::valid_row(lord.row) && chimp_table[lord.row].serial == lord.serial)
        chimp_table[lord.row].killer_player = 0;
    n.slot_player_ids[s] = kNoPlayerId;
    n.slot_ready[s] = 0;
    if (full) {
        n.info_received[s] = 0;
        n.slot_teams[s] = 0;
        n.version_stamps[s] = 0;
    }
    chat_text(slot, kLeftGroup, kLeftText);
    n.slot_names[s].fill(0);
}

// Reads a leave chore's slot and notice; false (refused) when either is out of range.
bool leave_fields_valid(int32_t slot, int32_t notice) {
    if (is_player_slot(slot) && notice >= kFirstNotice && notice <= kLastNotice) return true;
    net_session.refuse_chore(ChoreRefusal::bad_payload);
    return false;
}

}  // namespace

void chore_player_quit() {
    NetSession& n = net_session;
    if (!transfer_chore_fields({s16(0), s16(1)})) return;
    // The leave is due: the others wait for the leaver's turns no more.
    n.far_ahead_speed = std::max(n.far_ahead_speed - kQuitPendingSpeed, 1);
    const int32_t slot = n.chore_args[0], notice = n.chore_args[1];
    if (!leave_fields_valid(slot, notice)) return;
    if (slot == n.local_slot) return show_local_notice(notice);
    if (n.slot_has_human(slot)) remove_remote_human(slot, true);
}

void chore_drop_player() {
    NetSession& n = net_session;
    start_immediate_chore(4);
    int16_t slot = int16_t(n.chore_args[0]), notice = int16_t(n.chore_args[1]);
    immediate_field(&slot, 2);
    immediate_field(&notice, 2);
    if (!here_too_fields_read() || !leave_fields_valid(slot, notice)) return;
    if (slot == n.local_slot) return show_local_notice(notice);
    if (!n.slot_has_human(slot)) return;
    remove_remote_human(slot, false);
    // Neither the repair nor a save waits for him any more.
    n.tables_received[size_t(slot)] = 2;
    n.step_acks[size_t(slot)] = 1;
}

void kick_player(int32_t slot) {
    NetSession& n = net_session;
    if (!n.is_host || !is_player_slot(slot) || slot == n.local_slot || !n.slot_has_human(slot) ||
        n.kick_sent[size_t(slot)])
        return;
    n.kick_sent[size_t(slot)] = 1;
    issue_chore_with_args(CHORE_KICK_PLAYER, slot);
}

void chore_kick_player() {
    NetSession& n = net_session;
    start_immediate_chore(4);
    int32_t slot = n.chore_args[0];
    immediate_field(&slot, 4);
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    if (!is_player_slot(slot)) return n.refuse_chore(ChoreRefusal::bad_payload);
    release_start_position(slot);
    if (slot != n.local_slot) {
        n.computer_slots[size_t(slot)] = 0;
        n.setup_dirty = 1;
        return;
    }
    if (network_game_hooks.play_speech) network_game_hooks.play_speech(kKickedSpeech);
    n.kick_time = platform::clock_ms();
    n.net_mode = NET_MODE_DROPPED;
    if (network_game_hooks.leave_game) network_game_hooks.leave_game();
}

void leave_network_game() {
    net_session.net_mode = NET_MODE_DROPPED;
    if (network_game_hooks.leave_game) network_game_hooks.leave_game();
}

void ask_vote_end() {
    NetSession& n = net_session;
    if (n.count_human_slots() <= 1) return leave_network_game();
    if (network_game_hooks.close_panel) network_game_hooks.close_panel();
    issue_chore_with_args(CHORE_VOTE_END);
    n.vote_state = VOTE_COUNTING;
    for (int32_t s = 1; s < kSlotCount; ++s)
        n.votes[size_t(s)] = s == n.local_slot || !n.slot_has_human(s) ? 1 : 0;
    n.vote_time = platform::clock_ms();
}

void chore_vote_end() {
    NetSession& n = net_session;
    start_immediate_chore(0);
    if (!here_too_fields_read()) return;
    const int32_t asker = n.issuer_slot;
    if (!is_player_slot(asker)) return n.refuse_chore(ChoreRefusal::no_slot);
    // Every machine remembers who asked: only he may end the game by agreement, whether or not
    // the vote is still open here.
    n.vote_asker = asker;
    if (asker != n.local_slot) {
        n.vote_state = VOTE_ASKED;
        n.vote_time = platform::clock_ms();
        if (network_game_hooks.open_panel) network_game_hooks.open_panel(NET_PANEL_VOTE, 0);
    }
    chat_text(asker, kNoticeGroup, kVoteAskedText);
}

void answer_vote_end(int32_t answer) {
    if (network_game_hooks.close_panel) network_game_hooks.close_panel();
    issue_chore_with_args(CHORE_VOTE_END_ANSWER, answer);
}

void chore_vote_end_answer() {
    NetSession& n = net_session;
    start_immediate_chore(4);
    int32_t answer = n.chore_args[0];
    immediate_field(&answer, 4);
    if (!here_too_fields_read()) return;
    const int32_t slot = n.issuer_slot;
    if (!is_player_slot(slot)) return n.refuse_chore(ChoreRefusal::no_slot);
    if (answer < VOTE_AGREE || answer > VOTE_TIMED_OUT)
        return n.refuse_chore(ChoreRefusal::bad_payload);
    if (answer != VOTE_AGREE) {
        const bool panel_open = n.vote_state == VOTE_ASKED;
        n.vote_state = VOTE_NONE;
        if (panel_open && network_game_hooks.close_panel) network_game_hooks.close_panel();
        if (answer == VOTE_REFUSE) chat_text(slot, kVoteGroup, kRefusedText);
        return;
    }
    chat_text(slot, kVoteGroup, kAgreedText);
    if (n.vote_state != VOTE_COUNTING) return;
    n.votes[size_t(slot)] = 1;
    if (std::all_of(n.votes.begin() + 1, n.votes.end(), [](int32_t v) { return v == 1; }))
        issue_chore_with_args(CHORE_END_GAME, 1);
}

void chore_end_game() {
    NetSession& n = net_session;
    start_immediate_chore(4);
    int32_t agreed = n.chore_args[0];
    immediate_field(&agreed, 4);
    if (!here_too_fields_read()) return;
    // The failed wait's end comes from the host, the agreed end from the vote's asker.
    const bool allowed = agreed == 0 ? n.sent_by_host()
                         : agreed == 1
                             ? is_player_slot(n.issuer_slot) && n.issuer_slot == n.vote_asker
                             : false;
    if (!allowed) return n.refuse_chore(ChoreRefusal::bad_payload);
    if (agreed == 1) {
        n.vote_state = VOTE_NONE;
        n.slot_results.fill(0);
        if (network_game_hooks.show_victory) network_game_hooks.show_victory();
        return;
    }
    leave_network_game();
}

void chore_set_player_name() {
    NetSession& n = net_session;
    static std::array<char16_t, kNameUnits> wide;
    start_immediate_chore(2 * kNameUnits);
    if (n.chore_mode == CHORE_MODE_PACK) {
        const char* name = edit_boxes.field_text(0);
        widen_name(name ? name : "", wide);
    }
    immediate_field(wide.data(), 2 * kNameUnits);
    if (!here_too_fields_read()) return;
    const int32_t slot = n.issuer_slot;
    if (!is_player_slot(slot)) return n.refuse_chore(ChoreRefusal::no_slot);
    const auto end = std::find(wide.begin(), wide.end(), char16_t(0));
    if (end == wide.end()) return n.refuse_chore(ChoreRefusal::bad_payload);
    auto& name = n.slot_names[size_t(slot)];
    name.fill(0);
    for (size_t i = 0; i < size_t(end - wide.begin()) && i + 1 < name.size(); ++i)
        name[i] = wide[i] < 0x100 ? char(wide[i]) : '?';
    auto& short_name = n.slot_names_short[size_t(slot)];
    short_name.fill(0);
    std::memcpy(short_name.data(), name.data(), short_name.size() - 1);
    n.rename_chat_lines(slot);
}

namespace {

// The team of the players still in the game, when at most one team has any: 0 when none has,
// -1 when several still play.
int32_t last_team_standing() {
    NetSession& n = net_session;
    int32_t team = 0;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        const bool occupied = n.slot_has_human(s) || n.computer_slots[size_t(s)] > 0;
        if (!occupied || players.records[size_t(s)].lord_killed) continue;
        const int32_t t = players.game_state.team_of_player[size_t(s)];
        if (team != 0 && t != team) return -1;
        team = t;
    }
    return team;
}

// On a hill map the last occupied slot, in slot order, whose counter has run out gives the game
// to its team: -1 while every counter still runs.
int32_t hill_winner_team() {
    NetSession& n = net_session;
    int32_t team = -1;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        const bool occupied = n.slot_has_human(s) || n.computer_slots[size_t(s)] > 0;
        if (occupied && players.records[size_t(s)].hill_count == 0)
            team = players.game_state.team_of_player[size_t(s)];
    }
    return team;
}

// A fallen lord's memorial: his keep marker counts down, and when it runs out a statue is
// sought beside the keep he had.
void count_down_statues() {
    for (int32_t s = 1; s < kSlotCount; ++s) {
        int16_t& countdown = players.records[size_t(s)].keep_marker[0];
        if (countdown <= 0) continue;
        if (--countdown == 0) map_search.find_site_near_player_keep(s);
    }
}

// The game is decided: every machine marks it at the same tick, from the game state alone.
void end_game_for(int32_t winning_team) {
    NetSession& n = net_session;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        const size_t i = size_t(s);
        const bool occupied = n.slot_has_human(s) || n.computer_slots[i] > 0;
        n.slot_results[i] =
            occupied && winning_team != 0 && players.game_state.team_of_player[i] == winning_team
                ? 1
                : 0;
        if (occupied) players.records[i].game_result = 1;
    }
    n.game_over = std::max(game_session.turn, 1);
    if (network_game_hooks.show_end_overlay) network_game_hooks.show_end_overlay();
}

}  // namespace

void check_multiplayer_game_over() {
    NetSession& n = net_session;
    GameSession& session = game_session;
    if (n.net_mode == NET_MODE_SINGLE) return;
    count_down_statues();
    // The tick runs this only on a map view, so it needs no look at what this machine shows.
    if (n.game_over) return;
    // The win request is one machine's own: in a network game it would decide the game on that
    // machine alone, so only a game without other machines takes it.
    if (session.win_request) {
        session.win_request = 0;
        if (n.in_network_game()) return;
        for (int32_t s = 1; s < kSlotCount; ++s)
            players.records[size_t(s)].game_result = 1;
        n.slot_results.fill(0);
        if (is_player_slot(n.local_slot)) n.slot_results[size_t(n.local_slot)] = 1;
        n.game_over = std::max(session.turn, 1);
        if (network_game_hooks.show_end_overlay) network_game_hooks.show_end_overlay();
        return;
    }
    const int32_t team = last_team_standing();
    if (team >= 0) return end_game_for(team);
    if (!network_game_hooks.hill_game || !network_game_hooks.hill_game()) return;
    const int32_t hill_team = hill_winner_team();
    if (hill_team >= 0) end_game_for(hill_team);
}
