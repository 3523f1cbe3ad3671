// The player slots 1..8 and the session ids that hold them, and the small counts the set-up
// screens and the chores ask of them.
#include <array>

#include "net/net_session.h"

int32_t NetSession::slot_of_player(int32_t player_id) const {
    // Single player and the skirmish set-up have one human, whoever sent the chore.
    if (net_mode == NET_MODE_SINGLE || net_mode == NET_MODE_SKIRMISH_SETUP) return local_slot;
    int32_t found = 0;
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (slot_player_ids[size_t(s)] == player_id && player_id != kNoPlayerId) found = s;
    return found;
}

bool NetSession::is_computer_slot(int32_t slot) const {
    return slot >= 1 && slot < kSlotCount && slot_player_ids[size_t(slot)] == kNoPlayerId &&
           computer_slots[size_t(slot)] != 0;
}

int32_t NetSession::claim_slot_for_player(int32_t player_id) {
    if (player_id == kNoPlayerId) return 0;
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (slot_player_ids[size_t(s)] == player_id) return s;
    const auto free_for = [&](int32_t s, bool keep_computers) {
        const int32_t id = slot_player_ids[size_t(s)];
        return (id == kNoPlayerId || id == player_id) &&
               !(keep_computers && computer_slots[size_t(s)] > 0);
    };
    // Outside the skirmish set-up a joiner takes no computer lord's slot while another is free.
    for (const bool keep_computers : {net_mode != NET_MODE_SKIRMISH_SETUP, false}) {
        for (int32_t s = 1; s < kSlotCount; ++s) {
            if (!free_for(s, keep_computers)) continue;
            slot_player_ids[size_t(s)] = player_id;
            return s;
        }
    }
    return 0;
}

int32_t NetSession::count_human_slots() const {
    int32_t n = 0;
    for (int32_t s = 1; s < kSlotCount; ++s)
        n += slot_has_human(s) ? 1 : 0;
    return n;
}

int32_t NetSession::count_occupied_slots() const {
    int32_t n = 0;
    for (int32_t s = 1; s < kSlotCount; ++s)
        n += slot_has_human(s) || computer_slots[size_t(s)] > 0 ? 1 : 0;
    return n;
}

int32_t NetSession::team_size_of_slot(int32_t slot) const {
    if (slot < 1 || slot >= kSlotCount) return 0;
    int32_t n = 0;
    for (int32_t s = 1; s < kSlotCount; ++s)
        n += slot_has_human(s) && slot_teams[size_t(s)] == slot_teams[size_t(slot)] ? 1 : 0;
    return n;
}
