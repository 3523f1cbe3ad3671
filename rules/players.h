#pragma once
// The players object. Not built yet: the world map's moat code asks these of a player, which
// answer as for human players who each make a team of their own, and keeps the per-player
// moat-site counts here.
#include <array>
#include <cstdint>

struct Players {
    std::array<int32_t, 9> moat_site_count;  // by player 1..8
    int32_t team_of(int32_t player) const { return player; }
    bool is_computer(int32_t) const { return false; }
};

extern Players players;
