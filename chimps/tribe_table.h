#pragma once
// The tribe table. Not built yet: no tribe has members, and the tribe steps of the game tick
// (pruning, the tribe tick, the starting troops, deer at the map's entry) do nothing.
#include <cstdint>

struct TribeTable {
    // The n-th member (0-based) in row order; 0 when there is none.
    int32_t tribe_member_at(int32_t, int32_t) const { return 0; }

    void prune_tribes() {}
    void update_tribes() {}
    void spawn_starting_troops() {}
    void spawn_deer_at_entry() {}
};

extern TribeTable tribe_table;
