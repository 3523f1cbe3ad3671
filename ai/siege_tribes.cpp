// The tribes the siege AI gives to new siege engines.
#include "ai/siege_ai.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"

std::array<int8_t, kInvasionSlots> invasion_active;
std::array<uint8_t, kInvasionSlots> invasion_player;

namespace {

constexpr int16_t kInvaderTask = 6;
constexpr int32_t kDefaultInvader = 2;

// Whose troops an invasion slot brings; the second player's when the slot names nobody.
int32_t invader_of(int32_t slot) {
    const int32_t p = slot > 0 && slot < kInvasionSlots ? invasion_player[size_t(slot)] : 0;
    return p != 0 ? p : kDefaultInvader;
}

}  // namespace

void SiegeAi::put_chimp_in_new_tribe(int32_t chimp, int32_t slot, int32_t kind, int32_t player) {
    const bool lords = net_session.net_mode != NET_MODE_SINGLE;
    // A player's own tent names no invasion slot: its engine stays with the player.
    const int32_t owner = lords || slot <= 0 ? player : invader_of(slot);
    const int32_t row =
        lords ? tribe_table.alloc_tribe_from_top(owner) : tribe_table.alloc_tribe(owner);
    Tribe* t = tribe_table.row_at(row);
    if (row == 0 || !t) return;
    if (!lords) t->task = kInvaderTask;
    t->kind = int16_t(kind);
    t->attack_group = int16_t(slot);
    t->siege_round = 0;
    tribe_table.add_chimp_to_tribe(chimp, row);
}
