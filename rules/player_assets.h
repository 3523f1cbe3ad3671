#pragma once
// The owners' operations that move a player's belongings, as the hand-over bundles of the players
// object call them. They start out as the tables' own operations; a test may put recorders in
// their place to watch the order of the calls.
#include <cstdint>

struct PlayerAssetOwners {
    // A hand-over from one player to another.
    void (*transfer_chimps)(int32_t from, int32_t to);
    void (*transfer_structures)(int32_t from, int32_t to);
    void (*move_tribes)(int32_t from, int32_t to);
    void (*transfer_walls)(int32_t from, int32_t to);
    void (*transfer_moat_sites)(int32_t from, int32_t to);
    void (*transfer_flies)(int32_t from, int32_t to);
    // Two players exchanging everything.
    void (*swap_chimps)(int32_t a, int32_t b);
    void (*swap_structures)(int32_t a, int32_t b);
    void (*swap_tribes)(int32_t a, int32_t b);
    void (*swap_walls)(int32_t a, int32_t b);
    void (*swap_moat_sites)(int32_t a, int32_t b);
    void (*swap_pitch_ditches)(int32_t a, int32_t b);
    void (*swap_flies)(int32_t a, int32_t b);
    // A player leaving the map.
    void (*kill_chimps)(int32_t player);
    void (*remove_structures)(int32_t player);
    void (*remove_walls)(int32_t player);
    void (*remove_flies)(int32_t player);
    // The computer lords measure player 1's home area again once he holds everything.
    void (*measure_home_area_player1)();
};

extern PlayerAssetOwners player_asset_owners;
