/*
 * Sets up a lords' war by hand: a painted map, every chimp behaviour set to standing and the
 * session in network mode, then lords, units and tribes placed one by one. A lord is seated before
 * his ints are set, because seating clears his personality.
 */
#include "tests/ai/lord_war_fixture.h"

#include "ai/ai_lords.h"
#include "ai/lord_army.h"
#include "behaviours/behaviour_table.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "chimps/tribe_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "world/map_rows.h"
#include "world/world_map.h"

void LordWarTest::SetUp() {
    GameTest::SetUp();
    map_ = new MapPainter(160);
    map_->update_passability();
    chimp_behaviour_table.fill(behaviour_stand);
    net_session.net_mode = NET_MODE_NETWORK;
}

void LordWarTest::TearDown() {
    delete map_;
    chimp_behaviour_table.fill(behaviour_stand);
    GameTest::TearDown();
}

int32_t LordWarTest::place(int32_t type, int32_t x, int32_t y, int32_t player) {
    const int32_t h = world_map.height_layer[size_t(map_rows.tile_index(x, y))];
    // Chimp coordinates run eight to a tile, so tile 200 becomes 1600.
    const int32_t row = chimp_table.create_chimp(player, player, x * 8, y * 8, h, type);
    chimp_table[row].status = CHIMP_STATUS_ALIVE;
    chimp_table[row].fighter = 1;
    return row;
}

int32_t LordWarTest::seat(int32_t p, int32_t lord, int32_t x, int32_t y) {
    // Stored one above the lord number, which leaves 0 for a human: lord 3 is kept as 4, and
    // set_int takes the one off again to reach personalities[3].
    players[p].ai_lord = lord ? lord + 1 : 0;
    if (lord) ai_lords.personalities[size_t(lord)].fill(0);
    KeyStructureSlot& camp = players[p].key_structures[kCampgroundSlot];
    camp.structure = 1;  // the row is never read, only that the slot is held
    camp.x = x;
    camp.y = y;
    camp.tile = map_rows.tile_index(x, y);
    return place(CHIMP_LORD, x, y, p);
}

// Needs a computer lord seated for p; a human's 0 would give the index -1.
void LordWarTest::set_int(int32_t p, int32_t n, int32_t value) {
    ai_lords.personalities[size_t(players[p].ai_lord - 1)][size_t(n)] = value;
}

int32_t LordWarTest::group_in_slot(int32_t p, int32_t slot, std::initializer_list<int32_t> chimps) {
    const int32_t row = tribe_table.alloc_tribe_from_top(p);
    for (const int32_t c : chimps)
        tribe_table.add_chimp_to_tribe(c, row);
    set_lord_slot(p, slot, row);
    return row;
}
