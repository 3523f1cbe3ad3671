#pragma once
// The chimp table and the tribe table. Not built yet: their rows are the stored bytes of the
// saved state, read at the records' offsets where another subsystem needs a word; the services
// the chores call and the steps of the game tick (the chimp tick, the repair of the per-tile
// lists, the tribe tick and its spawners) do nothing until the tables are built.
#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/players.h"

constexpr int32_t kChimpRows = 10000;
constexpr int32_t kTribeRows = 1250;
constexpr int32_t kChimpTypeCount = 80;

enum : int16_t {
    CHIMP_STATUS_FREE = 0,
    CHIMP_STATUS_CREATED = 1,
    CHIMP_STATUS_ALIVE = 2,
    CHIMP_STATUS_REMOVE = 3,
    CHIMP_STATUS_WAITING = 4,
    CHIMP_STATUS_DELAYED = 5,
};

enum : int16_t {
    CHIMP_LORD = 55,
};

struct ChimpTable {
    // The chimp set that a shared selection carries, one bit per row.
    std::array<uint8_t, kChimpRows / 8> chore_chimp_set;

    // The stored bytes of a row, laid out as the Chimp record; null outside the table.
    uint8_t* stored_row(int32_t row);

    void clear_shared_selection(int32_t, int32_t, int32_t) {}
    void share_selection_as_tribe(int32_t, int32_t) {}
    void add_chimp_to_shared_selection(int32_t, int32_t, int32_t) {}
    void share_tribe_selection(int32_t, int32_t) {}
    void order_tribe_args(int32_t, int32_t, int32_t, int32_t, int32_t) {}
    int32_t create_chimp(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    void remove_chimp_by_serial(int32_t, int32_t) {}

    // Words of a stored row; 0 outside the table.
    int16_t status(int32_t row);
    int16_t type(int32_t row);
    int16_t dying(int32_t row);
    int32_t serial(int32_t row);

    void update_chimps() {}
    void repair_tile_chimp_lists() {}
};

struct TribeTable {
    // The stored bytes of a row, laid out as the Tribe record; null outside the table.
    uint8_t* stored_row(int32_t row);

    void set_tribe_stance(int32_t, int32_t) {}
    void set_tribe_waypoint(int32_t, int32_t, int32_t, int32_t) {}
    void spawn_animal_pack(int32_t, int32_t, int32_t, int32_t) {}

    // The n-th member (0-based) in row order of a tribe in use; 0 when there is none.
    int32_t tribe_member_at(int32_t row, int32_t n);

    void prune_tribes() {}
    void update_tribes() {}
    void spawn_starting_troops() {}
    void spawn_deer_at_entry() {}
};

inline void apply_tribe_move_order(int32_t, int32_t, int32_t, int32_t, int32_t) {}

extern ChimpTable chimp_table;
extern TribeTable tribe_table;
// While above 0 the game tick repairs the per-tile chimp lists. The word is stored with the
// game state, so a loaded game goes on repairing where the saved one was.
inline int32_t& tile_list_repair_countdown = players.game_state.tile_list_repair_counter;
