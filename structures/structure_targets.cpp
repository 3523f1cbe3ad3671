// Which enemy structures a soldier or a fire thrower goes for. Each player's list of targets is
// rebuilt by the players' staggered update and read many times between rebuilds, so the
// nearest-target searches walk a short list instead of the whole table.
#include <cstring>

#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

constexpr int32_t kTargetListSize = 2000;
constexpr int64_t kFarAway = 1000000;  // squared distances at or beyond it never count
constexpr int32_t kFireClassNone = 0, kFireClassCamp = 4;

// The lists live in the players' per-player tables of the game state, one block per player
// 0..8 from the tables' start: the count, then (row, serial) pairs. The chimps' enemy serials
// sit at the other end of the tables.
struct TargetEntry {
    int32_t row;
    int32_t serial;
};
constexpr size_t kListBytes = 4 + sizeof(TargetEntry) * kTargetListSize;
static_assert(kListBytes * kPlayerRows + size_t(kEnemyListSize) * 4 * kPlayerRows <=
              sizeof(GameStateArea::per_player_tables));

uint8_t* list_base(int32_t player) {
    return players.game_state.per_player_tables.data() + size_t(player) * kListBytes;
}

int32_t stored_count(int32_t player) {
    int32_t n;
    std::memcpy(&n, list_base(player), 4);
    // A count read from a save stays inside its list.
    return n < 0 ? 0 : n > kTargetListSize ? kTargetListSize : n;
}

void store_count(int32_t player, int32_t n) {
    std::memcpy(list_base(player), &n, 4);
}

TargetEntry entry(int32_t player, int32_t i) {
    TargetEntry e;
    std::memcpy(&e, list_base(player) + 4 + size_t(i) * sizeof e, sizeof e);
    return e;
}

void store_entry(int32_t player, int32_t i, TargetEntry e) {
    std::memcpy(list_base(player) + 4 + size_t(i) * sizeof e, &e, sizeof e);
}

bool is_player(int32_t p) {
    return p >= 0 && p < kPlayerRows;
}

// Stores, ruins, keeps and their doors, drawbridges, tunnels, parade grounds, signposts, camps,
// siege tents and engines, killing pits and ponds: nothing a soldier is sent to knock down.
bool never_a_target(int32_t type) {
    return type == STRUCT_GOODS_YARD || type == STRUCT_QUARRYPILE ||
           (type >= STRUCT_RUINS && type <= STRUCT_KEEP5) ||
           (type >= STRUCT_DRAWBRIDGE && type <= STRUCT_PARADEGROUND_TUN) ||
           type == STRUCT_KILLING_PIT ||
           (type >= STRUCT_KEEPDOOR_LEFT && type <= STRUCT_KEEPDOOR) ||
           (type >= STRUCT_CATAPULT && type <= STRUCT_TUNNEL_CONSTRUCTION) || type == STRUCT_POND;
}

// A slot nobody holds in a network game has no soldiers to send.
bool slot_is_held(int32_t player) {
    if (!net_session.in_network_game()) return true;
    return net_session.slot_has_human(player) || net_session.is_computer_slot(player);
}

template <typename Accept>
int32_t nearest_target(const StructureTable& t, int32_t player, int32_t x, int32_t y,
                       int32_t radius, Accept accept) {
    if (!is_player(player)) return 0;
    const int64_t limit = int64_t(radius) * radius;
    const int32_t n = stored_count(player);
    int32_t best = 0;
    int64_t best_d = kFarAway;
    for (int32_t i = 0; i < n; ++i) {
        const TargetEntry e = entry(player, i);
        if (!t.is_row(e.row)) continue;
        const Structure& s = t[e.row];
        if (s.serial != e.serial || !accept(s)) continue;
        const int64_t dx = s.tile_x - x, dy = s.tile_y - y;
        const int64_t d = dx * dx + dy * dy;
        if (d <= limit && d < best_d) {
            best_d = d;
            best = e.row;
        }
    }
    return best;
}

}  // namespace

void StructureTable::clear_enemy_target_lists() {
    std::memset(list_base(0), 0, kListBytes * kPlayerRows);
}

void StructureTable::build_enemy_target_list(int32_t player) {
    if (!is_player(player)) return;
    store_count(player, 0);
    if (!slot_is_held(player)) return;
    const int32_t end = row_limit < 1 ? 1 : row_limit > kStructureRows ? kStructureRows : row_limit;
    int32_t n = 0;
    for (int32_t row = 1; row < end && n < kTargetListSize; ++row) {
        const Structure& s = rows[size_t(row)];
        if (s.state == STRUCT_STATE_FREE || s.state == STRUCT_STATE_REMOVING) continue;
        if (players.same_team(s.owner, player) || never_a_target(s.type)) continue;
        store_entry(player, n++, {row, s.serial});
    }
    store_count(player, n);
}

int32_t StructureTable::enemy_target_count(int32_t player) const {
    return is_player(player) ? stored_count(player) : 0;
}

int32_t StructureTable::find_nearest_enemy_target(int32_t player, int32_t x, int32_t y,
                                                  int32_t radius) const {
    return nearest_target(*this, player, x, y, radius, [](const Structure&) { return true; });
}

int32_t StructureTable::find_nearest_flammable_enemy_target(int32_t player, int32_t x, int32_t y,
                                                            int32_t radius) const {
    return nearest_target(*this, player, x, y, radius, [](const Structure& s) {
        const int32_t fire_class = structure_fire_class(s.type);
        return s.burning == 0 && fire_class != kFireClassNone && fire_class != kFireClassCamp;
    });
}
