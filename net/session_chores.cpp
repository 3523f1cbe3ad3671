#include "net/session_chores.h"

#include <algorithm>
#include <cstring>

#include "engine/files/file_manager.h"
#include "engine/gfx/sprite_bank.h"
#include "net/chore_fields.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "net/teams.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kFaceChoiceOffset = 2;
constexpr int32_t kFirstSlotFace = 19;

void copy_face_tile(int32_t from, int32_t to) {
    auto& tiles = sprite_bank.face_tiles;
    constexpr size_t pixels = size_t(kFaceTileWidth) * kFaceTileHeight;
    if (from < 0 || from >= kFaceTiles || to < 0 || to >= kFaceTiles ||
        tiles.size() < pixels * kFaceTiles)
        return;
    std::copy_n(tiles.begin() + ptrdiff_t(size_t(from) * pixels), pixels,
                tiles.begin() + ptrdiff_t(size_t(to) * pixels));
    sprite_bank.face_tile_bytes[size_t(to)] = kFaceTileBytes;
}

}  // namespace

void chore_join_session() {
    NetSession& n = net_session;
    start_immediate_chore(1);
    const bool packing = n.chore_mode == CHORE_MODE_PACK;
    uint8_t host = uint8_t(n.is_host != 0);
    immediate_field(&host, 1);
    if (packing) {
        n.chore_mode = CHORE_MODE_APPLY;
        return;
    }
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    if (n.net_mode == NET_MODE_SINGLE) {
        // Single player and the trail starts: the one human is slot 1.
        n.slot_player_ids.fill(kNoPlayerId);
        n.slot_player_ids[1] = 1;
        n.local_slot = 1;
        if (n.local_face_choice >= kFaceChoiceOffset)
            copy_face_tile(n.local_face_choice - kFaceChoiceOffset, kFirstSlotFace + 1);
        return;
    }
    // Joining a network game (slots claimed by the host, start positions, the replies to the
    // joiner) comes with the session layer.
    if (host) n.setup_open = 2;
}

void chore_checksum_report() {
    NetSession& n = net_session;
    start_immediate_chore(10);
    const size_t own = size_t(std::clamp(n.local_slot, 0, 8));
    int16_t lead = n.min_lead[own];
    int32_t sum = n.reported_checksums[own], turn = n.reported_turns[own];
    immediate_field(&lead, 2);
    immediate_field(&sum, 4);
    immediate_field(&turn, 4);
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    const int32_t slot = n.issuer_slot;
    if (slot < 1 || slot >= kSlotCount) return n.refuse_chore(ChoreRefusal::no_slot);
    n.min_lead[size_t(slot)] = lead;
    n.reported_checksums[size_t(slot)] = sum;
    n.reported_turns[size_t(slot)] = turn;
}

namespace {

constexpr int32_t kLords = 16, kLordVariants = 9, kStartPositions = 8;
constexpr int32_t kMapNameChars = 1000;

bool in_range(int32_t v, int32_t low, int32_t high) {
    return v >= low && v <= high;
}

// Each start position is free (negative) or holds one slot 0..7, and no slot holds two.
bool valid_positions(const std::array<int8_t, 8>& owners) {
    std::array<bool, kStartPositions> seen{};
    for (const int8_t o : owners) {
        if (o < 0) continue;
        if (o >= kStartPositions || seen[size_t(o)]) return false;
        seen[size_t(o)] = true;
    }
    return true;
}

}  // namespace

void chore_slot_state() {
    NetSession& n = net_session;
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
    if (n.chore_mode == CHORE_MODE_PACK) {
        n.chore_mode = CHORE_MODE_APPLY;
        return;
    }
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    const int32_t slot = n.issuer_slot;
    if (slot < 1 || slot >= kSlotCount) return n.refuse_chore(ChoreRefusal::no_slot);
    const bool teams_valid = std::all_of(teams.begin(), teams.end(), valid_team_byte);
    if (!in_range(ready, 0, 1) || !in_range(lord, 0, kLords) ||
        !in_range(variant, -1, kLordVariants - 1) || !valid_positions(positions) ||
        (host && !teams_valid))
        return n.refuse_chore(ChoreRefusal::bad_payload);
    n.slot_ready[size_t(slot)] = ready;
    n.computer_slots[size_t(slot)] = lord;
    n.computer_name_index[size_t(slot)] = variant;
    n.position_owner = positions;
    if (host) n.slot_teams = teams;
    n.setup_dirty = 1;
}

void chore_select_map() {
    NetSession& n = net_session;
    GameSetup& g = game_setup;
    start_immediate_chore(2004);
    int32_t index = g.map_index;
    std::array<char16_t, kMapNameChars> wide{};
    for (size_t i = 0; i + 1 < wide.size() && g.map_name[i] != 0; ++i)
        wide[i] = char16_t(uint8_t(g.map_name[i]));
    immediate_field(&index, 4);
    immediate_field(wide.data(), int32_t(wide.size() * sizeof(char16_t)));
    if (n.chore_mode == CHORE_MODE_PACK) {
        n.chore_mode = CHORE_MODE_APPLY;
        return;
    }
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    std::array<char, kMapNameChars> name{};
    size_t length = 0;
    while (length < wide.size() && wide[length] != 0)
        ++length;
    // A name that fills its field has no end, and a character beyond one byte names no file
    // this machine lists: both are refused with the names that would leave the folder.
    const bool narrow = std::all_of(wide.begin(), wide.begin() + ptrdiff_t(length),
                                    [](char16_t c) { return c < 0x100; });
    for (size_t i = 0; i < length && i < name.size(); ++i)
        name[i] = char(wide[i]);
    const bool empty = index < 0 || length == 0;
    if (!in_range(index, -1, kListSize - 1) || length >= wide.size() || !narrow ||
        (!empty && !FileManager::name_stays_in_folder(name.data())))
        return n.refuse_chore(ChoreRefusal::bad_payload);
    g.map_name.fill(0);
    if (!empty) std::copy_n(name.begin(), length, g.map_name.begin());
    g.map_index = -1;
    n.setup_dirty = 1;
}

void chore_game_settings() {
    NetSession& n = net_session;
    start_immediate_chore(88);
    GameSetup received = game_setup;
    std::array<int8_t, 8> positions = n.position_owner;
    immediate_field(received.option_switches.data(), 16);
    for (int32_t* word : {&received.slider_option, &received.percent_option, &received.option_one_a,
                          &received.option_one_b, &received.handicap, &received.option_four,
                          &received.three_way_choice, &received.on_off_one})
        immediate_field(word, 4);
    immediate_field(received.on_off_options.data(), 20);
    for (int32_t* word :
         {&received.game_rule_option, &received.on_off_one_b, &received.last_on_off})
        immediate_field(word, 4);
    immediate_field(positions.data(), 8);
    if (n.chore_mode == CHORE_MODE_PACK) {
        n.chore_mode = CHORE_MODE_APPLY;
        return;
    }
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    const auto on_off = [](int32_t v) { return in_range(v, 0, 1); };
    const GameSetup& r = received;
    const bool valid = std::all_of(r.option_switches.begin(), r.option_switches.end(), on_off) &&
                       std::all_of(r.on_off_options.begin(), r.on_off_options.end(), on_off) &&
                       in_range(r.slider_option, 0, 10000) && in_range(r.percent_option, 0, 100) &&
                       in_range(r.handicap, 0, 5) && in_range(r.three_way_choice, 0, 2) &&
                       on_off(r.on_off_one) && on_off(r.on_off_one_b) && on_off(r.last_on_off) &&
                       valid_positions(positions);
    if (!valid) return n.refuse_chore(ChoreRefusal::bad_payload);
    game_setup = received;
    n.position_owner = positions;
    n.setup_dirty = 1;
}

void chore_nothing() {}

void chore_size_zero() {
    net_session.payload_size = 0;
}

void chore_not_built() {
    NetSession& n = net_session;
    const ChoreTypeInfo& info = chore_type_info[n.chore_record(n.current_chore).type];
    n.payload_size = std::max(info.payload_size, 0);
    if (info.chore_class == ChoreClass::immediate || info.chore_class == ChoreClass::here_too)
        n.chore_record(n.current_chore).due_turn = 0;
}

void chore_player_stalled() {
    NetSession& n = net_session;
    start_immediate_chore(2);
    int16_t slot = int16_t(n.chore_args[0]);
    immediate_field(&slot, 2);
    if (n.chore_mode == CHORE_MODE_PACK) {
        n.chore_mode = CHORE_MODE_APPLY;
        return;
    }
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    if (slot < 1 || slot >= kSlotCount) return n.refuse_chore(ChoreRefusal::bad_payload);
    n.stalled_slot = slot;
    n.stall_state = 0;
    if (session_interface_hooks.show_stall_overlay) session_interface_hooks.show_stall_overlay();
}

void chore_stall_count() {
    NetSession& n = net_session;
    start_immediate_chore(2);
    int16_t state = int16_t(n.stall_state);
    immediate_field(&state, 2);
    if (n.chore_mode == CHORE_MODE_PACK) {
        n.chore_mode = CHORE_MODE_APPLY;
        return;
    }
    // The host's overlay decided; the others follow it.
    if (n.chore_mode != CHORE_MODE_APPLY || n.is_host) return;
    n.stall_state = state;
    n.stall_state_time = platform::clock_ms();
}

void chore_player_quit() {
    NetSession& n = net_session;
    if (!transfer_chore_fields({s16(0), s16(1)})) return;
    // The leave is due: the others wait for the leaver's turns no more. Not built yet: the
    // leaver's assets, slot and notice (the leaving chores).
    n.far_ahead_speed = std::max(n.far_ahead_speed - kQuitPendingSpeed, 1);
}
