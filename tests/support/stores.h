#pragma once
// A finished store of a player (goods yard, granary, armoury) holding the goods, for tests that
// move goods in and out of the stores. Stores stand side by side in the order they are made.
#include <cstdint>

#include "structures/structure_table.h"
#include "structures/structure_types.h"

inline void finished_store(int32_t owner, int32_t type, int32_t kind = 0, int32_t amount = 0) {
    static int32_t used = 0;
    const int32_t row =
        structure_table.create_structure(owner, 120 + 4 * (used % 40), 150, 8, type, 3, 0, 0);
    ++used;
    Structure& s = structure_table[row];
    s.state = STRUCT_STATE_FINISHED;
    if (kind == 0) return;
    s.goods[size_t(kind)] = amount;
    structure_table.recount_structure_goods(row);
    structure_table.recount_player_goods(owner);
}
