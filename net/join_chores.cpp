// Joining a network game: the handshake that gives a machine its player slot, the chores that
// tell every machine everyone's name, face, side, version and castle layouts, and the set-up
// chores that keep every set-up screen alike until the host starts. Every chore here is
// immediate. Whatever a peer sends is checked: a machine speaks only for its own slot, the
// host's word is the transport's host id (never a byte of the payload), and every slot, row,
// lord, position, name and word is held to its range before anything changes.
#include <algorithm>
#include <cstring>

#include "ai/ai_lords.h"
#include "engine/core/code_page.h"
#include "engine/core/random_table.h"
#include "engine/files/file_manager.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/text/edit_boxes.h"
#include "net/chore_fields.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "net/session_chores.h"
#include "net/setup_values.h"

namespace {

constexpr int32_t kFaceChoiceOffset = 2;  // face choice 2..21 picks face 0..19
constexpr int32_t kLastFaceChoice = 21;
constexpr int32_t kFirstSlotFace = 19;  // + slot: the slot's own picture
constexpr int32_t kFirstLoadFace = 27;  // + slot: the slot's picture before a load
constexpr int32_t kNameChars = kSlotNameBytes;
constexpr int32_t kMapNameChars = 1000;
constexpr int32_t kFaceRowBytes = kFaceTileWidth * 2;
constexpr int32_t kMostLayoutsPerLord = 8;

bool is_slot(int32_t slot) {
    return slot >= 1 && slot < kSlotCount;
}

constexpr size_t kTilePixels = size_t(kFaceTileWidth) * kFaceTileHeight;

bool face_tiles_ready() {
    return sprite_bank.face_tiles.size() >= kTilePixels * kFaceTiles;
}

uint16_t* face_tile(int32_t tile) {
    return sprite_bank.face_tiles.data() + size_t(tile) * kTilePixels;
}

void copy_face_tile(int32_t from, int32_t to) {
    if (from < 0 || from >= kFaceTiles || to < 0 || to >= kFaceTiles || !face_tiles_ready()) return;
    std::copy_n(face_tile(from), kTilePixels, face_tile(to));
    sprite_bank.face_tile_bytes[size_t(to)] = kFaceTileBytes;
}

// The local player's own face goes into the slot's picture, when he chose one.
void take_own_face(int32_t slot) {
    const int32_t choice = net_session.local_face_choice;
    if (choice >= kFaceChoiceOffset && choice <= kLastFaceChoice)
        copy_face_tile(choice - kFaceChoiceOffset, kFirstSlotFace + slot);
}

// Every machine reports its layouts, with or without a face picture: a player who reports no
// sums would leave every lord without a layout at the start.
void send_layout_sums() {
    net_session.issue_chore(CHORE_LAYOUT_SUMS);
}

void normalize_setup_teams() {
    net_session.normalize_teams();
}

void assign_position(int32_t slot) {
    if (session_interface_hooks.assign_setup_slot) session_interface_hooks.assign_setup_slot(slot);
}

// A UTF-16 name of a payload in the 8-bit code page: false, and nothing written, when it has no
// end within its field.
template <size_t N>
bool narrow_name(const std::array<char16_t, N>& wide, std::array<char, N>& out) {
    const auto end = std::find(wide.begin(), wide.end(), char16_t(0));
    if (end == wide.end()) return false;
    out.fill(0);
    CodePage::to_narrow(out.data(), wide.data(), int32_t(end - wide.begin()));
    return true;
}

template <size_t N>
void widen_name(const char* name, std::array<char16_t, N>& out) {
    out.fill(0);
    if (!name) return;
    CodePage::to_wide(out.data(), name, int32_t(strnlen(name, N - 1)));
}

// Slot tables as the slot table chore carries them.
struct SlotTable {
    ChoreSlotPlayerIds ids;
    std::array<uint8_t, kSlotCount> reserved_a, reserved_b;
    std::array<int32_t, kSlotCount> ready, lords, name_index;
    std::array<int8_t, 8> positions;
};

bool valid_slot_table(const SlotTable& t) {
    if (t.ids[0] != kNoPlayerId || t.lords[0] != 0) return false;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        const int32_t id = t.ids[size_t(s)];
        // One id holds one slot: a second slot for it would give its chores two issuers.
        if (id == 0 || std::count(t.ids.begin() + 1, t.ids.end(), id) > 1) {
            if (id != kNoPlayerId) return false;
        }
        if (!setup_lord_in_range(t.lords[size_t(s)]) ||
            !setup_name_index_in_range(t.name_index[size_t(s)]) ||
            !setup_ready_in_range(t.ready[size_t(s)]))
            return false;
    }
    return setup_positions_valid(t.positions);
}

}  // namespace

void chore_query_host() {
    start_immediate_chore(0);
    if (here_too_fields_read() && net_session.is_host) net_session.issue_chore(CHORE_HOST_REPLY);
}

void chore_host_reply() {
    start_immediate_chore(0);
    if (here_too_fields_read()) net_session.host_answered = 1;
}

namespace {

// The host's answer to a join: the slot, then the whole set-up to everyone.
void answer_join(int32_t joiner) {
    NetSession& n = net_session;
    const bool own = joiner == n.local_player_id;
    const int32_t slot =
        n.net_mode == NET_MODE_SKIRMISH_SETUP ? 1 : n.claim_slot_for_player(joiner);
    if (is_slot(slot)) assign_position(slot);
    if (own && n.local_slot == 0) {
        n.local_slot = slot;
        send_layout_sums();
        take_own_face(slot);
    } else if (!own) {
        // A full set-up gives the joiner slot 0: his chores are ignored everywhere.
        n.issuer_slot = slot;
        n.sender_id = joiner;
        n.issue_chore(CHORE_ASSIGN_SLOT);
    }
    if (is_slot(slot)) n.slot_ready[size_t(slot)] = 0;
    n.issue_chore(CHORE_SLOT_TABLE);
    n.chore_args.fill(0);
    n.chore_args[0] = 1;
    n.issue_chore(CHORE_HOST_HELLO);
    n.issue_chore(CHORE_SELECT_MAP);
    n.issue_chore(CHORE_GAME_SETTINGS);
    normalize_setup_teams();
    n.setup_dirty = 1;
}

}  // namespace

void chore_join_session() {
    NetSession& n = net_session;
    start_immediate_chore(1);
    // The byte is carried for the wire's sake; whether the sender hosts is the transport's word.
    uint8_t host = uint8_t(n.is_host != 0);
    immediate_field(&host, 1);
    if (!here_too_fields_read()) return;
    if (n.net_mode == NET_MODE_SINGLE) {
        // Single player and the trail starts: the one human is slot 1.
        n.slot_player_ids.fill(kNoPlayerId);
        n.slot_player_ids[1] = 1;
        n.local_slot = 1;
        take_own_face(1);
        return;
    }
    if (n.sent_by_host()) n.setup_open = 2;
    if (n.is_host) answer_join(n.sender_id);
}

void chore_assign_slot() {
    NetSession& n = net_session;
    start_immediate_chore(4);
    int32_t slot = n.issuer_slot;
    if (n.chore_mode == CHORE_MODE_PACK) n.send_target = n.sender_id;
    immediate_field(&slot, 4);
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    if (!is_slot(slot)) return n.refuse_chore(ChoreRefusal::no_slot);
    n.local_slot = slot;
    n.slot_player_ids[size_t(slot)] = n.local_player_id;
    send_layout_sums();
    take_own_face(slot);
}

void chore_slot_table() {
    NetSession& n = net_session;
    start_immediate_chore(170);
    SlotTable t{n.slot_player_ids, n.slot_reserved_a,     n.slot_reserved_b, n.slot_ready,
                n.computer_slots,  n.computer_name_index, n.position_owner};
    immediate_field(t.ids.data(), 36);
    immediate_field(t.reserved_a.data(), 9);
    immediate_field(t.reserved_b.data(), 9);
    immediate_field(t.ready.data(), 36);
    immediate_field(t.lords.data(), 36);
    immediate_field(t.name_index.data(), 36);
    immediate_field(t.positions.data(), 8);
    if (!here_too_fields_read()) return;
    if (!valid_slot_table(t)) return n.refuse_chore(ChoreRefusal::bad_payload);
    n.slot_player_ids = t.ids;
    n.slot_reserved_a = t.reserved_a;
    n.slot_reserved_b = t.reserved_b;
    n.slot_ready = t.ready;
    n.computer_slots = t.lords;
    n.computer_name_index = t.name_index;
    n.position_owner = t.positions;
    normalize_setup_teams();
    n.setup_changed = 1;
    n.setup_dirty = 1;
    n.replay_held_chores();
}

void chore_version_stamp() {
    NetSession& n = net_session;
    start_immediate_chore(4);
    int32_t stamp = n.local_version_stamp;
    immediate_field(&stamp, 4);
    if (!here_too_fields_read()) return;
    if (!is_slot(n.issuer_slot)) return n.refuse_chore(ChoreRefusal::no_slot);
    n.version_stamps[size_t(n.issuer_slot)] = stamp;
}

void chore_host_hello() {
    NetSession& n = net_session;
    start_immediate_chore(8);
    int32_t ask_sums = n.chore_args[0], host = n.is_host != 0 ? 1 : 0;
    immediate_field(&ask_sums, 4);
    immediate_field(&host, 4);
    if (!here_too_fields_read()) return;
    if (!is_slot(n.local_slot)) return n.refuse_chore(ChoreRefusal::no_slot);
    if (n.sent_by_host() && is_slot(n.issuer_slot)) n.host_slot = n.issuer_slot;
    n.issue_chore(CHORE_VERSION_STAMP);
    n.issue_chore(CHORE_PLAYER_INFO);
    if (ask_sums == 1) send_layout_sums();
}

void chore_player_info() {
    NetSession& n = net_session;
    start_immediate_chore(592);
    int32_t slot = n.local_slot, face = n.local_face_choice, side = n.local_side;
    std::array<char16_t, kNameChars> wide{};
    if (n.chore_mode == CHORE_MODE_PACK) widen_name(edit_boxes.field_text(0), wide);
    std::array<int32_t, kLayoutCountWords> counts = ai_castle_builder.lord_layout_counts;
    immediate_field(&slot, 4);
    immediate_field(&face, 4);
    immediate_field(&side, 4);
    immediate_field(wide.data(), int32_t(sizeof wide));
    immediate_field(counts.data(), int32_t(sizeof counts));
    if (!here_too_fields_read()) return;
    // A machine speaks for its own slot only.
    if (!is_slot(slot) || slot != n.issuer_slot) return n.refuse_chore(ChoreRefusal::no_slot);
    std::array<char, kNameChars> name{};
    const bool counts_valid = std::all_of(counts.begin(), counts.begin() + 16, [](int32_t c) {
        return c >= 0 && c <= kMostLayoutsPerLord;
    });
    if (face < 0 || face > kLastFaceChoice || side < 0 || side > 1 || !counts_valid ||
        !narrow_name(wide, name))
        return n.refuse_chore(ChoreRefusal::bad_payload);
    const size_t s = size_t(slot);
    n.slot_names[s] = name;
    n.slot_layout_counts[s] = counts;
    n.slot_names_short[s].fill(0);
    std::memcpy(n.slot_names_short[s].data(), name.data(), n.slot_names_short[s].size() - 1);
    n.info_received[s] = 1;
    if (is_slot(n.local_slot)) {
        // The local name is this machine's own, whatever arrived for its slot.
        auto& own = n.slot_names[size_t(n.local_slot)];
        own.fill(0);
        if (const char* field = edit_boxes.field_text(0))
            std::memcpy(own.data(), field, strnlen(field, own.size() - 1));
        auto& own_short = n.slot_names_short[size_t(n.local_slot)];
        own_short.fill(0);
        std::memcpy(own_short.data(), own.data(), own_short.size() - 1);
    }
    n.slot_face_choice[s] = face;
    n.slot_side[s] = side;
    n.setup_dirty = 1;
    ai_castle_builder.list_selectable_lords();  // the host offers only lords every human has
}

void chore_start_game() {
    NetSession& n = net_session;
    start_immediate_chore(2012);
    int32_t seed = random_table.seed, autosave = n.autosave_minutes, speed = n.session_speed;
    std::array<char16_t, kMapNameChars> wide{};
    if (n.chore_mode == CHORE_MODE_PACK) widen_name(game_setup.map_name.data(), wide);
    immediate_field(&seed, 4);
    immediate_field(&autosave, 4);
    immediate_field(&speed, 4);
    immediate_field(wide.data(), int32_t(sizeof wide));
    if (!here_too_fields_read()) return;
    std::array<char, kMapNameChars> name{};
    // A speed of 0 would divide by zero in the pacing; a name must stay in the maps folder.
    if (!setup_speed_in_range(speed) || !setup_map_name_from_wide(wide, name) || name[0] == 0)
        return n.refuse_chore(ChoreRefusal::bad_payload);
    random_table.seed = seed;
    n.autosave_minutes = setup_autosave_or_default(autosave);
    n.session_speed = speed;
    game_setup.map_name = name;
    n.setup_open = 0;
    n.close_session_to_joiners();
    if (session_interface_hooks.start_game_from_map) session_interface_hooks.start_game_from_map();
}

void chore_load_slot_map() {
    NetSession& n = net_session;
    start_immediate_chore(16);
    int32_t saved = n.local_slot, before = n.slot_before_load;
    int32_t face = n.local_face_choice, side = n.local_side;
    immediate_field(&saved, 4);
    immediate_field(&before, 4);
    immediate_field(&face, 4);
    immediate_field(&side, 4);
    if (!here_too_fields_read()) return;
    // B is the slot the issuer held before the load, so one machine cannot answer for another.
    if (!is_slot(saved) || !is_slot(before) || n.ids_before_load[size_t(before)] != n.sender_id)
        return n.refuse_chore(ChoreRefusal::no_slot);
    if (face < 0 || face > kLastFaceChoice || side < 0 || side > 1)
        return n.refuse_chore(ChoreRefusal::bad_payload);
    n.slot_face_choice[size_t(saved)] = face;
    n.slot_side[size_t(saved)] = side;
    if (n.is_host) {
        if (saved != before) {
            n.slot_player_ids[size_t(saved)] = n.ids_before_load[size_t(before)];
            n.slot_names[size_t(saved)] = n.names_before_load[size_t(before)];
        }
        n.loaded_slot_taken[size_t(saved)] = 1;
        n.load_answered[size_t(before)] = 1;
    }
    copy_face_tile(kFirstLoadFace + before, kFirstSlotFace + saved);
    n.setup_dirty = 1;
}

void chore_set_computer_player() {
    NetSession& n = net_session;
    start_immediate_chore(12);
    int32_t slot = n.chore_args[0];
    const size_t at = size_t(std::clamp(slot, 0, kSlotCount - 1));
    int32_t lord = n.computer_slots[at], name_index = n.computer_name_index[at];
    immediate_field(&slot, 4);
    immediate_field(&lord, 4);
    immediate_field(&name_index, 4);
    if (!here_too_fields_read()) return;
    if (!is_slot(slot) || !setup_lord_in_range(lord) || !setup_name_index_in_range(name_index))
        return n.refuse_chore(ChoreRefusal::bad_payload);
    n.computer_slots[size_t(slot)] = lord;
    n.computer_name_index[size_t(slot)] = name_index;
    n.slot_ready[size_t(slot)] = lord > 0 ? 1 : 0;
    assign_position(slot);
    n.setup_dirty = 1;
}

void chore_remove_computer_player() {
    NetSession& n = net_session;
    start_immediate_chore(4);
    int32_t slot = n.chore_args[0];
    immediate_field(&slot, 4);
    // The host removed the lord before it sent the chore.
    if (!here_too_fields_read() || n.is_host) return;
    if (!is_slot(slot)) return n.refuse_chore(ChoreRefusal::bad_payload);
    n.computer_slots[size_t(slot)] = 0;
    if (session_interface_hooks.release_setup_slot)
        session_interface_hooks.release_setup_slot(slot);
    normalize_setup_teams();
    n.setup_dirty = 1;
}

void chore_layout_sums() {
    NetSession& n = net_session;
    start_immediate_chore(512);
    std::array<int32_t, kLayoutFiles> sums = ai_castle_builder.layout_byte_sums;
    immediate_field(sums.data(), int32_t(sizeof sums));
    if (!here_too_fields_read()) return;
    if (!is_slot(n.issuer_slot)) return n.refuse_chore(ChoreRefusal::no_slot);
    ai_castle_builder.reported_byte_sums[size_t(n.issuer_slot)] = sums;
}

void chore_face_row() {
    NetSession& n = net_session;
    start_immediate_chore(8 + kFaceRowBytes);
    int32_t row = n.chore_args[0], slot = n.chore_args[1];
    std::array<uint8_t, kFaceRowBytes> pixels{};
    const int32_t own = n.local_face_choice - kFaceChoiceOffset;
    if (n.chore_mode == CHORE_MODE_PACK && own >= 0 && own < 20 && face_tiles_ready() && row >= 0 &&
        row < kFaceTileHeight) {
        // The low bytes of the row, then the high bytes.
        const uint16_t* line = face_tile(own) + size_t(row) * kFaceTileWidth;
        for (int32_t x = 0; x < kFaceTileWidth; ++x) {
            pixels[size_t(x)] = uint8_t(line[x]);
            pixels[size_t(kFaceTileWidth + x)] = uint8_t(line[x] >> 8);
        }
    }
    immediate_field(&row, 4);
    immediate_field(&slot, 4);
    immediate_field(pixels.data(), kFaceRowBytes);
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    // Row 66 would write past the picture; a machine sends its own slot's face only.
    if (!is_slot(slot) || slot != n.issuer_slot) return n.refuse_chore(ChoreRefusal::no_slot);
    if (row < 0 || row >= kFaceTileHeight || !face_tiles_ready())
        return n.refuse_chore(ChoreRefusal::bad_payload);
    uint16_t* line = face_tile(kFirstSlotFace + slot) + size_t(row) * kFaceTileWidth;
    for (int32_t x = 0; x < kFaceTileWidth; ++x)
        line[x] = uint16_t(pixels[size_t(x)] | pixels[size_t(kFaceTileWidth + x)] << 8);
    sprite_bank.face_tile_bytes[size_t(kFirstSlotFace + slot)] = kFaceTileBytes;
}
