#pragma once
// Chimps, structures and teams put on a painted map the way their tables would leave them, for
// the tile searches' tests.
#include <cstdint>
#include <cstring>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "rules/players.h"
#include "structures/structure_table.h"
#include "world/map_search.h"
#include "world/world_map.h"

// A live chimp on (x, y), at the head of the tile's list.
inline void put_chimp(int32_t row, int32_t x, int32_t y, int32_t player, int32_t type = 22) {
    Chimp& c = chimp_table[row];
    const int32_t tile = map_rows.tile_index(x, y);
    c.status = CHIMP_STATUS_ALIVE;
    c.type = int16_t(type);
    c.player = int16_t(player);
    c.tile_x = int16_t(x);
    c.tile_y = int16_t(y);
    c.tile_index = tile;
    c.next_chimp = world_map.chimp_head_layer[size_t(tile)];
    world_map.chimp_head_layer[size_t(tile)] = int16_t(row);
}

// A finished structure whose footprint is the one tile (x, y).
inline void put_structure(int32_t row, int32_t x, int32_t y, int32_t type, int32_t owner,
                          uint32_t logic = LOGIC_STRUCTURE) {
    Structure& s = structure_table[row];
    s.state = 2;
    s.type = int16_t(type);
    s.owner = int16_t(owner);
    s.tile_x = int16_t(x);
    s.tile_y = int16_t(y);
    const size_t t = size_t(map_rows.tile_index(x, y));
    world_map.structure_layer[t] = int16_t(row);
    world_map.logic_layer[t] |= logic;
}

// A wall tile of a player.
inline void put_wall(int32_t x, int32_t y, int32_t owner) {
    const size_t t = size_t(map_rows.tile_index(x, y));
    world_map.logic_layer[t] |= LOGIC_WALL;
    world_map.owner_layer[t] = uint8_t(owner - 1);
}

// Every player on a team of his own.
inline void separate_teams() {
    for (int32_t p = 0; p < 9; ++p)
        players.game_state.team_of_player[size_t(p)] = p;
}

inline int32_t tile_at(int32_t x, int32_t y) {
    return map_rows.tile_index(x, y);
}

// A 16-bit word of a stored tribe row.
inline void set_tribe_word(int32_t row, size_t offset, int16_t value) {
    std::memcpy(tribe_table.stored_row(row) + offset, &value, sizeof value);
}

// An empty tribe in use.
inline void put_tribe(int32_t row) {
    std::memset(tribe_table.stored_row(row), 0, 1672);
    set_tribe_word(row, 24, 2);
}
