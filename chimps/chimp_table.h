#pragma once
// The chimp table. Not built yet: the world map's regions and routes ask these of a chimp row,
// which answer as for a free row until the table is built.
#include <cstdint>

constexpr int32_t CHIMP_STATUS_ALIVE = 2;
constexpr int32_t CHIMP_ASSASSIN = 73;
constexpr int32_t AI_STATUS_CLIMB_UP = 126;
constexpr int32_t AI_STATUS_CLIMB_DOWN = 128;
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
    // The fire refusal of the step test: a mark, a counter and a wait word.
    bool fire_refused(int32_t) const { return false; }
    void refuse_step_for_fire(int32_t) {}  // counter + 1, wait 5, mark set
    void clear_fire_refusals(int32_t) {}   // counter 0
    // An assassin's climb onto (up) or off (down) a wall.
    void start_climb(int32_t, bool, int32_t, int32_t) {}  // up, height, wall owner
    // Whether chimps of the row's type may use links of a kind.
    bool may_use_link(int32_t, int32_t) const { return false; }
};

extern ChimpTable chimp_table;
