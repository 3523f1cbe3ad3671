// The enemy-lord mark: some events and missions draw the other players' lords from the
// alternative lord pictures.
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "net/net_session.h"

void ChimpTable::flag_enemy_lords(int32_t kind) {
    // Kinds 5, 6, 8 and 15 mark every lord but the local player's; the kinds after 15 mark the
    // lords whose slot is played; no other kind marks anything.
    const bool all_others = kind == 5 || kind == 6 || kind == 8 || kind == 15;
    if (!all_others && kind <= 15) return;
    const NetSession& n = net_session;
    for (int32_t row = 1; row < kChimpRows; ++row) {
        Chimp& c = rows[size_t(row)];
        if (c.status != CHIMP_STATUS_ALIVE || c.type != CHIMP_LORD) continue;
        const bool marked =
            all_others ? c.player != n.local_slot : n.is_player_slot_active(c.player);
        if (marked) c.enemy_lord_mark = 1;
    }
}
