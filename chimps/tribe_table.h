#pragma once
// The tribe table. Not built yet: its rows are the stored bytes of the saved state, read at the
// record's offsets where another subsystem needs a word; the services the chores call and the
// steps of the game tick do nothing until the table is built.
#include <cstdint>

constexpr int32_t kTribeRows = 1250;

struct TribeTable {
    // The map search's queue pickers keep their cursor and pick in these three words of the
    // table's header, which the tribe code sets and reads.
    int32_t pick_x;
    int32_t pick_y;
    int32_t pick_cursor;

    // The stored bytes of a row, laid out as the Tribe record; null outside the table.
    uint8_t* stored_row(int32_t row);

    void set_tribe_stance(int32_t, int32_t) {}
    void set_tribe_waypoint(int32_t, int32_t, int32_t, int32_t) {}
    void spawn_animal_pack(int32_t, int32_t, int32_t, int32_t) {}

    // True when every live member of a tribe in use is an assassin.
    bool tribe_all_assassins(int32_t row);
    // The n-th member (0-based) in row order of a tribe in use; 0 when there is none.
    int32_t tribe_member_at(int32_t row, int32_t n);
    // Makes a chimp a member of a tribe in use: the first member of a leaderless tribe leads it.
    void add_chimp_to_tribe(int32_t chimp, int32_t row);
    // The leader's chimp row of a tribe in use; 0 when none.
    int32_t tribe_leader(int32_t row);

    void prune_tribes() {}
    void update_tribes() {}
    void spawn_starting_troops() {}
    void spawn_deer_at_entry() {}
};

extern TribeTable tribe_table;
