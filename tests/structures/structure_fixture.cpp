/*
 * Builds the state the structure tests start from: an empty map, then a fresh structure table with
 * its costs, in map play mode. Structures go straight into the table and their footprint tiles are
 * written here; storage is finished at once, without a tick, and its goods recounted.
 */
#include "tests/structures/structure_fixture.h"

#include "rules/game_session.h"
#include "world/map_rows.h"

void StructureTest::SetUp() {
    GameTest::SetUp();
    MapPainter map(400);
    structure_table.construct();
    structure_table.load_cost_table();
    game_session.game_mode = GAME_MODE_MAP_PLAY;
}

int32_t StructureTest::place(int32_t owner, int32_t type, int32_t x, int32_t y, int32_t size,
                             int32_t variant) {
    const int32_t row = structure_table.create_structure(owner, x, y, 8, type, size, 0, variant);
    if (row == 0) return 0;
    WorldMap& w = world_map;
    // The loop condition reads footprint_cell_count before the loop's own first call, so this call
    // has to set it.
    w.footprint_cell(0, size);
    for (int32_t i = 0; i < w.footprint_cell_count; ++i) {
        w.footprint_cell(i, size);
        const int32_t tile = map_rows.tile_index(x + w.footprint_cell_x, y + w.footprint_cell_y);
        w.structure_layer[size_t(tile)] = int16_t(row);
        w.logic_layer[size_t(tile)] |= LOGIC_STRUCTURE;
    }
    return row;
}

int32_t StructureTest::storage(int32_t owner, int32_t type, int32_t kind, int32_t amount) {
    // Storage places stand side by side, 4 tiles apart, in the order they are made.
    int32_t used = 0;
    for (int32_t r = 1; r < kStructureRows; ++r)
        used += structure_table[r].state != STRUCT_STATE_FREE;
    // Forty places fill a line: with 41 rows in use the next stands at 124, 154.
    const int32_t row = place(owner, type, 120 + 4 * (used % 40), 150 + 4 * (used / 40), 3);
    Structure& s = structure_table[row];
    s.state = STRUCT_STATE_FINISHED;
    if (kind != 0) {
        s.goods[size_t(kind)] = amount;
        structure_table.recount_structure_goods(row);
        structure_table.recount_player_goods(owner);
    }
    return row;
}

void StructureTest::tick() {
    structure_table.tick();
    ++game_session.turn;
}
