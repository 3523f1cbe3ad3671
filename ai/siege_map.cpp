/*
 * Answers the siege code's questions about tiles and about who stands on a structure. A tile is a
 * plain index that map_rows splits into row and x, and the grid functions build on that split. The
 * footprint questions share one walker, which goes over the structure's cells, follows the linked
 * list of chimps on each and hands them to a callback. The walker uses the world map's footprint
 * cell fields as scratch, so their earlier values are lost.
 */
#include "ai/siege_map.h"

#include <cstdlib>

#include "ai/siege_ai.h"
#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "world/logic_bits.h"
#include "world/map_rows.h"
#include "world/world_map.h"

namespace siege_map {

namespace {

// Ends the walk of a cell after 200 chimps, so a next_chimp chain that runs in a circle cannot
// hang the game.
constexpr int32_t kTileListGuard = 200;

// Calls f(chimp) for every chimp on the structure's footprint cells.
template <typename F>
void for_each_chimp_on_footprint(int32_t structure, F&& f) {
    if (!structure_table.is_row(structure)) return;
    const Structure& s = structure_table[structure];
    WorldMap& w = world_map;
    // Made for footprint_cell_count, which is read right after it; the loop then asks for cell 0
    // again.
    w.footprint_cell(0, s.size);
    const int32_t cells = w.footprint_cell_count;
    for (int32_t i = 0; i < cells; ++i) {
        w.footprint_cell(i, s.size);
        const int32_t x = s.tile_x + w.footprint_cell_x, y = s.tile_y + w.footprint_cell_y;
        // A footprint at the map's edge can reach over it, and such a cell has no tile index to
        // look up.
        if (!is_on_diamond(x, y)) continue;
        int32_t guard = 0;
        for (int32_t c = w.chimp_head_layer[size_t(map_rows.tile_index(x, y))];
             ChimpTable::valid_row(c) && guard < kTileListGuard; c = chimp_table[c].next_chimp) {
            ++guard;
            f(chimp_table[c]);
        }
    }
}

}  // namespace

int32_t neighbour(int32_t tile, int32_t d) {
    if (tile < 0 || tile >= kTileCount) return -1;
    const int32_t y = map_rows.tile_row[size_t(tile)];
    const int32_t x = map_rows.tile_x_in_row(tile, y);
    // The mask wraps the direction, so 8 means 0 and -1 means 7.
    const int32_t nx = x + DIR_OFFSETS[d & 7].dx, ny = y + DIR_OFFSETS[d & 7].dy;
    return is_on_diamond(nx, ny) ? map_rows.tile_index(nx, ny) : -1;
}

// There is no range test here, unlike in neighbour: the tile must be from 0 to kTileCount - 1.
int32_t tile_y(int32_t tile) {
    return map_rows.tile_row[size_t(tile)];
}

int32_t tile_x(int32_t tile) {
    return map_rows.tile_x_in_row(tile, tile_y(tile));
}

int32_t grid_distance(int32_t a, int32_t b) {
    return std::abs(tile_x(a) - tile_x(b)) + std::abs(tile_y(a) - tile_y(b));
}

bool human_on_footprint(int32_t structure) {
    bool found = false;
    for_each_chimp_on_footprint(structure, [&](const Chimp& c) {
        if (c.status == CHIMP_STATUS_ALIVE && !siege_steers_player(c.player)) found = true;
    });
    return found;
}

void footprint_points(int32_t structure, int32_t player, int32_t& own, int32_t& others) {
    own = others = 0;
    for_each_chimp_on_footprint(structure, [&](const Chimp& c) {
        // The dead and the chimps of player 0 count for neither side.
        if (c.status != CHIMP_STATUS_ALIVE || c.player == 0) return;
        (players.same_team(c.player, player) ? own : others) +=
            SiegeAi::troop_points_of_type(c.type);
    });
}

// Sets x and y only when it returns true. The offsets run from the keep's own tile: a STRUCT_KEEP1
// at 100, 50 gives 103, 58.
bool keep_stand_tile(int32_t player, int32_t& x, int32_t& y) {
    if (player < 1 || player >= kPlayerRows) return false;
    const int32_t keep = players.records[size_t(player)].key_structures[0].structure;
    if (!structure_table.is_row(keep)) return false;
    const Structure& s = structure_table[keep];
    switch (s.type) {
        case STRUCT_KEEP1:
            x = s.tile_x + 3, y = s.tile_y + 8;
            return true;
        case STRUCT_KEEP2:
        case STRUCT_KEEP3:
            x = s.tile_x + 3, y = s.tile_y + 3;
            return true;
        case STRUCT_KEEP4:
            x = s.tile_x + 4, y = s.tile_y + 4;
            return true;
        case STRUCT_KEEP5:
            x = s.tile_x + 5, y = s.tile_y + 5;
            return true;
        default:
            return false;
    }
}

}  // namespace siege_map

bool siege_steers_player(int32_t player) {
    if (net_session.slot_has_human(player)) return false;
    // In single mode the local player counts as human even when the session shows no human in his
    // slot.
    return !(net_session.net_mode == NET_MODE_SINGLE && player == net_session.local_slot);
}
