#pragma once
// The tribe table. Not built yet: its rows are the stored bytes of the saved state, read at the
// record's offsets where another subsystem needs a word; the services the chores call and the
// steps of the game tick do nothing until the table is built.
#include <cstdint>
#include <cstring>

constexpr int32_t kTribeRows = 1250;

// A word of a stored tribe row at its byte offset; reads 0 and writes nothing for a null row.
template <typename T>
T stored_word(const uint8_t* row, size_t offset) {
    T value = 0;
    if (row) std::memcpy(&value, row + offset, sizeof value);
    return value;
}
template <typename T>
void set_stored_word(uint8_t* row, size_t offset, T value) {
    if (row) std::memcpy(row + offset, &value, sizeof value);
}

// The order kinds a tribe takes (those built so far; the others change nothing yet).
enum : int32_t {
    TRIBE_ORDER_MOVE = 6,
    TRIBE_ORDER_MOVE_OVER_MOAT = 7,
    TRIBE_ORDER_MAN_STRUCTURE = 15,
    TRIBE_ORDER_MAN_ENGINE = 16,
    TRIBE_ORDER_DISMOUNT = 17,
    TRIBE_ORDER_ENGINEER_TILE = 20,
    TRIBE_ORDER_IGNITE_DITCH = 34,
};

// One order to every member of a tribe. The target and second words are by kind: a tile (x, y),
// a structure or chimp row with its serial, or a pitch-ditch row with its serial.
struct TribeOrder {
    int32_t tribe;
    int32_t kind;
    int32_t target;
    int32_t second;
    int32_t flag;
};

struct TribeTable {
    // The map search's queue pickers keep their cursor and pick in these three words of the
    // table's header, which the tribe code sets and reads.
    int32_t pick_x;
    int32_t pick_y;
    int32_t pick_cursor;

    // The stored bytes of a row, laid out as the Tribe record; null outside the table.
    uint8_t* stored_row(int32_t row);
    // Empties every tribe row for a new world; row 0 is never used and stays as it is.
    void clear();

    // The stance chore's apply step: the stance (0 stand, 1 defensive, 2 aggressive) of a tribe
    // in use, which its members read when they choose to chase an enemy.
    void set_tribe_stance(int32_t row, int32_t stance);
    void set_tribe_waypoint(int32_t, int32_t, int32_t, int32_t) {}
    void spawn_animal_pack(int32_t, int32_t, int32_t, int32_t) {}

    // What combat writes into a tribe in use when a member is hit: the alarm, and the ring of
    // recent attackers (with its countdown); the fire countdown after a member shoots.
    void raise_alarm(int32_t row);
    void record_attacker(int32_t row, int32_t chimp, int32_t serial);
    void start_fire_countdown(int32_t row);
    // Words of a tribe in use that its members read; 0 for any other row.
    int32_t serial(int32_t row);
    int32_t stance(int32_t row);
    int32_t member_count(int32_t row);
    int32_t route_mode(int32_t row);
    int32_t target_chimp(int32_t row);
    int32_t target_serial(int32_t row);

    // True when every live member of a tribe in use is an assassin.
    bool tribe_all_assassins(int32_t row);
    // The n-th member (0-based) in row order of a tribe in use; 0 when there is none.
    int32_t tribe_member_at(int32_t row, int32_t n);
    // Makes a chimp a member of a tribe in use: the first member of a leaderless tribe leads it.
    void add_chimp_to_tribe(int32_t chimp, int32_t row);
    // The leader's chimp row of a tribe in use; 0 when none.
    int32_t tribe_leader(int32_t row);

    // The selection tribes, the least that the selection's chores need until the tribe code
    // comes: a tribe row with its owner and members, and a walk of every member to a point.
    int32_t owner(int32_t row);
    int32_t reserve_tribe_row(int32_t player);
    // Gives back a row the player kept for a selection that was refused; a row in use, or kept
    // for another player, stays as it is.
    void release_reserved_row(int32_t row, int32_t player);
    void form_selection_tribe(int32_t player, int32_t row);
    void remove_chimp_from_tribe(int32_t chimp);
    void set_run_flag(int32_t row, bool run);
    void move_tribe_to(int32_t row, int32_t x, int32_t y, int32_t chain, int32_t direct,
                       int32_t mode);

    // Carries out one order on the tribe's members (tribe_orders.cpp); 0 when it is refused.
    int32_t order_tribe(const TribeOrder& order);

    void prune_tribes() {}
    // The tribe tick and the human players' controller (tribe_tick.cpp).
    void update_tribes();
    void update_player_tribe(int32_t row);
    // Moves a tribe to the first free spot of the nudge table, from its origin's entry on.
    void move_tribe_to_offset_tile(int32_t row);
    bool tribe_fits_near_tile(int32_t row, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The starting troops, a batch at a time at the players' home points (tribe_spawners.cpp).
    void spawn_starting_troops();
    int32_t alloc_tribe(int32_t player);
    int32_t spawn_tribe(int32_t origin, int32_t kind, int32_t x, int32_t y, int32_t player,
                        int32_t type1, int32_t type2, int32_t count1, int32_t count2);
    void spawn_deer_at_entry() {}
};

extern TribeTable tribe_table;
// Told when a tribe's stance has changed, so that the interface redraws the stance buttons; set
// by the interface at start-up, a no-op until then. It changes nothing in the game.
extern void (*tribe_stance_changed)();
inline int32_t tribe_owner_of(int32_t row) {
    return tribe_table.owner(row);
}
