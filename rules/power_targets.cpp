/*
 * Decides whether a player may land a power on a tile. A kind with reach 0 skips the distance and
 * ground tests; the others must land near the player's own keep or, if the game setting allows it,
 * near his live lord, and then pass the enemy keeps and the ground test. Distances are compared
 * squared, so no root is needed.
 */
#include "rules/power_targets.h"

#include "chimps/chimp_table.h"
#include "rules/players.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace {
// Squared like the reaches: 625 is 25 tiles, and a target exactly 25 tiles away is no longer
// shielded.
constexpr int32_t kEnemyKeepDistanceSquared = 625;
constexpr uint32_t kUnusableLogic = 0x40501481u;

int32_t distance_squared(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}
// The tile of the player's lord while the lord row still holds him alive.
bool live_lord_tile(int32_t player, int32_t& x, int32_t& y) {
    const RowSerial lord = players[player].lord_chimp;
    if (!ChimpTable::valid_row(lord.row)) return false;
    const Chimp& c = chimp_table[lord.row];
    // The serial must match as well as the row, or a different chimp in that row could pass for
    // the lord. On failure x and y stay untouched.
    if (c.serial != lord.serial || c.status != CHIMP_STATUS_ALIVE || c.dying) return false;
    x = c.tile_x;
    y = c.tile_y;
    return true;
}
}  // namespace

int32_t power_reach_squared(int32_t kind) {
    // As plain distances, 2500 is 50 tiles and 12544 is 112.
    switch (kind) {
        case 2:
        case 4:
        case 6:
        case 13:
        case 16:
            return 2500;
        case 3:
            return 12544;
        default:
            return 0;
    }
}

bool power_target_allowed(int32_t player, int32_t kind, int32_t tile) {
    // The unsigned cast turns a negative tile into a huge number, so one comparison covers both
    // ends.
    if (player < 1 || player >= kPlayerRows || uint32_t(tile) >= uint32_t(kTileCount)) return false;
    if (players[player].lord_killed) return false;
    const uint32_t logic = world_map.logic_layer[size_t(tile)];
    if (kind == 6 && (logic & LOGIC_WALL)) return false;
    const int32_t reach = power_reach_squared(kind);
    if (reach == 0) return true;
    const int32_t row = map_rows.tile_row[size_t(tile)];
    const int32_t x = map_rows.tile_x_in_row(tile, row), y = row;
    const bool follow_lord = players.game_state.powers_follow_lord != 0;
    const KeyStructureSlot& keep = players[player].key_structures[0];
    const bool near_keep = keep.structure >= 1 && distance_squared(keep.x, keep.y, x, y) <= reach;
    int32_t lx = 0, ly = 0;
    // The order matters: lx and ly hold a position only once live_lord_tile has succeeded.
    const bool near_lord =
        follow_lord && live_lord_tile(player, lx, ly) && distance_squared(lx, ly, x, y) <= reach;
    if (!near_keep && !near_lord) return false;
    for (int32_t other = 1; other < kPlayerRows; ++other) {
        if (other == player || players.same_team(other, player)) continue;
        const KeyStructureSlot& k = players[other].key_structures[0];
        if (k.structure <= 0 || distance_squared(k.x, k.y, x, y) >= kEnemyKeepDistanceSquared)
            continue;
        // With powers following the lords, an enemy keep shields only while its lord stands
        // near enough to the target himself.
        if (follow_lord &&
            !(live_lord_tile(other, lx, ly) && distance_squared(lx, ly, x, y) <= reach))
            continue;
        return false;
    }
    return (logic & kUnusableLogic) == 0 && world_map.region_layer[size_t(tile)] != 0;
}
