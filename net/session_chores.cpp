/*
 * Handles the chores for checksum reports, the set-up's slots, map and options, and the stall
 * overlay. A handler that carries fields serves both ends: it loads locals from this machine's
 * state, passes them through immediate_field in a fixed order, and checks and stores them only
 * when the chore is applied. The size given to start_immediate_chore is the sum of those fields,
 * so a field added or resized changes both, and the order must match on all machines.
 */
#include "net/session_chores.h"

#include <algorithm>
#include <cstring>

#include "engine/files/file_manager.h"
#include "net/chore_fields.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "net/setup_values.h"
#include "net/teams.h"
#include "platform/clock.h"

void chore_checksum_report() {
    NetSession& n = net_session;
    start_immediate_chore(10);
    const size_t own = size_t(std::clamp(n.local_slot, 0, 8));
    // The 10 bytes are 2 for the lead, 4 for the sum and 4 for the turn that
    // compute_state_checksums stored under the local slot.
    int16_t lead = n.min_lead[own];
    int32_t sum = n.reported_checksums[own], turn = n.reported_turns[own];
    immediate_field(&lead, 2);
    immediate_field(&sum, 4);
    immediate_field(&turn, 4);
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    const int32_t slot = n.issuer_slot;
    if (slot < 1 || slot >= kSlotCount) return n.refuse_chore(ChoreRefusal::no_slot);
    // When applied, the locals hold the issuer's values, so they go under the issuer's slot and
    // not under the local one.
    n.min_lead[size_t(slot)] = lead;
    n.reported_checksums[size_t(slot)] = sum;
    n.reported_turns[size_t(slot)] = turn;
}

namespace {

constexpr int32_t kMapNameChars = 1000;
// The King of the Hill points' slider.
constexpr int32_t kMinHill = 2000, kMaxHill = 150000;

bool in_range(int32_t v, int32_t low, int32_t high) {
    return v >= low && v <= high;
}

}  // namespace

void chore_slot_state() {
    NetSession& n = net_session;
    // Four words, nine team bytes and eight position bytes: 16 + 9 + 8 = 33.
    start_immediate_chore(33);
    const size_t own = size_t(std::clamp(n.local_slot, 0, 8));
    int32_t ready = n.slot_ready[own], lord = n.computer_slots[own];
    int32_t variant = n.computer_name_index[own], host = n.is_host != 0 ? 1 : 0;
    std::array<uint8_t, kSlotCount> teams = n.slot_teams;
    std::array<int8_t, 8> positions = n.position_owner;
    immediate_field(&ready, 4);
    immediate_field(&lord, 4);
    immediate_field(&variant, 4);
    immediate_field(&host, 4);
    immediate_field(teams.data(), int32_t(teams.size()));
    immediate_field(positions.data(), int32_t(positions.size()));
    if (!here_too_fields_read()) return;
    const int32_t slot = n.issuer_slot;
    if (slot < 1 || slot >= kSlotCount) return n.refuse_chore(ChoreRefusal::no_slot);
    // Joiners only declare themselves ready: the start positions and teams are the host's,
    // whatever the payload's own host word claims.
    const bool from_host = n.sent_by_host();
    const bool teams_valid = std::all_of(teams.begin(), teams.end(), valid_team_byte);
    // Positions are checked whoever sent them, though only the host's are stored. Team bytes count
    // only from the host, so a joiner's odd ones are ignored and do not refuse its ready word.
    if (!setup_ready_in_range(ready) || !setup_lord_in_range(lord) ||
        !setup_name_index_in_range(variant) || !setup_positions_valid(positions) ||
        (from_host && !teams_valid))
        return n.refuse_chore(ChoreRefusal::bad_payload);
    n.slot_ready[size_t(slot)] = ready;
    n.computer_slots[size_t(slot)] = lord;
    n.computer_name_index[size_t(slot)] = variant;
    if (from_host) {
        n.position_owner = positions;
        n.slot_teams = teams;
    }
    n.setup_dirty = 1;
}

void chore_select_map() {
    NetSession& n = net_session;
    GameSetup& g = game_setup;
    start_immediate_chore(2004);
    // Receivers find the map by its name in their own lists; the index says only whether a map
    // is chosen (-1: none), since the host's own apply leaves the set-up block's index at -1.
    int32_t index = g.map_name[0] != 0 ? std::max(g.map_index, 0) : -1;
    std::array<char16_t, kMapNameChars> wide{};
    // Going through uint8_t stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9. The loop
    // ends one short of the array, so at least the last character stays zero.
    for (size_t i = 0; i + 1 < wide.size() && g.map_name[i] != 0; ++i)
        wide[i] = char16_t(uint8_t(g.map_name[i]));
    immediate_field(&index, 4);
    // The whole array travels however short the name is: 4 + 1000 * 2 = 2004 bytes.
    immediate_field(wide.data(), int32_t(wide.size() * sizeof(char16_t)));
    if (!here_too_fields_read()) return;
    std::array<char, kMapNameChars> name{};
    if (!in_range(index, -1, kListSize - 1) || !setup_map_name_from_wide(wide, name))
        return n.refuse_chore(ChoreRefusal::bad_payload);
    // Cleared first, so an index of -1 leaves no map chosen even if a name came with it.
    g.map_name.fill(0);
    if (index >= 0) g.map_name = name;
    // From here the name alone tells that a map is chosen: sending again turns -1 into max(-1, 0)
    // = 0 while a name is set.
    g.map_index = -1;
    n.setup_dirty = 1;
}

void chore_game_settings() {
    NetSession& n = net_session;
    start_immediate_chore(88);
    // Starts as a copy of the current set-up because the whole block is assigned back below.
    // Members the chore does not carry, such as the map name, would otherwise be wiped.
    GameSetup received = game_setup;
    std::array<int8_t, 8> positions = n.position_owner;
    immediate_field(received.option_switches.data(), 16);
    // The size adds up as 16 for the switches, 8 * 4 for these words, 20 for the on/off options, 3
    // * 4 for the next words and 8 for the positions: 88.
    for (int32_t* word : {&received.slider_option, &received.percent_option, &received.option_one_a,
                          &received.option_one_b, &received.handicap, &received.option_four,
                          &received.three_way_choice, &received.on_off_one})
        immediate_field(word, 4);
    immediate_field(received.on_off_options.data(), 20);
    for (int32_t* word :
         {&received.game_rule_option, &received.on_off_one_b, &received.last_on_off})
        immediate_field(word, 4);
    immediate_field(positions.data(), 8);
    if (!here_too_fields_read()) return;
    const auto on_off = [](int32_t v) { return in_range(v, 0, 1); };
    const GameSetup& r = received;
    // The slider has a gap in its range: 0 passes, 1999 is refused and 2000 passes.
    const bool valid = std::all_of(r.option_switches.begin(), r.option_switches.end(), on_off) &&
                       std::all_of(r.on_off_options.begin(), r.on_off_options.end(), on_off) &&
                       (r.slider_option == 0 || in_range(r.slider_option, kMinHill, kMaxHill)) &&
                       in_range(r.percent_option, 0, 100) && in_range(r.option_one_a, 1, 3) &&
                       in_range(r.option_one_b, 0, 5) && in_range(r.handicap, 0, 5) &&
                       in_range(r.option_four, 0, 5) && in_range(r.three_way_choice, 0, 2) &&
                       on_off(r.on_off_one) && on_off(r.on_off_one_b) && on_off(r.last_on_off) &&
                       in_range(r.game_rule_option, 0, 2) && setup_positions_valid(positions);
    if (!valid) return n.refuse_chore(ChoreRefusal::bad_payload);
    game_setup = received;
    n.position_owner = positions;
    n.setup_dirty = 1;
}

// Touches nothing, payload_size included; chore_size_zero is the one that sets it.
void chore_nothing() {}

void chore_size_zero() {
    net_session.payload_size = 0;
}

void chore_player_stalled() {
    NetSession& n = net_session;
    start_immediate_chore(2);
    int16_t slot = int16_t(n.chore_args[0]);
    immediate_field(&slot, 2);
    if (!here_too_fields_read()) return;
    if (slot < 1 || slot >= kSlotCount) return n.refuse_chore(ChoreRefusal::bad_payload);
    n.stalled_slot = slot;
    // The slot and the state are set before the hook runs, so an overlay that reads them finds the
    // new stall. The hook may be unset.
    n.stall_state = 0;
    if (session_interface_hooks.show_stall_overlay) session_interface_hooks.show_stall_overlay();
}

void chore_stall_count() {
    NetSession& n = net_session;
    start_immediate_chore(2);
    int16_t state = int16_t(n.stall_state);
    immediate_field(&state, 2);
    // The host's overlay decided; the others follow it.
    if (!here_too_fields_read() || n.is_host) return;
    // The time comes from this machine's own clock when the chore is applied, not from the sender.
    n.stall_state = state;
    n.stall_state_time = platform::clock_ms();
}
