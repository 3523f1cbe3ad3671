#pragma once
// The chimp table. Not built yet: the world map's regions and routes ask these of a chimp row,
// which answer as for a free row until the table is built.
#include <cstdint>

constexpr int32_t CHIMP_STATUS_ALIVE = 2;
constexpr int32_t CHIMP_STATUS_REMOVE = 3;
constexpr int32_t kLadderStanding = 3;  // Chimp::ai_status of a ladderman holding his ladder

struct ChimpTable {
    int32_t serial(int32_t) const { return 0; }
    int32_t status(int32_t) const { return 0; }
    int32_t type(int32_t) const { return 0; }
    int32_t ai_status(int32_t) const { return 0; }
    bool dying(int32_t) const { return false; }
    int32_t facing(int32_t) const { return 0; }
    int32_t owner(int32_t) const { return 0; }
    int32_t tile_x(int32_t) const { return 0; }
    int32_t tile_y(int32_t) const { return 0; }
    int32_t route_link(int32_t) const { return 0; }
    void set_held_link(int32_t, int32_t) {}
    void set_route_link_serial(int32_t, int32_t) {}
    void set_route_link_reversed(int32_t, int32_t) {}
    void set_status(int32_t, int32_t) {}
    // A digger's digging mark and its second position (unset while x is 0 or less).
    int32_t digging_mark(int32_t) const { return 0; }
    int32_t second_x(int32_t) const { return 0; }
    int32_t second_y(int32_t) const { return 0; }
    // Whether chimps of the row's type may use links of a kind.
    bool may_use_link(int32_t, int32_t) const { return false; }
};

extern ChimpTable chimp_table;
