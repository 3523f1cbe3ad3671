// The enemy-lord mark: some events and missions draw the other players' lords from the
// alternative lord pictures.
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"

namespace {

// A slot of a network player is played while its synced in-game flag is set; every other slot
// counts as played (the players' out-of-game states are not kept yet).
bool slot_is_played(int32_t player) {
    const NetSession& n = net_session;
    if (player < 0 || player >= kSlotCount) return false;
    if (n.in_network_game() && n.slot_player_ids[size_t(player)] != kNoPlayerId)
        return n.slot_in_game[size_t(player)] != 0;
    return true;
}

}  // namespace

void ChimpTable::flag_enemy_lords(int32_t kind) {
    // Kinds 5, 6, 8 and 15 mark every lord but the local player's; the kinds after 15 mark the
    // lords whose slot is played; no other kind marks anything.
    const bool all_others = kind == 5 || kind == 6 || kind == 8 || kind == 15;
    if (!all_others && kind <= 15) return;
    const NetSession& n = net_session;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = rows[size_t(row)];
        if (c.status != CHIMP_STATUS_ALIVE || c.type != CHIMP_LORD) continue;
        const bool marked = all_others ? c.player != n.local_slot : slot_is_played(c.player);
        if (marked) c.enemy_lord_mark = 1;
    }
}
