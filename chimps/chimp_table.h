#pragma once
// The chimp table and the tribe table. Not built yet: their rows are the stored bytes of the
// saved state, and the services the chores call do nothing until the tables and their orders,
// selections and animal packs are built.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t kChimpRows = 10000;
constexpr int32_t kTribeRows = 1250;
constexpr int32_t kChimpTypeCount = 80;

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
};

struct TribeTable {
    // The stored bytes of a row, laid out as the Tribe record; null outside the table.
    uint8_t* stored_row(int32_t row);

    void set_tribe_stance(int32_t, int32_t) {}
    void set_tribe_waypoint(int32_t, int32_t, int32_t, int32_t) {}
    void spawn_animal_pack(int32_t, int32_t, int32_t, int32_t) {}
};

inline void apply_tribe_move_order(int32_t, int32_t, int32_t, int32_t, int32_t) {}

extern ChimpTable chimp_table;
extern TribeTable tribe_table;
// While above 0 the game tick repairs the per-tile chimp lists.
extern int32_t tile_list_repair_countdown;
