// Structures changing hands: a defeated player's castle passes to another player, or two players
// exchange castles. The key-structure slots follow the buildings they name.
#include <algorithm>
#include <utility>

#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"

namespace {

// The keep and the key slots that name a building of the castle; the slot of category 4 is the
// player's own and stays where it is.
constexpr int32_t kMovedSlots[] = {kKeepSlot, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};

// Structure row, standing point, tile and region: the words that describe where the building
// is. The rest of the slot stays with the player.
void copy_slot_place(const KeyStructureSlot& from, KeyStructureSlot& to) {
    to.structure = from.structure;
    to.x = from.x;
    to.y = from.y;
    to.tile = from.tile;
    to.region = from.region;
}

void swap_slot_place(KeyStructureSlot& a, KeyStructureSlot& b) {
    std::swap(a.structure, b.structure);
    std::swap(a.x, b.x);
    std::swap(a.y, b.y);
    std::swap(a.tile, b.tile);
    std::swap(a.region, b.region);
}

// Only the eight players hold castles; the chores that hand them over name no other number.
bool is_player(int32_t p) {
    return p >= 1 && p < kPlayerRows;
}

}  // namespace

void StructureTable::transfer_structures(int32_t from, int32_t to) {
    if (!is_player(from) || !is_player(to)) return;
    const bool flags_follow = net_session.net_mode != NET_MODE_SINGLE;
    bool changed = false;
    for (int32_t row = 1; row < std::min(row_limit, kStructureRows); ++row) {
        Structure& s = rows[size_t(row)];
        if (s.state != STRUCT_STATE_FINISHED || s.owner != from) continue;
        s.owner = int16_t(to);
        if (flags_follow) s.flag_player = to;
        changed = true;
    }
    if (!changed) return;
    PlayerRecord& a = players[from];
    PlayerRecord& b = players[to];
    // A slot the old owner never filled names nothing to hand over: copying it would make the
    // new owner forget a keep or granary he still has.
    for (const int32_t slot : kMovedSlots) {
        KeyStructureSlot& given = a.key_structures[size_t(slot)];
        if (given.structure == 0) continue;
        copy_slot_place(given, b.key_structures[size_t(slot)]);
        if (from != to) given.structure = 0;
    }
}

void StructureTable::swap_structure_owners(int32_t a, int32_t b) {
    if (!is_player(a) || !is_player(b)) return;
    const bool flags_follow = net_session.net_mode != NET_MODE_SINGLE;
    bool changed = false;
    for (int32_t row = 1; row < std::min(row_limit, kStructureRows); ++row) {
        Structure& s = rows[size_t(row)];
        if (s.state != STRUCT_STATE_FINISHED || (s.owner != a && s.owner != b)) continue;
        s.owner = int16_t(s.owner == a ? b : a);
        if (flags_follow) s.flag_player = s.owner;
        changed = true;
    }
    if (!changed || a == b) return;
    for (const int32_t slot : kMovedSlots)
        swap_slot_place(players[a].key_structures[size_t(slot)],
                        players[b].key_structures[size_t(slot)]);
}
