#include "net/session_chores.h"

#include <algorithm>
#include <cstring>

#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"

namespace {

constexpr int32_t kFaceChoiceOffset = 2;
constexpr int32_t kFirstSlotFace = 19;

// The common start of an immediate handler: its size, and the due turn 0 that keeps it out of
// the ring.
void immediate(int32_t size) {
    NetSession& n = net_session;
    n.payload_size = size;
    n.chore_record(n.current_chore).due_turn = 0;
}

// Copies one field of the immediate buffer in the current mode.
void field(void* variable, int32_t bytes) {
    NetSession& n = net_session;
    if (n.chore_mode == CHORE_MODE_SIZE) return;
    n.copy_chore_bytes(variable, bytes, false, n.chore_mode == CHORE_MODE_APPLY);
}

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
    immediate(1);
    const bool packing = n.chore_mode == CHORE_MODE_PACK;
    uint8_t host = uint8_t(n.is_host != 0);
    field(&host, 1);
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
    immediate(10);
    const size_t own = size_t(std::clamp(n.local_slot, 0, 8));
    int16_t lead = n.min_lead[own];
    int32_t sum = n.reported_checksums[own], turn = n.reported_turns[own];
    field(&lead, 2);
    field(&sum, 4);
    field(&turn, 4);
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    const int32_t slot = n.issuer_slot;
    if (slot < 1 || slot >= kSlotCount) return n.refuse_chore(ChoreRefusal::no_slot);
    n.min_lead[size_t(slot)] = lead;
    n.reported_checksums[size_t(slot)] = sum;
    n.reported_turns[size_t(slot)] = turn;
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
