#pragma once
// The chimp table and the tribe table. Not built yet: their rows are the stored bytes of the
// saved state, read at the records' offsets where another subsystem needs a word; the services
// the chores call and the steps of the game tick (the chimp tick, the repair of the per-tile
// lists, the tribe tick and its spawners) do nothing until the tables are built.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chimps/tribe_table.h"
#include "rules/players.h"

constexpr int32_t kChimpRows = 10000;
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
    CHIMP_ASSASSIN = 73,
};

constexpr int32_t kLadderStanding = 3;  // Chimp::ai_status of a ladderman holding his ladder
constexpr int32_t AI_STATUS_CLIMB_UP = 126;
constexpr int32_t AI_STATUS_CLIMB_DOWN = 128;

// Byte offsets of the Chimp record's words that the world map's searches read and write, until
// the record is built.
namespace chimp_word {
constexpr size_t kill_mark = 52, hp_tenths = 56, status = 140, type = 142, player = 150,
                 serial = 152, z = 186, jump = 188, tile_x = 196, tile_y = 198, tile_index = 212,
                 dying = 672, next_chimp = 674, fighter = 676, anim_frame_no = 688, ai_status = 704,
                 hp_percent = 724, inside_building = 856, route_mode = 864, hps = 968,
                 max_hps = 972;
}  // namespace chimp_word

struct ChimpTable {
    // The chimp set that a shared selection carries, one bit per row.
    std::array<uint8_t, kChimpRows / 8> chore_chimp_set;

    // The stored bytes of a row, laid out as the Chimp record; null outside the table.
    uint8_t* stored_row(int32_t row);
    // The same without the range check.
    static uint8_t* stored_bytes(int32_t row);

    void clear_shared_selection(int32_t, int32_t, int32_t) {}
    void share_selection_as_tribe(int32_t, int32_t) {}
    void add_chimp_to_shared_selection(int32_t, int32_t, int32_t) {}
    void share_tribe_selection(int32_t, int32_t) {}
    void order_tribe_args(int32_t, int32_t, int32_t, int32_t, int32_t) {}
    int32_t create_chimp(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    void remove_chimp_by_serial(int32_t, int32_t) {}

    // A word of a stored row at a Chimp record offset (chimp_word); 0 outside the table, and
    // writes outside it are dropped.
    template <typename T>
    T word(int32_t row, size_t offset) const;
    template <typename T>
    void set_word(int32_t row, size_t offset, T value);
    int16_t player(int32_t row) const { return word<int16_t>(row, chimp_word::player); }
    int16_t next_chimp(int32_t row) const { return word<int16_t>(row, chimp_word::next_chimp); }

    // Words of a stored row; 0 outside the table.
    int16_t status(int32_t row);
    int16_t type(int32_t row);
    int16_t dying(int32_t row);
    int32_t serial(int32_t row);
    void set_status(int32_t row, int16_t status);

    // Asked by the world map's regions and routes; they answer as for a free row until the
    // table is built.
    int32_t ai_status(int32_t) const { return 0; }
    int32_t facing(int32_t) const { return 0; }
    int32_t owner(int32_t) const { return 0; }
    int32_t tile_x(int32_t row) const { return word<int16_t>(row, chimp_word::tile_x); }
    int32_t tile_y(int32_t row) const { return word<int16_t>(row, chimp_word::tile_y); }
    int32_t route_link(int32_t) const { return 0; }
    void set_held_link(int32_t, int32_t) {}
    void set_route_link_serial(int32_t, int32_t) {}
    void set_route_link_reversed(int32_t, int32_t) {}
    // The side of a wall tile a siege tower may roll against; none until the behaviour exists.
    int32_t find_side_tile_near_target(int32_t, int32_t) const { return 0; }
    // A digger's digging mark and its second position (unset while x is 0 or less), read by
    // the choice of a moat site.
    int32_t digging_mark(int32_t) const { return 0; }
    int32_t second_x(int32_t) const { return 0; }
    int32_t second_y(int32_t) const { return 0; }
    // Whether chimps of the row's type may use links of a kind.
    bool may_use_link(int32_t, int32_t) const { return false; }
    // The fire refusal of the step test: a mark, a counter and a wait word.
    bool fire_refused(int32_t) const { return false; }
    void refuse_step_for_fire(int32_t) {}  // counter + 1, wait 5, mark set
    void clear_fire_refusals(int32_t) {}   // counter 0
    // An assassin's climb onto (up) or off (down) a wall: its height and the wall's owner.
    void start_climb(int32_t, bool, int32_t, int32_t) {}

    // Asked by the flying objects; until the table is built no chimp stands in a tile list,
    // so no fly hits or burns one.
    int32_t hit_chimp_with_fly(int32_t, int32_t, int32_t) { return 0; }
    void burn_chimp(int32_t, int32_t, int32_t) {}
    void set_targeted_by_missile(int32_t, int32_t) {}
    void count_landed_shot(int32_t) {}
    int32_t work_structure(int32_t) const { return 0; }
    int32_t pour_value(int32_t) const { return 0; }

    void update_chimps() {}
    void repair_tile_chimp_lists() {}
};

template <typename T>
T ChimpTable::word(int32_t row, size_t offset) const {
    T value = 0;
    if (row >= 0 && row < kChimpRows) std::memcpy(&value, stored_bytes(row) + offset, sizeof value);
    return value;
}
template <typename T>
void ChimpTable::set_word(int32_t row, size_t offset, T value) {
    if (row >= 0 && row < kChimpRows) std::memcpy(stored_bytes(row) + offset, &value, sizeof value);
}

inline void apply_tribe_move_order(int32_t, int32_t, int32_t, int32_t, int32_t) {}

extern ChimpTable chimp_table;
// While above 0 the game tick repairs the per-tile chimp lists. The word is stored with the
// game state, so a loaded game goes on repairing where the saved one was.
inline int32_t& tile_list_repair_countdown = players.game_state.tile_list_repair_counter;
